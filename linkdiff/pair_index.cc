#include "linkdiff/pair_index.h"

#include <algorithm>
#include <new>

namespace linkdiff {

namespace {

constexpr std::size_t kFirstSlots = 1 << 10;
// A first index holds ids below 2^kFirstIdBits - 1.
constexpr unsigned kFirstIdBits = 12;

}  // namespace

void PairRecords::expect_bytes(std::uint64_t bytes) {
  // A record takes at most 2 units of 4 bytes for every 4 bytes that its
  // pair takes in a file ("A 1 " becomes 8 bytes), and files of the usual
  // layouts take fewer than one for every 3: ids up to half the input bytes
  // leave room enough for them, and more is made when it is wanted.
  // Reserved room costs no memory until it is filled.
  nets_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bytes / 2, UINT32_MAX) / kMinUnits));
  // Their records fill a slab and more: no chunk comes on its own.
  if (bytes >= kLargeInput && chunks_.empty()) single_chunks_ = 0;
}

void PairRecords::add_chunk() {
  constexpr std::size_t kChunkBytes = 4 * kChunkUnits;
  const std::size_t in_slab =
      chunks_.size() < single_chunks_ ? 0 : (chunks_.size() - single_chunks_) % kChunksPerSlab;
  if (chunks_.size() < single_chunks_) {
    slabs_.emplace_back(kChunkBytes);
  } else if (in_slab == 0) {
    slabs_.emplace_back(kChunksPerSlab * kChunkBytes);
  }
  chunks_.push_back(slabs_.back().data() + in_slab * kChunkBytes);
}

void PairRecords::begin_chunk() {
  next_unit_ = chunks_.size() * kChunkUnits;
  if (next_unit_ + kChunkUnits >= kNoRecord) throw std::bad_alloc();  // ids are 32 bits
  add_chunk();
  chunk_end_ = chunks_.size() * kChunkUnits;
  nets_.grow_to(chunk_end_ / kMinUnits);
}

PairIndex::PairIndex() : slots_(kFirstSlots), grow_at_(kFirstSlots * 3 / 4) {
  id_mask_ = (std::uint32_t{1} << kFirstIdBits) - 1;
}

void PairIndex::expect_bytes(std::uint64_t bytes, const PairRecords& records) {
  // Files of the usual layouts hold a pair in every 10 to 13 bytes, and two
  // files to compare share most of their pairs: a slot for every 9 bytes of
  // both leaves the index between a third and a half full for them. Then a
  // search seldom looks past a pair's first two slots, where prefetch_record
  // finds the record ahead. Ids up to half the input bytes (see
  // PairRecords::expect_bytes) widen first, while the index is small.
  widen_ids(std::min<std::uint64_t>(bytes / 2, UINT32_MAX - 1));
  const std::uint64_t slots = std::min<std::uint64_t>(bytes / 9, std::uint64_t{1} << 31);
  if (slots > slots_.size()) resize(records, static_cast<std::size_t>(slots));
}

void PairIndex::resize(const PairRecords& records, std::size_t slots) {
  // Slots are placed by 32 bits of the hash.
  if (std::uint64_t{slots} > (std::uint64_t{1} << 32)) throw std::bad_alloc();
  place(records, slots);
  grow_at_ = slots_.size() * 3 / 4;  // three quarters full (the size is 2^32 at most)
  salted_since_growth_ = false;
}

void PairIndex::place_anew(const PairRecords& records) {
  if (salted_since_growth_) {
    resize(records, slots_.size() * 2);
    return;
  }
  salt_ = common::draw_hash_key();
  salted_since_growth_ = true;
  ++salts_;
  place(records, slots_.size());
}

void PairIndex::place(const PairRecords& records, std::size_t slots) {
  common::LargeTable<Slot> old(slots);
  slots_.swap(old);
  const View v = view(records);
  // The old slots stand nearly in the order of their hashes, so read in
  // order they land in the new index nearly in order too (unless the salt
  // is new). A slot's place and its tag come from its record's texts.
  for (std::size_t i = 0; i < old.size(); ++i) {
    const Slot s = old[i];
    if (s == 0) continue;
    const RecordId id = v.record_of(s);
    const std::uint64_t placed = v.placed(records.hash_of(id));
    std::size_t slot = v.home_slot(static_cast<std::uint32_t>(placed));
    while (slots_[slot] != 0) slot = v.next_slot(slot);
    slots_[slot] = v.tag_of(placed) | (id + 1);
  }
}

void PairIndex::widen_ids(std::uint64_t id) {
  unsigned bits = 1;
  while (bits < 32 && (std::uint64_t{1} << bits) - 1 < id + 1) ++bits;
  const std::uint32_t mask = bits == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;
  if (mask <= id_mask_) return;
  // The tag loses its lowest bits to the ids; the ids stay where they are.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot s = slots_[i];
    if (s != 0) slots_[i] = (s & ~mask) | (s & id_mask_);
  }
  id_mask_ = mask;
}

}  // namespace linkdiff
