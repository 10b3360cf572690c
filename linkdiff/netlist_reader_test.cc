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

// Every token of `input` as "TEXT@LINE", then how the reader stopped.
std::string tokens_of(std::string_view input, bool keep_case = true) {
  common::ByteSource bytes(input);
  TokenReader reader(bytes, keep_case);
  std::string shown;
  for (;;) {
    switch (reader.next()) {
      case TokenReader::Result::kToken:
        shown += std::string(reader.text()) + "@" + std::to_string(reader.line()) + " ";
        continue;
      case TokenReader::Result::kEnd:
        return shown + "end@" + std::to_string(reader.line());
      case TokenReader::Result::kTooLong:
        return shown + "too long@" + std::to_string(reader.line());
    }
  }
}

struct Case {
  const char* what;
  std::string input;
  std::string expected;
};

// Each case also stands behind 1 to 70 blanks, which change nothing, so
// that its bytes meet every place in the reader's 64-byte blocks; and, unless
// its last byte is a backslash (which would then no longer vanish), in front
// of 100 blanks, so that the block scan takes it rather than the way for the
// last bytes of the input.
void check(const std::vector<Case>& cases, bool keep_case = true) {
  for (const Case& c : cases) {
    EXPECT_EQ(tokens_of(c.input, keep_case), c.expected) << c.what;
    const bool may_follow = c.input.empty() || c.input.back() != '\\';
    for (std::size_t blanks = 1; blanks <= 70; ++blanks) {
      const std::string moved = std::string(blanks, ' ') + c.input;
      EXPECT_EQ(tokens_of(moved, keep_case), c.expected) << c.what << ", after " << blanks;
      if (may_follow) {
        EXPECT_EQ(tokens_of(moved + std::string(100, ' '), keep_case), c.expected)
            << c.what << ", after " << blanks << " and before 100 blanks";
      }
    }
  }
}

TEST(TokenReaderTest, SortsBytesIntoTheirClasses) {
  check({
      {"blanks and tabs anywhere change nothing", " \tU1  3\t \n", "U1@1 3@1 end@2"},
      {"line feeds count logical lines, also empty ones", "A\n\n\nB\n", "A@1 B@4 end@5"},
      {"CR LF is one line end", "A\r\nB\r\n", "A@1 B@2 end@3"},
      {"a lone CR inside a token is dropped and joins the pieces", "A\rB", "AB@1 end@1"},
      {"a lone CR or form feed between tokens separates them", "A \r B \f C", "A@1 B@1 C@1 end@1"},
      {"control bytes and 127 inside a token are dropped", std::string("U\x01\x7f" "1\0x", 6),
       "U1x@1 end@1"},
      {"127 between tokens is skipped", "A \x7f B", "A@1 B@1 end@1"},
      {"bytes 128 to 255 are dropped but begin a token", "\x80 \xff\xfe U\xe9" "1",
       "@1 @1 U1@1 end@1"},
      {"every printable byte is stored", "!\"#$%&'()*+,-./~{|}", "!\"#$%&'()*+,-./~{|}@1 end@1"},
      {"an empty input has no token", "", "end@1"},
      {"a final Ctrl-Z is not part of the text", "A\n\x1a", "A@1 end@2"},
      {"runs of separators longer than a block count their line ends",
       "A" + std::string(70, ' ') + "\n\t\r\n" + std::string(67, '\n') + "\x01\x7f B \x1a C",
       "A@1 B@70 C@70 end@70"},
      {"tokens of 15 to 17 and of 63 to 65 bytes",
       "ABCDEFGHIJKLMNO ABCDEFGHIJKLMNOP\nABCDEFGHIJKLMNOPQ\r\n" + std::string(63, 'x') + " " +
           std::string(64, 'y') + "\t" + std::string(65, 'z') + "\n1",
       "ABCDEFGHIJKLMNO@1 ABCDEFGHIJKLMNOP@1 ABCDEFGHIJKLMNOPQ@2 " + std::string(63, 'x') + "@3 " +
           std::string(64, 'y') + "@3 " + std::string(65, 'z') + "@3 1@4 end@4"},
      {"a long token with a dropped byte past its first block",
       "ABCDEFGHIJKLMNOPQRS\x80TUVWXYZ\\" "1 2", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\1@1 2@1 end@1"},
  });
}

TEST(TokenReaderTest, BackslashBeforeALineEndJoinsThePhysicalLines) {
  check({
      {"between tokens: the logical line goes on", "A 1 \\\n  B 2\nC", "A@1 1@1 B@1 2@1 C@2 end@2"},
      {"inside a token: the pieces form one token", "AB\\\nCD 1\n", "ABCD@1 1@1 end@2"},
      {"with CR LF line ends too", "A\\\r\nB\r\n", "AB@1 end@2"},
      {"a continued line may itself be continued", "A\\\n\\\nB C", "AB@1 C@1 end@1"},
      {"a backslash then a blank is an ordinary token", "A \\ \nB", "A@1 \\@1 B@2 end@2"},
      {"a backslash inside a token stays", "A\\B C\\", "A\\B@1 C@1 end@1"},
      {"the byte after a lone backslash is read by the same rule", "A\\\\\nB",
       "A\\B@1 end@1"},
      {"a backslash before the end of the input vanishes", "U1 1 \\", "U1@1 1@1 end@1"},
      {"also right after a token", "U1 1\\", "U1@1 1@1 end@1"},
  });
}

TEST(TokenReaderTest, TheEndOfTheInputEndsATokenLikeALineEnd) {
  check({
      {"last line without a line feed loses nothing", "U1 1\nU2 2", "U1@1 1@1 U2@2 2@2 end@2"},
      {"a token of dropped bytes only", "A \x80", "A@1 @1 end@1"},
  });
}

TEST(TokenReaderTest, FoldsLettersOnlyWhenCaseIsNotKept) {
  check({{"letters a to z become upper case, nothing else changes", "u1 aZ9_{}\x80x", "U1@1 AZ9_{}X@1 end@1"},
         {"also in long tokens, next to the bytes around the letters",
          "`az{@AZ[abcdefghijklmnopqrstuvwxyz ab\\\ncd\x01" "ef xy\r\n" + std::string(40, 'q'),
          "`AZ{@AZ[ABCDEFGHIJKLMNOPQRSTUVWXYZ@1 ABCDEF@1 XY@1 " + std::string(40, 'Q') + "@2 end@2"}},
        false);
  check({{"kept as they stand by default", "u1 aZ", "u1@1 aZ@1 end@1"}});
}

TEST(TokenReaderTest, HashesEveryTokenAsItsText) {
  // Short tokens are hashed where they stand in the input, the rest once
  // stored: every length gives hash_text of the stored text, also folded.
  for (const bool keep_case : {true, false}) {
    for (std::size_t length = 1; length <= 40; ++length) {
      std::string token;
      for (std::size_t i = 0; i < length; ++i) token += "aZ0_q~!x"[(i * 5 + length) % 8];
      std::string stored = token;
      if (!keep_case) std::transform(stored.begin(), stored.end(), stored.begin(), ::toupper);
      for (const std::string& input : {token, token + std::string(100, ' ')}) {
        common::ByteSource bytes(input);
        TokenReader reader(bytes, keep_case);
        ASSERT_EQ(reader.next(), TokenReader::Result::kToken);
        EXPECT_EQ(reader.text(), stored);
        EXPECT_EQ(reader.hash(), hash_text(stored)) << stored << " of " << input.size() << " bytes";
      }
    }
  }
}

TEST(TokenReaderTest, StoresAtMost129Characters) {
  const std::string longest(129, 'x');
  check({
      {"129 characters are one token", longest + " 1", longest + "@1 1@1 end@1"},
      {"dropped bytes do not count", longest + "\x80\x01 1", longest + "@1 1@1 end@1"},
      {"a 130th stops the reader at its line", "A\n\nB " + longest + "y", "A@1 B@3 too long@3"},
  });
}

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
  for (NetNumber net = 1; net < kNetLimit; ++net) {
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
    for (NetNumber net = 1; net < kNetLimit; ++net) {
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
