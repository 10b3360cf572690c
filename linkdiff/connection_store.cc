#include "linkdiff/connection_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "linkdiff/sse2.h"
#include "linkdiff/text_hash.h"

namespace linkdiff {

namespace {

constexpr std::size_t kFirstSlots = 1 << 10;
// A first index holds ids below 2^kFirstIdBits - 1.
constexpr unsigned kFirstIdBits = 12;

// Copies `text` to `to`: a short one as one block of kRoom bytes, which may
// run past its end (on both sides there is room for it).
void copy_text(unsigned char* to, std::string_view text) {
  if (text.size() <= ConnectionStore::kRoom) {
    std::memcpy(to, text.data(), ConnectionStore::kRoom);
  } else {
    std::memcpy(to, text.data(), text.size());
  }
}

// Whether the texts `a` and `b`, of the same length, are the same. Behind
// each, kRoom bytes may be read.
bool same_text(const char* a, const char* b, std::size_t length) {
  if (length > 16) return std::memcmp(a, b, length) == 0;
#ifdef LINKDIFF_SSE2
  // The bytes that differ, as bits; those past the text's end do not count.
  const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
  const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(equal));
  return (differ & ((1u << length) - 1)) == 0;
#else
  std::uint64_t a0, b0, a1, b1;
  std::memcpy(&a0, a, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&a1, a + 8, 8);
  std::memcpy(&b1, b + 8, 8);
  // The bytes of each word that belong to the text; past its end they may
  // differ.
  const std::uint64_t mask0 = length >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (8 * length));
  const std::uint64_t mask1 = length <= 8 ? 0 : length == 16 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (8 * (length - 8)));
  return (((a0 ^ b0) & mask0) | ((a1 ^ b1) & mask1)) == 0;
#endif
}

}  // namespace

ConnectionStore::ConnectionStore() {
  resize_index(index_, kFirstSlots);
  index_.id_mask = (std::uint32_t{1} << kFirstIdBits) - 1;
  for (int side = 0; side < 2; ++side) {
    nets_[side].resize(kNetLimit);
    merged_into_[side].resize(kNetLimit);
    for (NetNumber net = 0; net < kNetLimit; ++net) merged_into_[side][net] = net;
  }
}

// The first chunks come one by one, so that a small comparison stays small;
// later ones (all of them for large inputs), kChunksPerSlab at a time from
// memory for random reads.
void ConnectionStore::add_chunk() {
  constexpr std::size_t kChunkBytes = 4 * kChunkUnits;
  const std::size_t in_slab =
      chunks_.size() < single_chunks_ ? 0 : (chunks_.size() - single_chunks_) % kChunksPerSlab;
  constexpr std::size_t kSlabBytes = kChunksPerSlab * kChunkBytes;
  if (chunks_.size() < single_chunks_) {
    slabs_.emplace_back(kChunkBytes);
  } else if (in_slab == 0) {
    slabs_.emplace_back(kSlabBytes);
  }
  chunks_.push_back(slabs_.back().data() + in_slab * kChunkBytes);
}

void ConnectionStore::begin_chunk() {
  // A record never straddles two chunks: one that does not fit into the
  // last chunk begins a new one.
  next_unit_ = chunks_.size() * kChunkUnits;
  if (next_unit_ + kChunkUnits >= kNoRecord) throw std::bad_alloc();  // ids are 32 bits
  add_chunk();
  chunk_end_ = chunks_.size() * kChunkUnits;
  record_nets_.grow_to(chunk_end_ / kMinUnits);
}

inline RecordId ConnectionStore::add_record(const Pair& pair) {
  const std::size_t units =
      std::max(kMinUnits, (kHeader + pair.component.size() + pair.pin.size() + 3) / 4);
  // Each chunk keeps kRoom bytes free at its end for reads and copies past a
  // record's texts.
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

inline bool ConnectionStore::is_pair(const unsigned char* r, const Pair& pair) {
  const std::size_t component_length = r[kComponentLength];
  const char* texts = reinterpret_cast<const char*>(r) + kHeader;
  return component_length == pair.component.size() && r[kPinLength] == pair.pin.size() &&
         same_text(texts, pair.component.data(), component_length) &&
         same_text(texts + component_length, pair.pin.data(), pair.pin.size());
}

inline RecordId ConnectionStore::IndexView::find(const Pair& pair, std::size_t* free) const {
  const std::uint32_t tag = tag_of(pair.hash);
  std::size_t slot = home_slot(static_cast<std::uint32_t>(pair.hash));
  for (Slot s; (s = slots[slot]) != 0; slot = next_slot(slot)) {
    if (has_tag(s, tag) && is_pair(at(record_of(s)), pair)) return record_of(s);
  }
  *free = slot;
  return kNoRecord;
}

inline RecordId ConnectionStore::find_or_add_record(PairIndex& index, const Pair& pair) {
  std::size_t slot = 0;
  const RecordId found = view_of(index).find(pair, &slot);
  if (found != kNoRecord) return found;
  const RecordId id = add_record(pair);
  insert(index, slot, pair.hash, id);
  return id;
}

inline void ConnectionStore::insert(PairIndex& index, std::size_t slot, std::uint64_t hash,
                                    RecordId id) {
  // A wider id leaves the tag fewer bits: it is taken after the widening.
  if (id + std::uint64_t{1} > index.id_mask) widen_ids(index, id);
  index.slots[slot] = view_of(index).tag_of(hash) | (id + 1);
  if (++index.count > index.grow_at) resize_index(index, index.slots.size() * 2);
}

void ConnectionStore::resize_index(PairIndex& index, std::size_t slots) {
  // Slots are placed by 32 bits of the hash.
  if (std::uint64_t{slots} > (std::uint64_t{1} << 32)) throw std::bad_alloc();
  LargeTable<Slot> old(slots);
  index.slots.swap(old);
  index.grow_at = index.slots.size() * 3 / 4;  // three quarters full (the size is 2^32 at most)
  const IndexView view = view_of(index);
  // The old slots stand nearly in the order of their hashes, so read in
  // order they land in the new index nearly in order too. A slot keeps its
  // bits; its place comes from its record's texts.
  for (std::size_t i = 0; i < old.size(); ++i) {
    const Slot s = old[i];
    if (s == 0) continue;
    index.slots[free_slot(index, hash_of(view.record_of(s)))] = s;
  }
}

std::uint64_t ConnectionStore::hash_of(RecordId record) const {
  // Behind a record's texts there is room for hash_padded's reads.
  const std::string_view c = component(record);
  const std::string_view p = pin(record);
  return hash_pair(hash_padded(c.data(), c.size()), hash_padded(p.data(), p.size()));
}

void ConnectionStore::widen_ids(PairIndex& index, std::uint64_t id) {
  unsigned bits = 1;
  while (bits < 32 && (std::uint64_t{1} << bits) - 1 < id + 1) ++bits;
  const std::uint32_t mask = bits == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;
  if (mask <= index.id_mask) return;
  // The tag loses its lowest bits to the ids; the ids stay where they are.
  for (std::size_t i = 0; i < index.slots.size(); ++i) {
    const Slot s = index.slots[i];
    if (s != 0) index.slots[i] = (s & ~mask) | (s & index.id_mask);
  }
  index.id_mask = mask;
}

void ConnectionStore::expect_input_bytes(std::uint64_t bytes) {
  bytes = std::min(bytes, kLargestSizedInput);
  // Files of the usual layouts hold a pair in every 10 to 13 bytes, and two
  // files to compare share most of their pairs: a slot for every 9 bytes of
  // both leaves the index between a third and a half full for them. Then a
  // search seldom looks past a pair's first two slots, where prefetch_record
  // finds the record ahead.
  // A record takes at most 2 units of 4 bytes for every 4 bytes that its
  // pair takes in a file ("A 1 " becomes 8 bytes), and files of the usual
  // layouts take fewer than one for every 3: ids up to half the input bytes
  // leave room enough for them, and more is made when it is wanted. (The
  // ids widen first, while the index is small.)
  widen_ids(index_, std::min<std::uint64_t>(bytes / 2, UINT32_MAX - 1));
  // Their records fill a slab and more: no chunk comes on its own.
  if (bytes >= kLargeInput && chunks_.empty()) single_chunks_ = 0;
  try {
    // Reserved room costs no memory until it is filled.
    record_nets_.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes / 2, UINT32_MAX) / kMinUnits));
    const std::uint64_t slots = std::min<std::uint64_t>(bytes / 9, std::uint64_t{1} << 31);
    if (slots > index_.slots.size()) resize_index(index_, static_cast<std::size_t>(slots));
  } catch (const std::bad_alloc&) {
    // Where the room cannot be had, the tables grow as the pairs come.
  }
}

void ConnectionStore::expect_side_bytes(Side side, std::uint64_t bytes) {
  // A pair takes at least four bytes ("A 1 "). Room that is reserved but never
  // filled costs no memory.
  bytes = std::min(bytes, kLargestSizedInput);
  try {
    order_[side].reserve(order_[side].size() + static_cast<std::size_t>(bytes / 4 + 1));
  } catch (const std::bad_alloc&) {
    // It grows as the pairs come.
  }
}

template <typename View, typename Look, typename Ahead>
inline std::size_t ConnectionStore::look_up_ahead(View view, const Pair* pairs, std::size_t count,
                                                  Look look, Ahead ahead) {
  constexpr std::size_t kSlotAhead = 24;
  constexpr std::size_t kRecordAhead = 8;
  for (std::size_t i = 0; i < count && i < kSlotAhead; ++i) view().prefetch_slot(pairs[i]);
  for (std::size_t i = 0; i < count; ++i) {
    const IndexView v = view();
    if (i + kSlotAhead < count) v.prefetch_slot(pairs[i + kSlotAhead]);
    if (i + kRecordAhead < count) ahead(v.prefetch_record(pairs[i + kRecordAhead]));
    if (!look(i)) return i;
  }
  return count;
}

ConnectionStore::Entered ConnectionStore::enter_pins(Side side, const Pair* pairs,
                                                     std::size_t count) {
  Refusal refusal = Refusal::kNone;
  const std::size_t entered = look_up_ahead(
      [this] { return view_of(index_); }, pairs, count,
      [&](std::size_t i) {
        refusal = link_pin(side, find_or_add_record(index_, pairs[i]), pairs[i].net);
        return refusal == Refusal::kNone;
      },
      [this](RecordId ahead) {
        if (ahead != kNoRecord) prefetch(&nets_of(ahead));
      });
  return Entered{refusal, entered};
}

// A record that find_or_add_record made for a refused pair, or for a pair
// after it, stays in the index on no net of either side: a pair that no file
// holds, which nothing reads.
inline ConnectionStore::Refusal ConnectionStore::link_pin(Side side, RecordId id,
                                                          std::uint64_t net) {
  if (net >= kNetLimit) return Refusal::kTooManyNetworks;
  RecordNets& nets = nets_of(id);
  if (nets.net[side] != 0) return Refusal::kDuplicate;
  nets.net[side] = static_cast<std::uint16_t>(net);
  append_to_net(side, static_cast<NetNumber>(net), id);
  const NetNumber other_net = nets.net[other_side(side)];
  if (other_net != 0) {
    ++nets_[side][net].shared;
    ++nets_[other_side(side)][other_net].shared;
  }
  return Refusal::kNone;
}

// Puts `id` at the head of the list of `net`: at the end of the net's newest
// run when that run ends where the side's ids end, else as a run of its own.
inline void ConnectionStore::append_to_net(Side side, NetNumber net, RecordId id) {
  LargeVector<RecordId>& order = order_[side];
  std::vector<Run>& runs = runs_[side];
  Net& list = nets_[side][net];
  const auto position = static_cast<std::uint32_t>(order.size());
  if (position == UINT32_MAX) throw std::bad_alloc();  // positions are 32 bits
  order.push_back(id);
  if (list.first_run != kNoRun && runs[list.first_run].end == position) {
    ++runs[list.first_run].end;
  } else {
    runs.push_back(Run{position, position + 1, list.first_run});
    list.first_run = static_cast<std::uint32_t>(runs.size() - 1);
    if (list.last_run == kNoRun) list.last_run = list.first_run;
  }
  ++list.count;
}

void ConnectionStore::set_net_name(Side side, std::uint64_t net, std::string_view name) {
  if (net >= kNetLimit) return;
  Net& n = nets_[side][net];
  n.has_name = true;
  n.name_start = names_.size();
  n.name_length = static_cast<std::uint8_t>(name.size());
  names_.insert(names_.end(), name.begin(), name.end());
}

void ConnectionStore::end_load(Side side, std::uint64_t next_line) { current_net_[side] = next_line; }

NetNumber ConnectionStore::resolve(Side side, NetNumber net) {
  std::vector<NetNumber>& into = merged_into_[side];
  NetNumber kept = net;
  while (into[kept] != kept) kept = into[kept];
  while (into[net] != kept) {
    const NetNumber step = into[net];
    into[net] = kept;
    net = step;
  }
  return kept;
}

NetNumber ConnectionStore::net_of_merged(Side side, RecordId record, NetNumber net) {
  const NetNumber kept = resolve(side, net);
  set_net(side, record, kept);
  return kept;
}

bool ConnectionStore::side_is_empty(Side side) const {
  for (NetNumber net = 1; net < kNetLimit; ++net) {
    if (nets_[side][net].count != 0) return false;
  }
  return true;
}

void ConnectionStore::release_net(Side side, NetNumber net) {
  Net& list = nets_[side][net];
  list.first_run = list.last_run = kNoRun;
  list.count = list.shared = 0;
}

bool ConnectionStore::add_single_pin_net(Side side, RecordId record) {
  if (current_net_[side] + 1 >= kNetLimit) return false;
  const auto net = static_cast<NetNumber>(++current_net_[side]);
  set_net(side, record, net);
  append_to_net(side, net, record);
  // The pin is on both sides now.
  ++nets_[side][net].shared;
  ++nets_[other_side(side)][net_of(other_side(side), record)].shared;
  return true;
}

void ConnectionStore::merge_nets(Side side, NetNumber kept, NetNumber absorbed) {
  Net& into = nets_[side][kept];
  Net& from = nets_[side][absorbed];
  runs_[side][into.last_run].next = from.first_run;
  into.last_run = from.last_run;
  into.count += from.count;
  into.shared += from.shared;
  from = Net{};
  merged_into_[side][absorbed] = kept;
}

}  // namespace linkdiff
