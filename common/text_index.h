#ifndef COMMON_TEXT_INDEX_H_
#define COMMON_TEXT_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_hash.h"

namespace common {

// Finds entries by their texts. An entry is a number that the caller hands
// out, mostly the place of a record in a vector of its own, and the caller
// keeps each entry's text: `text_of(entry)` must give it back, for every
// entry filed, whenever the index is asked (the index keeps no text).
//
// Open addressing with linear probing over a power-of-two table of (hash,
// entry) slots, at most half full, hashed with hash_text under a key of the
// index's own (the run's key to begin with), so that a lookup mostly reads
// one slot and compares one text. Where an entry would still stand more than
// kProbeLimit slots past its first (texts chosen to collide under a known
// key, or bad luck), the index draws a fresh key and files its entries again;
// where that happened already since the table last grew, it grows instead.
// So every lookup and every addition takes constant time (amortised) on
// every input. Which entry a text finds never depends on the key.
class TextIndex {
 public:
  static constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t kProbeLimit = 128;

  explicit TextIndex(const HashKey& key = run_hash_key()) : key_(key), slots_(kInitialSlots) {}

  // The entry whose text is `text`, or kAbsent.
  template <typename TextOf>
  std::size_t find(std::string_view text, const TextOf& text_of) const {
    return search(text, hash_text(text, key_), text_of).first;
  }

  // The entry whose text is `text`; where there is none, files `entry` under
  // it (text_of(entry) must be `text` by the next call) and returns `entry`.
  template <typename TextOf>
  std::size_t find_or_add(std::string_view text, std::size_t entry, const TextOf& text_of) {
    const std::uint64_t hash = hash_text(text, key_);
    const auto [found, slot] = search(text, hash, text_of);
    if (found != kAbsent) return found;
    if (2 * (used_ + 1) > slots_.size() || distance(hash, slot) > kProbeLimit) {
      add_after_rebuild(text, entry, text_of);
    } else {
      slots_[slot] = Slot{hash, entry};
      ++used_;
    }
    return entry;
  }

  std::size_t size() const { return used_; }
  // How often the index has drawn a fresh key, and the key it hashes with.
  std::size_t rekeys() const { return rekeys_; }
  const HashKey& key() const { return key_; }

 private:
  static constexpr int kInitialBits = 10;
  static constexpr std::size_t kInitialSlots = std::size_t{1} << kInitialBits;

  struct Slot {
    std::uint64_t hash = 0;
    std::size_t entry = kAbsent;
  };

  // A hash's first slot, from its top bits.
  std::size_t home(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> shift_);
  }
  std::size_t distance(std::uint64_t hash, std::size_t slot) const {
    return (slot - home(hash)) & (slots_.size() - 1);
  }

  // The entry of `text` and its slot, or kAbsent and the free slot where a
  // new entry of that text would go.
  template <typename TextOf>
  std::pair<std::size_t, std::size_t> search(std::string_view text, std::uint64_t hash,
                                             const TextOf& text_of) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.entry == kAbsent) return {kAbsent, i};
      if (slot.hash == hash && text_of(slot.entry) == text) return {slot.entry, i};
    }
  }

  // Files every entry again with `text`'s new entry among them: in a table
  // twice as large when it would be over half full or was re-keyed since it
  // last grew, else under a fresh key; and once more while an entry would
  // stand too far from its first slot.
  template <typename TextOf>
  void add_after_rebuild(std::string_view text, std::size_t entry, const TextOf& text_of) {
    std::vector<std::size_t> entries;
    entries.reserve(used_ + 1);
    for (const Slot& slot : slots_) {
      if (slot.entry != kAbsent) entries.push_back(slot.entry);
    }
    entries.push_back(entry);
    std::size_t size = slots_.size();
    bool grow = 2 * entries.size() > size || rekeyed_since_growth_;
    for (;;) {
      if (grow) {
        size *= 2;
        --shift_;
        rekeyed_since_growth_ = false;
      } else {
        key_ = draw_hash_key();
        ++rekeys_;
        rekeyed_since_growth_ = true;
      }
      if (refile(entries, size, text, entry, text_of)) break;
      grow = rekeyed_since_growth_;
    }
    used_ = entries.size();
  }

  // Files `entries` in a table of `size` slots under the current key; false,
  // leaving the table half filled, where one would stand too far away.
  template <typename TextOf>
  bool refile(const std::vector<std::size_t>& entries, std::size_t size, std::string_view text,
              std::size_t new_entry, const TextOf& text_of) {
    slots_.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (const std::size_t entry : entries) {
      const std::uint64_t hash = hash_text(entry == new_entry ? text : text_of(entry), key_);
      std::size_t i = home(hash);
      while (slots_[i].entry != kAbsent) i = (i + 1) & mask;
      if (distance(hash, i) > kProbeLimit) return false;
      slots_[i] = Slot{hash, entry};
    }
    return true;
  }

  HashKey key_;
  std::vector<Slot> slots_;
  int shift_ = 64 - kInitialBits;  // home() takes the hash's top bits
  std::size_t used_ = 0;
  std::size_t rekeys_ = 0;
  bool rekeyed_since_growth_ = false;
};

}  // namespace common

#endif  // COMMON_TEXT_INDEX_H_
