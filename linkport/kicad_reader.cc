#include "linkport/kicad_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/net_assembly.h"

namespace linkport {

namespace {

// The tokens of an s-expression file, one at a time, with the line on which
// each begins.
class Lexer {
 public:
  enum class Token { kOpen, kClose, kAtom, kEnd };

  explicit Lexer(common::ByteSource& in) : in_(in) {}

  // The next token; an atom's text is text() until the next call, and only
  // when `keep_text` is set.
  Token next(bool keep_text = true) {
    int c = take();
    for (;;) {
      if (c == '\n') {
        ++line_;
        ended_line_ = true;
      } else if (!(c == ' ' || (c >= '\t' && c <= '\r'))) {
        break;
      }
      c = take();
    }
    if (c == common::ByteSource::kEnd) return Token::kEnd;
    ended_line_ = false;
    token_line_ = line_;
    if (c == '(') return Token::kOpen;
    if (c == ')') return Token::kClose;
    text_.clear();
    if (c == '"') {
      read_string(keep_text);
    } else {
      read_bare_atom(c, keep_text);
    }
    return Token::kAtom;
  }

  std::string_view text() const { return text_; }
  // The line on which the last token began.
  std::uint64_t token_line() const { return token_line_; }
  // The last line of the input, once it has ended: a final line feed ends
  // that line and begins none.
  std::uint64_t last_line() const { return ended_line_ && line_ > 1 ? line_ - 1 : line_; }

 private:
  int take() {
    if (held_ != kNone) {
      const int c = held_;
      held_ = kNone;
      return c;
    }
    return in_.get();
  }

  void read_string(bool keep_text) {
    for (;;) {
      int c = in_.get();
      if (c == '"') return;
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
  }

  void read_bare_atom(int c, bool keep_text) {
    for (;;) {
      if (keep_text) text_ += static_cast<char>(c);
      c = in_.get();
      if (c == common::ByteSource::kEnd || c == '(' || c == ')' || c == '"' || c == ' ' ||
          (c >= '\t' && c <= '\r')) {
        held_ = c;
        return;
      }
    }
  }

  static constexpr int kNone = -2;

  common::ByteSource& in_;
  std::string text_;
  int held_ = kNone;  // a byte read past the end of an atom
  std::uint64_t line_ = 1;
  std::uint64_t token_line_ = 1;
  bool ended_line_ = false;  // the last byte taken was a line feed
};

class KicadReader {
 public:
  KicadReader(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings)
      : lexer_(in), nets_(writer, warnings) {}

  void run() {
    if (next() != Token::kOpen) at_fault();
    if (next() != Token::kAtom || lexer_.text() != "export") at_fault();
    read_list([this](std::string_view head) {
      if (head != "nets") return false;
      read_list([this](std::string_view field) {
        if (field != "net") return false;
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
    std::uint64_t depth = 1;
    for (;;) {
      switch (next(false)) {
        case Token::kOpen:
          ++depth;
          break;
        case Token::kClose:
          if (--depth == 0) return;
          break;
        case Token::kAtom:
          break;
        case Token::kEnd:
          ended_inside();
      }
    }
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

  // The value of a field such as (name X), whose head has been read, into
  // `value`; the rest of the field is passed over. (name) gives the empty
  // text.
  void read_value(std::string& value) {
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
      if (field == "name") {
        const std::uint64_t line = lexer_.token_line();
        read_value(name_);
        unconnected = name_.compare(0, 13, "unconnected-(") == 0;
        if (!unconnected) nets_.name_net(name_, line);
        return true;
      }
      if (field == "node") {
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
      if (field == "ref") {
        read_value(ref_);
        has_ref = true;
        return true;
      }
      if (field == "pin") {
        read_value(pin_);
        has_pin = true;
        return true;
      }
      return false;
    });
    if (!has_ref || !has_pin) syntax_error(line);
    if (!unconnected) nets_.add_pin(ref_, pin_, line);
  }

  Lexer lexer_;
  BlockNets nets_;
  std::string name_, ref_, pin_;
};

}  // namespace

void read_kicad(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  KicadReader(in, writer, warnings).run();
}

}  // namespace linkport
