#include "linkdiff/token_reader.h"

#include <array>
#include <cstring>

#include "linkdiff/simd.h"

namespace linkdiff {

namespace {

constexpr int kEnd = common::ByteSource::kEnd;

enum ByteClass : unsigned char {
  kSkipped,  // between tokens skipped, inside one dropped
  kStored,   // begins a token and is stored in it
  kHigh,     // begins a token but is not stored
  kEndsToken,
};

constexpr std::array<ByteClass, 256> make_classes() {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (c == ' ' || c == '\t' || c == '\n') {
      classes[c] = kEndsToken;
    } else if (c >= 33 && c <= 126) {
      classes[c] = kStored;
    } else if (c >= 128) {
      classes[c] = kHigh;
    } else {
      classes[c] = kSkipped;
    }
  }
  return classes;
}

constexpr std::array<unsigned char, 256> make_fold(bool keep_case) {
  std::array<unsigned char, 256> fold{};
  for (int c = 0; c < 256; ++c) {
    fold[c] = static_cast<unsigned char>(!keep_case && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return fold;
}

// The classes of raw bytes, as they stand in the source's buffer, for the
// scan that takes a whole token at a time. Between tokens every byte of 0 to
// 32 and 127 is skipped, a CR and a Ctrl-Z among them, which the source would
// drop or turn into a line end: both are skipped all the same. A token that
// holds only plain bytes and ends at a blank, tab, LF or CR LF is stored as it
// stands, its letters folded when case is not kept. Anything else goes the
// byte-by-byte way: a backslash (which may join lines) and bytes that a token
// drops.
enum RawClass : unsigned char {
  kRawSeparator,
  kRawPlain,
  kRawOther,
};

constexpr std::array<unsigned char, 256> make_raw_classes() {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (c <= ' ' || c == 127) {
      classes[c] = kRawSeparator;
    } else if (c < 127 && c != '\\') {
      classes[c] = kRawPlain;
    } else {
      classes[c] = kRawOther;
    }
  }
  return classes;
}

constexpr std::array<unsigned char, 256> kRaw = make_raw_classes();

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kWordScan = true;
#else
constexpr bool kWordScan = false;
#endif

// For tests on the eight bytes of a word at once: 1 in each byte, and each
// byte's high bit.
constexpr std::uint64_t kByteOnes = 0x0101010101010101u;
constexpr std::uint64_t kByteHighs = 0x8080808080808080u;


// Where the run of plain bytes from `p` ends: at `end` or at the first byte
// that is not plain. The scan of 8 bytes at a time costs no branch that
// depends on a token's length.
const unsigned char* plain_end(const unsigned char* p, const unsigned char* end) {
  if constexpr (kWordScan) {
    // A byte is plain unless it is below 33, 127, 128 or more, or a
    // backslash; each test below marks the high bit of its bytes, exactly so
    // for the lowest marked byte (a borrow only runs upwards from a marked
    // byte).
    for (; end - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      const std::uint64_t backslash = w ^ (kByteOnes * '\\');
      const std::uint64_t del = w ^ (kByteOnes * 127);
      const std::uint64_t marked = ((w - kByteOnes * 33) & ~w) | w |
                                   ((backslash - kByteOnes) & ~backslash) | ((del - kByteOnes) & ~del);
      if ((marked & kByteHighs) != 0) return p + (__builtin_ctzll(marked & kByteHighs) >> 3);
    }
  }
  while (p != end && kRaw[*p] == kRawPlain) ++p;
  return p;
}

// Turns the letters a to z among the first `length` bytes of `text` into A
// to Z, eight bytes at a time. Each byte is tested on its own, with no carry
// between bytes: a letter is below 128 and its low seven bits from 'a' to
// 'z'.
void fold_letters(char* text, std::size_t length) {
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text + i, 8);
    const std::uint64_t low7 = w & ~kByteHighs;
    const std::uint64_t from_a = low7 + kByteOnes * (128 - 'a');
    const std::uint64_t past_z = low7 + kByteOnes * (128 - 'z' - 1);
    const std::uint64_t letters = from_a & ~past_z & ~w & kByteHighs;
    w ^= letters >> 2;  // 0x20 in each letter
    std::memcpy(text + i, &w, 8);
  }
  for (; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

constexpr std::array<ByteClass, 256> kClasses = make_classes();
constexpr std::array<unsigned char, 256> kKeepCase = make_fold(true);
constexpr std::array<unsigned char, 256> kUpperCase = make_fold(false);

}  // namespace

TokenReader::TokenReader(common::ByteSource& bytes, bool keep_case, const common::HashKey& key)
    : bytes_(bytes),
      fold_(keep_case ? kKeepCase.data() : kUpperCase.data()),
      keep_case_(keep_case),
      key_(key) {}

// The rest of take(): either put_back_ holds the byte seen after a lone
// backslash, which is read now by the same rule, or the byte just read from
// the source is a backslash.
int TokenReader::take_slowly() {
  int c = '\\';
  if (put_back_ != kNothing) {
    c = put_back_;
    put_back_ = kNothing;
  }
  while (c == '\\') {
    const int after = bytes_.get();
    if (after == '\n') {
      c = bytes_.get();  // the physical lines join; the line is not counted
    } else if (after == kEnd) {
      return kEnd;  // a continuation into nothing
    } else {
      put_back_ = after;
      return c;
    }
  }
  return c;
}

TokenReader::Result TokenReader::next(char* text) {
  Found found;
  Result result = Result::kToken;
  if (next_batch(&found, 1, text, &result) == 1) {
    length_ = found.text.size();
    hash_ = found.hash;
  }
  return result;
}

std::size_t TokenReader::next_batch(Found* found, std::size_t max, char* texts, Result* stop) {
  return keep_case_ ? next_batch_as<true>(found, max, texts, stop)
                    : next_batch_as<false>(found, max, texts, stop);
}

template <bool kKeepCase>
std::size_t TokenReader::next_batch_as(Found* found, std::size_t max, char* texts, Result* stop) {
  // The reader's state, in locals while tokens are taken whole from the
  // buffer; written back before the byte-by-byte way and at the end.
  const unsigned char* p = bytes_.buffered();
  const unsigned char* end = bytes_.buffered_end();
  std::uint64_t line = line_;
  int lookahead = lookahead_;
  char* text = texts;
  std::size_t count = 0;
  // A copy, which stays in registers: the member would be read again after
  // every store through `text` or `found`, which might alias it.
  const common::HashKey key = key_;
  // Stores the plain token of `length` bytes at `start`, which are followed
  // by at least one more in the buffer, as the next one found.
  const auto take_whole = [&](const unsigned char* start, std::size_t length) {
    std::uint64_t hash;
    if (length <= 16 && end - start >= 16) {
      // A short token is copied as one block, into the room behind it, and
      // hashed where it stands unless its letters change.
      std::memcpy(text, start, 16);
      if constexpr (kKeepCase) {
        hash = common::hash_padded(reinterpret_cast<const char*>(start), length, key);
      } else {
        fold_letters(text, 16);
        hash = common::hash_padded(text, length, key);
      }
    } else {
      std::memcpy(text, start, length);
      if constexpr (!kKeepCase) fold_letters(text, length);
      hash = common::hash_padded(text, length, key);
    }
    found[count++] = Found{std::string_view(text, length), hash, line};
    text += length;
  };
  *stop = Result::kToken;
  while (count < max) {
    if (lookahead == kEnd) {
      *stop = Result::kEnd;
      break;
    }
    if (lookahead == '\n') ++line;
    lookahead = ' ';  // dealt with
    // Tokens 64 bytes at a time, while the buffer holds a block and the 16
    // bytes that the last token in it may copy. A token is taken where it is
    // plain, lies in the block and ends at a blank; between tokens blanks are
    // skipped and so is a backslash before a line feed, with that line feed.
    // Any other byte stops the block scan before it: the way below takes it.
    bool stuck = false;
    while (!stuck && count < max && end - p >= 64 + 16) {
      const BlockBits bits = BlockScan::bits(p);
      // p stands between tokens, as if a blank came before it.
      const std::uint64_t joins =
          bits.backslashes & (bits.line_feeds >> 1) & ((bits.blanks << 1) | 1);
      const std::uint64_t other = ~(bits.plain | bits.blanks | joins | (joins << 1));
      std::uint64_t line_ends = bits.line_feeds & ~(joins << 1);
      // The first bytes of the plain runs, and the bytes just behind them:
      // the k-th run is from the k-th start to the k-th stop.
      std::uint64_t starts = bits.plain & ~(bits.plain << 1);
      std::uint64_t stops = ~bits.plain & (bits.plain << 1);
      // Where the scan of this block ends, between tokens.
      unsigned scanned = other == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(other));
      stuck = other != 0;
      while (starts != 0) {
        const auto first = static_cast<unsigned>(__builtin_ctzll(starts));
        if (first >= scanned) break;
        if (stops == 0 || static_cast<unsigned>(__builtin_ctzll(stops)) == scanned) {
          // The token goes on into the next block, or ends at a byte that
          // the way below must see: it starts there, unless it fills the
          // whole block (then it is a long one, for the way below too).
          scanned = first;
          stuck = stuck || first == 0;
          break;
        }
        const auto last = static_cast<unsigned>(__builtin_ctzll(stops));
        const std::uint64_t before = (std::uint64_t{1} << first) - 1;
        for (std::uint64_t ends = line_ends & before; ends != 0; ends &= ends - 1) ++line;
        line_ends &= ~before;
        take_whole(p + first, last - first);
        starts &= starts - 1;
        stops &= stops - 1;
        if (count == max) {
          scanned = last;
          stuck = false;
          break;
        }
      }
      const std::uint64_t before = scanned == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << scanned) - 1;
      for (std::uint64_t ends = line_ends & before; ends != 0; ends &= ends - 1) ++line;
      p += scanned;
    }
    if (count == max) break;
    // The buffered bytes, a token at a time: the next token is taken whole
    // where it is plain.
    for (;;) {
      while (p != end && kRaw[*p] == kRawSeparator) {
        line += *p == '\n';
        ++p;
      }
      // Between tokens a backslash before a line end (LF or CR LF) joins the
      // lines and is skipped with it.
      if (end - p < 3 || *p != '\\') break;
      if (p[1] == '\n') {
        p += 2;
      } else if (p[1] == '\r' && p[2] == '\n') {
        p += 3;
      } else {
        break;
      }
    }
    if (p != end && kRaw[*p] == kRawPlain) {
      const unsigned char* const start = p;
      // A run longer than any token goes the byte-by-byte way, to its fault.
      const std::size_t left = static_cast<std::size_t>(end - start);
      p = plain_end(p, left > kMaxToken + 1 ? start + kMaxToken + 1 : end);
      const auto length = static_cast<std::size_t>(p - start);
      if (p != end && length <= kMaxToken) {
        int ends = kNothing;  // the byte that ends the token, as the source gives it
        const unsigned char* after = p + 1;
        if (*p == ' ' || *p == '\t' || *p == '\n') {
          ends = *p;
        } else if (*p == '\r' && end - p > 1 && p[1] == '\n') {
          ends = '\n';
          ++after;
        }
        if (ends != kNothing) {
          take_whole(start, length);
          lookahead = ends;
          p = after;
          continue;
        }
      }
      p = start;  // the token needs the byte-by-byte way
    }
    bytes_.skip_to(p);
    line_ = line;
    lookahead_ = take();
    const Result result = next_slowly(text);
    p = bytes_.buffered();
    end = bytes_.buffered_end();
    line = line_;
    lookahead = lookahead_;
    if (result != Result::kToken) {
      *stop = result;
      break;
    }
    found[count++] = Found{std::string_view(text, length_), hash_, line};
    text += length_;
  }
  bytes_.skip_to(p);
  line_ = line;
  lookahead_ = lookahead;
  return count;
}

// A token a byte at a time, from the fresh byte in lookahead_.
TokenReader::Result TokenReader::next_slowly(char* text) {
  while (lookahead_ != kEnd && (lookahead_ <= ' ' || lookahead_ == 127)) {
    if (lookahead_ == '\n') ++line_;
    lookahead_ = take();
  }
  if (lookahead_ == kEnd) return Result::kEnd;
  std::size_t length = 0;
  for (;;) {
    const ByteClass byte_class = kClasses[static_cast<unsigned char>(lookahead_)];
    if (byte_class == kStored) {
      if (length == kMaxToken) return Result::kTooLong;
      text[length++] = static_cast<char>(fold_[lookahead_]);
    } else if (byte_class == kEndsToken) {
      break;  // the byte stays: a line end is counted next time
    }
    lookahead_ = take();
    if (lookahead_ == kEnd) {
      // The bytes that a failed read kept back may have gone on with the
      // token: it is lost, so that nothing is made of half a token.
      if (bytes_.read_failed()) return Result::kEnd;
      break;  // as if a line end followed
    }
  }
  length_ = length;
  hash_ = common::hash_padded(text, length, key_);
  return Result::kToken;
}

}  // namespace linkdiff
