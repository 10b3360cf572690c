#include "linkport/convert.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/failing_read_for_test.h"
#include "common/program_run.h"
#include "linkport/convert_for_test.h"

namespace linkport {
namespace {

using namespace std::string_literals;

struct Case {
  const char* what;
  std::string input;
  std::string output;
  std::string error;
};

void check_cases(InputFormat format, const std::vector<Case>& cases) {
  SCOPED_TRACE(format == InputFormat::kFutureNet ? "FutureNet"
               : format == InputFormat::kDunmar  ? "DuNMAR"
                                                 : "Schema");
  for (const Case& c : cases) {
    ConvertResult got = convert_for_test(format, c.input);
    EXPECT_EQ(got.output, c.output) << c.what;
    EXPECT_EQ(got.error, c.error) << c.what;
  }
}

std::string syntax(int line) { return "syntax error at line " + std::to_string(line) + "\n"; }

const std::string k12 = "ABCDEFGHIJKL";
const std::string k13 = k12 + "M";
const std::string k78(78, 'N');

TEST(FutureNetTest, HeaderChoosesTheFormOrFails) {
  check_cases(InputFormat::kFutureNet,
              {
                  {"empty input", "", "", syntax(1)},
                  {"unknown NETLIST version", "NETLIST,3\nSIG,A\n", "", syntax(1)},
                  {"short header", "NETLIST,\n", "", syntax(1)},
                  {"header alone", "NETLIST,2\n", "", syntax(2)},
                  {"header without line end", "NETLIST,4", "", syntax(2)},
                  {"NETLIST,20 is the NETLIST-2 form", "NETLIST,20\n(SIG,A,B\nPIN,x,x,U1,x,1\n)\n",
                   "U1 1  A_B\n", ""},
                  {"lower case header is headerless data", "netlist,2\nSIG CLK\n", "  CLK\n", ""},
              });
}

TEST(FutureNetTest, HeaderlessForm) {
  check_cases(
      InputFormat::kFutureNet,
      {
          {"pins before the first signal are dropped", "X Y PIN Z 1 U9\nSIG A\nX Y PIN Z 2 U1\n",
           "U1 2  A\n", ""},
          {"a nameless signal drops its pins after the pending name is written",
           "SIG A\nX Y PIN Z 2 U1\nSIG\nX Y PIN Z 1 U9\n", "U1 2  A\n", ""},
          {"a signal without pins is its name alone", "SIG A\nSIG B\nX Y PIN Z 1 U1\n",
           "  A\nU1 1  B\n", ""},
          {"a signal named DWG is passed over like any DWG line",
           "SIG A\nX Y PIN Z 1 U1\nSIG DWG\nX Y PIN Z 2 U1\n", "U1 1  U1 2  A\n", ""},
          {"quoted blanks become underscores, mid-file and at the end",
           "SIG 'LONG NAME'\nX Y PIN Z 1 U1\nSIG 'SECOND ONE' \nX Y PIN Z 2 U1\n",
           "U1 1  LONG_NAME\nU1 2  SECOND_ONE\n", ""},
          {"a line of fewer than six fields is no pin line", "SIG A\nX Y PIN Z 1\n", "  A\n", ""},
          {"a closing bracket is an ordinary line", "SIG A\n)\nX Y PIN Z 1 U1\n", "U1 1  A\n", ""},
          {"CR LF line ends and a final Ctrl-Z", "SIG A\r\nX Y PIN Z 1 U1\r\n\x1a",
           "U1 1  A\n", ""},
          {"a last line without line end keeps its last character",
           "SIG A\nX Y PIN Z 1 U12", "U12 1  A\n", ""},
          {"long lines are read whole",
           "SIG" + std::string(300, ' ') + "CLK\nX Y PIN Z 1 U1\n", "U1 1  CLK\n", ""},
          {"a zero byte ends its line's text", "SIG A\nX Y PIN Z 1\0 U1\nX Y PIN Z 2 U1\n"s,
           "U1 2  A\n", ""},
          {"component of 12 accepted", "SIG A\nX Y PIN Z 1 " + k12 + "\n", k12 + " 1  A\n", ""},
          {"component of 13 refused", "SIG A\nX Y PIN Z 1 " + k13 + "\n", "", syntax(2)},
          {"pin of 13 refused", "SIG A\n\nX Y PIN Z " + k13 + " U1\n", "", syntax(3)},
          {"empty quoted component refused", "SIG A\nX Y PIN Z 1 ''\n", "", syntax(2)},
          {"name of 78 accepted", "SIG " + k78 + "\n", "  " + k78 + "\n", ""},
          {"name of 79 refused", "SIG A\nSIG " + k78 + "N\n", "  A\n", syntax(2)},
      });
}

TEST(FutureNetTest, NetlistFourForm) {
  check_cases(
      InputFormat::kFutureNet,
      {
          {"blanks beside commas become part of the fields",
           "NETLIST,4\nSIG,A,x,x,B\n  PIN,x,x, U 1 ,x,3  \n", "_U_1_ 3  A_B\n", ""},
          {"an empty second name field leaves a trailing underscore",
           "NETLIST,4\nSIG,BUS\nPIN,x,x,U1,x,1\n", "U1 1  BUS_\n", ""},
          {"both name fields empty: the signal and its pins are dropped",
           "NETLIST,4\nSIG,A,x,x,B\nPIN,x,x,U1,x,1\nSIG,,x,x,\nPIN,x,x,U2,x,1\n",
           "U1 1  A_B\n", ""},
          {"the joining underscore counts towards the 78",
           "NETLIST,4\nSIG," + std::string(38, 'A') + ",x,x," + std::string(40, 'B') + "\n", "",
           syntax(2)},
          {"a name of 78 with its underscore is accepted",
           "NETLIST,4\nSIG," + std::string(38, 'A') + ",x,x," + std::string(39, 'B') + "\n",
           "  " + std::string(38, 'A') + "_" + std::string(39, 'B') + "\n", ""},
      });
}

TEST(FutureNetTest, NetlistTwoForm) {
  check_cases(
      InputFormat::kFutureNet,
      {
          {"a pin line after the signal's closing bracket",
           "NETLIST,2\n(SIG,,A\nPIN,x,x,U1,x,1\n)\nPIN,x,x,U2,x,1\n", "U1 1  _A\n", syntax(5)},
          {"a second bracket with nothing open",
           "NETLIST,2\n(SYM,1\n(SYM,2\n)\n)\n", "", syntax(5)},
          {"a bracket with nothing open at all", "NETLIST,2\n)\n", "", syntax(2)},
          {"a nameless signal's bracket closes the drawing and leaves the signal open",
           "NETLIST,2\n(DRAWING,D\n(SIG,,,\nPIN,x,x,U9,x,1\n)\n(SIG,,B\nPIN,x,x,U1,x,1\n)\n",
           "U1 1  _B\n", ""},
          {"a named signal still open at the next signal would join two nets",
           "NETLIST,2\n(SIG,,A\nPIN,x,x,U1,x,1\n(SIG,,B\nPIN,x,x,U2,x,1\n)\n", "U1 1",
           syntax(4)},
          {"a named signal still open at the end of the input",
           "NETLIST,2\n(SIG,,A\nPIN,x,x,U1,x,1\nPIN,x,x,U2,x,1\n", "U1 1  U2 1", syntax(4)},
          {"the input may end after the last bracket without a line end",
           "NETLIST,2\n(SIG,,A\nPIN,x,x,U1,x,1\n)", "U1 1  _A\n", ""},
      });
}

TEST(DunmarTest, LinesOfPairsAndNames) {
  check_cases(
      InputFormat::kDunmar,
      {
          {"empty input", "", "", ""},
          {"blank lines only", "\n \t\n\n", "", ""},
          {"blanks and tabs anywhere change nothing", "\t U1  3\tU2 7 \t\n", "U1 3  U2 7\n", ""},
          {"a name alone on its line is a net of its own", "U1 1\nRESET\n", "U1 1\n  RESET\n", ""},
          {"a long name alone is valid", k13 + "\n", "  " + k13 + "\n", ""},
          {"a name of 78 makes a line of 80", k78 + "\n", "  " + k78 + "\n", ""},
          {"a token of 79 is refused", "\n" + k78 + "N\n", "", syntax(2)},
          {"a component of 13 before a pin is refused", k13 + " 1\n", "", syntax(1)},
          {"a pin of 13 is refused", "U1 " + k13 + "\n", "", syntax(1)},
          {"errors count blank lines", "\n\n\n\nU1 " + k13 + "\n", "", syntax(5)},
          {"an input ending right after its last token", "U1 1\nU2 2", "U1 1\n", syntax(2)},
          {"an input ending after a token and blanks", "U1 1\nU2 2 A  ", "U1 1\nU2 2", syntax(2)},
          {"a backslash is an ordinary character; a blank keeps a final one from continuing "
           "the line",
           "U\\1 2\\ \\\n", "U\\1 2\\  \\ \n", ""},
          {"every other byte belongs to the token", "U\0\x80 1\r\x01 N\n"s,
           "U\0\x80 1\r\x01  N\n"s, ""},
          {"CR LF line ends", "U1 1 A\r\nB\r\n", "U1 1  A\n  B\n", ""},
          {"a 78-character name ending in a backslash stays on its line, as a wrapped line "
           "would be no shorter",
           k78.substr(1) + "\\\n", "  " + k78.substr(1) + "\\ \n", ""},
          {"a wrapped name starts with two blanks",
           "U10 12 U11 12 U12 12 U13 12 U14 12 U15 12 U16 12 U17 12 U18 12 ABCDEFGHI\n",
           "U10 12  U11 12  U12 12  U13 12  U14 12  U15 12  U16 12  U17 12  U18 12 \\\n"
           "  ABCDEFGHI\n",
           ""},
      });
}

TEST(SchemaTest, BlocksOfConnections) {
  check_cases(
      InputFormat::kSchema,
      {
          {"no block", "U1-1\n)\n", "", ""},
          {"an empty name and one connection", "(\n\nU1-1\n)\n", "U1 1  \n", ""},
          {"an empty name and no connections", "(\n  \n)\n", "  \n", ""},
          {"a name and no connections", "(\n N 1 \n)\n", "  N_1\n", ""},
          {"a bracket right after the opening one", "(\n)\n", "", syntax(2)},
          {"an empty line inside a block", "(\nN\n\n)\n", "", syntax(3)},
          {"a line without a dash inside a block", "(\nN\nU1 1\n)\n", "", syntax(3)},
          {"a bracket with a blank opens nothing", "( \nU1 1\n", "", ""},
          {"blanks inside component and pin become underscores", "(\nN\n U 1 - A 2 \n)\n",
           "U_1 A_2  N\n", ""},
          {"component of 12 accepted", "(\nN\n" + k12 + "-1\n)\n", k12 + " 1  N\n", ""},
          {"component of 13 refused", "(\nN\n" + k13 + "-1\n)\n", "", syntax(3)},
          {"empty pin refused", "(\nN\nU1- \n)\n", "", syntax(3)},
          {"name of 78 accepted", "(\n" + k78 + "\n)\n", "  " + k78 + "\n", ""},
          {"name of 79 refused", "(\n" + k78 + "N\n)\n", "", syntax(2)},
          {"a block opened inside a block would join two nets", "(\nA\nU1-1\n(\nB\nU2-1\n)\n",
           "U1 1", syntax(4)},
          {"the input ends inside a block", "(\nA\nU1-1\nU2-1\n", "U1 1  U2 1", syntax(4)},
          {"the input ends right after an opening bracket", "x\n(", "", syntax(2)},
          {"a closing bracket without line end still closes", "(\nA\nU1-1\n)", "U1 1  A\n", ""},
          {"long lines are read whole", "(\n" + std::string(300, ' ') + "A\nU1-1\n)\n",
           "U1 1  A\n", ""},
      });
}

TEST(SchemaTest, LineNumbersDoNotWrap) {
  std::string input;
  for (int i = 0; i < 70000; ++i) input += "header\n";
  input += "(\n)\n";
  EXPECT_EQ(convert_for_test(InputFormat::kSchema, input).error, syntax(70002));
}

TEST(DunmarTest, LineNumbersDoNotWrap) {
  std::string input(66000, '\n');
  input += "U1 " + k13 + "\n";
  EXPECT_EQ(convert_for_test(InputFormat::kDunmar, input).error, syntax(66001));
}

ConvertResult convert_failing_file(InputFormat format, const std::string& readable) {
  common::ReadThenFail file(readable);
  common::ByteSource in(file.file());
  return convert_for_test(format, in);
}

// A read that fails ends the conversion as a failure, never as the end of the
// input: what was converted before stays, and the read error is the message,
// also where the input that it cut short would be a syntax error.
TEST(ConvertTest, AReadErrorIsAFailureAndOutranksTheSyntaxErrorItCauses) {
  if (common::ReadThenFail("").file() == nullptr) GTEST_SKIP() << "no failing stream here";
  struct Case {
    InputFormat format;
    std::string readable;  // what the stream gives before it fails
    std::string output;
    std::string error_without_failure;  // of the same bytes as a whole input
  } cases[] = {
      {InputFormat::kDunmar, "U1 1 A\nU2 2 B\n", "U1 1  A\nU2 2  B\n", ""},
      {InputFormat::kDunmar, "U1 1 A\nU2 2", "U1 1  A\n", syntax(2)},
      {InputFormat::kFutureNet, "", "", syntax(1)},
      {InputFormat::kFutureNet, "SIG A\nX Y PIN Z 1 U1\n", "U1 1  A\n", ""},
      // A pin list writes its nets at its end, which a read error never is.
      {InputFormat::kFutureNet, "PINLIST,2\n(SYM\nDATA,2,U1\nPIN,,A,x,x,x,1\n", "", ""},
      {InputFormat::kFutureNet, "PINLIST,2\n", "", syntax(2)},
      {InputFormat::kSchema, "(\nA\nU1-1\n)\n", "U1 1  A\n", ""},
      {InputFormat::kSchema, "(\nA\nU1-1\n)\n(\nB\n", "U1 1  A\n", syntax(6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readable);
    EXPECT_EQ(convert_for_test(c.format, c.readable).error, c.error_without_failure);
    ConvertResult got = convert_failing_file(c.format, c.readable);
    EXPECT_EQ(got.output, c.output);
    EXPECT_EQ(got.error, "error during read\n");
  }
}

}  // namespace
}  // namespace linkport
