#ifndef BENCH_DIFF_SHAPES_H_
#define BENCH_DIFF_SHAPES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bench/netlist_model.h"

namespace bench {

// The netlist pairs that the comparer benchmark times. Every shape but
// kManyNets keeps within the native format's limits: at most 1999 lines per
// file, each pair at most once per file, tokens far below 129 characters,
// and few enough pins that one file lacks for the comparer's new single-pin
// nets to fit beside the file's own lines. kManyNets keeps the other limits
// but has as many nets as a board of its size would: it is compared with
// linkdiff -l (no_net_limit).
enum class DiffShape {
  // A board of passives, ICs, connectors and ball-grid parts with power nets
  // and signal nets; the test file is the reference with the differences a
  // real board shows (missing and extra nets, split and joined nets, moved,
  // dropped and added pins, renamed nets) and its lines and pairs in another
  // order.
  kBoard,
  // Hundreds of thousands of components of 2 to 4 pins: the name table.
  kComponents,
  // Four components with a quarter of all pins each, numbered 1 to N: the
  // lookup of a pin among the pins of its component.
  kBigParts,
  // One reference net holding the pins of 1800 test nets, which the comparer
  // joins into one: a kept net that grows with every merge.
  kJoined,
  // 1800 reference nets, each ending in the pins of its own small test net
  // and holding a share of one large test net, so that every walk keeps its
  // small net and absorbs the large one, grown by all earlier walks, again.
  kAbsorbed,
  // The pairs of kJoined with the large reference net in a random order: its
  // walk jumps between the test nets at every step instead of taking them
  // one after another, so that memory, not work, sets the pace.
  kJoinedShuffled,
  // A board as converted netlists of today's boards have it: 2 to 8 pins a
  // net, so one net for every five pins (200k nets at 1M pins), with a few
  // differences of each kind for every thousand nets.
  kManyNets,
};

// Whether the shape holds more nets than the format's limit, so that it is
// compared (and checked) with no limit on nets.
bool needs_no_net_limit(DiffShape shape);

std::optional<DiffShape> diff_shape_named(std::string_view name);
// The shape names, separated by blanks, for usage texts.
std::string_view diff_shape_names();

// Builds the pair of the given shape with about `pins` pairs per file. The
// same arguments always give the same board.
Board make_diff_board(DiffShape shape, std::uint64_t pins);

// How each file of the shape is laid out.
NativeStyle test_style(DiffShape shape);
NativeStyle ref_style(DiffShape shape);

}  // namespace bench

#endif  // BENCH_DIFF_SHAPES_H_
