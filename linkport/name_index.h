#ifndef LINKPORT_NAME_INDEX_H_
#define LINKPORT_NAME_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text_hash.h"
#include "linkport/large_pages.h"

namespace linkport {

// Numbers distinct byte strings 0, 1, 2, ... in the order in which they are
// first entered, and keeps one copy of each, one after the other in one
// block. The strings are spread over an open-addressed table by the run's
// keyed hash (common/text_hash.h), which nobody can make collide without
// knowing the key, so lookups stay constant time on any input; memory grows
// with the strings entered, never with the lookups.
//
// A slot holds the entry's number and 32 bits of its hash, so that a lookup
// mostly reads one slot and looks at a string only where the bits agree; the
// whole hashes are kept in the order of the strings, so that growing the
// table reads them in order and no string.
// Where many names are entered one after the other, the caller can hash a
// name and prefetch() its slot some names ahead of entering it, so that the
// slot's memory is on its way while other work is done. (The readers enter
// one pin per record, mostly new ones, in a table larger than the caches:
// waiting for each slot in turn took more time than the rest of a
// conversion.)
//
// Where a new name would stand more than kProbeLimit slots past its first
// (names made to collide by someone who knew the key, or bad luck), the
// index draws a fresh key and files its names again; where it did so already
// since the table last grew, it grows instead. So every lookup stays
// constant time, amortised, on every input. The numbers never depend on the
// key.
class NameIndex {
 public:
  struct Entered {
    std::uint32_t number;
    bool is_new;
  };

  explicit NameIndex(const common::HashKey& key = common::run_hash_key()) : key_(key) {}

  static constexpr std::size_t kProbeLimit = 128;

  // The keyed hash by which `name` is spread, under the index's current key.
  std::uint64_t hash(std::string_view name) const { return common::hash_text(name, key_); }
  // How often the index has drawn a fresh key: a hash taken when this was
  // different is no longer the name's hash.
  std::uint32_t keying() const { return keying_; }

  // Asks for the memory of the first slot of a name with hash `hash`.
  void prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
  }

  // The number of `name`, entered with the next free number if it is new;
  // `hash` is hash(name). Throws std::bad_alloc when memory runs out, or when
  // more than 2^32 - 2 strings would be held.
  Entered enter(std::string_view name, std::uint64_t hash);
  Entered enter(std::string_view name) { return enter(name, hash(name)); }

  // The number of `name` if it was entered.
  std::optional<std::uint32_t> find(std::string_view name) const;

  // The string with number `number` (< size()); valid until the next enter().
  std::string_view name(std::uint32_t number) const {
    return std::string_view(bytes_.data() + ends_[number], ends_[number + 1] - ends_[number]);
  }

  std::size_t size() const { return ends_.size() - 1; }

  // Makes room for `names` more strings of `bytes` bytes in all, so that the
  // stores need not be copied while they grow that far. The table of slots
  // still grows as it fills. Only a hint: where the memory cannot be had,
  // nothing is kept aside.
  void reserve(std::size_t names, std::size_t bytes);

 private:
  struct Slot {
    std::uint32_t number_plus_one;  // 0: empty
    std::uint32_t hash_bits;        // the hash's high 32 bits
  };

  // The slot of `name` (with hash `hash`), or the empty slot where it would go.
  std::size_t slot_of(std::string_view name, std::uint64_t hash) const;
  // Files every name again in a table of `size` slots.
  void refile(std::size_t size);
  void grow() { refile(slots_.empty() ? 64 : slots_.size() * 2); }
  void rekey();

  common::HashKey key_;
  std::uint32_t keying_ = 0;
  bool rekeyed_since_growth_ = false;
  PinVector<char> bytes_;                // every string entered, one after the other
  PinVector<std::uint64_t> ends_{0};     // where string n begins: ends_[n]; ends: ends_[n + 1]
  PinVector<std::uint64_t> hashes_;      // of each string, for growing the table
  PinVector<Slot> slots_;                // a power of two, at most half full
};

}  // namespace linkport

#endif  // LINKPORT_NAME_INDEX_H_
