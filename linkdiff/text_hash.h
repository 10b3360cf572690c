#ifndef LINKDIFF_TEXT_HASH_H_
#define LINKDIFF_TEXT_HASH_H_

#include <cstdint>
#include <string_view>

namespace linkdiff {

// The hash of a token text, also computed a byte at a time as the token is
// read: start from kTextHashSeed, add each byte with hash_byte, end with
// hash_end. FNV-1a over the bytes and a final mix, so that every bit of the
// result depends on every byte: texts that differ only in their last
// characters (U1 ... U500000) spread over a whole table.
inline constexpr std::uint64_t kTextHashSeed = 0xcbf29ce484222325u;

inline std::uint64_t hash_byte(std::uint64_t h, unsigned char c) { return (h ^ c) * 0x100000001b3u; }

inline std::uint64_t hash_end(std::uint64_t h) {
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9u;
  return h ^ (h >> 32);
}

inline std::uint64_t hash_text(std::string_view text) {
  std::uint64_t h = kTextHashSeed;
  for (unsigned char c : text) h = hash_byte(h, c);
  return hash_end(h);
}

// The hash of a (component, pin) pair from the hashes of its two texts.
inline std::uint64_t hash_pair(std::uint64_t component_hash, std::uint64_t pin_hash) {
  std::uint64_t h = component_hash + 0x9e3779b97f4a7c15u * (pin_hash ^ (pin_hash >> 31));
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  return h ^ (h >> 33);
}

}  // namespace linkdiff

#endif  // LINKDIFF_TEXT_HASH_H_
