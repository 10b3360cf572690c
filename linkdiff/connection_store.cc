#include "linkdiff/connection_store.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace linkdiff {

ConnectionStore::ConnectionStore(NetNumber net_limit) : net_limit_(net_limit) {
  // The format's table is small enough to have whole from the start.
  for (Side side : {kTestSide, kReferenceSide}) grow_nets(side, std::min(net_limit, kNetLimit) - 1);
}

void ConnectionStore::grow_nets(Side side, std::uint64_t net) {
  const std::size_t from = merged_into_[side].size();
  nets_[side].resize(static_cast<std::size_t>(net) + 1);
  merged_into_[side].resize(static_cast<std::size_t>(net) + 1);
  std::iota(merged_into_[side].begin() + static_cast<std::ptrdiff_t>(from), merged_into_[side].end(),
            static_cast<NetNumber>(from));
}

void ConnectionStore::expect_input_bytes(std::uint64_t bytes) {
  bytes = std::min(bytes, kLargestSizedInput);
  try {
    records_.expect_bytes(bytes);
    index_.expect_bytes(bytes, records_);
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
    // Without a limit, a net for every kBytesPerNet bytes, so that the
    // table of a file of many nets seldom has to grow (and copy itself).
    if (net_limit_ > kNetLimit) {
      const auto nets = static_cast<std::size_t>(bytes / kBytesPerNet + 1);
      nets_[side].reserve(nets);
      merged_into_[side].reserve(nets);
      runs_[side].reserve(runs_[side].size() + nets);
    }
  } catch (const std::bad_alloc&) {
    // It grows as the pairs come.
  }
}

ConnectionStore::Entered ConnectionStore::enter_pins(Side side, const Pair* pairs,
                                                     std::size_t count) {
  Refusal refusal = Refusal::kNone;
  const std::size_t entered = index_.find_or_add_all(
      records_, pairs, count,
      [&](std::size_t i, RecordId id) {
        refusal = link_pin(side, id, pairs[i].net);
        return refusal == Refusal::kNone;
      },
      [this](RecordId ahead) {
        if (ahead != kNoRecord) prefetch(&records_.nets(ahead));
      });
  return Entered{refusal, entered};
}

// A record that the index made for a refused pair, or for a pair
// after it, stays in the index on no net of either side: a pair that no file
// holds, which nothing reads.
inline ConnectionStore::Refusal ConnectionStore::link_pin(Side side, RecordId id,
                                                          std::uint64_t net) {
  if (net >= net_limit_) return Refusal::kTooManyNetworks;
  PairRecords::Nets& nets = records_.nets(id);
  if (nets.net[side] != 0) return Refusal::kDuplicate;
  reach_net(side, net);
  nets.net[side] = static_cast<NetNumber>(net);
  append_to_net(side, static_cast<NetNumber>(net), id);
  // The other side's count follows at the end of this load (end_load): its
  // nets lie anywhere, and one net of many more than the caches hold would
  // cost a wait for memory a pair.
  if (nets.net[other_side(side)] != 0) ++nets_[side][net].shared;
  return Refusal::kNone;
}

// Puts `id` at the head of the list of `net`: at the end of the net's newest
// run when that run ends where the side's ids end, else as a run of its own.
inline void ConnectionStore::append_to_net(Side side, NetNumber net, RecordId id) {
  common::LargeVector<RecordId>& order = order_[side];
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
  if (net >= net_limit_) return;
  reach_net(side, net);
  Net& n = nets_[side][net];
  n.has_name = true;
  n.name_start = names_.size();
  n.name_length = static_cast<std::uint8_t>(name.size());
  names_.insert(names_.end(), name.begin(), name.end());
}

void ConnectionStore::end_load(Side side, std::uint64_t next_line) {
  current_net_[side] = next_line;
  // The pins of the other side that this one has too, counted again in the
  // order of that side's file, so that its nets are met one after another.
  const Side other = other_side(side);
  for (Net& net : nets_[other]) net.shared = 0;
  const common::LargeVector<RecordId>& order = order_[other];
  for (std::size_t i = 0; i < order.size(); ++i) {
    const PairRecords::Nets& nets = records_.nets(order[i]);
    if (nets.net[side] != 0) ++nets_[other][nets.net[other]].shared;
  }
}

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
  for (const Net& net : nets_[side]) {
    if (net.count != 0) return false;
  }
  return true;
}

void ConnectionStore::release_net(Side side, NetNumber net) {
  Net& list = nets_[side][net];
  list.first_run = list.last_run = kNoRun;
  list.count = list.shared = 0;
}

bool ConnectionStore::add_single_pin_net(Side side, RecordId record) {
  if (current_net_[side] + 1 >= net_limit_) return false;
  const auto net = static_cast<NetNumber>(++current_net_[side]);
  reach_net(side, net);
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
