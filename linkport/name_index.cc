#include "linkport/name_index.h"

#include <cstring>
#include <limits>
#include <new>

namespace linkport {

std::size_t NameIndex::slot_of(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t bits = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.number_plus_one == 0) return i;
    if (slot.hash_bits == bits && this->name(slot.number_plus_one - 1) == name) return i;
  }
}

NameIndex::Entered NameIndex::enter(std::string_view name, std::uint64_t hash) {
  if (2 * (size() + 1) > slots_.size()) {
    grow();
    rekeyed_since_growth_ = false;
  }
  for (;;) {
    const std::size_t mask = slots_.size() - 1;
    const std::size_t at = slot_of(name, hash);
    Slot& slot = slots_[at];
    if (slot.number_plus_one != 0) return {slot.number_plus_one - 1, false};
    if (((at - static_cast<std::size_t>(hash)) & mask) <= kProbeLimit) {
      if (size() >= std::numeric_limits<std::uint32_t>::max() - 1) throw std::bad_alloc();
      const std::uint32_t number = static_cast<std::uint32_t>(size());
      const std::size_t begin = bytes_.size();
      bytes_.resize(begin + name.size());
      if (!name.empty()) std::memcpy(bytes_.data() + begin, name.data(), name.size());
      ends_.push_back(bytes_.size());
      hashes_.push_back(hash);
      slot = {number + 1, static_cast<std::uint32_t>(hash >> 32)};
      return {number, true};
    }
    if (rekeyed_since_growth_) {
      grow();
      rekeyed_since_growth_ = false;
    } else {
      rekey();
      rekeyed_since_growth_ = true;
    }
    hash = this->hash(name);
  }
}

void NameIndex::rekey() {
  key_ = common::draw_hash_key();
  ++keying_;
  for (std::uint32_t number = 0; number < size(); ++number) hashes_[number] = hash(name(number));
  refile(slots_.size());
}

void NameIndex::reserve(std::size_t names, std::size_t bytes) {
  reserve_hint(bytes_, bytes);
  reserve_hint(ends_, names);
  reserve_hint(hashes_, names);
}

std::optional<std::uint32_t> NameIndex::find(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[slot_of(name, hash(name))];
  if (slot.number_plus_one == 0) return std::nullopt;
  return slot.number_plus_one - 1;
}

// The strings are filed again in the order in which they are stored, the slot
// of each prefetched kAhead strings before it is filed.
void NameIndex::refile(std::size_t size) {
  constexpr std::uint32_t kAhead = 16;
  PinVector<Slot> slots(size, Slot{0, 0});
  const std::size_t mask = slots.size() - 1;
  const std::uint32_t count = static_cast<std::uint32_t>(this->size());
  for (std::uint32_t number = 0; number < count + kAhead; ++number) {
    if (number >= kAhead) {
      const std::uint32_t filed = number - kAhead;
      const std::uint64_t hash = hashes_[filed];
      std::size_t i = static_cast<std::size_t>(hash) & mask;
      while (slots[i].number_plus_one != 0) i = (i + 1) & mask;
      slots[i] = {filed + 1, static_cast<std::uint32_t>(hash >> 32)};
    }
    if (number < count) __builtin_prefetch(&slots[static_cast<std::size_t>(hashes_[number]) & mask]);
  }
  slots_.swap(slots);
}

}  // namespace linkport
