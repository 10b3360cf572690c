#ifndef LINKDIFF_PAIR_HASH_H_
#define LINKDIFF_PAIR_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace linkdiff {

// The hash of a (component, pin) pair, by which the pair index places it:
// the one definition of it. The reader hashes each token as it cuts it
// (hash_padded), the cutter joins the two texts' hashes (hash_pair), and the
// index works the same out again from a record's texts when it grows
// (hash_pair_texts).
//
// A text is hashed eight bytes at a time: each word, the last one masked to
// the text's bytes, is mixed in with a multiply. hash_pair mixes the two
// texts' hashes so that every bit of a pair's hash depends on every byte of
// both, and texts that differ only in their last characters (U1 ...
// U500000) spread over a whole table.
//
// hash_padded reads the text in whole words: up to 7 bytes past its end must
// be readable (their values do not matter). hash_text takes any text.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);  // the text's first byte in the low bits
#endif
  return w;
}

inline std::uint64_t hash_padded(const char* text, std::size_t length) {
  constexpr std::uint64_t kMultiplier = 0xd6e8feb86659fd93u;
  std::uint64_t h = 0x9e3779b97f4a7c15u * (length + 1);
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    h = (h ^ load_word(text + i)) * kMultiplier;
    h ^= h >> 32;
  }
  if (i < length) {
    const std::uint64_t mask = ~std::uint64_t{0} >> (8 * (8 - (length - i)));
    h = (h ^ (load_word(text + i) & mask)) * kMultiplier;
  }
  return h;
}

inline std::uint64_t hash_text(std::string_view text) {
  std::string padded(text);
  padded.append(8, '\0');
  return hash_padded(padded.data(), text.size());
}

// The hash of a (component, pin) pair from the hashes of its two texts.
inline std::uint64_t hash_pair(std::uint64_t component_hash, std::uint64_t pin_hash) {
  std::uint64_t h = (component_hash ^ (component_hash >> 29)) +
                    0x9e3779b97f4a7c15u * (pin_hash ^ (pin_hash >> 31));
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  return h ^ (h >> 33);
}

// hash_pair of two texts, each followed by 7 readable bytes at least.
inline std::uint64_t hash_pair_texts(std::string_view component, std::string_view pin) {
  return hash_pair(hash_padded(component.data(), component.size()),
                   hash_padded(pin.data(), pin.size()));
}

}  // namespace linkdiff

#endif  // LINKDIFF_PAIR_HASH_H_
