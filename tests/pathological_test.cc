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
//
// Also inputs whose texts collide in the tables' hash under a key that the
// test knows, as anyone could make them for a hash without a key: run under
// another key they never meet, and under the known key itself the table
// re-keys at its first long probe, so both runs keep to the same bound.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "bench/diff_shapes.h"
#include "bench/netlist_check.h"
#include "common/byte_source.h"
#include "common/output.h"
#include "common/text_hash.h"
#include "linkdiff/comparer.h"
#include "linkdiff/pair_hash.h"
#include "linkport/convert.h"
#include "linkport/line_ends_for_test.h"
#include "tests/hash_keys.h"

namespace {

constexpr std::uint64_t kPins = 1000000;
constexpr double kBoundSeconds = 1.0;

// Compares the two netlists within the bound, with the report the checker
// predicts.
void expect_linear(const std::string& test, const std::string& reference, const char* what,
                   bool no_net_limit = false) {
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
  EXPECT_LT(took.count(), kBoundSeconds) << what;
}

// `digits` letters A to Z that spell `i` in base 26, the lowest first.
std::string letters(int i, int digits) {
  std::string text;
  for (int digit = 0; digit < digits; ++digit, i /= 26) text += static_cast<char>('A' + i % 26);
  return text;
}

// A conversion of `input` under the run key `key`, and how long it took.
struct TimedConversion {
  std::string output;
  std::string warnings;
  double seconds;
};

TimedConversion convert_under(linkport::InputFormat format, const std::string& input,
                              const common::HashKey& key) {
  test_keys::ScopedRunKey run_key(key);
  common::ByteSource in(input);
  common::Output out, warnings;
  const auto start = std::chrono::steady_clock::now();
  linkport::convert(format, in, out, warnings);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {out.memory(), warnings.memory(), took.count()};
}

void expect_linear(bench::DiffShape shape) {
  const bench::Board board = bench::make_diff_board(shape, kPins);
  expect_linear(bench::native_text(board.components, board.test, bench::test_style(shape)),
                bench::native_text(board.components, board.ref, bench::ref_style(shape)),
                "a quadratic corner?", bench::needs_no_net_limit(shape));
}

TEST(PathologicalTest, MergesIntoAGrowingKeptNetStayLinear) { expect_linear(bench::DiffShape::kJoined); }

TEST(PathologicalTest, ALargeNetAbsorbedAgainAndAgainStaysLinear) {
  expect_linear(bench::DiffShape::kAbsorbed);
}

TEST(PathologicalTest, ManyNetsWithoutALimitStayLinear) { expect_linear(bench::DiffShape::kManyNets); }

// 100,000 pairs of X with pins PINPINPIN___cccc, whose pair hashes under
// the known key share their low 32 bits: every pair has the same home slot
// in the pair index. The reference file has them in two nets, the second
// half first.
TEST(PathologicalTest, PairsCollidingUnderAKnownKeyStayLinear) {
  constexpr int kPairs = 100000;
  const common::HashKey known = test_keys::known_key("PINPINPI", "X");
  std::string first_half, second_half;
  const auto low = [&](const std::string& pin) {
    return static_cast<std::uint32_t>(linkdiff::hash_pair_of("X", pin, known));
  };
  const std::uint32_t shared = low("PINPINPIN___AAAA");
  for (int i = 0; i < kPairs; ++i) {
    const std::string pin = "PINPINPIN___" + letters(i, 4);
    ASSERT_EQ(low(pin), shared) << pin;
    (i < kPairs / 2 ? first_half : second_half) += "X " + pin + " ";
  }
  const std::string test = first_half + second_half + "\n";
  const std::string reference = second_half + "\n" + first_half + "\n";
  for (const common::HashKey& key : {known, common::draw_hash_key()}) {
    test_keys::ScopedRunKey run_key(key);
    expect_linear(test, reference, "pairs that collide under a known key");
  }
}

// 80,000 net names NETNAME_ccccc999, one pin each, whose hashes under the
// known key share their top 24 bits: every name has the same first slot.
TEST(PathologicalTest, PinListNamesCollidingUnderAKnownKeyStayLinear) {
  constexpr int kNames = 80000;
  const common::HashKey known = test_keys::known_key("NETNAME_");
  std::string input = "PINLIST,2\n(DRAWING,D,1-1\n(SYM,1\nDATA,2,U1\n";
  std::string expected;
  const std::uint64_t top = common::hash_text("NETNAME_AAAAA999", known) >> 40;
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "NETNAME_" + letters(i, 5) + "999";
    ASSERT_EQ(common::hash_text(name, known) >> 40, top) << name;
    input += "PIN,,";
    input += name;
    input += ",1-1,5,23,";
    input += std::to_string(i + 1);
    input += "\n";
    expected += "U1 " + std::to_string(i + 1) + "  " + name + "\n";
  }
  input += ")\n)\n";

  const common::HashKey keys[] = {known, common::draw_hash_key()};
  for (const common::HashKey& key : keys) {
    const TimedConversion run = convert_under(linkport::InputFormat::kFutureNet, input, key);
    EXPECT_EQ(linkport::with_line_feeds(run.output), expected);
    EXPECT_LT(run.seconds, kBoundSeconds) << "names that collide under a known key";
  }
}

// 80,000 pins of one KiCad net, component PPPPPPP and pins AAAAcccc, whose
// keys "PPPPPPP AAAAcccc" hash under the known key to words that share their
// low 32 bits: every pin has the same first slot in the readers' pin table.
TEST(PathologicalTest, KicadPinsCollidingUnderAKnownKeyStayLinear) {
  constexpr int kPins = 80000;
  const common::HashKey known = test_keys::known_key("PPPPPPP ");
  const auto low = [&](const std::string& pin) {
    return static_cast<std::uint32_t>(common::hash_text("PPPPPPP " + pin, known));
  };
  std::string input = "(export (version D) (nets (net (name N)\n";
  const std::uint32_t shared = low("AAAAAAAA");
  for (int i = 0; i < kPins; ++i) {
    const std::string pin = "AAAA" + letters(i, 4);
    ASSERT_EQ(low(pin), shared) << pin;
    input += "(node (ref PPPPPPP) (pin " + pin + "))\n";
  }
  input += ")))\n";

  std::string first_output;
  for (const common::HashKey& key : {known, common::draw_hash_key()}) {
    const TimedConversion run = convert_under(linkport::InputFormat::kKicad, input, key);
    EXPECT_LT(run.seconds, kBoundSeconds) << "pins that collide under a known key";
    EXPECT_EQ(run.warnings, "");
    if (first_output.empty()) {
      first_output = run.output;
    } else {
      EXPECT_EQ(run.output, first_output) << "the output depends on the key";
    }
  }
  EXPECT_EQ(first_output.substr(0, 28), "PPPPPPP AAAAAAAA  PPPPPPP AA");
}

}  // namespace
