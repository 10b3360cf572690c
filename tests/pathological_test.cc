// Inputs built to make a careless comparer quadratic: merges into a kept net
// that grows with every merge (joined), a large net absorbed again and again
// (absorbed), and 200k nets a file compared with -l (manynets, where a table
// or sweep per net that grew with the nets before it would show), at 1M pins
// per file. The comparison of each must finish
// within a bound some seven times what it takes (0.13 to 0.16 s on a busy
// 15-core machine), so that a quadratic corner fails here while the noise of
// a busy machine does not: making each merge walk the kept net to its end
// takes the joined pair to 1.3 s. Only the comparison is timed, not making
// the inputs. Built in release builds only.

#include <chrono>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "bench/diff_shapes.h"
#include "bench/netlist_check.h"
#include "common/byte_source.h"
#include "common/output.h"
#include "linkdiff/comparer.h"

namespace {

constexpr std::uint64_t kPins = 1000000;
constexpr double kBoundSeconds = 1.0;

std::string native_text(const bench::Board& board, const bench::Netlist& nets,
                        const bench::NativeStyle& style) {
  common::Output out;
  bench::write_native(board.components, nets, style, out);
  return out.memory();
}

void expect_linear(bench::DiffShape shape) {
  const bench::Board board = bench::make_diff_board(shape, kPins);
  const std::string test = native_text(board, board.test, bench::test_style(shape));
  const std::string reference = native_text(board, board.ref, bench::ref_style(shape));
  const bool no_net_limit = bench::needs_no_net_limit(shape);
  bench::NetlistChecker checker(no_net_limit);
  checker.load(0, test, "test");
  checker.load(1, reference, "ref");
  const bench::PairStats expected = checker.compare();

  common::ByteSource test_bytes(test);
  common::ByteSource reference_bytes(reference);
  common::Output report;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t entries =
      linkdiff::compare_netlists({"test", &test_bytes}, {"ref", &reference_bytes}, {}, report,
                                 {linkdiff::ReportFormat::kText, no_net_limit});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(entries, expected.missing + expected.extra + expected.opens + expected.shorts);
  EXPECT_LT(took.count(), kBoundSeconds) << "a quadratic corner?";
}

TEST(PathologicalTest, MergesIntoAGrowingKeptNetStayLinear) { expect_linear(bench::DiffShape::kJoined); }

TEST(PathologicalTest, ALargeNetAbsorbedAgainAndAgainStaysLinear) {
  expect_linear(bench::DiffShape::kAbsorbed);
}

TEST(PathologicalTest, ManyNetsWithoutALimitStayLinear) { expect_linear(bench::DiffShape::kManyNets); }

}  // namespace
