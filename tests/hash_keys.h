#ifndef TESTS_HASH_KEYS_H_
#define TESTS_HASH_KEYS_H_

#include <cstdint>
#include <string_view>

#include "common/text_hash.h"

// Hash keys for the tests that show what a key changes and what it must not.
namespace test_keys {

// Makes `key` the run's hash key while the object lives.
class ScopedRunKey {
 public:
  explicit ScopedRunKey(const common::HashKey& key) : before_(common::run_hash_key()) {
    common::set_run_hash_key(key);
  }
  ~ScopedRunKey() { common::set_run_hash_key(before_); }
  ScopedRunKey(const ScopedRunKey&) = delete;
  ScopedRunKey& operator=(const ScopedRunKey&) = delete;

 private:
  common::HashKey before_;
};

// A key under which the hash of a 16-byte text that begins with the 8 bytes
// `prefix` is its last 8 bytes read as a word, the first of them in the low
// bits, and so is the pair hash of `component` with such a text: the key
// makes the first word's factor 1 and leaves the second word alone. Texts
// that share some of those bytes share those bits of their hashes, as anyone
// who knew a key could make them for it.
inline common::HashKey known_key(std::string_view prefix, std::string_view component = "") {
  std::uint64_t first = 0;
  for (int i = 7; i >= 0; --i) first = first << 8 | static_cast<unsigned char>(prefix[i]);
  common::HashKey key{{16, first ^ 1, 0, 0}};
  key.word[2] = common::hash_text(component, key) ^ 1;
  return key;
}

}  // namespace test_keys

#endif  // TESTS_HASH_KEYS_H_
