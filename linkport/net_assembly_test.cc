#include "linkport/net_assembly.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/output.h"
#include "common/program_run.h"
#include "linkport/line_ends_for_test.h"

namespace linkport {
namespace {

std::string syntax(int line) { return "syntax error at line " + std::to_string(line) + "\n"; }

// The message that checking `raw` as a part (or as a net name) throws, or
// "" when it passes; `cleaned` receives what it passes as.
std::string check(bool as_part, std::string_view raw, std::string* cleaned = nullptr) {
  std::string scratch;
  try {
    const std::string_view text =
        as_part ? checked_part(raw, scratch, 7) : checked_net_name(raw, scratch, 7);
    if (cleaned != nullptr) *cleaned = std::string(text);
  } catch (const common::Failure& failure) {
    return failure.message;
  }
  return "";
}

TEST(NetAssemblyTest, PartsAndNetNamesAreCleanedAndHeldToTheirLimits) {
  const std::string part32(32, 'A');
  const std::string name78(78, 'N');
  struct Case {
    bool as_part;
    std::string raw;
    std::string cleaned;  // empty: a syntax error
  } cases[] = {
      {true, "U1", "U1"},
      {true, " \tU 1\t ", "U_1"},  // as the older readers clean their fields
      {true, part32, part32},
      {true, "/sheet:U12", "/sheet:U12"},
      {true, "!~", "!~"},  // 33 and 126
      {true, part32 + "B", ""},
      {true, "", ""},
      {true, "  ", ""},
      {true, "U\x7f", ""},
      {true, "U\x80", ""},
      {true, "U\r", ""},
      {true, std::string("U\0", 2), ""},
      {false, name78, name78},
      {false, "DATA BUS", "DATA_BUS"},
      {false, "Sé\x01", "Sé\x01"},  // the comparer drops what it cannot keep
      {false, name78 + "N", ""},
      {false, "A\nB", ""},
  };
  for (const Case& c : cases) {
    std::string cleaned;
    const std::string message = check(c.as_part, c.raw, &cleaned);
    if (c.cleaned.empty()) {
      EXPECT_EQ(message, syntax(7)) << c.raw;
    } else {
      EXPECT_EQ(message, "") << c.raw;
      EXPECT_EQ(cleaned, c.cleaned) << c.raw;
    }
  }
  EXPECT_EQ(check(false, " \t "), "");  // a net without a name
}

struct Written {
  common::Output out;
  common::Output warnings;
  NetlistWriter writer{out, NameWrap::kOneBlank};

  std::string netlist() const { return with_line_feeds(out.memory()); }
};

TEST(NetAssemblyTest, BlockNetsAreWrittenAsTheyEndAndKeepEachPinOnce) {
  Written w;
  BlockNets nets(w.writer, w.warnings);
  nets.begin_net();
  nets.name_net("GND", 1);
  nets.add_pin("U1", "7", 2);
  nets.add_pin("U2", "7", 3);
  nets.add_pin("U1", "7", 4);  // again on its own net: silent
  nets.end_net();
  EXPECT_EQ(w.netlist(), "U1 7  U2 7  GND\n");

  nets.begin_net();  // no pin: not written
  nets.name_net("EMPTY", 5);
  nets.end_net();
  nets.begin_net();  // every pin on an earlier net: not written
  nets.name_net("LATE", 6);
  nets.add_pin("U2", "7", 7);
  nets.add_pin("U2", "7", 8);  // one warning for the net, not one a line
  nets.end_net();
  nets.begin_net();  // no name; its pins come before the name would
  nets.add_pin("J1", "SH", 9);
  nets.add_pin("U1", "7", 10);
  nets.end_net();
  nets.begin_net();  // name after the pins: the warning waits for it
  nets.add_pin("J1", "SH", 11);
  nets.add_pin("R1", "1", 12);
  nets.name_net("VCC", 13);
  nets.end_net();
  EXPECT_EQ(w.netlist(),
            "U1 7  U2 7  GND\n"
            "J1 SH\n"
            "R1 1  VCC\n");
  EXPECT_EQ(w.warnings.memory(),
            "warning: line 7: pin U2 7 is on nets GND and LATE, kept on the first\n"
            "warning: line 10: pin U1 7 is on nets GND and , kept on the first\n"
            "warning: line 11: pin J1 SH is on nets  and VCC, kept on the first\n");
}

TEST(NetAssemblyTest, ADiscardedNetLeavesItsPinsOnNoNet) {
  Written w;
  BlockNets nets(w.writer, w.warnings);
  nets.begin_net();
  nets.add_pin("U1", "1", 1);
  nets.discard_net();
  nets.begin_net();
  nets.add_pin("U1", "1", 2);
  nets.add_pin("U2", "1", 2);
  nets.name_net("A", 2);
  nets.end_net();
  EXPECT_EQ(w.netlist(), "U1 1  U2 1  A\n");
  EXPECT_EQ(w.warnings.memory(), "");
}

TEST(NetAssemblyTest, ScatteredNetsComeInTheOrderOfTheirFirstPin) {
  Written w;
  ScatteredNets nets(w.writer, w.warnings);
  nets.add_pin("B", "U1", "1", 1);
  nets.add_pin("A", "U2", "1", 2);
  nets.add_pin("B", "U3", "1", 3);
  nets.add_pin("B", "U1", "1", 4);  // a second test point of the same pin
  nets.add_pin("A", "U1", "1", 5);
  nets.add_pin("A", "U1", "1", 6);  // reported once for net A
  nets.add_pin("C", "U1", "1", 7);
  nets.add_pin("", "U4", "1", 8);
  nets.add_pin("A", "U5", "1", 9);
  nets.write_nets();
  EXPECT_EQ(w.netlist(),
            "U1 1  U3 1  B\n"
            "U2 1  U5 1  A\n"
            "U4 1\n");
  EXPECT_EQ(w.warnings.memory(),
            "warning: line 5: pin U1 1 is on nets B and A, kept on the first\n"
            "warning: line 7: pin U1 1 is on nets B and C, kept on the first\n");
}

TEST(NetAssemblyTest, ManyPinsKeepTheirNets) {
  // Enough pins to grow the tables many times over.
  Written w;
  ScatteredNets nets(w.writer, w.warnings);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 20000; ++i) {
      nets.add_pin("N" + std::to_string(i % 3), "U" + std::to_string(i), "1", 1);
    }
  }
  nets.write_nets();
  EXPECT_EQ(w.warnings.memory(), "");
  const std::string netlist = w.netlist();
  EXPECT_EQ(netlist.find("U0 1  U3 1  U6 1"), 0u);
  EXPECT_NE(netlist.find("U19999 1"), std::string::npos);
}

}  // namespace
}  // namespace linkport
