#ifndef LINKDIFF_PAIR_INDEX_H_
#define LINKDIFF_PAIR_INDEX_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/text_hash.h"
#include "common/large_table.h"
#include "linkdiff/pair_hash.h"
#include "linkdiff/prefetch.h"
#include "linkdiff/simd.h"

namespace linkdiff {

// The records of the distinct (component, pin) pairs of both files, and the
// index that finds a pair's record by its texts. The connection store
// (connection_store.h) holds one of each and links the records into nets.
//
// Records
// -------
// A record is its two lengths and then its two texts, at a multiple of 4
// bytes and at least kMinUnits units of 4 bytes, in chunks of kChunkUnits
// units; its id is its place in those units counted over the chunks. A
// record never straddles two chunks, and each chunk keeps kRoom bytes free
// at its end, as texts are copied and compared in blocks of kRoom bytes that
// may reach past a record:
//
//   byte:  0    1    2                                  4 * units
//        +----+----+----------------+----------+-------+
//        | cl | pl | component text | pin text | (pad) | next record ...
//        +----+----+----------------+----------+-------+
//         cl, pl: the lengths of the texts (one byte each)
//
// The records' nets are not in the records but in a table of their own,
// one entry of two 32-bit net numbers (one per side) for every kMinUnits
// units, which no two records share: a walk of a net that reads the nets of
// its records reads from a dense table no larger than the smallest records,
// which the processor's caches hold far longer.
//
// Index
// -----
// Open addressing with linear probing over 32-bit slots. A slot holds 1 + a
// record's id in its low bits (those of id_mask, as few as the ids need)
// and, above them, the same bits of the high half of the pair's hash (its
// tag), so that nearly every record of another pair is passed over unread.
// A free slot is all zero bits, so that a new index needs no writing:
//
//   bit:  31                 b   b-1              0
//        +----------------------+------------------+
//        | tag: bits b to 31 of |      1 + id      |   b: the width of the
//        | the hash's high half |                  |   ids (id_mask)
//        +----------------------+------------------+
//
// The low half of the hash places the slot where a search begins
// (home_slot): the hashes' range laid over the index, so that it may have
// any size. The index grows at three quarters full and then hashes the
// records' texts again. The hash is pair_hash.h's, the one definition: the
// reader works it out for each pair as it cuts it (Pair::hash), the index
// from a record's texts (PairRecords::hash_of) only when it grows.
//
// The hash is keyed, so no file can be made to crowd the pairs of one run
// onto a few slots; but where a new record would still stand more than
// kProbeLimit slots past its home (bad luck, or a key that someone knows),
// the index places every record anew by its hash mixed with a fresh key of
// its own, its salt (View::placed), or, where it was salted since it last
// grew, grows. The reader's hashes stay as they are: they may have been
// worked out ahead, on another thread. Which record a pair finds never
// depends on either key.
//
// Lookups in a batch
// ------------------
// A lookup waits for memory twice: for its slot and for the record that the
// slot names. find_or_add_all asks for both ahead, in a pipeline over the
// pairs of a batch:
//
//   pair i + kSlotAhead:    prefetch its home slot
//   pair i + kRecordAhead:  read its home slot (at hand by now) and the one
//                           after; prefetch the record whose tag matches,
//                           up to the last byte that comparing reads, and
//                           hand its id to the caller's `ahead`
//   pair i:                 search, compare, add if missing; `take`
//
// so that comparing the texts finds the record at hand, and the caller can
// ask for what it reads of the record next (the store: its nets).

// One (component, pin) pair of a file, on the net of logical line `net`.
// `hash` is hash_pair of the texts' hashes (pair_hash.h). Each text must be
// followed by at least PairRecords::kRoom readable bytes (of any value).
struct Pair {
  std::string_view component;
  std::string_view pin;
  std::uint64_t hash;
  std::uint64_t net;
};

// A record, shared by both sides.
using RecordId = std::uint32_t;
inline constexpr RecordId kNoRecord = UINT32_MAX;

class PairRecords {
 public:
  // Room behind each text, read and written in blocks of this many bytes.
  static constexpr std::size_t kRoom = 16;

  // The nets of a record, per side (0: that side lacks the pair); one may
  // name a net since merged into another. 32 bits, as a net number may be
  // any logical line with option -l.
  struct Nets {
    std::uint32_t net[2];
  };

  // The records' texts are hashed under `key`, as the reader hashes pairs.
  explicit PairRecords(const common::HashKey& key = common::run_hash_key()) : key_(key) {}
  PairRecords(const PairRecords&) = delete;
  PairRecords& operator=(const PairRecords&) = delete;

  // Makes room for the records of about `bytes` bytes of input (both files).
  // Throws std::bad_alloc where the room cannot be had, and changes nothing
  // then.
  void expect_bytes(std::uint64_t bytes);

  // A new record of the pair's texts, with no nets.
  RecordId add(const Pair& pair);

  std::string_view component(RecordId record) const {
    return std::string_view(reinterpret_cast<const char*>(at(record)) + kHeader,
                            at(record)[kComponentLength]);
  }
  std::string_view pin(RecordId record) const {
    return std::string_view(
        reinterpret_cast<const char*>(at(record)) + kHeader + at(record)[kComponentLength],
        at(record)[kPinLength]);
  }
  // The key of the pairs' hashes, and the hash of a record's texts
  // (pair_hash.h).
  const common::HashKey& key() const { return key_; }
  std::uint64_t hash_of(RecordId record) const {
    return hash_pair_texts(component(record), pin(record), key_);
  }

  Nets& nets(RecordId record) { return nets_[record / kMinUnits]; }
  const Nets& nets(RecordId record) const { return nets_[record / kMinUnits]; }

 private:
  friend class PairIndex;

  static constexpr std::size_t kComponentLength = 0;  // bytes of the header
  static constexpr std::size_t kPinLength = 1;
  static constexpr std::size_t kHeader = 2;
  static constexpr std::size_t kMinUnits = 2;
  static constexpr int kChunkBits = 14;
  static constexpr std::size_t kChunkUnits = std::size_t{1} << kChunkBits;  // 64 KiB a chunk
  static constexpr std::size_t kChunksPerSlab = 32;
  // Inputs of this many bytes in all hold more records than a slab.
  static constexpr std::uint64_t kLargeInput = 4 << 20;

  // Where the record `record` stands, among the chunks `chunks`.
  static unsigned char* record_in(unsigned char* const* chunks, RecordId record) {
    return chunks[record >> kChunkBits] + 4 * (record & (kChunkUnits - 1));
  }
  const unsigned char* at(RecordId record) const { return record_in(chunks_.data(), record); }
  unsigned char* at(RecordId record) { return record_in(chunks_.data(), record); }
  // Whether the record at `record` holds the pair's texts.
  static bool is_pair(const unsigned char* record, const Pair& pair);
  // Copies `text` to `to`: a short one as one block of kRoom bytes, which
  // may run past its end (on both sides there is room for it).
  static void copy_text(unsigned char* to, std::string_view text);
  // Whether the texts `a` and `b`, of the same length, are the same. Behind
  // each, kRoom bytes may be read.
  static bool same_text(const char* a, const char* b, std::size_t length);
  void add_chunk();
  // Moves on to a new chunk for the next record.
  void begin_chunk();

  const common::HashKey key_;
  // The first chunks come one by one, so that a small comparison stays
  // small; later ones (all of them for large inputs), kChunksPerSlab at a
  // time from memory for random reads.
  std::size_t single_chunks_ = kChunksPerSlab;
  std::vector<common::TableMemory> slabs_;  // the memory of chunks_
  std::vector<unsigned char*> chunks_;  // of records
  common::LargeVector<Nets> nets_;  // as far as the chunks reach
  std::size_t next_unit_ = 0;  // where the next record goes, in units of 4 bytes
  std::size_t chunk_end_ = 0;  // where the last chunk ends, in units
};

class PairIndex {
 public:
  PairIndex();
  PairIndex(const PairIndex&) = delete;
  PairIndex& operator=(const PairIndex&) = delete;

  // Sizes the index for about `bytes` bytes of input (both files), so that
  // loading them seldom has to grow it. Throws std::bad_alloc where the room
  // cannot be had; the index stays as it was then, and grows as records
  // come.
  void expect_bytes(std::uint64_t bytes, const PairRecords& records);

  // For each of `count` pairs in turn, finds its record among `records` or
  // adds one, and calls take(i, id) for it, as long as take returns true;
  // returns the number of calls that did. Before, ahead(id) is called with
  // the id of the record that pair i + kRecordAhead will most likely find
  // (or kNoRecord), for the caller to ask for what it will read of it.
  template <typename Take, typename Ahead>
  std::size_t find_or_add_all(PairRecords& records, const Pair* pairs, std::size_t count, Take take,
                              Ahead ahead);

  // The farthest that a new record may stand from its home slot before the
  // index places its records anew: well past where random hashes stand in an
  // index three quarters full, even of many millions of records.
  static constexpr std::size_t kProbeLimit = 1024;
  // How often the index has been salted afresh.
  std::size_t salts() const { return salts_; }

 private:
  using Slot = std::uint32_t;
  // How far ahead of its search a pair's slot, and its record, are asked for.
  static constexpr std::size_t kSlotAhead = 48;
  static constexpr std::size_t kRecordAhead = 16;

  // What a search reads: the slots and the records they name.
  struct View {
    const Slot* slots;
    std::size_t size;
    std::uint32_t id_mask;
    unsigned char* const* chunks;
    const common::HashKey* salt;  // none until the index is salted

    // What places a pair hash and gives its tag.
    std::uint64_t placed(std::uint64_t hash) const {
      return salt == nullptr ? hash : common::hash_pair(hash, 0, *salt);
    }
    std::uint32_t tag_of(std::uint64_t hash) const {
      return static_cast<std::uint32_t>(hash >> 32) & ~id_mask;
    }
    RecordId record_of(Slot slot) const { return (slot & id_mask) - 1; }
    bool has_tag(Slot slot, std::uint32_t tag) const { return (slot & ~id_mask) == tag; }
    // The slot where a search begins for a pair hash's low 32 bits `hash`.
    std::size_t home_slot(std::uint32_t hash) const {
      return static_cast<std::size_t>((std::uint64_t{hash} * size) >> 32);
    }
    // The slot looked at after `slot`: the first follows the last.
    std::size_t next_slot(std::size_t slot) const { return slot + 1 == size ? 0 : slot + 1; }
    const unsigned char* at(RecordId record) const { return PairRecords::record_in(chunks, record); }
    // The id of the pair's record, or kNoRecord and in `*free` the free slot
    // where the search ended.
    RecordId find(const Pair& pair, std::size_t* free) const;
    void prefetch_slot(const Pair& pair) const {
      prefetch(&slots[home_slot(static_cast<std::uint32_t>(placed(pair.hash)))]);
    }
    // Asks for the record that the index holds for the pair's hash, if it
    // stands in the first two slots from its place (nearly always so), and
    // returns its id (or kNoRecord). The slots must be at hand by then. The
    // read brings in the record's header and, where the bytes that is_pair
    // reads run into the next cache line, that line too: a short text is
    // compared as a block of kRoom bytes, which may reach past the record.
    RecordId prefetch_record(const Pair& pair) const;
  };
  View view(const PairRecords& records) const {
    return View{slots_.data(), slots_.size(), id_mask_, records.chunks_.data(),
                salts_ != 0 ? &salt_ : nullptr};
  }

  // The id of the pair's record, which is made first if the index does not
  // hold it.
  RecordId find_or_add(PairRecords& records, const Pair& pair);
  // Puts the record `id` into the index, whose search for its texts ended at
  // the free slot `slot`.
  void insert(const PairRecords& records, std::size_t slot, std::uint64_t hash, RecordId id);
  // Makes the index `slots` slots large (holding what it held).
  void resize(const PairRecords& records, std::size_t slots);
  // After a record stood too far from its home: salts the index afresh and
  // places every record anew, or grows it where it was salted since it last
  // grew.
  void place_anew(const PairRecords& records);
  // Makes the index `slots` slots large and places every record in it by
  // its hash and the salt.
  void place(const PairRecords& records, std::size_t slots);
  // Makes room in the slots for record ids up to `id` + 1 at least.
  void widen_ids(std::uint64_t id);

  common::LargeTable<Slot> slots_;
  std::size_t grow_at_ = 0;    // it grows past this many records
  std::size_t count_ = 0;      // records in it
  std::uint32_t id_mask_ = 0;  // the bits of a slot that hold 1 + an id
  bool salted_since_growth_ = false;
  common::HashKey salt_{};
  std::size_t salts_ = 0;
};

inline RecordId PairIndex::View::prefetch_record(const Pair& pair) const {
  const std::uint64_t hash = placed(pair.hash);
  const std::size_t home = home_slot(static_cast<std::uint32_t>(hash));
  const std::uint32_t tag = tag_of(hash);
  Slot slot = slots[home];
  if (slot == 0) return kNoRecord;
  if (!has_tag(slot, tag)) {
    slot = slots[next_slot(home)];
    if (slot == 0 || !has_tag(slot, tag)) return kNoRecord;
  }
  const unsigned char* record = at(record_of(slot));
  prefetch(record);
  // The slot may name another pair, whose record may end its chunk: the
  // address is worked out as a number, and a prefetch never faults.
  prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(record) +
                                         PairRecords::kHeader + pair.component.size() +
                                         std::max(pair.pin.size(), PairRecords::kRoom) - 1));
  return record_of(slot);
}

// The steps of every lookup, inline where the loads call them.

inline void PairRecords::copy_text(unsigned char* to, std::string_view text) {
  if (text.size() <= kRoom) {
    std::memcpy(to, text.data(), kRoom);
  } else {
    std::memcpy(to, text.data(), text.size());
  }
}

inline bool PairRecords::same_text(const char* a, const char* b, std::size_t length) {
  static_assert(kRoom == 16, "same_short_text compares 16 bytes");
  if (length > 16) return std::memcmp(a, b, length) == 0;
  return same_short_text(a, b, length);
}

inline RecordId PairRecords::add(const Pair& pair) {
  const std::size_t units =
      std::max(kMinUnits, (kHeader + pair.component.size() + pair.pin.size() + 3) / 4);
  if (next_unit_ + units + kRoom / 4 > chunk_end_) begin_chunk();
  const auto id = static_cast<RecordId>(next_unit_);
  next_unit_ += units;
  unsigned char* r = at(id);
  r[kComponentLength] = static_cast<unsigned char>(pair.component.size());
  r[kPinLength] = static_cast<unsigned char>(pair.pin.size());
  copy_text(r + kHeader, pair.component);
  copy_text(r + kHeader + pair.component.size(), pair.pin);
  return id;
}

inline bool PairRecords::is_pair(const unsigned char* r, const Pair& pair) {
  const std::size_t component_length = r[kComponentLength];
  const char* texts = reinterpret_cast<const char*>(r) + kHeader;
  return component_length == pair.component.size() && r[kPinLength] == pair.pin.size() &&
         same_text(texts, pair.component.data(), component_length) &&
         same_text(texts + component_length, pair.pin.data(), pair.pin.size());
}

inline RecordId PairIndex::View::find(const Pair& pair, std::size_t* free) const {
  const std::uint64_t hash = placed(pair.hash);
  const std::uint32_t tag = tag_of(hash);
  std::size_t slot = home_slot(static_cast<std::uint32_t>(hash));
  for (Slot s; (s = slots[slot]) != 0; slot = next_slot(slot)) {
    if (has_tag(s, tag) && PairRecords::is_pair(at(record_of(s)), pair)) return record_of(s);
  }
  *free = slot;
  return kNoRecord;
}

inline RecordId PairIndex::find_or_add(PairRecords& records, const Pair& pair) {
  std::size_t slot = 0;
  const RecordId found = view(records).find(pair, &slot);
  if (found != kNoRecord) return found;
  const RecordId id = records.add(pair);
  insert(records, slot, pair.hash, id);
  return id;
}

inline void PairIndex::insert(const PairRecords& records, std::size_t slot, std::uint64_t hash,
                              RecordId id) {
  // A wider id leaves the tag fewer bits: it is taken after the widening.
  if (id + std::uint64_t{1} > id_mask_) widen_ids(id);
  const View v = view(records);
  const std::uint64_t placed = v.placed(hash);
  slots_[slot] = v.tag_of(placed) | (id + 1);
  const std::size_t home = v.home_slot(static_cast<std::uint32_t>(placed));
  const std::size_t distance = slot >= home ? slot - home : slot + slots_.size() - home;
  if (++count_ > grow_at_) {
    resize(records, slots_.size() * 2);
  } else if (distance > kProbeLimit) {
    place_anew(records);
  }
}

template <typename Take, typename Ahead>
inline std::size_t PairIndex::find_or_add_all(PairRecords& records, const Pair* pairs,
                                              std::size_t count, Take take, Ahead ahead) {
  for (std::size_t i = 0; i < count && i < kSlotAhead; ++i) view(records).prefetch_slot(pairs[i]);
  for (std::size_t i = 0; i < count; ++i) {
    // Anew for each pair: adding a record may grow the index.
    const View v = view(records);
    if (i + kSlotAhead < count) v.prefetch_slot(pairs[i + kSlotAhead]);
    if (i + kRecordAhead < count) ahead(v.prefetch_record(pairs[i + kRecordAhead]));
    if (!take(i, find_or_add(records, pairs[i]))) return i;
  }
  return count;
}

}  // namespace linkdiff

#endif  // LINKDIFF_PAIR_INDEX_H_
