#include "linkdiff/net_comparison.h"

#include "common/program_run.h"

namespace linkdiff {

void remove_equal_nets(ConnectionStore& store) {
  for (NetNumber test = 1; test < kNetLimit; ++test) {
    const RecordId head = store.head(kTestSide, test);
    if (head == kNoRecord) continue;
    const NetNumber reference = store.net_of(kReferenceSide, head);
    if (reference == 0) continue;
    bool all_on_reference = true;
    for (RecordId r = store.next(kTestSide, head); r != kNoRecord; r = store.next(kTestSide, r)) {
      if (store.net_of(kReferenceSide, r) != reference) {
        all_on_reference = false;
        break;
      }
    }
    // Every pin of the test net lies on the reference net; as each record is
    // on one net of a side, the nets are equal exactly when they are the
    // same size.
    if (!all_on_reference ||
        store.pin_count(kTestSide, test) != store.pin_count(kReferenceSide, reference)) {
      continue;
    }
    store.release_net(kTestSide, test);
    store.release_net(kReferenceSide, reference);
  }
}

void remove_one_sided_nets(ConnectionStore& store, Side side, DifferenceReport& report) {
  const Side other = other_side(side);
  for (NetNumber net = 1; net < kNetLimit; ++net) {
    RecordId r = store.head(side, net);
    if (r == kNoRecord) continue;
    while (r != kNoRecord && store.net_of(other, r) == 0) r = store.next(side, r);
    if (r != kNoRecord) continue;
    report.report_whole_net(side, net);
    store.clear_net_name(side, net);
    store.release_net(side, net);
  }
}

void add_single_pin_nets(ConnectionStore& store, Side side) {
  const Side other = other_side(side);
  for (NetNumber net = 1; net < kNetLimit; ++net) {
    for (RecordId r = store.head(side, net); r != kNoRecord; r = store.next(side, r)) {
      if (store.net_of(other, r) != 0) continue;
      if (!store.add_single_pin_net(other, r)) {
        throw common::Failure("linkdiff: network table overflow\n");
      }
    }
  }
}

void join_nets(ConnectionStore& store, Side side, DifferenceReport& report) {
  const Side other = other_side(side);
  for (NetNumber net = 1; net < kNetLimit; ++net) {
    RecordId current = store.head(side, net);
    if (current == kNoRecord) continue;
    const NetNumber kept = store.net_of(other, current);
    // The name of the net joined last; at first, the kept net's own.
    bool have_left_name = store.has_name(other, kept);
    std::string_view left_name = store.net_name(other, kept);
    for (RecordId previous = current; (current = store.next(side, previous)) != kNoRecord;
         previous = current) {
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
