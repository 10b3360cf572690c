#ifndef LINKPORT_PIN_TABLE_H_
#define LINKPORT_PIN_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/large_table.h"
#include "common/text_hash.h"

namespace linkport {

// The distinct pins of a conversion, each held once in a record of its own,
// found by their keys "COMPONENT PIN" (a checked component holds no blank).
//
// Records: one after the other in one block of 32-bit words, appended as
// pins are first entered. A record is `words` words of the caller's own
// (zero when it is made; a net, a link, a mark) and then the key, led by
// its size and its component's size:
//
//   | word 0 | ... | word n-1 | key size | component size | key bytes ... | pad |
//
// padded to whole words. A pin is known by the place of its record (in
// words), so that what the caller keeps per pin is where its key is, and a
// pin costs one record and one slot, not a store of each kind.
//
// Slots: open addressing with linear probing over a power-of-two table of
// (pin + 1, the low 32 bits of the key's hash) pairs, at most half full. A
// key's first slot is its hash's low bits, so that growing the table reads
// the old slots in order and writes the new ones in two runs that follow
// it: no record is read and no hash taken again. A lookup mostly reads one
// slot and compares a key only where the hash bits agree.
//
// The hash is the run's keyed hash (common/text_hash.h), which nobody can
// make collide without knowing the key. Where a new key would still stand
// more than kProbeLimit slots past its first (keys made to collide by
// someone who knew the key, or bad luck), the table draws a fresh key and
// files its keys again; where it did so already since it last grew, it
// grows instead. So every lookup stays constant time, amortised, on every
// input; which pin a key finds never depends on the key.
//
// Where many keys are entered one after the other, the caller can hash a key
// and prefetch() its slot some keys ahead of entering it, so that the
// slot's memory is on its way while other work is done.
class PinTable {
 public:
  static constexpr std::size_t kProbeLimit = 128;

  // `words`: the caller's words per record.
  explicit PinTable(std::size_t words, const common::HashKey& key = common::run_hash_key())
      : words_(words), key_(key) {}

  struct Entered {
    std::uint32_t pin;
    bool is_new;
  };

  // The keyed hash of `key` under the table's current key.
  std::uint64_t hash(std::string_view key) const { return common::hash_text(key, key_); }
  // The same, for a key followed by 7 bytes that may be read.
  std::uint64_t hash_padded(std::string_view key) const {
    return common::hash_padded(key.data(), key.size(), key_);
  }
  // How often the table has drawn a fresh key: a hash taken when this was
  // different is no longer the key's hash.
  std::uint32_t keying() const { return keying_; }

  // Asks for the memory of the first slot of a key with hash `hash`.
  void prefetch(std::uint64_t hash) const {
    if (slots_.size() != 0) __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & mask()]);
  }

  // The pin of `key` (`component_size` bytes of component, a blank, the
  // pin), with a new record if it is new; `hash` is hash(key). Throws
  // std::bad_alloc when memory runs out, or when the records would outgrow
  // what 32 bits can point to.
  Entered enter(std::string_view key, std::size_t component_size, std::uint64_t hash);

  // The caller's word `index` of the record of `pin`.
  std::uint32_t& word(std::uint32_t pin, std::size_t index) { return records_[pin + index]; }
  std::uint32_t word(std::uint32_t pin, std::size_t index) const {
    return records_[pin + index];
  }

  // "COMPONENT PIN", and its parts; valid until the next enter().
  std::string_view key(std::uint32_t pin) const {
    const unsigned char* sizes = sizes_of(pin);
    return std::string_view(reinterpret_cast<const char*>(sizes + 2), sizes[0]);
  }
  std::string_view component(std::uint32_t pin) const {
    return key(pin).substr(0, sizes_of(pin)[1]);
  }
  std::string_view pin(std::uint32_t pin) const {
    return key(pin).substr(sizes_of(pin)[1] + std::size_t{1});
  }

  std::size_t size() const { return count_; }

  // Makes room for `keys` more records, whose keys hold `key_bytes` bytes in
  // all, so that the block need not be copied while it grows that far. Only
  // a hint: where the memory cannot be had, nothing is kept aside.
  void reserve(std::size_t keys, std::size_t key_bytes);

 private:
  struct Slot {
    std::uint32_t pin_plus_one;  // 0: empty
    std::uint32_t hash_bits;     // the hash's low 32 bits
  };

  std::size_t mask() const { return slots_.size() - 1; }
  const unsigned char* sizes_of(std::uint32_t pin) const {
    return reinterpret_cast<const unsigned char*>(&records_[pin + words_]);
  }
  // The record's size in words for a key of `key_size` bytes.
  std::size_t record_words(std::size_t key_size) const { return words_ + (key_size + 2 + 3) / 4; }
  std::uint32_t append(std::string_view key, std::size_t component_size);
  // Doubles the table, filing the old slots in order.
  void grow();
  // Draws a fresh key and files every record again.
  void rekey();

  std::size_t words_;
  common::HashKey key_;
  std::uint32_t keying_ = 0;
  bool rekeyed_since_growth_ = false;
  std::size_t count_ = 0;
  common::LargeVector<std::uint32_t> records_;
  common::LargeTable<Slot> slots_;  // all zero bytes: empty
};

}  // namespace linkport

#endif  // LINKPORT_PIN_TABLE_H_
