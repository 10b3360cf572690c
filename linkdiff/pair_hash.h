#ifndef LINKDIFF_PAIR_HASH_H_
#define LINKDIFF_PAIR_HASH_H_

#include <cstdint>
#include <string_view>

#include "common/text_hash.h"

namespace linkdiff {

// The hash of a (component, pin) pair, by which the pair index places it:
// the one definition of it. It is the project's keyed text hash
// (common/text_hash.h, which says why it has a key) under the run's key: the
// reader hashes each token as it cuts it (common::hash_padded), the cutter
// joins the two texts' hashes (common::hash_pair), and the index works the
// same out again from a record's texts when it grows (hash_pair_texts).

// The pair hash of two texts, each followed by 7 readable bytes at least.
inline std::uint64_t hash_pair_texts(std::string_view component, std::string_view pin,
                                     const common::HashKey& key) {
  return common::hash_pair(common::hash_padded(component.data(), component.size(), key),
                           common::hash_padded(pin.data(), pin.size(), key), key);
}

// The same, for any two texts.
inline std::uint64_t hash_pair_of(std::string_view component, std::string_view pin,
                                  const common::HashKey& key) {
  return common::hash_pair(common::hash_text(component, key), common::hash_text(pin, key), key);
}

}  // namespace linkdiff

#endif  // LINKDIFF_PAIR_HASH_H_
