#ifndef COMMON_TEXT_HASH_H_
#define COMMON_TEXT_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace common {

// The hash of a text, for the programs' hash tables, keyed by a HashKey.
//
// Why a key: the texts that fill the tables come from files that anyone may
// have written, and a hash that everybody can compute can be run backwards to
// make many texts land on one slot, which turns each table's constant-time
// lookup into a walk along all of them and a run into a quadratic one. The
// key is drawn from the system's random source when the program starts
// (run_hash_key), so nobody can know which texts collide in a given run. A
// table that still meets a long probe (bad luck, or a key that was guessed)
// draws a fresh key (draw_hash_key) and hashes its texts again. Nothing that a
// program writes may depend on the key: tables are only looked in, never
// walked in their slots' order.
//
// The construction: the text is taken in words of 8 bytes, the last one
// masked to the text's bytes, two words at a time, and each two are mixed
// with a full 64 x 64 -> 128-bit multiply of (word ^ key) by (word ^ key or
// chained state), folded to 64 bits by xoring its halves. Every bit of the
// fold depends on every bit of both factors, so every bit of the hash depends
// on the key and on every byte of the text (a plain multiply would leave its
// low bits depending on the low bits of the text alone, whatever the key).
struct HashKey {
  std::uint64_t word[4];
};

// The run's key: drawn once, at its first use, from the system's random
// source, or a fixed key where there is none.
HashKey run_hash_key();

// Makes `key` the run's key, for tests that need texts which collide under a
// known key. Call it while no other thread takes the run's key.
void set_run_hash_key(const HashKey& key);

// A key of its own for a table that re-keys: fresh from the random source
// (or, where there is none, the next of a fixed sequence of keys).
HashKey draw_hash_key();

namespace hash_detail {

// The 128-bit product of a and b, its two halves xored.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
  const std::uint64_t a_low = a & 0xffffffffu, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xffffffffu, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low, low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low, high_high = a_high * b_high;
  const std::uint64_t middle =
      (low_low >> 32) + (low_high & 0xffffffffu) + (high_low & 0xffffffffu);
  const std::uint64_t low = (middle << 32) | (low_low & 0xffffffffu);
  const std::uint64_t high = high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
  return low ^ high;
#endif
}

// Eight bytes as a word, the first in its low bits on every machine.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

// The first `length` (1 to 8) bytes of the word at p.
inline std::uint64_t load_part(const char* p, std::size_t length) {
  return load_word(p) & (~std::uint64_t{0} >> (8 * (8 - length)));
}

// Mixes one whole block of 16 bytes into `state`.
inline std::uint64_t block(const char* p, std::uint64_t state, const HashKey& key) {
  return mix(load_word(p) ^ key.word[1], load_word(p + 8) ^ state);
}

// Ends a text of `length` bytes with its last `left` (0 to 16) bytes at p,
// read in whole words.
inline std::uint64_t finish(const char* p, std::size_t left, std::uint64_t state,
                            std::size_t length, const HashKey& key) {
  std::uint64_t first = 0, second = 0;
  if (left > 8) {
    first = load_word(p);
    second = load_part(p + 8, left - 8);
  } else if (left > 0) {
    first = load_part(p, left);
  }
  return mix(first ^ key.word[1], second ^ state ^ length);
}

}  // namespace hash_detail

// The hash of the `length` bytes at `text`, read in whole words: up to 7
// bytes past the text's end must be readable (their values do not matter).
inline std::uint64_t hash_padded(const char* text, std::size_t length, const HashKey& key) {
  std::uint64_t state = key.word[0];
  std::size_t i = 0;
  for (; length - i > 16; i += 16) state = hash_detail::block(text + i, state, key);
  return hash_detail::finish(text + i, length - i, state, length, key);
}

// hash_padded of any text, reading only its own bytes.
inline std::uint64_t hash_text(std::string_view text, const HashKey& key) {
  const std::size_t length = text.size();
  std::uint64_t state = key.word[0];
  std::size_t i = 0;
  for (; length - i > 16; i += 16) state = hash_detail::block(text.data() + i, state, key);
  char last[16] = {};
  if (length > i) std::memcpy(last, text.data() + i, length - i);
  return hash_detail::finish(last, length - i, state, length, key);
}

// The hash of a pair of texts, such as a (component, pin) pair, from the
// hashes of its two texts under the same key. Every bit depends on both;
// hash_pair(a, b) and hash_pair(b, a) differ.
inline std::uint64_t hash_pair(std::uint64_t first_hash, std::uint64_t second_hash,
                               const HashKey& key) {
  return hash_detail::mix(first_hash ^ key.word[2], second_hash ^ key.word[3]);
}

}  // namespace common

#endif  // COMMON_TEXT_HASH_H_
