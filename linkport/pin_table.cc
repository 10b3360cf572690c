#include "linkport/pin_table.h"

#include <limits>
#include <new>

namespace linkport {

PinTable::Entered PinTable::enter(std::string_view key, std::size_t component_size,
                                  std::uint64_t hash) {
  if (2 * (count_ + 1) > slots_.size()) grow();
  for (;;) {
    const std::uint32_t bits = static_cast<std::uint32_t>(hash);
    const std::size_t home = bits & mask();
    std::size_t at = home;
    for (;; at = (at + 1) & mask()) {
      const Slot& slot = slots_[at];
      if (slot.pin_plus_one == 0) break;
      if (slot.hash_bits == bits && this->key(slot.pin_plus_one - 1) == key) {
        return {slot.pin_plus_one - 1, false};
      }
    }
    if (((at - home) & mask()) <= kProbeLimit) {
      const std::uint32_t pin = append(key, component_size);
      slots_[at] = {pin + 1, bits};
      ++count_;
      return {pin, true};
    }
    if (rekeyed_since_growth_) {
      grow();
    } else {
      rekey();
      rekeyed_since_growth_ = true;
    }
    hash = this->hash(key);
  }
}

std::uint32_t PinTable::append(std::string_view key, std::size_t component_size) {
  const std::size_t pin = records_.size();
  const std::size_t words = record_words(key.size());
  // A pin's place, plus one, must fit a slot's 32 bits.
  if (pin + words >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  // New words are zero: the caller's words, and the padding.
  records_.grow_to(pin + words);
  std::uint32_t* record = &records_[pin];
  unsigned char* sizes = reinterpret_cast<unsigned char*>(record + words_);
  sizes[0] = static_cast<unsigned char>(key.size());
  sizes[1] = static_cast<unsigned char>(component_size);
  std::memcpy(sizes + 2, key.data(), key.size());
  return static_cast<std::uint32_t>(pin);
}

void PinTable::grow() {
  rekeyed_since_growth_ = false;
  const std::size_t old_size = slots_.size();
  common::LargeTable<Slot> slots(old_size == 0 ? 64 : 2 * old_size);
  const std::size_t new_mask = slots.size() - 1;
  // Read in order from an empty slot on, the old slots are filed in two runs
  // that follow them (a slot's first slot keeps its place or moves up by the
  // old size), and no run of full slots is cut at the table's end.
  std::size_t start = 0;
  while (start < old_size && slots_[start].pin_plus_one != 0) ++start;
  for (std::size_t n = 1; n <= old_size; ++n) {
    const Slot& slot = slots_[(start + n) & (old_size - 1)];
    if (slot.pin_plus_one == 0) continue;
    std::size_t i = slot.hash_bits & new_mask;
    while (slots[i].pin_plus_one != 0) i = (i + 1) & new_mask;
    slots[i] = slot;
  }
  slots_.swap(slots);
}

void PinTable::rekey() {
  key_ = common::draw_hash_key();
  ++keying_;
  common::LargeTable<Slot> slots(slots_.size());
  const std::size_t table_mask = slots.size() - 1;
  for (std::size_t pin = 0; pin < records_.size();) {
    const std::string_view text = key(static_cast<std::uint32_t>(pin));
    const std::uint32_t bits = static_cast<std::uint32_t>(hash(text));
    std::size_t i = bits & table_mask;
    while (slots[i].pin_plus_one != 0) i = (i + 1) & table_mask;
    slots[i] = {static_cast<std::uint32_t>(pin) + 1, bits};
    pin += record_words(text.size());
  }
  slots_.swap(slots);
}

void PinTable::reserve(std::size_t keys, std::size_t key_bytes) {
  try {
    records_.reserve(records_.size() + keys * (words_ + 1) + key_bytes / 4);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace linkport
