#include "common/text_hash.h"

#include <atomic>
#include <cstdio>
#include <random>

namespace common {

namespace {

// Fills `key` from the system's random source; false where there is none.
bool read_random_key(HashKey& key) {
  // The device first, read as bytes: a random_device may be a fixed sequence
  // on some systems, and may throw where it has no source.
  if (std::FILE* device = std::fopen("/dev/urandom", "rb")) {
    const bool whole = std::fread(key.word, sizeof key.word, 1, device) == 1;
    std::fclose(device);
    if (whole) return true;
  }
  try {
    std::random_device device;
    for (std::uint64_t& word : key.word) {
      word = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The keys of a system without a random source: a fixed sequence, so that a
// table that re-keys still gets a key unlike the one before.
HashKey fallback_key() {
  static std::atomic<std::uint64_t> counter{0x243f6a8885a308d3u};
  HashKey key;
  for (std::uint64_t& word : key.word) {
    std::uint64_t z = counter.fetch_add(0x9e3779b97f4a7c15u) + 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    word = z ^ (z >> 31);
  }
  return key;
}

HashKey& run_key() {
  static HashKey key = draw_hash_key();
  return key;
}

}  // namespace

HashKey draw_hash_key() {
  HashKey key;
  if (!read_random_key(key)) key = fallback_key();
  return key;
}

HashKey run_hash_key() { return run_key(); }

void set_run_hash_key(const HashKey& key) { run_key() = key; }

}  // namespace common
