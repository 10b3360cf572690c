#ifndef LINKDIFF_SIMD_H_
#define LINKDIFF_SIMD_H_

// The comparer's vector code, and the only place that uses the processor's
// own instructions: the block scan of the reader (BlockScan), the comparison
// of short texts in the store (same_short_text) and the stores that bypass
// the caches for the batches handed to the loader (stream_48). Each has an
// SSE2 version, which x86-64 always runs, and a portable one beside it that
// gives the same results; the portable preset (LINKDIFF_PORTABLE_SCAN)
// builds and tests the portable ones on x86 too.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(LINKDIFF_PORTABLE_SCAN)
#define LINKDIFF_SSE2 1
#include <emmintrin.h>
#endif

// ThreadSanitizer does not see the processor's streamed stores: under it
// stream_48 writes the usual way, so that it checks the hand-off of every
// byte of a batch.
#if defined(__SANITIZE_THREAD__)
#define LINKDIFF_PLAIN_STORES 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LINKDIFF_PLAIN_STORES 1
#endif
#endif

namespace linkdiff {

// The bytes of a 64-byte block, one bit each (bit i for byte i), in the
// classes that the reader's block scan tells apart.
struct BlockBits {
  std::uint64_t plain;   // 33 to 126 but the backslash
  std::uint64_t blanks;  // space, tab, line feed: the bytes that end a token
  std::uint64_t line_feeds;
  std::uint64_t backslashes;
};

class BlockScan {
 public:
  // The classes of the 64 bytes from `p`.
  static BlockBits bits(const unsigned char* p) {
    BlockBits bits{0, 0, 0, 0};
#ifdef LINKDIFF_SSE2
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
#else
    for (int i = 0; i < 64; ++i) {
      const unsigned c = p[i];
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (c >= 33 && c <= 126 && c != '\\') bits.plain |= bit;
      if (c == ' ' || c == '\t' || c == '\n') bits.blanks |= bit;
      if (c == '\n') bits.line_feeds |= bit;
      if (c == '\\') bits.backslashes |= bit;
    }
#endif
    return bits;
  }
};

// Whether the texts `a` and `b`, of the same `length` of at most 16, are the
// same. 16 bytes are read from each; those past the texts do not count.
inline bool same_short_text(const char* a, const char* b, std::size_t length) {
#ifdef LINKDIFF_SSE2
  // The bytes that differ, as bits.
  const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
  const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(equal));
  return (differ & ((1u << length) - 1)) == 0;
#else
  std::uint64_t a0, b0, a1, b1;
  std::memcpy(&a0, a, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&a1, a + 8, 8);
  std::memcpy(&b1, b + 8, 8);
  // The bytes of each word that belong to the text; past its end they may
  // differ.
  const std::uint64_t mask0 =
      length >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (8 * length));
  const std::uint64_t mask1 = length <= 8    ? 0
                              : length == 16 ? ~std::uint64_t{0}
                                             : ~(~std::uint64_t{0} << (8 * (length - 8)));
  return (((a0 ^ b0) & mask0) | ((a1 ^ b1) & mask1)) == 0;
#endif
}

// Copies the 48 bytes at `from` to `to`, a multiple of 16 bytes, past the
// caches where the processor can: for memory that another thread reads
// next, to which a line still held in this thread's caches would have to
// travel, and travel back when this thread writes it again.
inline void stream_48(void* to, const void* from) {
#if defined(LINKDIFF_SSE2) && !defined(LINKDIFF_PLAIN_STORES)
  auto* const out = static_cast<__m128i*>(to);
  const auto* const in = static_cast<const __m128i*>(from);
  _mm_stream_si128(out, _mm_loadu_si128(in));
  _mm_stream_si128(out + 1, _mm_loadu_si128(in + 1));
  _mm_stream_si128(out + 2, _mm_loadu_si128(in + 2));
#else
  std::memcpy(to, from, 48);
#endif
}

// Orders the streamed stores of this thread before the stores that follow
// (those of the mutex through which the other thread learns of them).
inline void end_streamed_stores() {
#ifdef LINKDIFF_SSE2
  _mm_sfence();
#endif
}

}  // namespace linkdiff

#endif  // LINKDIFF_SIMD_H_
