#include "linkport/name_index.h"

#include <limits>
#include <new>

namespace linkport {

// Until the shared keyed hash is in place this is a stand-in with a fixed
// key; only this function changes with it.
std::uint64_t NameIndex::hash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash ^ (hash >> 29);
}

NameIndex::Entered NameIndex::enter(std::string_view name) {
  if (entries_.size() + 1 > slots_.size() / 2) grow();
  const std::uint64_t hash = NameIndex::hash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == kEmpty) {
      if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
        throw std::bad_alloc();
      }
      const std::uint32_t number = static_cast<std::uint32_t>(entries_.size());
      entries_.push_back({hash, bytes_.size(), static_cast<std::uint32_t>(name.size())});
      bytes_.append(name);
      slots_[slot] = number + 1;
      return {number, true};
    }
    const Entry& entry = entries_[held - 1];
    if (entry.hash == hash && this->name(held - 1) == name) return {held - 1, false};
  }
}

std::optional<std::uint32_t> NameIndex::find(std::string_view name) const {
  if (entries_.empty()) return std::nullopt;
  const std::uint64_t hash = NameIndex::hash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == kEmpty) return std::nullopt;
    if (entries_[held - 1].hash == hash && this->name(held - 1) == name) return held - 1;
  }
}

void NameIndex::grow() {
  std::vector<std::uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, kEmpty);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t number = 0; number < entries_.size(); ++number) {
    std::size_t slot = static_cast<std::size_t>(entries_[number].hash) & mask;
    while (slots[slot] != kEmpty) slot = (slot + 1) & mask;
    slots[slot] = number + 1;
  }
  slots_.swap(slots);
}

}  // namespace linkport
