#include "linkport/dunmar_reader.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

constexpr int kEnd = common::ByteSource::kEnd;

// The bytes that end a run of token bytes read straight from the buffer: a
// blank or line end ends the token, and a CR or Ctrl-Z needs the text rules.
bool ends_run(unsigned char c) { return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 26); }

class DunmarReader {
  // A token of at most kMaxNameLength bytes.
  struct Token {
    char bytes[kMaxNameLength];
    std::size_t size = 0;
    std::string_view text() const { return std::string_view(bytes, size); }
  };

 public:
  DunmarReader(common::ByteSource& in, NetlistWriter& writer) : in_(in), writer_(writer) {}

  void run() {
    for (;;) {
      int c = in_.get();
      while (is_blank(c) || c == '\n') {
        if (c == '\n') ++input_line_;
        c = in_.get();
      }
      if (c == kEnd) return;
      read_line_of_tokens(c);
    }
  }

 private:
  // Reads the tokens of one input line, the first beginning with `c`, up to
  // and including the line end, and writes them as one net.
  void read_line_of_tokens(int c) {
    for (;;) {
      c = read_token(c, first_, kMaxNameLength);
      c = skip_blanks(c);
      if (c == '\n') {
        ++input_line_;
        writer_.write_net_name(first_.text());
        return;
      }
      if (first_.size > kMaxPartLength) syntax_error(input_line_);
      c = read_token(c, pin_, kMaxPartLength);
      writer_.write_pair(first_.text(), pin_.text());
      c = skip_blanks(c);
      if (c == '\n') {
        ++input_line_;
        writer_.end_net_line();
        return;
      }
    }
  }

  // Reads a token that begins with `c` into `token`, and returns the byte
  // that ended it: a blank, tab or line end. A token longer than `limit`, or
  // one that the end of the input cuts short, is a syntax error.
  int read_token(int c, Token& token, std::size_t limit) {
    token.size = 0;
    while (c != kEnd && !is_blank(c) && c != '\n') {
      if (token.size == limit) syntax_error(input_line_);
      token.bytes[token.size++] = static_cast<char>(c);
      // Take the bytes after it that neither end the token nor fall under a
      // text rule (CR, Ctrl-Z) straight from the input's buffer.
      const unsigned char* const run = in_.buffered();
      const unsigned char* const end = in_.buffered_end();
      const unsigned char* stop = run;
      while (stop != end && !ends_run(*stop)) ++stop;
      if (stop != run) {
        const auto length = static_cast<std::size_t>(stop - run);
        if (token.size + length > limit) syntax_error(input_line_);
        std::memcpy(token.bytes + token.size, run, length);
        token.size += length;
        in_.skip_to(stop);
      }
      c = in_.get();
    }
    if (c == kEnd) syntax_error(input_line_);
    return c;
  }

  // Skips blanks and tabs from `c` on; returns the first other byte. The end
  // of the input there is a syntax error: the last line has no line end.
  int skip_blanks(int c) {
    while (is_blank(c)) c = in_.get();
    if (c == kEnd) syntax_error(input_line_);
    return c;
  }

  common::ByteSource& in_;
  NetlistWriter& writer_;
  Token first_;
  Token pin_;
  std::uint64_t input_line_ = 1;
};

}  // namespace

void read_dunmar(common::ByteSource& in, NetlistWriter& writer) { DunmarReader(in, writer).run(); }

}  // namespace linkport
