#include "linkport/pinlist_reader.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/program_run.h"
#include "linkport/convert.h"
#include "linkport/line_ends_for_test.h"

namespace linkport {
namespace {

struct Result {
  std::string output;    // line ends shown as "\n"
  std::string warnings;  // everything written as warnings
  std::string error;     // the failure's message, empty when none
};

// Runs the whole FutureNet conversion, so that the header dispatch is part
// of every case.
Result convert_pinlist(std::string_view input) {
  common::ByteSource in(input);
  common::Output out;
  common::Output warnings;
  Result result;
  try {
    convert(InputFormat::kFutureNet, in, out, warnings);
  } catch (const common::Failure& failure) {
    result.error = failure.message;
  }
  result.output = with_line_feeds(out.memory());
  result.warnings = warnings.memory();
  return result;
}

std::string syntax(int line) { return "syntax error at line " + std::to_string(line) + "\n"; }

// A pin list of one symbol: line 2 opens the drawing, line 3 the symbol,
// line 4 names U1, and `pins` start at line 5.
std::string one_symbol(const std::string& pins) {
  return "PINLIST,2\n(DRAWING,D,1-1\n(SYM,1\nDATA,2,U1\n" + pins + ")\n)\n";
}

struct Case {
  const char* what;
  std::string input;
  std::string output;
  std::string error;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Result got = convert_pinlist(c.input);
    EXPECT_EQ(got.output, c.output) << c.what;
    EXPECT_EQ(got.error, c.error) << c.what;
  }
}

const std::string k12 = "ABCDEFGHIJKL";
const std::string k78(78, 'N');

TEST(PinListTest, HeaderChoosesTheForm) {
  check_cases({
      {"no version", "PINLIST,\n(SYM,1\n", "", syntax(1)},
      {"header without line end", "PINLIST,2", "", syntax(2)},
      {"PINLIST,20 is the pin list", "PINLIST,20\n(SYM\nDATA,2,U1\nPIN,,A,x,x,x,1\n", "U1 1  A\n",
       ""},
      {"lower case header is headerless data", "pinlist,2\nSIG CLK\n", "  CLK\n", ""},
  });
}

// Each check of a PIN line comes before the ones after it in this table.
TEST(PinListTest, PinLineChecksInTheirOrder) {
  const std::string kUnknown = ",x,x,x,unknown\n";
  check_cases({
      {"outside a symbol, even on no net", "PINLIST,2\nPIN,,#f,x,x,x,1\n", "", syntax(2)},
      {"after the symbol closed",
       "PINLIST,2\n(SYM,1\nDATA,2,U1\nPIN,,A,x,x,x,1\n)\nPIN,,A,x,x,x,2\n", "", syntax(6)},
      {"before the symbol's DATA,2, even on no net", "PINLIST,2\n(SYM,1\nPIN,,,x,x,x,1\n", "",
       syntax(3)},
      {"a new symbol needs its own DATA,2",
       "PINLIST,2\n(SYM,1\nDATA,2,U1\n(SYM,2\nPIN,,A,x,x,x,1\n", "", syntax(5)},
      {"no net and no number", one_symbol("PIN,,,x,x,x,\"\"\n"), "", ""},
      {"#f net and a pin number too long", one_symbol("PIN,,#f,x,x,x," + k12 + "M\n"), "", ""},
      {"net of 79 characters before the unknown number", one_symbol("PIN,," + k78 + "N" + kUnknown),
       "", syntax(5)},
      {"an unknown number is left out", one_symbol("PIN,,A" + kUnknown), "", ""},
      {"empty pin number", one_symbol("PIN,,A,x,x,x,''\n"), "", syntax(5)},
      {"pin number of 13 characters", one_symbol("PIN,,A,x,x,x," + k12 + "M\n"), "", syntax(5)},
      {"12 and 78 characters fit", one_symbol("PIN,," + k78 + ",x,x,x," + k12 + "\n"),
       "U1 " + k12 + " \\\n " + k78 + "\n", ""},
      {"fewer than seven fields is no pin line",
       one_symbol("PIN,,A,x,x,x\nPIN,,A,x,x,x,\nPIN,,A,x,x,x,1\n"), "U1 1  A\n", ""},
  });
}

TEST(PinListTest, ComponentNames) {
  check_cases({
      {"missing", "PINLIST,2\n(SYM,1\nDATA,2\n", "", syntax(3)},
      {"outside a symbol it names nothing", "PINLIST,2\nDATA,2,\nDATA,2,U1\nPIN,,A,x,x,x,1\n", "",
       syntax(4)},
      {"a later DATA,2 names the pins after it",
       one_symbol("PIN,,A,x,x,x,1\nDATA,2,U2\nPIN,,A,x,x,x,2\n"), "U1 1  U2 2  A\n", ""},
      {"blanks become underscores", "PINLIST,2\n(SYM\n DATA,2, U 1\t\nPIN,,A B,x,x,x,1\n",
       "_U_1 1  A_B\n", ""},
  });
}

// Blocks are flags, not counters: a second "(SYM" inside a symbol begins a
// new symbol, and one ")" closes it.
TEST(PinListTest, ASymbolInsideASymbolIsClosedOnce) {
  check_cases({
      {"the second bracket closes the drawing",
       "PINLIST,2\n(DRAWING\n(SYM\n(SYM\nDATA,2,U1\n)\n)\nPIN,,A,x,x,x,1\n", "", syntax(8)},
  });
}

TEST(PinListTest, NetsInOrderOfFirstAppearancePinsInFileOrder) {
  const std::string input =
      "PINLIST,2\n"
      "(DRAWING,D,1-1\n"
      "(SYM,1\nDATA,2,U1\nPIN,,B,x,x,x,1\nPIN,,VCC,x,x,x,unknown\nPIN,,A,x,x,x,2\n"
      "PIN,,B,x,x,x,3\n)\n"
      "(SYM,2\nDATA,2,R1\nPIN,,A,x,x,x,1\nPIN,,C,x,x,x,2\n)\n"
      "(SYM,3\nDATA,2,R2\nPIN,,VCC,x,x,x,unknown\nPIN,,C,x,x,x,1\nPIN,,B,x,x,x,2\n)\n"
      ")\n";
  Result got = convert_pinlist(input);
  EXPECT_EQ(got.error, "");
  // VCC has no pin left: nothing is written for it.
  EXPECT_EQ(got.output,
            "U1 1  U1 3  R2 2  B\n"
            "U1 2  R1 1  A\n"
            "R1 2  R2 1  C\n");
  EXPECT_EQ(got.warnings,
            "warning: line 6: pin of U1 on net VCC has no number, left out\n"
            "warning: line 17: pin of R2 on net VCC has no number, left out\n");
}

TEST(PinListTest, ASyntaxErrorWritesNoNetButKeepsEarlierWarnings) {
  Result got = convert_pinlist(one_symbol("PIN,,A,x,x,x,1\nPIN,,B,x,x,x,unknown\nPIN,,C,x,x,x,''\n"));
  EXPECT_EQ(got.error, syntax(7));
  EXPECT_EQ(got.output, "");
  EXPECT_EQ(got.warnings, "warning: line 6: pin of U1 on net B has no number, left out\n");
}

// Many nets whose pins interleave across the whole file: every net must get
// back exactly its own pins, in file order.
TEST(PinListTest, InterleavedNetsKeepTheirPins) {
  constexpr int kNets = 300;
  constexpr int kSymbols = 40;
  std::string input = "PINLIST,2\n(DRAWING\n";
  std::vector<std::string> expected(kNets);
  for (int s = 0; s < kSymbols; ++s) {
    const std::string component = "U" + std::to_string(s);
    input += "(SYM," + std::to_string(s) + "\nDATA,2," + component + "\n";
    for (int n = 0; n < kNets; ++n) {
      const std::string pin = std::to_string(n);
      input += "PIN,,N" + std::to_string(n) + ",1-1,5,23," + pin + "\n";
      expected[n] += component + " " + pin + " ";
    }
    input += ")\n";
  }
  input += ")\n";

  Result got = convert_pinlist(input);
  ASSERT_EQ(got.error, "");
  // Undo the layout: join continuations, then compare net by net.
  std::string joined;
  for (std::size_t i = 0; i < got.output.size(); ++i) {
    if (got.output.compare(i, 3, " \\\n") == 0) {
      joined += ' ';
      i += 2;
    } else {
      joined += got.output[i];
    }
  }
  std::vector<std::string> nets;
  std::string net;
  for (char c : joined) {
    if (c == '\n') {
      nets.push_back(net);
      net.clear();
    } else {
      net += c;
    }
  }
  ASSERT_EQ(nets.size(), static_cast<std::size_t>(kNets));
  for (int n = 0; n < kNets; ++n) {
    std::string words;
    std::string word;
    // Compare the words only: the writer spaces pairs with two blanks.
    for (char c : nets[n] + " ") {
      if (c == ' ') {
        if (!word.empty()) words += word + " ";
        word.clear();
      } else {
        word += c;
      }
    }
    EXPECT_EQ(words, expected[n] + "N" + std::to_string(n) + " ") << "net " << n;
  }
}

}  // namespace
}  // namespace linkport
