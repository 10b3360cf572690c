#include "linkdiff/net_comparison.h"

#include "common/program_run.h"

namespace linkdiff {

void remove_equal_nets(ConnectionStore& store) {
  const NetNumber end = store.net_end(kTestSide);
  constexpr NetNumber kAhead = 16;
  for (NetNumber test = 1; test < end; ++test) {
    if (end - test > kAhead) store.prefetch_partner(kTestSide, test + kAhead);
    // A net with a pin that the reference file lacks equals no reference net.
    if (store.is_empty(kTestSide, test) || store.one_sided_count(kTestSide, test) != 0) continue;
    ConnectionStore::Walk walk = store.walk(kTestSide, test);
    const NetNumber reference = store.net_of(kReferenceSide, walk.next());
    // As each record is on one net of a side, the nets are equal exactly
    // when they are the same size and every pin of the test net lies on the
    // reference net: the sizes are compared first, without a walk.
    if (store.pin_count(kTestSide, test) != store.pin_count(kReferenceSide, reference)) continue;
    bool all_on_reference = true;
    for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) {
      if (store.net_of(kReferenceSide, r) != reference) {
        all_on_reference = false;
        break;
      }
    }
    if (!all_on_reference) continue;
    store.release_net(kTestSide, test);
    store.release_net(kReferenceSide, reference);
  }
}

void remove_one_sided_nets(ConnectionStore& store, Side side, DifferenceReport& report) {
  for (NetNumber net = 1; net < store.net_end(side); ++net) {
    // No pin of the net is on the other side when all of them are one-sided.
    if (store.is_empty(side, net) || store.one_sided_count(side, net) != store.pin_count(side, net)) {
      continue;
    }
    report.report_whole_net(side, net);
    store.clear_net_name(side, net);
    store.release_net(side, net);
  }
}

void add_single_pin_nets(ConnectionStore& store, Side side) {
  const Side other = other_side(side);
  for (NetNumber net = 1; net < store.net_end(side); ++net) {
    // Only nets with pins that the other side lacks, and only up to the last
    // of those pins.
    ConnectionStore::Walk walk = store.walk(side, net);
    for (RecordId r; store.one_sided_count(side, net) != 0 && (r = walk.next()) != kNoRecord;) {
      if (store.net_of(other, r) != 0) continue;
      if (!store.add_single_pin_net(other, r)) {
        throw common::Failure("linkdiff: network table overflow\n");
      }
    }
  }
}

void join_nets(ConnectionStore& store, Side side, DifferenceReport& report) {
  const Side other = other_side(side);
  for (NetNumber net = 1; net < store.net_end(side); ++net) {
    if (store.is_empty(side, net)) continue;
    ConnectionStore::Walk walk = store.walk(side, net);
    RecordId current = walk.next();
    const NetNumber kept = store.net_of(other, current);
    // The name of the net joined last; at first, the kept net's own.
    bool have_left_name = store.has_name(other, kept);
    std::string_view left_name = store.net_name(other, kept);
    for (RecordId previous = current; (current = walk.next()) != kNoRecord; previous = current) {
      const NetNumber absorbed = store.net_of(other, current);
      if (absorbed == kept) continue;
      const NetLabel left = have_left_name ? NetLabel::of_name(left_name) : NetLabel::of_pin(previous);
      have_left_name = store.has_name(other, absorbed);
      left_name = store.net_name(other, absorbed);
      store.merge_nets(other, kept, absorbed);
      const NetLabel right = have_left_name ? NetLabel::of_name(left_name) : NetLabel::of_pin(current);
      report.report_join(left, right);
    }
  }
}

}  // namespace linkdiff
