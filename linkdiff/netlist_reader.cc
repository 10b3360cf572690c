#include "linkdiff/netlist_reader.h"

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "common/program_run.h"
#include "linkdiff/read_ahead.h"
// With SSE2 the reader scans blocks of 64 bytes for whole tokens and streams
// the pairs that it batches for another thread; without, it takes a token at a
// time and writes the pairs the usual way.
#include "linkdiff/sse2.h"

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

#if defined(LINKDIFF_SSE2)
// The bytes of a 64-byte block, one bit each (bit i for byte i), in the
// classes that the block scan tells apart.
struct BlockBits {
  std::uint64_t plain;   // 33 to 126 but the backslash
  std::uint64_t blanks;  // space, tab, line feed: the bytes that end a token
  std::uint64_t line_feeds;
  std::uint64_t backslashes;
};

inline BlockBits block_bits(const unsigned char* p) {
  BlockBits bits{0, 0, 0, 0};
  for (int i = 0; i < 64; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Moved up by 95, the bytes 33 to 126 are those below -34 (signed).
    const __m128i printable =
        _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(95)), _mm_set1_epi8(-34));
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    const __m128i line_feed = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                       line_feed);
    const auto bits_of = [i](__m128i marked) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marked))) << i;
    };
    bits.plain |= bits_of(_mm_andnot_si128(backslash, printable));
    bits.blanks |= bits_of(blank);
    bits.line_feeds |= bits_of(line_feed);
    bits.backslashes |= bits_of(backslash);
  }
  return bits;
}
#endif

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

TokenReader::TokenReader(common::ByteSource& bytes, bool keep_case)
    : bytes_(bytes),
      fold_(keep_case ? kKeepCase.data() : kUpperCase.data()),
      keep_case_(keep_case) {}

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
  // Stores the plain token of `length` bytes at `start`, which are followed
  // by at least one more in the buffer, as the next one found.
  const auto take_whole = [&](const unsigned char* start, std::size_t length) {
    std::uint64_t hash;
    if (length <= 16 && end - start >= 16) {
      // A short token is copied as one block, into the room behind it, and
      // hashed where it stands unless its letters change.
      std::memcpy(text, start, 16);
      if constexpr (kKeepCase) {
        hash = hash_padded(reinterpret_cast<const char*>(start), length);
      } else {
        fold_letters(text, 16);
        hash = hash_padded(text, length);
      }
    } else {
      std::memcpy(text, start, length);
      if constexpr (!kKeepCase) fold_letters(text, length);
      hash = hash_padded(text, length);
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
#if defined(LINKDIFF_SSE2)
    // Tokens 64 bytes at a time, while the buffer holds a block and the 16
    // bytes that the last token in it may copy. A token is taken where it is
    // plain, lies in the block and ends at a blank; between tokens blanks are
    // skipped and so is a backslash before a line feed, with that line feed.
    // Any other byte stops the block scan before it: the way below takes it.
    bool stuck = false;
    while (!stuck && count < max && end - p >= 64 + 16) {
      const BlockBits bits = block_bits(p);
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
#endif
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
  hash_ = hash_padded(text, length);
  return Result::kToken;
}

namespace {

using Token = TokenReader::Found;

// Token texts go to the store with the room that it may read behind them.
static_assert(TokenReader::kRoom >= ConnectionStore::kRoom);

// Every message about the file being read: "FILE: TEXT" and a line end.
[[noreturn]] void fail(std::string_view file_name, std::string_view text) {
  std::string message(file_name);
  message += ": ";
  message += text;
  message += '\n';
  throw common::Failure(message);
}

// Fails for `pair`, which the store refused (never kNone).
[[noreturn]] void fail_on_pair(std::string_view file_name, ConnectionStore::Refusal refusal,
                               const ConnectionStore::Pair& pair) {
  if (refusal == ConnectionStore::Refusal::kTooManyNetworks) fail(file_name, "too many networks");
  std::string text(pair.component);
  text += ' ';
  text += pair.pin;
  text += " duplicate at line ";
  text += std::to_string(pair.net);
  fail(file_name, text);
}

constexpr std::size_t kBatch = kLoadBatch;

// A net name to record: its text and its line.
struct Name {
  const char* text;
  std::size_t length;
  std::uint64_t line;
};

// A batch of a file's tokens, cut into the pairs and net names that go to
// the store. The texts that they point to are in the batch too.
struct Batch {
  // Nothing is written here: the cutter fills what it uses, and the part of
  // a batch that it does not use costs no memory.
  Batch() {}

  TokenReader::Result stop;  // why the reader stopped: kToken while more follow
  std::size_t pair_count;
  std::size_t name_count;
  union {
    alignas(64) ConnectionStore::Pair pairs[kBatch / 2 + 1];
  };
  Name names[kBatch];
  // The text of a token that waited for its partner from the batch before.
  char carried[TokenReader::kMaxToken + ConnectionStore::kRoom];
  char texts[kBatch * TokenReader::kMaxToken + TokenReader::kRoom];
};

// Writes `pair` to `to`. With `streamed`, around the caches where the
// processor can: a batch cut on one thread is read next on another, and a
// line of it that the writing thread still held would have to be taken from
// there, and taken back when the slot is written again; that traffic slows
// down both threads much more than memory does.
void put_pair(ConnectionStore::Pair* to, const ConnectionStore::Pair& pair, bool streamed) {
#ifdef LINKDIFF_SSE2
  static_assert(sizeof(ConnectionStore::Pair) == 48 && alignof(ConnectionStore::Pair) <= 16);
  if (streamed) {
    // Pairs lie at multiples of 16 bytes: Batch::pairs is aligned.
    auto* const out = reinterpret_cast<__m128i*>(to);
    const auto* const in = reinterpret_cast<const __m128i*>(&pair);
    _mm_stream_si128(out, _mm_loadu_si128(in));
    _mm_stream_si128(out + 1, _mm_loadu_si128(in + 1));
    _mm_stream_si128(out + 2, _mm_loadu_si128(in + 2));
    return;
  }
#else
  (void)streamed;  // written the usual way
#endif
  ::new (static_cast<void*>(to)) ConnectionStore::Pair(pair);  // Batch::pairs holds none before
}

// Makes the streamed stores of this thread visible before what it writes
// next (the other thread learns of the batch through a mutex; see the
// threads block in read_ahead.h).
void end_streamed_stores() {
#ifdef LINKDIFF_SSE2
  _mm_sfence();
#endif
}

// Takes the tokens of one file two at a time as the pairs of their logical
// lines and a token left over at the end of a line as its net's name (unless
// it holds '$' and all_net_names is off). It knows nothing of the store, so
// it may run ahead of it.
class NetCutter {
 public:
  NetCutter(TokenReader& reader, bool all_net_names, Token* tokens)
      : reader_(reader), all_net_names_(all_net_names), tokens_(tokens) {}

  // Reads the next batch of tokens into `batch`; `tokens` has room for kBatch.
  // With `for_another_thread`, the pairs are written for a thread that runs
  // on another processor (put_pair).
  void read(Batch& batch, bool for_another_thread = false) {
    if (have_first_) {
      // The last token waits for its partner: its text moves into this
      // batch, before the reader writes over the texts it stands in.
      std::memmove(batch.carried, first_.text.data(), first_.text.size());
      std::memset(batch.carried + first_.text.size(), 0, ConnectionStore::kRoom);
      first_.text = std::string_view(batch.carried, first_.text.size());
    }
    const std::size_t count = reader_.next_batch(tokens_, kBatch, batch.texts, &batch.stop);
    if (count > 0) {
      // The room behind the last text, which the store may read.
      const std::string_view last = tokens_[count - 1].text;
      std::memset(batch.texts + (last.data() - batch.texts) + last.size(), 0, TokenReader::kRoom);
    }
    std::size_t pairs = 0;
    std::size_t names = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Token& token = tokens_[i];
      if (!have_first_) {
        first_ = token;
        have_first_ = true;
      } else if (token.line == first_.line) {
        put_pair(&batch.pairs[pairs++],
                 ConnectionStore::Pair{first_.text, token.text, hash_pair(first_.hash, token.hash),
                                       token.line},
                 for_another_thread);
        have_first_ = false;
      } else {
        if (is_name(first_)) batch.names[names++] = name_of(first_);
        first_ = token;
      }
    }
    if (for_another_thread) end_streamed_stores();
    batch.pair_count = pairs;
    batch.name_count = names;
  }

  // At the end of the tokens: the last one may still be waiting for a
  // partner that will not come, and then names its net.
  bool last_name(Name* name) const {
    if (!have_first_ || !is_name(first_)) return false;
    *name = name_of(first_);
    return true;
  }

 private:
  bool is_name(const Token& token) const {
    return all_net_names_ || token.text.find('$') == std::string_view::npos;
  }
  static Name name_of(const Token& token) {
    return Name{token.text.data(), token.text.size(), token.line};
  }

  TokenReader& reader_;
  const bool all_net_names_;
  Token* const tokens_;
  bool have_first_ = false;
  Token first_{};
};

// Enters what the cutter made of a file into the store. The pairs of each
// batch go together, so that their lookups overlap.
class NetBuilder {
 public:
  NetBuilder(std::string_view file_name, Side side, ConnectionStore& store)
      : file_name_(file_name), side_(side), store_(store) {}

  void add(const Batch& batch) {
    for (std::size_t i = 0; i < batch.name_count; ++i) name(batch.names[i]);
    const ConnectionStore::Entered entered = store_.enter_pins(side_, batch.pairs, batch.pair_count);
    if (entered.refusal != ConnectionStore::Refusal::kNone) {
      fail_on_pair(file_name_, entered.refusal, batch.pairs[entered.pair]);
    }
  }

  void name(const Name& name) {
    store_.set_net_name(side_, name.line, std::string_view(name.text, name.length));
  }

 private:
  const std::string_view file_name_;
  const Side side_;
  ConnectionStore& store_;
};

// The cutter on the worker of a ReadAhead, into a ring of batches. What
// each thread may touch, and when, is set out at the top of read_ahead.h.
struct FillAhead {
  NetCutter& cutter;
  Batch* batches;  // ReadAhead::kSlots of them, the ring
  std::exception_ptr failure;

  static bool fill(void* self, std::size_t slot) noexcept {
    auto& ahead = *static_cast<FillAhead*>(self);
    Batch& batch = ahead.batches[slot];
    try {
      ahead.cutter.read(batch, true);
    } catch (...) {
      // Nothing that the reader does throws; were it to, the load fails
      // with it where the reader stopped.
      ahead.failure = std::current_exception();
      batch.stop = TokenReader::Result::kEnd;
      batch.pair_count = batch.name_count = 0;
    }
    return batch.stop != TokenReader::Result::kToken;
  }
};

// Reads the whole file through `cutter` into `nets` on a second thread, with
// `batches` (ReadAhead::kSlots of them) as its ring, and returns how the reader
// stopped; nothing when the thread cannot start.
std::optional<TokenReader::Result> read_ahead(NetCutter& cutter, NetBuilder& nets, Batch* batches) {
  FillAhead filler{cutter, batches, nullptr};
  std::optional<ReadAhead> ahead;
  try {
    ahead.emplace(&FillAhead::fill, &filler);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  TokenReader::Result result = TokenReader::Result::kToken;
  while (result == TokenReader::Result::kToken) {
    const Batch& batch = batches[ahead->next()];
    nets.add(batch);  // a failure earlier in the file comes first
    result = batch.stop;
  }
  ahead->finish();
  if (filler.failure) std::rethrow_exception(filler.failure);
  return result;
}

}  // namespace

void load_netlist(const NetlistInput& input, Side side, const ReaderSettings& settings,
                  ConnectionStore& store) {
  if (input.bytes == nullptr) fail(input.name, "cannot open file");
  store.expect_side_bytes(side, input.bytes->size_hint());
  TokenReader reader(*input.bytes, settings.keep_case);
  // The batches are far too large for a thread's stack, which may be small:
  // they come from the heap, where a lack of memory is a failure like any
  // other.
  const std::unique_ptr<Token[]> tokens(new Token[kBatch]);
  NetCutter cutter(reader, settings.all_net_names, tokens.get());
  NetBuilder nets(input.name, side, store);
  // A large file is read and cut up on a second thread, ahead of the store;
  // where that thread cannot start, here. The texts of the last batch stay
  // until the end, for the name that may wait there.
  std::unique_ptr<Batch[]> ring;
  std::optional<TokenReader::Result> result;
  if (worth_reading_ahead(*input.bytes)) {
    ring.reset(new Batch[ReadAhead::kSlots]);
    result = read_ahead(cutter, nets, ring.get());
  }
  std::unique_ptr<Batch> here;
  if (!result) {
    here.reset(new Batch);
    do {
      cutter.read(*here);
      nets.add(*here);  // a failure earlier in the file comes first
    } while (here->stop == TokenReader::Result::kToken);
    result = here->stop;
  }
  if (*result == TokenReader::Result::kTooLong || input.bytes->read_failed()) {
    fail(input.name, "syntax error at line " + std::to_string(reader.line()));
  }
  Name name;
  if (cutter.last_name(&name)) nets.name(name);
  store.end_load(side, reader.line());
}

}  // namespace linkdiff
