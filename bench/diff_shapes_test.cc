#include "bench/diff_shapes.h"

#include <gtest/gtest.h>

#include "bench/netlist_check.h"
#include "bench/port_inputs.h"
#include "common/output.h"
#include "common/program_run.h"

namespace bench {
namespace {

// The generator makes min(1800, pins / 16) walks, so fewer than 28800 pins would give fewer than
// kWalks.
constexpr std::uint64_t kPins = 40000;
constexpr std::uint64_t kWalks = 1800;  // test nets joined, or walks that absorb

PairStats check_shape(DiffShape shape) {
  Board board = make_diff_board(shape, kPins);
  NetlistChecker checker(needs_no_net_limit(shape));
  checker.load(0, native_text(board.components, board.test, test_style(shape)), "test");
  checker.load(1, native_text(board.components, board.ref, ref_style(shape)), "ref");
  return checker.compare();
}

TEST(DiffShapesTest, EveryShapeIsValidAndTheSameForTheSameArguments) {
  for (const char* name :
       {"board", "components", "bigparts", "joined", "absorbed", "shuffled", "manynets"}) {
    auto shape = diff_shape_named(name);
    ASSERT_TRUE(shape) << name;
    PairStats r = check_shape(*shape);  // throws on a broken limit
    EXPECT_NEAR(static_cast<double>(r.ref.pairs), static_cast<double>(kPins), kPins / 100.0) << name;
    Board a = make_diff_board(*shape, kPins);
    Board b = make_diff_board(*shape, kPins);
    EXPECT_EQ(native_text(a.components, a.test, test_style(*shape)),
              native_text(b.components, b.test, test_style(*shape)))
        << name;
  }
}

TEST(DiffShapesTest, BoardHasEveryKindOfDifference) {
  PairStats r = check_shape(DiffShape::kBoard);
  // Nets are matched by their pins alone, so renamed nets still count as equal.
  EXPECT_GT(r.equal_nets, r.test.nets * 8 / 10);
  EXPECT_GT(r.missing, 0u);
  EXPECT_GT(r.extra, 0u);
  EXPECT_GT(r.opens, 0u);
  EXPECT_GT(r.shorts, 0u);
  // Dropped pins give new test nets, and added pins give new reference nets.
  EXPECT_GT(r.new_test_nets, 0u);
  EXPECT_GT(r.new_ref_nets, 0u);
}

TEST(DiffShapesTest, StressShapesHaveTheirStructure) {
  PairStats components = check_shape(DiffShape::kComponents);
  EXPECT_GT(components.ref.components, kPins / 4);
  EXPECT_LE(components.ref.largest_component, 4u);

  PairStats big = check_shape(DiffShape::kBigParts);
  EXPECT_EQ(big.ref.components, 4u);
  EXPECT_EQ(big.ref.largest_component, kPins / 4);

  PairStats joined = check_shape(DiffShape::kJoined);
  EXPECT_EQ(joined.most_test_nets_on_a_ref_net, kWalks);
  EXPECT_EQ(joined.opens, kWalks - 1);
  PairStats shuffled = check_shape(DiffShape::kJoinedShuffled);
  EXPECT_EQ(shuffled.most_test_nets_on_a_ref_net, kWalks);
  EXPECT_EQ(shuffled.opens, kWalks - 1);

  // Every walk absorbs the large net, which holds nearly all pins.
  PairStats absorbed = check_shape(DiffShape::kAbsorbed);
  EXPECT_EQ(absorbed.opens, kWalks);
  EXPECT_GT(absorbed.renumbered_records, absorbed.opens * (kPins * 9 / 10));

  // A net for every five pins or so, of 2 to 8 pins, far past line 1999, and
  // every kind of difference.
  PairStats many = check_shape(DiffShape::kManyNets);
  EXPECT_NEAR(static_cast<double>(many.ref.nets), kPins / 5.0, kPins / 50.0);
  EXPECT_LE(many.ref.largest_net, 8u);
  EXPECT_GT(many.missing, 0u);
  EXPECT_GT(many.extra, 0u);
  EXPECT_GT(many.opens, 0u);
  EXPECT_GT(many.shorts, 0u);
  const Board board = make_diff_board(DiffShape::kManyNets, kPins);
  const std::string ref = native_text(board.components, board.ref, ref_style(DiffShape::kManyNets));
  EXPECT_THROW(NetlistChecker().load(1, ref, "ref"), common::Failure)
      << "without -l the shape breaks the limit on nets";
}

TEST(PortInputsTest, EveryFormatHasItsSizeAndAValidExpectedNetlist) {
  constexpr std::uint64_t kBytes = 400000;
  for (const char* name :
       {"fnh", "fn2", "fn4", "dnm", "sch", "d356", "kicad", "tdx", "geda", "prt", "asc", "tel"}) {
    auto format = port_format_named(name);
    ASSERT_TRUE(format) << name;
    common::Output input;
    common::Output expected;
    write_port_input(*format, kBytes, input, &expected);
    EXPECT_NEAR(static_cast<double>(input.memory().size()), static_cast<double>(kBytes), kBytes / 50.0) << name;
    NetlistChecker checker;
    checker.load(0, expected.memory(), name);  // throws on a duplicate pair or too many nets
    EXPECT_EQ(checker.stats(0).nets, 1500u) << name;
    EXPECT_LE(checker.stats(0).longest_physical_line, 80u) << name;
  }
}

}  // namespace
}  // namespace bench
