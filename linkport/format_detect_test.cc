#include "linkport/format_detect.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "linkport/input_format.h"

namespace linkport {
namespace {

std::optional<InputFormat> detect(const std::string& input) {
  common::ByteSource in(input);
  const std::optional<InputFormat> format = detect_format(in);
  common::ByteSource fresh(input);
  EXPECT_EQ(in.get(), fresh.get()) << "detection took bytes";
  return format;
}

const std::string kIpcVia =
    "317+3.3V            VIA        MD0157PA00X+034398Y+008400X0350Y0000R000S3\n";
const std::string kIpcPin =
    "317SIG150           R12   -1    D0480PA00X+010350Y+013650X0850Y0850R000 S3\n";

TEST(FormatDetectTest, TellsEachSignatureAndNothingElse) {
  const auto none = std::nullopt;
  const struct Case {
    std::string input;
    std::optional<InputFormat> format;
  } cases[] = {
      {"NETLIST,2\n(SIG,X,1-1\n", InputFormat::kFutureNet},
      {"NETLIST,4\r\n", InputFormat::kFutureNet},
      {"PINLIST,2\n(DRAWING,A,1-1\n", InputFormat::kFutureNet},
      {"(export (version D)\n  (nets))\n", InputFormat::kKicad},
      {"\r\n  \t(export\n(version \"E\"))", InputFormat::kKicad},
      {"(export)", InputFormat::kKicad},
      {"(export", InputFormat::kKicad},  // the reader reports what is wrong
      {"(export\x1a", InputFormat::kKicad},  // a final Ctrl-Z is no text
      {"P  CODE 00\nP  UNITS CUST 0\n" + kIpcVia, InputFormat::kIpcD356},
      {"C  IPC-D-356 Netlist\r\nC\r\nC  \r\nP  JOB   LED.pcb\r\n" + kIpcPin, InputFormat::kIpcD356},
      {"P  CODE 00\n327" + kIpcPin.substr(3), InputFormat::kIpcD356},
      {"\nC  header\n  \nP  CODE 00\n\n" + kIpcPin, InputFormat::kIpcD356},  // blank lines aside
      {"\n \n" + kIpcPin, none},
      {"tEDAx v1\nbegin netlist v1 x\n", InputFormat::kTedax},
      {"# by hand\r\n\n  tEDAx\tv1\r\n", InputFormat::kTedax},
      {"PROTEL NETLIST 2.0\r\n[\r\nDESIGNATOR\r\n", InputFormat::kProtel},
      {"[\nC1\n0603\n", InputFormat::kProtel},
      {"(\nCLK\nU1-3\n)\n", InputFormat::kProtel},  // Schema's blocks are Protel's nets
      {"!PADS-POWERPCB-V3.0-MILS!\r\n\r\n*PART*\r\n", InputFormat::kPads},
      {"(Allegro netlister)\n$PACKAGES\n", InputFormat::kTelesis},
      {"(NETLIST)\n(Source: a.sch)\n(Date: today)\n$PACKAGES\n", InputFormat::kTelesis},
      {"$PACKAGES\r\n! INPUT! INPUT; V-\r\n", InputFormat::kTelesis},
      // Not signatures: the other layouts, and near misses.
      {"", none},
      {"SIG,CLK,1-1,3,U1\n", none},          // headerless FutureNet
      {"U1 1 U2 1 CLK\n", none},             // DuNMAR, and the native netlist
      {"any header text\n(\nCLK\nU1-3\n)\n", none},  // Schema with a header line
      {"GND\tU1-7 U2-7\nSIG10 Skinny U1-2\n", none},    // gEDA/PCB has no signature
      {"tEDAx v2\n", none},
      {"tEDAx\n", none},
      {"tEDAx v1x\n", none},
      {"x\ntEDAx v1\n", none},
      {"( \nCLK\n", none},                 // a bracket line with a blank
      {"[C1]\n", none},
      {"protel netlist 2.0\n", none},
      {"*PADS-PCB*\n*NET*\n", none},
      {" !PADS-POWERPCB-V3.0-MILS!\n", none},
      {"$NETS\nGND; U1.1\n", none},
      {"(comment)\nU1 1 U2 1 A\n$PACKAGES\n", none},
      {"(comment\n$PACKAGES\n", none},
      {"netlist,2\n", none},                 // the header is upper case
      {"(exports (version D))", none},
      {"((export))", none},
      {"x (export (version D))", none},
      {"P  CODE 00\n", none},                // no test record
      {kIpcPin, none},                       // no header record
      {"P  CODE 00\n999\n", none},
      {"P  CODE 00\n317SIG150  R12-1\n", none},  // not in the columns
      {"P  CODE 00\n" + kIpcPin.substr(0, 19) + "x" + kIpcPin.substr(20), none},
      {"P  CODE 00\n" + kIpcPin.substr(0, 26) + "x" + kIpcPin.substr(27), none},
      {"PCODE 00\n" + kIpcPin, none},
      {"C  header\nU1 1 U2 1\n" + kIpcPin, none},  // the test record must come next
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detect(c.input), c.format) << c.input;
  }
}

TEST(FormatDetectTest, LooksOnlyAtTheFirstLines) {
  std::string comments;
  for (std::size_t i = 0; i + 1 < InputStart::kLines; ++i) comments += "C  comment\n";
  EXPECT_EQ(detect(comments + kIpcPin), InputFormat::kIpcD356);
  EXPECT_EQ(detect(comments + "C  one too many\n" + kIpcPin), std::nullopt);
  // A test record that the window cuts short is no test record.
  const std::string long_comment = "C  " + std::string(InputStart::kBytes - 20, 'x') + "\n";
  EXPECT_EQ(detect(long_comment + kIpcPin), std::nullopt);
  EXPECT_EQ(detect(long_comment.substr(0, 100) + "\n" + kIpcPin + "\x1a"),
            InputFormat::kIpcD356);
}

TEST(FormatDetectTest, TheMessageListsEveryFormatLetter) {
  EXPECT_EQ(undetected_format_message(),
            "can't tell the input format: use -f, -h, -s, -i, -k, -t, -g, -p, -d or -e\n");
  EXPECT_EQ(format_of_letter('K'), InputFormat::kKicad);
  EXPECT_EQ(format_of_letter('a'), InputFormat::kDetect);
  EXPECT_EQ(format_of_letter('o'), std::nullopt);
}

}  // namespace
}  // namespace linkport
