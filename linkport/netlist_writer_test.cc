/*
 * Checks the text that NetlistWriter lays out, byte for byte, by driving it as a reader would: the
 * pairs of each net first, then a name or a bare line end. The layout tests collect the output in
 * memory and compare it after platform line ends have been turned into "\n". A table covers single
 * nets at the edges of the column rules, a second test covers what carries over between nets, and
 * the last one writes to a device that refuses data.
 */
#include "linkport/netlist_writer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/program_run.h"
#include "linkport/line_ends_for_test.h"

namespace linkport {
namespace {

// An empty string in `name` is not the same as none: it goes through write_net_name() and leaves
// two blanks at the end of the line.
struct Net {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::optional<std::string> name;  // none: end_net_line
};

// Writes the nets and returns the output.
std::string write_nets(const std::vector<Net>& nets, NameWrap wrap) {
  // One writer serves all the nets, so column or pair counts left over from one net would show in
  // the next.
  common::Output out;
  NetlistWriter writer(out, wrap);
  for (const Net& net : nets) {
    for (const auto& [component, pin] : net.pairs) writer.write_pair(component, pin);
    if (net.name) {
      writer.write_net_name(*net.name);
    } else {
      writer.end_net_line();
    }
  }
  return with_line_feeds(out.memory());
}

// Pairs U<first> 12, U<first+1> 12, ...: six characters each.
std::vector<std::pair<std::string, std::string>> six_character_pairs(int first, int count) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // The width of six holds only while the numbers have two digits, 10 to 99; the expected columns
  // below depend on it.
  for (int i = 0; i < count; ++i) pairs.emplace_back("U" + std::to_string(first + i), "12");
  return pairs;
}

// Ten pairs of 6 and nine separators of 2 make 78 columns, the longest a line of pairs may be; the
// " \" then fills it to 80.
const char kTenPairs[] =
    "U10 12  U11 12  U12 12  U13 12  U14 12  U15 12  U16 12  U17 12  U18 12  U19 12";

TEST(NetlistWriterTest, KeepsEveryLineWithinEightyColumns) {
  const std::string nine_pairs = std::string(kTenPairs, 70);
  // With its two leading blanks this name fills exactly 80 columns, so one guard blank more is
  // enough to pass the limit.
  const std::string name78(78, 'N');
  struct Case {
    const char* what;
    Net net;
    NameWrap wrap;
    std::string expected;
  } cases[] = {
      {"eleventh six-character pair goes to a continuation line",
       {six_character_pairs(10, 11), "CLK"}, NameWrap::kOneBlank,
       std::string(kTenPairs) + " \\\n  U20 12  CLK\n"},
      {"after ten pairs any name wraps, one blank for FutureNet and Schema",
       {six_character_pairs(10, 10), "CLK"}, NameWrap::kOneBlank,
       std::string(kTenPairs) + " \\\n CLK\n"},
      {"after ten pairs any name wraps, two blanks for DuNMAR",
       {six_character_pairs(10, 10), "CLK"}, NameWrap::kTwoBlanks,
       std::string(kTenPairs) + " \\\n  CLK\n"},
      {"a name of 8 after nine pairs makes a line of exactly 80",
       {six_character_pairs(10, 9), "ABCDEFGH"}, NameWrap::kOneBlank,
       nine_pairs + "  ABCDEFGH\n"},
      {"a name of 9 after nine pairs wraps", {six_character_pairs(10, 9), "ABCDEFGHI"},
       NameWrap::kTwoBlanks, nine_pairs + " \\\n  ABCDEFGHI\n"},
      {"a pair whose sum is exactly 80 stays on the line",
       {[] {
          // The test for a pair adds 5 to the column and both texts: 70 + 3 + 2 + 5 = 80, which is
          // not over the limit. One more character in either text would move the pair to a
          // continuation line.
          auto pairs = six_character_pairs(10, 9);
          pairs.emplace_back("ABC", "DE");
          return pairs;
        }(),
        std::nullopt},
       NameWrap::kTwoBlanks, nine_pairs + "  ABC DE\n"},
      {"two pairs of 12 and 12 fit; after a continuation the first has no separator",
       {{{"AAAAAAAAAAAA", "111111111111"},
         {"BBBBBBBBBBBB", "222222222222"},
         {"CCCCCCCCCCCC", "333333333333"},
         {"DDDDDDDDDDDD", "444444444444"},
         {"EEEEEEEEEEEE", "555555555555"}},
        "X"},
       NameWrap::kOneBlank,
       "AAAAAAAAAAAA 111111111111  BBBBBBBBBBBB 222222222222 \\\n"
       "  CCCCCCCCCCCC 333333333333  DDDDDDDDDDDD 444444444444 \\\n"
       "  EEEEEEEEEEEE 555555555555  X\n"},
      {"a name without pairs", {{}, "RESET"}, NameWrap::kOneBlank, "  RESET\n"},
      {"a name of 78 without pairs fits exactly", {{}, name78}, NameWrap::kOneBlank,
       "  " + name78 + "\n"},
      {"an empty name ends the line with two blanks", {{{"U1", "1"}}, ""},
       NameWrap::kOneBlank, "U1 1  \n"},
      {"a line of pairs without a name ends bare", {{{"U1", "3"}, {"U2", "7"}}, std::nullopt},
       NameWrap::kTwoBlanks, "U1 3  U2 7\n"},
      // A backslash directly before a line end would continue the line.
      {"a name ending in a backslash is followed by a blank", {{{"U1", "1"}}, "WR\\"},
       NameWrap::kOneBlank, "U1 1  WR\\ \n"},
      {"so is a last pin ending in a backslash", {{{"U1", "1"}, {"U2", "A\\"}}, std::nullopt},
       NameWrap::kTwoBlanks, "U1 1  U2 A\\ \n"},
      {"so is a name or pin ending in a backslash and a carriage return: with the line feed "
       "it would read as a backslash before a CR LF line end",
       {{{"U1", "1"}, {"U2", "A\\\r"}}, "WR\\\r"}, NameWrap::kOneBlank, "U1 1  U2 A\\\r  WR\\\r \n"},
      {"and a last pin so ending", {{{"U1", "1"}, {"U2", "A\\\r"}}, std::nullopt}, NameWrap::kTwoBlanks,
       "U1 1  U2 A\\\r \n"},
      {"a backslash inside a name or before a separator needs nothing",
       {{{"U1\\", "1\\"}, {"U2", "1"}}, "A\\B"}, NameWrap::kOneBlank, "U1\\ 1\\  U2 1  A\\B\n"},
      {"the blank counts when the name is fitted to the line",
       {six_character_pairs(10, 9), "ABCDEFG\\"}, NameWrap::kOneBlank,
       nine_pairs + " \\\n ABCDEFG\\ \n"},
      {"a 78-character name ending in a backslash wraps to a line of 80 in FutureNet",
       {{}, name78.substr(1) + "\\"}, NameWrap::kOneBlank,
       " \\\n " + name78.substr(1) + "\\ \n"},
      {"in DuNMAR its line is 81 either way, so it stays where the net begins",
       {{}, name78.substr(1) + "\\"}, NameWrap::kTwoBlanks,
       "  " + name78.substr(1) + "\\ \n"},
      {"after a pair it still wraps, to a line of 81",
       {{{"U1", "1"}}, name78.substr(1) + "\\"}, NameWrap::kTwoBlanks,
       "U1 1 \\\n  " + name78.substr(1) + "\\ \n"},
  };
  // Each case gets a writer of its own, so it starts at column 0 whatever came before; `what`
  // names the case that failed.
  for (const Case& c : cases) {
    EXPECT_EQ(write_nets({c.net}, c.wrap), c.expected) << c.what;
  }
}

// The first net ends on a continuation line with one pair counted. Were that count kept, U1 1
// would begin with the two separator blanks; were the column kept, later pairs and names would
// wrap too early.
TEST(NetlistWriterTest, CountersStartAgainAtEveryNet) {
  EXPECT_EQ(write_nets({{six_character_pairs(10, 11), "CLK"}, {{{"U1", "1"}}, "D"}},
                       NameWrap::kOneBlank),
            std::string(kTenPairs) + " \\\n  U20 12  CLK\nU1 1  D\n");
}

TEST(NetlistWriterTest, FailedOutputEndsTheRunWithAWriteError) {
  // On Linux this device opens normally but fails every write for lack of space, so the error
  // appears only once buffered bytes are handed over.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full on this system";
  common::Output out(full);
  NetlistWriter writer(out, NameWrap::kOneBlank);
  std::string message;
  // No net is ever ended here: write_pair() checks the output itself, so the failure must come out
  // of the loop.
  try {
    // Enough pairs to make the output hand its buffer to the device.
    for (int i = 0; i < 100000; ++i) writer.write_pair("U" + std::to_string(i), "1");
  } catch (const common::Failure& failure) {
    message = failure.message;
  }
  // If nothing was thrown, `message` is still empty and the comparison fails, so a missing error
  // is caught as well as a wrong text.
  EXPECT_EQ(message, "error during write\n");
  std::fclose(full);
}

}  // namespace
}  // namespace linkport
