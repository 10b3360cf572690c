#ifndef LINKDIFF_NETLIST_READER_H_
#define LINKDIFF_NETLIST_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_source.h"
#include "linkdiff/connection_store.h"
#include "linkdiff/text_hash.h"

namespace linkdiff {

// How the reader treats the texts of both files.
struct ReaderSettings {
  // False: every letter a to z is read as A to Z (option -c).
  bool keep_case = true;
  // True: net names that contain '$' are recorded too (option -n); otherwise
  // such a net stays without a name.
  bool all_net_names = false;
};

// Splits a native netlist into tokens and counts its logical lines.
//
// Bytes, as they come from the source (which has already turned CR LF into
// LF and dropped a final Ctrl-Z):
//   33 to 126  begin a token and are stored in it (a to z as A to Z when
//              case is not kept);
//   space, tab end a token; skipped between tokens;
//   line feed  ends a token and, when the reader goes on, the logical line;
//   128 to 255 begin a token but are not stored: a token of such bytes
//              alone is the empty text;
//   the rest   (0 to 8, 11 to 31, 127, a lone carriage return among them)
//              skipped between tokens, dropped inside one, which goes on.
// A backslash directly before a line feed joins the two physical lines: both
// bytes vanish and the line is not counted, even in the middle of a token. A
// backslash directly before the end of the input vanishes too. Any other
// backslash is an ordinary token byte.
//
// The end of the input ends a token as a line feed would. A failed read ends
// the input too, but a token that runs into it is lost: the bytes that the
// read kept back may have belonged to it. A token may hold at most kMaxToken
// stored bytes.
class TokenReader {
 public:
  static constexpr std::size_t kMaxToken = 129;

  enum class Result {
    kToken,    // text() holds the token
    kEnd,      // the input is over
    kTooLong,  // a token would store a 130th byte; the reader has stopped
  };

  TokenReader(common::ByteSource& bytes, bool keep_case);

  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  // Room that a token's text needs behind its bytes: short tokens are
  // copied and hashed a word at a time.
  static constexpr std::size_t kRoom = 16;

  // Reads the next token into `text`, which has room for kMaxToken + kRoom
  // bytes.
  Result next(char* text);

  // A token that next_batch() found: its text, hash_text of it, and its
  // logical line.
  struct Found {
    std::string_view text;
    std::uint64_t hash;
    std::uint64_t line;
  };

  // Reads tokens into `found` until there are `max` of them or the reader
  // stops, and returns how many it read. Their texts go one after another
  // into `texts`, which has room for max * kMaxToken + kRoom bytes. `*stop`
  // says why it stopped: kToken when it has read `max`.
  std::size_t next_batch(Found* found, std::size_t max, char* texts, Result* stop);

  // Reads the next token into the reader's own buffer, shown by text().
  Result next() { return next(token_); }
  std::string_view text() const { return std::string_view(token_, length_); }

  // Of the token that next() found last: how many bytes it stored, and
  // hash_text of its text (text_hash.h).
  std::size_t length() const { return length_; }
  std::uint64_t hash() const { return hash_; }

  // The logical line the reader stands on, from 1. Right after next() has
  // found a token, the line of that token: the line end behind it is
  // counted by the next call.
  std::uint64_t line() const { return line_; }

 private:
  static constexpr int kNothing = -2;

  // The next byte, with the backslash rule applied.
  int take() {
    if (put_back_ == kNothing) {
      const int c = bytes_.get();
      if (c != '\\') return c;
    }
    return take_slowly();
  }
  int take_slowly();
  Result next_slowly(char* text);
  // next_batch, for case kept or not.
  template <bool kKeepCase>
  std::size_t next_batch_as(Found* found, std::size_t max, char* texts, Result* stop);

  common::ByteSource& bytes_;
  const unsigned char* fold_;  // byte to stored byte
  const bool keep_case_;
  int lookahead_ = 0;          // skipped like a blank at the start
  int put_back_ = kNothing;    // the byte seen after a lone backslash
  std::uint64_t line_ = 1;
  std::size_t length_ = 0;
  std::uint64_t hash_ = 0;
  char token_[kMaxToken + kRoom] = {};
};

// One netlist file to read.
struct NetlistInput {
  // The name as given on the command line ("-" for standard input): the
  // report's header and the messages about this file show it.
  std::string_view name;
  // The file's bytes, or nullptr when the file could not be opened; that is
  // reported when the file's turn to be read comes.
  common::ByteSource* bytes;
};

// load_netlist reads the tokens of a file this many at a time.
constexpr std::size_t kLoadBatch = 1024;

// The size of the buffer to read a file for load_netlist through. A large
// file is read and cut up on a thread whose work then stays within a
// processor's second-level cache (half a megabyte and more on processors of
// this decade): one of 1 MiB measured 5 to 20% slower.
constexpr std::size_t kInputBufferSize = 256 << 10;

// Reads one whole netlist into `store` as `side`. Each logical line is the
// net of its number. Its tokens pair up from the left as (component, pin); a
// token left over at the end of the line names the net (unless it holds '$'
// and all_net_names is false). A name on a line numbered 2000 or later is
// dropped.
//
// The reader knows the file's name and its lines, so it writes every message
// about the file. It throws common::Failure, at the first fault in the file,
// with
//   "FILE: cannot open file"            when input.bytes is nullptr;
//   "FILE: too many networks"           for a pair on line 2000 or later;
//   "FILE: COMPONENT PIN duplicate at line N"
//                                       for a pair that the file already
//                                       holds (N the line of the second);
//   "FILE: syntax error at line N"      when a token is too long or reading
//                                       the input failed (N the logical line
//                                       where the reader stopped).
// May throw std::bad_alloc. A large file is read and cut into tokens on a
// second thread, ahead of the store (the threads block at the top of
// read_ahead.h); the store's contents, the message and which fault is
// reported are the same either way.
void load_netlist(const NetlistInput& input, Side side, const ReaderSettings& settings,
                  ConnectionStore& store);

}  // namespace linkdiff

#endif  // LINKDIFF_NETLIST_READER_H_
