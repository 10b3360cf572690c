#ifndef LINKDIFF_TOKEN_READER_H_
#define LINKDIFF_TOKEN_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_source.h"
#include "common/text_hash.h"

namespace linkdiff {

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
//
// Three ways apply these rules, and they must agree byte for byte:
//   - the byte path (next_slowly), one byte at a time from the source: the
//     reference meaning of the rules above, and the only way that sees a
//     backslash inside a token, a dropped byte, a long token or the end;
//   - the plain-token path, which takes a token of plain bytes (33 to 126
//     but the backslash) whole where it stands in the source's buffer;
//   - the block scan (BlockScan, simd.h), which takes every plain token of
//     64 buffered bytes at once, and stops before any byte it cannot judge.
// The fast paths hand every byte they do not take to the byte path. The
// case tables of token_reader_test.cc run each case at every offset of a
// 64-byte block and with blanks behind it, so that each case meets all three
// ways; the portable preset runs them with the portable block scan; and the
// comparer's fuzz target checks that CR LF line ends, which move every token
// against the blocks, change no result.
class TokenReader {
 public:
  static constexpr std::size_t kMaxToken = 129;

  enum class Result {
    kToken,    // text() holds the token
    kEnd,      // the input is over
    kTooLong,  // a token would store a 130th byte; the reader has stopped
  };

  // Tokens are hashed under `key` (common/text_hash.h).
  TokenReader(common::ByteSource& bytes, bool keep_case,
              const common::HashKey& key = common::run_hash_key());

  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  // Room that a token's text needs behind its bytes: short tokens are
  // copied and hashed a word at a time.
  static constexpr std::size_t kRoom = 16;

  // Reads the next token into `text`, which has room for kMaxToken + kRoom
  // bytes.
  Result next(char* text);

  // A token that next_batch() found: its text, common::hash_text of it under
  // key(), and its logical line.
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

  // common::hash_text of the text of the token that next() found last, under
  // key().
  std::uint64_t hash() const { return hash_; }
  const common::HashKey& key() const { return key_; }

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
  const common::HashKey key_;
  int lookahead_ = 0;          // skipped like a blank at the start
  int put_back_ = kNothing;    // the byte seen after a lone backslash
  std::uint64_t line_ = 1;
  std::size_t length_ = 0;
  std::uint64_t hash_ = 0;
  char token_[kMaxToken + kRoom] = {};
};

}  // namespace linkdiff

#endif  // LINKDIFF_TOKEN_READER_H_
