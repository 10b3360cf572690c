#include "linkport/kicad_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/net_assembly.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

// Whether `text` is the word `word`.
template <std::size_t N>
bool is(std::string_view text, const char (&word)[N]) {
  if (text.size() != N - 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (text[i] != word[i]) return false;
  }
  return true;
}

constexpr unsigned char kCtrlZ = 26;

// What a byte is to the lexer, looked up in one table.
enum : unsigned char { kWhite = 1, kEndsAtom = 2, kEndsFastString = 4 };
struct ByteClasses {
  unsigned char of[256] = {};
  constexpr ByteClasses() {
    for (int c = '\t'; c <= '\r'; ++c) of[c] = kWhite | kEndsAtom;
    of[static_cast<unsigned char>(' ')] = kWhite | kEndsAtom;
    of[static_cast<unsigned char>('(')] = kEndsAtom;
    of[static_cast<unsigned char>(')')] = kEndsAtom;
    of[static_cast<unsigned char>('"')] = kEndsAtom | kEndsFastString;
    of[static_cast<unsigned char>('\\')] = kEndsFastString;
    of[static_cast<unsigned char>('\n')] |= kEndsFastString;
    of[static_cast<unsigned char>('\r')] |= kEndsFastString;
    of[kCtrlZ] = kEndsAtom | kEndsFastString;  // for the fast paths, which leave it to get()
  }
};
constexpr ByteClasses kClasses{};

// The tokens of an s-expression file, one at a time, with the line on which
// each begins. Tokens are mostly found in the input's buffer itself: white
// space is stepped over there (a CR LF counts as the line feed that it
// reads as, a lone carriage return is white space either way), and an atom
// or a string that lies whole in the buffer, without a carriage return, a
// backslash or a Ctrl-Z, is a view of it. Every other token is read byte by
// byte, with the text rules of ByteSource::get().
class Lexer {
 public:
  enum class Token { kOpen, kClose, kAtom, kEnd };

  explicit Lexer(common::ByteSource& in) : in_(in) {}

  // The next token; an atom's text is text() until the next call (when
  // `keep_text` is not set, text() is left empty where that saves work).
  Token next(bool keep_text = true) {
    const unsigned char* p = skip_white_space();
    if (p == nullptr) return Token::kEnd;
    const bool ended_line = ended_line_;
    const std::uint64_t token_line = token_line_;
    ended_line_ = false;
    token_line_ = line_;
    const unsigned char* end = in_.buffered_end();
    const unsigned char c = *p;
    if (c == '(' || c == ')') {
      in_.skip_to(p + 1);
      return c == '(' ? Token::kOpen : Token::kClose;
    }
    if (c == '"') {
      const unsigned char* q = p + 1;
      while (q < end && (kClasses.of[*q] & kEndsFastString) == 0) ++q;
      if (q < end && *q == '"') {
        text_view_ = view(p + 1, q);
        in_.skip_to(q + 1);
        return Token::kAtom;
      }
      in_.skip_to(p + 1);
      read_string(keep_text);
      return Token::kAtom;
    }
    const unsigned char* q = p;
    while (q < end && (kClasses.of[*q] & kEndsAtom) == 0) ++q;
    if (q < end && *q != kCtrlZ) {
      text_view_ = view(p, q);
      in_.skip_to(q);
      return Token::kAtom;
    }
    if (!read_bare_atom(keep_text)) {
      // Only a final Ctrl-Z was left, which is no part of the text.
      ended_line_ = ended_line;
      token_line_ = token_line;
      return Token::kEnd;
    }
    return Token::kAtom;
  }

  // Passes over the rest of a list whose "(" has been taken, up to and with
  // its ")", at any depth, by its bytes alone. False when the input ends
  // first.
  bool skip_list() {
    Skipping state;
    for (;;) {
      if (in_.buffered_end() - in_.buffered() < 2) in_.look_ahead(2);
      const unsigned char* p = in_.buffered();
      const unsigned char* end = in_.buffered_end();
      if (p == end) return false;
      if (end - p == 1) {
        // The input's last byte: get() drops it if it is a Ctrl-Z.
        const int c = in_.get();
        if (c == common::ByteSource::kEnd) return false;
        if (skip_byte(static_cast<unsigned char>(c), state)) return true;
        continue;
      }
      // The last buffered byte waits for the next refill, which tells
      // whether it is the input's last.
      for (const unsigned char* stop = end - 1; p < stop;) {
        if (skip_byte(*p++, state)) {
          in_.skip_to(p);
          return true;
        }
      }
      in_.skip_to(p);
    }
  }

  std::string_view text() const { return text_view_; }
  // The line on which the last token began.
  std::uint64_t token_line() const { return token_line_; }
  // The last line of the input, once it has ended: a final line feed ends
  // that line and begins none.
  std::uint64_t last_line() const { return ended_line_ && line_ > 1 ? line_ - 1 : line_; }

 private:

  static bool is_white_space(unsigned char c) { return (kClasses.of[c] & kWhite) != 0; }
  static bool ends_atom(unsigned char c) {
    return (kClasses.of[c] & kEndsAtom) != 0 && c != kCtrlZ;
  }
  static std::string_view view(const unsigned char* begin, const unsigned char* end) {
    return std::string_view(reinterpret_cast<const char*>(begin),
                            static_cast<std::size_t>(end - begin));
  }

  struct Skipping {
    std::uint64_t depth = 1;
    bool in_string = false;
    bool escaped = false;  // the byte before was a backslash in a string
  };

  // One byte of a list that is passed over; true when it closes the list.
  bool skip_byte(unsigned char c, Skipping& state) {
    if (c == '\n') {
      ++line_;
      ended_line_ = true;
      state.escaped = false;
      return false;
    }
    if (state.in_string) {
      ended_line_ = false;
      if (state.escaped) {
        state.escaped = false;
      } else if (c == '\\') {
        state.escaped = true;
      } else if (c == '"') {
        state.in_string = false;
      }
      return false;
    }
    if (is_white_space(c)) return false;
    ended_line_ = false;
    if (c == '"') {
      state.in_string = true;
    } else if (c == '(') {
      ++state.depth;
    } else if (c == ')') {
      return --state.depth == 0;
    }
    return false;
  }

  // Steps over white space; returns where the next token begins in the
  // buffer, or null at the end of the input.
  const unsigned char* skip_white_space() {
    for (;;) {
      const unsigned char* p = in_.buffered();
      const unsigned char* end = in_.buffered_end();
      while (p < end && is_white_space(*p)) {
        if (*p == '\n') {
          ++line_;
          ended_line_ = true;
        }
        ++p;
      }
      in_.skip_to(p);
      if (p < end) return p;
      in_.look_ahead(2);
      if (in_.buffered() == in_.buffered_end()) return nullptr;
    }
  }

  // The rest of a string whose opening quote has been taken.
  void read_string(bool keep_text) {
    text_.clear();
    for (;;) {
      int c = in_.get();
      if (c == '"') break;
      if (c == '\\') c = in_.get();
      if (c == common::ByteSource::kEnd) syntax_error(last_line());
      if (c == '\n') {
        ++line_;
        ended_line_ = true;
      } else {
        ended_line_ = false;
      }
      if (keep_text) text_ += static_cast<char>(c);
    }
    text_view_ = text_;
  }

  // A bare atom, from the read position on; false when the input ends
  // before its first byte (a final Ctrl-Z is no byte of it).
  bool read_bare_atom(bool keep_text) {
    text_.clear();
    bool any = false;
    for (;;) {
      in_.look_ahead(2);
      if (in_.buffered() == in_.buffered_end() || ends_atom(*in_.buffered())) break;
      const int c = in_.get();
      if (c == common::ByteSource::kEnd) break;
      any = true;
      if (keep_text) text_ += static_cast<char>(c);
    }
    text_view_ = text_;
    return any;
  }

  common::ByteSource& in_;
  std::string text_;             // an atom read byte by byte
  std::string_view text_view_;   // the last atom's text
  std::uint64_t line_ = 1;
  std::uint64_t token_line_ = 1;
  bool ended_line_ = false;  // the last byte taken was a line feed
};

class KicadReader {
 public:
  KicadReader(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings)
      : lexer_(in), nets_(writer, warnings, in.size_hint()) {}

  void run() {
    Token token = next();
    if (token == Token::kEnd) ended_inside();
    if (token != Token::kOpen) at_fault();
    token = next();
    if (token == Token::kEnd) ended_inside();
    if (token != Token::kAtom || !is(lexer_.text(), "export")) at_fault();
    read_list([this](std::string_view head) {
      if (!is(head, "nets")) return false;
      read_list([this](std::string_view field) {
        if (!is(field, "net")) return false;
        read_net();
        return true;
      });
      return true;
    });
    // Whatever follows the export is passed over; its brackets must match.
    for (;;) {
      const Token token = next(false);
      if (token == Token::kEnd) return;
      if (token == Token::kOpen) skip_rest();
      if (token == Token::kClose) syntax_error(lexer_.token_line());
    }
  }

 private:
  using Token = Lexer::Token;

  Token next(bool keep_text = true) { return lexer_.next(keep_text); }

  // The token just read is out of place.
  [[noreturn]] void at_fault() {
    syntax_error(lexer_.token_line());
  }
  [[noreturn]] void ended_inside() { syntax_error(lexer_.last_line()); }

  // Passes over the rest of a list whose "(" has been read.
  void skip_rest() {
    if (!lexer_.skip_list()) ended_inside();
  }

  // Reads the items of a list whose "(" has been read, up to its ")": each
  // list among them whose first item is an atom goes to `take_list` with
  // that atom, after which the list is read on; it returns false for a list
  // that it leaves alone, which is then passed over. Atoms and other lists
  // are passed over.
  template <typename TakeList>
  void read_list(TakeList take_list) {
    for (;;) {
      switch (next(false)) {
        case Token::kOpen: {
          const Token head = next();
          if (head == Token::kAtom) {
            if (!take_list(lexer_.text())) skip_rest();
          } else if (head == Token::kOpen) {
            skip_rest();
            skip_rest();
          } else if (head == Token::kEnd) {
            ended_inside();
          }
          break;
        }
        case Token::kClose:
          return;
        case Token::kAtom:
          break;
        case Token::kEnd:
          ended_inside();
      }
    }
  }

  // A field's value, kept past the next token: short ones (every valid
  // component and pin) in place, longer ones on the heap.
  class Value {
   public:
    void clear() { size_ = 0; }
    void assign(std::string_view text) {
      size_ = text.size();
      if (size_ <= sizeof(small_)) {
        if (size_ > 0) std::memcpy(small_, text.data(), size_);
      } else {
        large_.assign(text);
      }
    }
    std::string_view view() const {
      return size_ <= sizeof(small_) ? std::string_view(small_, size_) : std::string_view(large_);
    }

   private:
    char small_[40];
    std::size_t size_ = 0;
    std::string large_;
  };

  // The value of a field such as (name X), whose head has been read, into
  // `value`; the rest of the field is passed over. (name) gives the empty
  // text.
  void read_value(Value& value) {
    value.clear();
    switch (next()) {
      case Token::kAtom:
        value.assign(lexer_.text());
        skip_rest();
        return;
      case Token::kClose:
        return;
      case Token::kOpen:
        at_fault();
      case Token::kEnd:
        ended_inside();
    }
  }

  void read_net() {
    nets_.begin_net();
    bool unconnected = false;
    read_list([this, &unconnected](std::string_view field) {
      if (is(field, "name")) {
        const std::uint64_t line = lexer_.token_line();
        read_value(name_);
        const std::string_view name = name_.view();
        unconnected = starts_with(name, "unconnected-(");
        if (!unconnected) nets_.name_net(name, line);
        return true;
      }
      if (is(field, "node")) {
        read_node(unconnected);
        return true;
      }
      return false;
    });
    if (unconnected) {
      nets_.discard_net();
    } else {
      nets_.end_net();
    }
  }

  void read_node(bool unconnected) {
    const std::uint64_t line = lexer_.token_line();
    bool has_ref = false;
    bool has_pin = false;
    read_list([this, &has_ref, &has_pin](std::string_view field) {
      if (is(field, "ref")) {
        read_value(ref_);
        has_ref = true;
        return true;
      }
      if (is(field, "pin")) {
        read_value(pin_);
        has_pin = true;
        return true;
      }
      return false;
    });
    if (!has_ref || !has_pin) syntax_error(line);
    if (!unconnected) nets_.add_pin(ref_.view(), pin_.view(), line);
  }

  Lexer lexer_;
  BlockNets nets_;
  Value name_, ref_, pin_;
};

}  // namespace

void read_kicad(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  KicadReader(in, writer, warnings).run();
}

}  // namespace linkport
