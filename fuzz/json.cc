#include "fuzz/json.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

const JsonValue* JsonValue::member(std::string_view name) const {
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> parse_document(std::string* error) {
    JsonValue value;
    skip_whitespace();
    if (parse_value(value, 0)) {
      skip_whitespace();
      if (at_ == text_.size()) return value;
      fail("text after the value");
    }
    *error = error_ + " at byte " + std::to_string(at_);
    return std::nullopt;
  }

 private:
  static constexpr int kMaxDepth = 64;

  bool fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  bool more() const { return at_ < text_.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(text_[at_]); }
  bool take(char c) {
    if (!more() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return fail("an unknown word");
    at_ += word.size();
    return true;
  }
  void skip_whitespace() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool parse_value(JsonValue& value, int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    if (!more()) return fail("the text ends where a value should be");
    switch (peek()) {
      case '{':
        return parse_object(value, depth);
      case '[':
        return parse_array(value, depth);
      case '"':
        value.kind = JsonValue::Kind::kString;
        return parse_string(value.text);
      case 't':
        value.kind = JsonValue::Kind::kBool;
        value.boolean = true;
        return take_word("true");
      case 'f':
        value.kind = JsonValue::Kind::kBool;
        return take_word("false");
      case 'n':
        value.kind = JsonValue::Kind::kNull;
        return take_word("null");
      default:
        value.kind = JsonValue::Kind::kNumber;
        return parse_number(value.text);
    }
  }

  bool parse_object(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::kObject;
    ++at_;
    skip_whitespace();
    if (take('}')) return true;
    for (;;) {
      std::string name;
      if (!more() || peek() != '"') return fail("a member name should be a string");
      if (!parse_string(name)) return false;
      if (value.member(name) != nullptr) return fail("a member name repeated");
      skip_whitespace();
      if (!take(':')) return fail("':' expected");
      skip_whitespace();
      JsonValue member;
      if (!parse_value(member, depth + 1)) return false;
      value.members.emplace_back(std::move(name), std::move(member));
      skip_whitespace();
      if (take('}')) return true;
      if (!take(',')) return fail("',' or '}' expected");
      skip_whitespace();
    }
  }

  bool parse_array(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::kArray;
    ++at_;
    skip_whitespace();
    if (take(']')) return true;
    for (;;) {
      JsonValue item;
      if (!parse_value(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      skip_whitespace();
      if (take(']')) return true;
      if (!take(',')) return fail("',' or ']' expected");
      skip_whitespace();
    }
  }

  bool digits() {
    const std::size_t start = at_;
    while (more() && peek() >= '0' && peek() <= '9') ++at_;
    return at_ != start;
  }

  bool parse_number(std::string& text) {
    const std::size_t start = at_;
    take('-');
    if (take('0')) {
      if (more() && peek() >= '0' && peek() <= '9') return fail("a number with a leading zero");
    } else if (!digits()) {
      return fail("a value expected");
    }
    if (take('.') && !digits()) return fail("digits expected after '.'");
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return fail("digits expected in the exponent");
    }
    text.assign(text_.substr(start, at_ - start));
    return true;
  }

  bool hex4(std::uint32_t& code) {
    code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      if (!more()) return fail("a short \\u escape");
      const unsigned char c = peek();
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return fail("a bad \\u escape");
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  static void append_utf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // One UTF-8 sequence of the text, taken as it stands. It decodes the
  // character and then checks it, unlike the comparer's writer, which checks
  // the bytes: a fault in the one is not hidden by the other.
  bool take_utf8(std::string& text) {
    const unsigned char lead = peek();
    std::size_t length = lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (length == 0) return fail("a byte that is not UTF-8");
    if (text_.size() - at_ < length) return fail("a UTF-8 sequence cut short");
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto c = static_cast<unsigned char>(text_[at_ + i]);
      if (c >> 6 != 2) return fail("a byte that is not UTF-8");
      code = code << 6 | (c & 0x3F);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length]) return fail("an overlong UTF-8 sequence");
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return fail("a UTF-8 sequence of no character");
    }
    text.append(text_.substr(at_, length));
    at_ += length;
    return true;
  }

  bool parse_string(std::string& text) {
    ++at_;  // the opening quote
    for (;;) {
      if (!more()) return fail("a string without its closing quote");
      const unsigned char c = peek();
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return fail("a control byte in a string");
      if (c >= 0x80) {
        if (!take_utf8(text)) return false;
        continue;
      }
      ++at_;
      if (c != '\\') {
        text += static_cast<char>(c);
        continue;
      }
      if (!more()) return fail("a string without its closing quote");
      const char e = text_[at_++];
      switch (e) {
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        case '/': text += '/'; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return fail("a lone low surrogate");
          if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
              return fail("a high surrogate without its low one");
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(text, code);
          break;
        }
        default:
          return fail("an unknown escape");
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text, std::string* error) {
  return Parser(text).parse_document(error);
}

}  // namespace fuzz
