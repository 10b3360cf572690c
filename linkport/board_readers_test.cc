// The rules that the five line-based readers of today's board formats share
// with every new reader: each hands its texts to the shared net assembly, so
// a pin repeated on its net is written once, a pin that a later net names
// again stays on its first net with a warning that names the later line, a
// net left without pins is not written, and a name over the limits stops at
// its own line, which each reader must count right.
#include <string>

#include <gtest/gtest.h>

#include "linkport/convert_for_test.h"

namespace linkport {
namespace {

// Each input holds net A with pin U1 1 twice and U2 1, then net B, which
// names U1 1 again beside U3 1, then net C, whose one pin U1 1 stays on A;
// B and C name U1 1 at the lines given.
struct Layout {
  const char* name;
  InputFormat format;
  std::string input;
  int b_line;
  int c_line;
};

const Layout kLayouts[] = {
    {"tEDAx", InputFormat::kTedax,
     "tEDAx v1\nbegin netlist v1 x\n conn A U1 1\n conn A U1 1\n conn B U1 1\n"
     " conn A U2 1\n conn C U1 1\n conn B U3 1\nend netlist\n",
     5, 7},
    {"gEDA/PCB", InputFormat::kGeda,
     "\n\nA U1-1 \\\n U1-1 U2-1\nB U1-1 \\\n U3-1\nC U1-1\n", 5, 7},
    {"Protel", InputFormat::kProtel,
     "(\nA\nU1-1\nU1-1 X-1 PASSIVE\nU2-1\n)\n(\nB\nU1-1\nU3-1\n)\n(\nC\nU1-1\n)\n", 9, 14},
    {"PADS", InputFormat::kPads,
     "*NET*\n*SIGNAL* A\n U1.1 U1.1\n U2.1\n*SIGNAL* B\n U1.1 U3.1\n*SIGNAL* C\n U1.1\n*END*\n",
     6, 8},
    {"Telesis", InputFormat::kTelesis,
     "(comment)\n$NETS\nA; U1.1,\n U1.1 U2.1\nB; U1.1,\n U1.1 U3.1\nC; U1.1\n$END\n", 5, 7},
};

std::string warning(int line, const char* other) {
  return "warning: line " + std::to_string(line) + ": pin U1 1 is on nets A and " + other +
         ", kept on the first\n";
}

// `text` with CR LF line ends and a final Ctrl-Z, as a DOS editor saves it.
std::string as_dos_text(const std::string& text) {
  std::string dos;
  for (char c : text) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  return dos + '\x1a';
}

TEST(BoardReadersTest, RepeatedPinsAndPinsOnTwoNets) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    for (const std::string& input : {layout.input, as_dos_text(layout.input)}) {
      const ConvertResult got = convert_for_test(layout.format, input);
      EXPECT_EQ(got.error, "");
      EXPECT_EQ(got.output, "U1 1  U2 1  A\nU3 1  B\n");
      EXPECT_EQ(got.warnings, warning(layout.b_line, "B") + warning(layout.c_line, "C"));
    }
  }
}

// A component of 33 characters, one more than the new readers take, stops the
// conversion at the line of net C.
TEST(BoardReadersTest, APartOverTheLimitStopsAtItsLine) {
  const std::string long_part(33, 'U');
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    std::string input = layout.input;
    const std::size_t c_pin = input.rfind("U1");
    input.replace(c_pin, 2, long_part);
    const ConvertResult got = convert_for_test(layout.format, input);
    EXPECT_EQ(got.error, "syntax error at line " + std::to_string(layout.c_line) + "\n");
  }
}

}  // namespace
}  // namespace linkport
