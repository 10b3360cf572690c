#include "linkdiff/netlist_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failing_read_for_test.h"
#include "common/program_run.h"
#include "linkdiff/read_ahead.h"

namespace linkdiff {
namespace {

// Every test of load_netlist runs twice: with the tokens cut as they are
// taken, and with them cut on a second thread ahead of the store (whatever
// the input's size), which must give the same nets and the same first fault.
class LoadNetlistTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { set_read_ahead_size_for_test(GetParam() ? 0 : kReadAheadSize); }
  void TearDown() override { set_read_ahead_size_for_test(kReadAheadSize); }
};

INSTANTIATE_TEST_SUITE_P(BothWays, LoadNetlistTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ReadAhead" : "Inline";
                         });

std::string load_failure(std::string_view input, ReaderSettings settings = {}) {
  ConnectionStore store;
  common::ByteSource bytes(input);
  try {
    load_netlist({"t.net", &bytes}, kTestSide, settings, store);
  } catch (const common::Failure& failure) {
    return failure.message;
  }
  return "";
}

// The nets of side 0 as "NUMBER NAME: COMPONENT PIN, ..." in list order, one
// per line, nets without pins and names left out.
std::string nets_of(std::string_view input, ReaderSettings settings = {}) {
  ConnectionStore store;
  common::ByteSource bytes(input);
  load_netlist({"t.net", &bytes}, kTestSide, settings, store);
  std::string shown;
  for (NetNumber net = 1; net < store.net_end(kTestSide); ++net) {
    const bool named = store.has_name(kTestSide, net);
    if (store.is_empty(kTestSide, net) && !named) continue;
    shown += std::to_string(net) + " " +
             (named ? std::string(store.net_name(kTestSide, net)) : std::string("-")) + ":";
    ConnectionStore::Walk walk = store.walk(kTestSide, net);
    for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) {
      shown += " " + std::string(store.component(r)) + " " + std::string(store.pin(r));
    }
    shown += "\n";
  }
  return shown;
}

TEST_P(LoadNetlistTest, PairsTokensAndTakesAnOddLastOneAsTheName) {
  EXPECT_EQ(nets_of("U1 3 U2 7 CLK\n"
                    "U1 1 U2 1\n"
                    "RESET\n"
                    "\n"
                    "A 1 B\n"),
            "1 CLK: U2 7 U1 3\n"
            "2 -: U2 1 U1 1\n"
            "3 RESET:\n"
            "5 B: A 1\n");
}

TEST_P(LoadNetlistTest, ANameOnItsOwnLineIsNotJoinedToThePairsBefore) {
  EXPECT_EQ(nets_of("A 1 B 2\nN\n"), "1 -: B 2 A 1\n2 N:\n");
}

TEST_P(LoadNetlistTest, NamesWithDollarCountOnlyWithAllNetNames) {
  EXPECT_EQ(nets_of("A 1 N$12\n"), "1 -: A 1\n");
  EXPECT_EQ(nets_of("A 1 N$12\n", ReaderSettings{true, true}), "1 N$12: A 1\n");
}

TEST_P(LoadNetlistTest, CaseFoldingMakesOnePairOfTwoSpellings) {
  EXPECT_EQ(load_failure("u1 a\nU1 A\n"), "");
  EXPECT_EQ(load_failure("u1 a\nU1 A\n", ReaderSettings{false, false}),
            "t.net: U1 A duplicate at line 2\n");
}

TEST_P(LoadNetlistTest, PairsMayStandOnLines1To1999Only) {
  const std::string blank_lines(1998, '\n');
  EXPECT_EQ(load_failure(blank_lines + "A 1\n"), "");
  EXPECT_EQ(load_failure(blank_lines + "\nA 1\n"), "t.net: too many networks\n");
  // The counter does not wrap: line 65537 is not line 1.
  EXPECT_EQ(load_failure(std::string(65536, '\n') + "A 1\n"), "t.net: too many networks\n");
}

TEST_P(LoadNetlistTest, ANameOnLine2000OrLaterIsDropped) {
  // LATER stands on line 65541, which a 16-bit counter would take for 5.
  EXPECT_EQ(nets_of(std::string(1999, '\n') + "LATE\n" + std::string(65540 - 2000, '\n') + "LATER"),
            "");
}

TEST_P(LoadNetlistTest, NamesTheFileAndThePairInEveryMessage) {
  ConnectionStore store;
  try {
    load_netlist({"missing.net", nullptr}, kTestSide, ReaderSettings{}, store);
    ADD_FAILURE() << "the load should fail";
  } catch (const common::Failure& failure) {
    EXPECT_EQ(failure.message, "missing.net: cannot open file\n");
  }
  // The second U7 X is the last token of one batch and the first of the
  // next, on a continued line: its component waits for its pin.
  std::string input = "U7 X\n";
  for (std::size_t i = 0; i < (kLoadBatch - 4) / 2; ++i) input += "C" + std::to_string(i) + " 1\n";
  input += "NAME\nU7 \\\n X\n";
  EXPECT_EQ(load_failure(input), "t.net: U7 X duplicate at line 513\n");
}

TEST_P(LoadNetlistTest, TheFirstFaultInTheFileIsTheOneReported) {
  const std::string too_long(130, 'x');
  EXPECT_EQ(load_failure("A 1\nA 1\n" + too_long), "t.net: A 1 duplicate at line 2\n");
  EXPECT_EQ(load_failure("A 1\nA 1\n" + std::string(2000, '\n') + "B 1\n"),
            "t.net: A 1 duplicate at line 2\n");
  EXPECT_EQ(load_failure(std::string(1999, '\n') + "B 1\nA 1 A 1\n"),
            "t.net: too many networks\n");
  EXPECT_EQ(load_failure("A\n" + too_long + " 1\nA 1 A 1\n"), "t.net: syntax error at line 2\n");
}

TEST_P(LoadNetlistTest, ATooLongTokenIsASyntaxErrorAtItsLogicalLine) {
  EXPECT_EQ(load_failure("A 1\n\nB \\\n" + std::string(130, 'x') + "\n"),
            "t.net: syntax error at line 3\n");
}

TEST_P(LoadNetlistTest, AFailedReadIsASyntaxError) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::FILE* write_only = std::freopen(nullptr, "wb", file);
  ASSERT_NE(write_only, nullptr);
  ConnectionStore store;
  common::ByteSource bytes(write_only);
  try {
    load_netlist({"t.net", &bytes}, kTestSide, ReaderSettings{}, store);
    ADD_FAILURE() << "the load should fail";
  } catch (const common::Failure& failure) {
    EXPECT_EQ(failure.message, "t.net: syntax error at line 1\n");
  }
  std::fclose(write_only);
}

// What loading `input` and then failing to read gives.
std::string failure_before_read_error(const std::string& input) {
  common::ReadThenFail file(input);
  common::ByteSource bytes(file.file());
  ConnectionStore store;
  try {
    load_netlist({"t.net", &bytes}, kTestSide, ReaderSettings{}, store);
  } catch (const common::Failure& failure) {
    return failure.message;
  }
  return "";
}

TEST_P(LoadNetlistTest, AReadErrorComesAfterTheFaultsBeforeIt) {
  if (common::ReadThenFail("").file() == nullptr) GTEST_SKIP() << "no failing stream here";
  EXPECT_EQ(failure_before_read_error("A 1\nB 2\nC"), "t.net: syntax error at line 3\n");
  EXPECT_EQ(failure_before_read_error("A 1\nA 1\nB"), "t.net: A 1 duplicate at line 2\n");
  EXPECT_EQ(failure_before_read_error("Q P1 A\nQ P1 "), "t.net: Q P1 duplicate at line 2\n");
}

// The read that fails may have kept back the rest of the token before it:
// whatever that token would make of the file, the read error is reported.
TEST_P(LoadNetlistTest, AReadErrorOutranksWhatTheTokenItCutsShortWouldCause) {
  if (common::ReadThenFail("").file() == nullptr) GTEST_SKIP() << "no failing stream here";
  EXPECT_EQ(failure_before_read_error("Q P1 A\nQ P1"), "t.net: syntax error at line 2\n");
  EXPECT_EQ(failure_before_read_error("Q P1 A\nQ P\\"), "t.net: syntax error at line 2\n");
  EXPECT_EQ(failure_before_read_error(std::string(1999, '\n') + "Q P"),
            "t.net: syntax error at line 2000\n");
}

// The nets that `input` gives, or the message of its fault.
std::string outcome_of(const std::string& input) {
  try {
    return nets_of(input);
  } catch (const common::Failure& failure) {
    return failure.message;
  }
}

TEST_P(LoadNetlistTest, FaultsAfterManyBatchesComeInTheirTurn) {
  // 30000 tokens on lines 1 to 1500, more batches than the worker holds
  // ahead: it waits for the store, and after a fault near the start it must
  // stop while it still has input to read.
  std::string lines;
  for (int line = 1; line <= 1500; ++line) {
    for (int pin = 0; pin < 10; ++pin) lines += "U" + std::to_string(line) + " " + std::to_string(pin) + " ";
    lines += "\n";
  }
  const std::string nets = outcome_of(lines);
  EXPECT_EQ(std::count(nets.begin(), nets.end(), '\n'), 1500);
  EXPECT_NE(nets.find("\n1500 -: U1500 9 "), std::string::npos);
  EXPECT_EQ(outcome_of(lines + "U1500 9\n"), "t.net: U1500 9 duplicate at line 1501\n");
  EXPECT_EQ(outcome_of(lines + std::string(500, '\n') + "X 1\n"), "t.net: too many networks\n");
  EXPECT_EQ(outcome_of(lines + std::string(130, 'x')), "t.net: syntax error at line 1501\n");
  EXPECT_EQ(outcome_of("A 1 A 1\n" + lines), "t.net: A 1 duplicate at line 1\n");
}

// A test file and then a reference file loaded, read ahead or on one
// thread, as the nets of the reference with the test nets of their pins, or
// the message of the first fault.
std::string reference_outcome(const std::string& test, const std::string& reference, bool ahead) {
  set_read_ahead_size_for_test(ahead ? 0 : kReadAheadSize);
  ConnectionStore store;
  common::ByteSource test_bytes(test);
  common::ByteSource reference_bytes(reference);
  std::string shown;
  try {
    load_netlist({"t.net", &test_bytes}, kTestSide, ReaderSettings{}, store);
    load_netlist({"r.net", &reference_bytes}, kReferenceSide, ReaderSettings{}, store);
    for (NetNumber net = 1; net < store.net_end(kReferenceSide); ++net) {
      if (store.is_empty(kReferenceSide, net)) continue;
      shown += std::to_string(net) + ":";
      ConnectionStore::Walk walk = store.walk(kReferenceSide, net);
      for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) {
        shown += " " + std::string(store.component(r)) + " " + std::string(store.pin(r)) + "@" +
                 std::to_string(store.net_of(kTestSide, r));
      }
      shown += "\n";
    }
  } catch (const common::Failure& failure) {
    shown = failure.message;
  }
  set_read_ahead_size_for_test(kReadAheadSize);
  return shown;
}

TEST(LoadReferenceTest, AReferenceReadAheadLoadsAsOnOneThread) {
  // 15,000 pairs on 500 lines in the test file; the reference holds every
  // second of them and as many of its own, over many batches.
  std::string test;
  std::string reference;
  for (int line = 1; line <= 500; ++line) {
    for (int pin = 0; pin < 30; ++pin) {
      const std::string pair = "U" + std::to_string(line) + " " + std::to_string(pin) + " ";
      test += pair;
      if (pin % 2 == 0) reference += pair + "V" + std::to_string(line) + " " + std::to_string(pin) + " ";
    }
    test += "\n";
    reference += "\n";
  }
  const std::string cases[] = {
      reference,
      reference + "U1 0\n",          // a pair of the test file twice
      reference + "V500 28\n",       // a pair of its own twice
      "V1 1 " + reference + "V1 1\n",
      reference + std::string(1500, '\n') + "V1 99\n",  // too many networks
      reference + "V2 4 " + std::string(130, 'x'),     // the duplicate comes first
  };
  for (const std::string& input : cases) {
    const std::string one_thread = reference_outcome(test, input, false);
    ASSERT_FALSE(one_thread.empty());
    EXPECT_EQ(reference_outcome(test, input, true), one_thread);
  }
  EXPECT_EQ(reference_outcome(test, cases[1], true), "r.net: U1 0 duplicate at line 501\n");
  EXPECT_NE(reference_outcome(test, cases[0], true).find("\n500: V500 28@0 U500 28@500 "),
            std::string::npos);
}

}  // namespace
}  // namespace linkdiff
