#include "bench/netlist_check.h"

#include <gtest/gtest.h>

#include <string>

#include "common/program_run.h"

namespace bench {
namespace {

PairStats compare(const std::string& test, const std::string& ref) {
  NetlistChecker checker;
  checker.load(0, test, "test");
  checker.load(1, ref, "ref");
  return checker.compare();
}

struct ReportCase {
  const char* what;
  const char* test;
  const char* ref;
  std::uint64_t missing, extra, opens, shorts;
};

TEST(NetlistCheckerTest, PredictsTheEntriesOfEachReportSection) {
  const ReportCase cases[] = {
      {"the report's worked example",
       "U1 1 U2 3 CLK\nU1 2 U2 4 DATA\nU1 7 U2 7 U3 7 GND\nU1 14 U2 14 VCC\n"
       "U4 1 U4 2 SPARE\nU3 1 R1 2 RST\nU3 2 R1 1\n",
       "U2 3 U1 1 CLOCK\nU1 2 U2 4 U3 4 DATA\nU1 7 U2 7 GND\nU3 7 U1 14 U2 14 VCC\n"
       "U5 1 U5 2\nU3 1 R1 2 U3 2 R1 1 RESET\n",
       1, 1, 3, 1},
      {"one reference net over three test nets",
       "A 1 B 1\nC 1 D 1\nE 1 F 1\n", "A 1 C 1 E 1 X\nB 1 D 1 F 1 Y\n", 0, 0, 2, 1},
      {"a pin that only the test file has", "X 1 A 1 B 1 N\n", "A 1 B 1 N\n", 0, 0, 0, 1},
      {"equal nets in another order, with other names", "B 1 A 1 P\n\nC 1 D 1\n",
       "D 1 C 1 Q\nA 1 B 1\n", 0, 0, 0, 0},
  };
  for (const ReportCase& c : cases) {
    PairStats r = compare(c.test, c.ref);
    EXPECT_EQ(r.missing, c.missing) << c.what;
    EXPECT_EQ(r.extra, c.extra) << c.what;
    EXPECT_EQ(r.opens, c.opens) << c.what;
    EXPECT_EQ(r.shorts, c.shorts) << c.what;
  }
}

TEST(NetlistCheckerTest, CountsTheRecordsANaiveMergeWouldTouch) {
  // Each reference net keeps its own small test net (its last pair) and
  // absorbs the large net B, grown by the walks before it.
  PairStats r = compare("B 1 B 2 B 3 B 4\nS 1\nT 1\n", "B 1 B 2 S 1\nB 3 B 4 T 1\n");
  EXPECT_EQ(r.opens, 2u);
  EXPECT_EQ(r.renumbered_records, 4u + 5u);
  EXPECT_EQ(r.kept_records_walked, 1u + 1u);
  EXPECT_EQ(r.most_ref_nets_on_a_test_net, 2u);
}

TEST(NetlistCheckerTest, ContinuedLinesAndDosLineEndsMakeOneNet) {
  NetlistChecker checker;
  checker.load(0, "A 1 \\\r\n  B 1  N\r\nC 1 D 1\r\n", "f");
  EXPECT_EQ(checker.stats(0).line_ends, 2u);
  EXPECT_EQ(checker.stats(0).nets, 2u);
  EXPECT_EQ(checker.stats(0).largest_net, 2u);
  EXPECT_EQ(checker.stats(0).longest_physical_line, 8u);
}

TEST(NetlistCheckerTest, RejectsWhatTheFormatForbids) {
  const std::string long_token(130, 'a');
  const std::string line_2000 = std::string(1999, '\n') + "A 1\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a pair twice", "A 1 B 1\nA 1\n"},
      {"a pair on line 2000", line_2000},
      {"a token of 130 characters", long_token + " 1\n"},
      {"a control byte", "A 1\x01 B 1\n"},
  };
  for (const auto& c : cases) {
    NetlistChecker checker;
    EXPECT_THROW(checker.load(0, c.text, "f"), common::Failure) << c.what;
  }
  NetlistChecker checker;
  EXPECT_NO_THROW(checker.load(0, std::string(129, 'a') + " 1\n" + std::string(1997, '\n') + "A 1\n", "f"));
}

TEST(NetlistCheckerTest, RejectsPairsWhoseSinglePinNetsWouldOverflow) {
  // 1998 line ends leave no number for the reference pin the test file lacks.
  NetlistChecker checker;
  checker.load(0, "A 1\n" + std::string(1997, '\n'), "test");
  checker.load(1, "A 1 B 1\n", "ref");
  EXPECT_THROW(checker.compare(), common::Failure);
}

}  // namespace
}  // namespace bench
