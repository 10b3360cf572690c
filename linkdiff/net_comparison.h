#ifndef LINKDIFF_NET_COMPARISON_H_
#define LINKDIFF_NET_COMPARISON_H_

#include "linkdiff/connection_store.h"
#include "linkdiff/difference_report.h"

namespace linkdiff {

// The comparison passes. Each sweeps the net numbers 1 to net_end - 1 of one
// side (connection_store.h) in ascending order, passing over empty nets, and
// follows each list from its head. Run in this order, they leave both sides
// of the store empty and report every difference on the way:
//
//   remove_equal_nets                  (before the report begins)
//   remove_one_sided_nets(reference)   Missing networks
//   remove_one_sided_nets(test)        Extra networks
//   add_single_pin_nets(reference)
//   add_single_pin_nets(test)
//   join_nets(reference)               Missing connections (opens)
//   join_nets(test)                    Extra connections (shorts)
//   remove_equal_nets
//
// A net is its set of pins; names only label it in the report. Each pass
// costs time linear in the records it visits.

// Takes out every test net whose pins are exactly the pins of one reference
// net, together with that net. Names are not compared.
void remove_equal_nets(ConnectionStore& store);

// Reports (report_whole_net) and takes out every net of `side` none of whose
// pins the other side has, clearing its name.
void remove_one_sided_nets(ConnectionStore& store, Side side, DifferenceReport& report);

// Gives every pin of a net of `side` that the other side lacks a new unnamed
// net of its own on the other side, numbered upwards in sweep order. Throws
// common::Failure with "linkdiff: network table overflow" when that side's
// numbers run out.
void add_single_pin_nets(ConnectionStore& store, Side side);

// Walks the nets of `side` and merges into one net the nets of the other
// side that one walked net touches: into the net of its head record, in the
// order the walk meets them, with one report_join for each net merged. The
// left label is the name of the net joined last (at first, the kept net's
// name) or, when it has none, the record before the joining one in the walk;
// the right label is the joining net's name or, when it has none, the
// joining record.
void join_nets(ConnectionStore& store, Side side, DifferenceReport& report);

}  // namespace linkdiff

#endif  // LINKDIFF_NET_COMPARISON_H_
