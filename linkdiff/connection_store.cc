#include "linkdiff/connection_store.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace linkdiff {

namespace {

constexpr std::size_t kFirstSlots = 1 << 10;

// Tells the processor that `address` will be read soon.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace

ConnectionStore::ConnectionStore()
    : index_(kFirstSlots, Slot{kNoRecord, 0}), index_mask_(kFirstSlots - 1) {
  for (int side = 0; side < 2; ++side) {
    nets_[side].resize(kNetLimit);
    merged_into_[side].resize(kNetLimit);
    for (NetNumber net = 0; net < kNetLimit; ++net) merged_into_[side][net] = net;
  }
}

RecordId ConnectionStore::add_record(const Pair& pair) {
  const std::size_t units = (kHeader + pair.component.size() + pair.pin.size() + 3) / 4;
  if (next_unit_ + units > chunks_.size() * kChunkUnits) {
    // A record never straddles two chunks: one that does not fit into the
    // last chunk begins a new one.
    next_unit_ = chunks_.size() * kChunkUnits;
    if (next_unit_ + kChunkUnits >= kNoRecord) throw std::bad_alloc();  // ids are 32 bits
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[4 * kChunkUnits]);
    chunks_.push_back(std::move(chunk));
  }
  const auto id = static_cast<RecordId>(next_unit_);
  next_unit_ += units;
  unsigned char* r = at(id);
  store32(r, kNoRecord);
  store32(r + 4, kNoRecord);
  store16(r + kNet, 0);
  store16(r + kNet + 2, 0);
  r[kComponentLength] = static_cast<unsigned char>(pair.component.size());
  r[kPinLength] = static_cast<unsigned char>(pair.pin.size());
  std::memcpy(r + kHeader, pair.component.data(), pair.component.size());
  std::memcpy(r + kHeader + pair.component.size(), pair.pin.data(), pair.pin.size());
  return id;
}

RecordId ConnectionStore::find_or_add_record(const Pair& pair) {
  const auto hash = static_cast<std::uint32_t>(pair.hash);
  std::size_t slot = hash & index_mask_;
  for (; index_[slot].record != kNoRecord; slot = (slot + 1) & index_mask_) {
    const Slot& s = index_[slot];
    if (s.hash == hash && component(s.record) == pair.component && pin(s.record) == pair.pin) {
      return s.record;
    }
  }
  const RecordId id = add_record(pair);
  index_[slot] = Slot{id, hash};
  if (++record_count_ * 2 > index_.size()) grow_index();
  return id;
}

void ConnectionStore::grow_index() {
  // Slots are placed by 32 bits of the hash.
  if (std::uint64_t{index_.size()} >= (std::uint64_t{1} << 32)) throw std::bad_alloc();
  std::vector<Slot> bigger(index_.size() * 2, Slot{kNoRecord, 0});
  const std::size_t mask = bigger.size() - 1;
  // The old slots are read in order and their new places fetched a batch
  // ahead, so that the scattered writes overlap.
  constexpr std::size_t kStep = 32;
  for (std::size_t done = 0; done < index_.size(); done += kStep) {
    const std::size_t n = std::min(kStep, index_.size() - done);
    for (std::size_t i = 0; i < n; ++i) prefetch(&bigger[index_[done + i].hash & mask]);
    for (std::size_t i = 0; i < n; ++i) {
      const Slot& s = index_[done + i];
      if (s.record == kNoRecord) continue;
      std::size_t slot = s.hash & mask;
      while (bigger[slot].record != kNoRecord) slot = (slot + 1) & mask;
      bigger[slot] = s;
    }
  }
  index_.swap(bigger);
  index_mask_ = mask;
}

ConnectionStore::Entered ConnectionStore::enter_pins(Side side, const Pair* pairs,
                                                     std::size_t count) {
  constexpr std::size_t kStep = 32;
  RecordId ids[kStep];
  for (std::size_t done = 0; done < count; done += kStep) {
    const std::size_t n = std::min(kStep, count - done);
    const Pair* step = pairs + done;
    for (std::size_t i = 0; i < n; ++i) prefetch(&index_[step[i].hash & index_mask_]);
    for (std::size_t i = 0; i < n; ++i) {
      ids[i] = find_or_add_record(step[i]);
      prefetch(at(ids[i]));
    }
    for (std::size_t i = 0; i < n; ++i) {
      const Refusal refusal = link_pin(side, ids[i], step[i].net);
      if (refusal != Refusal::kNone) return Entered{refusal, done + i};
    }
  }
  return Entered{};
}

// A record that find_or_add_record made for a refused pair, or for a pair
// after it, stays in the index on no net of either side: a pair that no file
// holds, which nothing reads.
ConnectionStore::Refusal ConnectionStore::link_pin(Side side, RecordId id, std::uint64_t net) {
  if (net >= kNetLimit) return Refusal::kTooManyNetworks;
  if (raw_net(side, id) != 0) return Refusal::kDuplicate;
  Net& list = nets_[side][net];
  set_net(side, id, static_cast<NetNumber>(net));
  set_next(side, id, list.head);
  list.head = id;
  if (list.tail == kNoRecord) list.tail = id;
  ++list.count;
  return Refusal::kNone;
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

NetNumber ConnectionStore::net_of(Side side, RecordId record) {
  const NetNumber net = raw_net(side, record);
  const NetNumber kept = resolve(side, net);
  if (kept != net) set_net(side, record, kept);
  return kept;
}

bool ConnectionStore::side_is_empty(Side side) const {
  for (NetNumber net = 1; net < kNetLimit; ++net) {
    if (nets_[side][net].head != kNoRecord) return false;
  }
  return true;
}

void ConnectionStore::release_net(Side side, NetNumber net) {
  Net& list = nets_[side][net];
  list.head = list.tail = kNoRecord;
  list.count = 0;
}

bool ConnectionStore::add_single_pin_net(Side side, RecordId record) {
  if (current_net_[side] + 1 >= kNetLimit) return false;
  const auto net = static_cast<NetNumber>(++current_net_[side]);
  set_net(side, record, net);
  Net& list = nets_[side][net];
  list.head = list.tail = record;
  list.count = 1;
  return true;
}

void ConnectionStore::merge_nets(Side side, NetNumber kept, NetNumber absorbed) {
  Net& into = nets_[side][kept];
  Net& from = nets_[side][absorbed];
  set_next(side, into.tail, from.head);
  into.tail = from.tail;
  into.count += from.count;
  from = Net{};
  merged_into_[side][absorbed] = kept;
}

}  // namespace linkdiff
