// The round trip that a user makes: convert a schematic netlist with
// linkport, then compare the result with linkdiff against the board's native
// netlist. Every report must have four empty sections and linkdiff must end
// with status 0.
//
// Runs over the example design in examples/ (one design in every input
// layout, beside its native netlist design.net), over the fixtures in
// tests/roundtrip/ (each beside its native netlist), and over the netlists in the
// realworld folder (see its README: each design folder holds the inputs that
// another schematic program wrote, with expected.net, and
// expected.<input>.net or expected.<input>.fail where the converter's rules
// give something else for that input). Each input is run once with LF and
// once with CR LF line ends, whichever it has.
//
// KiCad netlists (kicad.net), IPC-D-356 files (ipc.d356), tEDAx files
// (tedax.tdx), Protel II (protel2.net), PADS (pads.asc) and Telesis
// (telesis.net) netlists are converted with their letter and with -a, and
// compared under linkdiff -c with expected.<file>.net where it exists, else
// expected.net; gEDA/PCB netlists (pcb.net), which have no signature, with
// their letter only. The block-format tango.net is also converted with -a,
// which reads it as Protel's first layout, into the design's expected.net.
//
// A FutureNet pin list (futurenet2.nv2) is compared with
// expected.futurenet2.pinlist.net, which leaves out the pins that the list
// numbers "unknown"; where the list has no such pin, its conversion is also
// compared with the design's expected.net under linkdiff -c (the pin list
// writes reference designators in capitals).
//
// Paths come from compile definitions, or from the command line:
//   roundtrip_test [--linkport=PATH] [--linkdiff=PATH] [--examples=DIR] [--fixtures=DIR]
//   roundtrip_test [--linkport=PATH] [--linkdiff=PATH] --realworld=DIR
// With --realworld only the real-world cases are run, listed from DIR as it
// is at that moment.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

#ifndef LINKPORT_PATH
#define LINKPORT_PATH ""
#endif
#ifndef LINKDIFF_PATH
#define LINKDIFF_PATH ""
#endif
#ifndef EXAMPLES_DIR
#define EXAMPLES_DIR ""
#endif
#ifndef FIXTURES_DIR
#define FIXTURES_DIR ""
#endif

struct Paths {
  std::string linkport = LINKPORT_PATH;
  std::string linkdiff = LINKDIFF_PATH;
  std::string examples = EXAMPLES_DIR;
  std::string realworld;
  bool with_realworld = false;  // --realworld given
  std::string fixtures = FIXTURES_DIR;
};

Paths& paths() {
  static Paths settings;
  return settings;
}

// `text` with every line end, LF or CR LF, made CR LF (`crlf`) or LF.
std::string with_line_ends(const std::string& text, bool crlf) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' && crlf) result += '\r';
    result += c;
  }
  return result;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program with `args` in `dir`, without any defaults file, and
// captures its standard output and standard error.
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir) {
  test_support::Command command;
  command.args = {program};
  command.args.insert(command.args.end(), args.begin(), args.end());
  command.dir = dir;
  command.env = test_support::environment_without("VORLEKDEF");
  command.out = dir + "/stdout.txt";
  command.err = dir + "/stderr.txt";
  Outcome outcome;
  outcome.status = test_support::run(command);
  outcome.out = test_support::read_file(command.out);
  outcome.err = test_support::read_file(command.err);
  return outcome;
}

std::string last_line(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
  std::size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// What the round trip of one input must give.
struct Trip {
  std::string name;         // the test's name
  fs::path input;           // the netlist to convert
  std::string option;       // its format option
  bool crlf = false;        // convert a copy with CR LF line ends, else with LF
  bool nocase = false;      // compare under linkdiff -c
  fs::path expected;        // the native netlist to compare with, or
  fs::path expected_fail;   // the one message line linkport must end with
};

void run_round_trip(const Trip& trip) {
  const Paths& settings = paths();
  ASSERT_FALSE(settings.linkport.empty()) << "no path to linkport";
  ASSERT_FALSE(settings.linkdiff.empty()) << "no path to linkdiff";
  test_support::ScratchDir scratch("roundtrip");

  // Files written on DOS already have CR LF line ends: each input is
  // converted once with LF and once with CR LF line ends, whichever it has.
  const fs::path input =
      scratch / ((trip.crlf ? "crlf." : "lf.") + trip.input.filename().string());
  test_support::write_file(input, with_line_ends(test_support::read_file(trip.input), trip.crlf));
  const fs::path converted = scratch / "converted.net";
  Outcome port = run_program(settings.linkport, {trip.option, "-o" + converted.string(), input.string()},
                             scratch.path());
  if (!trip.expected_fail.empty()) {
    EXPECT_EQ(port.status, 1) << port.err;
    EXPECT_EQ(last_line(port.err), last_line(test_support::read_file(trip.expected_fail)));
    return;
  }
  ASSERT_EQ(port.status, 0) << "linkport failed:\n" << port.err;

  std::vector<std::string> diff_args = {converted.string(), trip.expected.string()};
  if (trip.nocase) diff_args.insert(diff_args.begin(), "-c");
  Outcome diff = run_program(settings.linkdiff, diff_args, scratch.path());
  const std::string expected_report = "Test file:  " + converted.string() + "\n" +
                                      "Ref. file:  " + trip.expected.string() + "\n\n" +
                                      "Missing networks:\n"
                                      "Extra networks:\n"
                                      "Missing connections (opens):\n"
                                      "Extra connections (shorts):\n";
  EXPECT_EQ(diff.out, expected_report) << "linkdiff's standard error:\n"
                                       << diff.err << "converted netlist:\n"
                                       << test_support::read_file(converted);
  EXPECT_EQ(diff.status, 0);
}

class RoundTripTest : public ::testing::Test {
 public:
  explicit RoundTripTest(Trip trip) : trip_(std::move(trip)) {}
  void TestBody() override { run_round_trip(trip_); }

 private:
  Trip trip_;
};

class SkippedTest : public ::testing::Test {
 public:
  explicit SkippedTest(std::string why) : why_(std::move(why)) {}
  void TestBody() override { GTEST_SKIP() << why_; }

 private:
  std::string why_;
};

void register_trip(const char* suite, const Trip& trip) {
  ::testing::RegisterTest(suite, trip.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [trip]() -> ::testing::Test* { return new RoundTripTest(trip); });
}

void register_skip(const char* suite, const std::string& why) {
  ::testing::RegisterTest(suite, "Skipped", nullptr, nullptr, __FILE__, __LINE__,
                          [why]() -> ::testing::Test* { return new SkippedTest(why); });
}

// Test names may hold letters, digits and "_" only.
std::string test_name(std::string text) {
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text;
}

// The input layouts by file extension, and the option that reads each.
struct Layout {
  const char* extension;
  const char* option;
};
constexpr Layout kLayouts[] = {
    {"fnh", "-f"}, {"fn2", "-f"}, {"fn4", "-f"}, {"nv2", "-f"}, {"dnm", "-h"}, {"sch", "-s"},
    {"d356", "-i"}, {"d356", "-a"}, {"kicad.net", "-k"}, {"kicad.net", "-a"},
    {"tdx", "-t"}, {"tdx", "-a"}, {"geda", "-g"}, {"prt", "-p"}, {"prt", "-a"},
    {"asc", "-d"}, {"asc", "-a"}, {"tel", "-e"}, {"tel", "-a"},
};

// Small inputs that each show one way a conversion could go wrong, beside
// their native netlists (tests/roundtrip/README.md).
void register_fixtures() {
  const char* kSuite = "Fixtures";
  fs::path dir = paths().fixtures;
  std::vector<fs::path> inputs;
  if (!dir.empty() && fs::is_directory(dir)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& input : inputs) {
    for (const Layout& layout : kLayouts) {
      const std::string name = input.filename().string();
      const std::string ending = std::string(".") + layout.extension;
      if (name.size() <= ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0) {
        continue;
      }
      for (bool crlf : {false, true}) {
        Trip trip;
        trip.input = input;
        trip.option = layout.option;
        trip.crlf = crlf;
        trip.expected = fs::path(input).replace_extension(".net");
        trip.name = test_name(input.filename().string() + (trip.option == "-a" ? "_a" : "") +
                              (crlf ? "_crlf" : ""));
        register_trip(kSuite, trip);
      }
    }
  }
}

void register_examples() {
  const char* kSuite = "Examples";
  fs::path dir = paths().examples;
  if (dir.empty() || !fs::exists(dir / "design.net")) {
    register_skip(kSuite, "no examples folder with design.net at '" + dir.string() + "'");
    return;
  }
  for (const Layout& layout : kLayouts) {
    for (bool crlf : {false, true}) {
      Trip trip;
      trip.input = dir / (std::string("design.") + layout.extension);
      trip.option = layout.option;
      trip.crlf = crlf;
      trip.expected = dir / "design.net";
      trip.name = test_name(trip.input.filename().string() + (trip.option == "-a" ? "_a" : "") +
                            (crlf ? "_crlf" : ""));
      register_trip(kSuite, trip);
    }
  }
}

// Whether a FutureNet pin list connects a pin numbered "unknown" to a net:
// a line "PIN,NAME,NET,x,x,x,unknown" whose NET is neither empty nor "#f".
bool has_unnumbered_pin(const fs::path& pin_list) {
  std::istringstream lines(test_support::read_file(pin_list.string()));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream cut(line);
    for (std::string field; std::getline(cut, field, ',');) fields.push_back(field);
    if (fields.size() >= 7 && fields[0] == "PIN" && fields[6] == "unknown" && !fields[2].empty() &&
        fields[2] != "#f") {
      return true;
    }
  }
  return false;
}

void register_realworld() {
  const char* kSuite = "Realworld";
  fs::path dir = paths().realworld;
  if (dir.empty() || !fs::is_directory(dir)) {
    register_skip(kSuite,
                  "no folder of real-world netlists at '" + dir.string() +
                      "' (CI has it as shared/realworld beside the checkout); with it, these "
                      "tests would convert the netlists that other schematic programs wrote for "
                      "each design there and compare each result with the design's expected "
                      "native netlist");
    return;
  }
  // Which inputs a design folder may hold, how each is read, and the middle
  // part of the names of its expected.*.net and expected.*.fail files. The
  // readers of today's formats are also run with -a, which must tell the
  // format, and their results are compared under linkdiff -c (IPC-D-356
  // writers upper-case the names).
  struct Input {
    const char* file;
    const char* option;
    const char* expected;
    bool today = false;
  } inputs[] = {{"tango.net", "-s", "tango"},
                {"futurenet2.nv2", "-f", "futurenet2.pinlist"},
                {"dash-netlist2.net", "-f", "dash-netlist2"},
                {"kicad.net", "-k", "kicad.net", true},
                {"ipc.d356", "-i", "ipc.d356", true},
                {"tedax.tdx", "-t", "tedax.tdx", true},
                {"protel2.net", "-p", "protel2.net", true},
                {"pads.asc", "-d", "pads.asc", true},
                {"telesis.net", "-e", "telesis.net", true},
                // No signature: by its letter only.
                {"pcb.net", "-g", "pcb.net"},
                // The block format again, told by -a as Protel's first
                // layout: its pins are cut at their last "-", and its longer
                // names fit, so it gives the design's expected.net.
                {"tango.net", "-a", "tango.net"}};
  std::vector<fs::path> designs;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_directory()) designs.push_back(entry.path());
  }
  std::sort(designs.begin(), designs.end());
  for (const fs::path& design : designs) {
    for (const Input& input : inputs) {
      fs::path file = design / input.file;
      if (!fs::exists(file)) continue;
      const std::string stem = input.expected;
      std::vector<std::string> options = {input.option};
      if (input.today) options.push_back("-a");
      for (const std::string& option : options) {
        for (bool crlf : {false, true}) {
          Trip trip;
          trip.input = file;
          trip.option = option;
          trip.crlf = crlf;
          trip.nocase = input.today;
          if (fs::exists(design / ("expected." + stem + ".fail"))) {
            trip.expected_fail = design / ("expected." + stem + ".fail");
          } else if (fs::exists(design / ("expected." + stem + ".net"))) {
            trip.expected = design / ("expected." + stem + ".net");
          } else {
            trip.expected = design / "expected.net";
          }
          trip.name = test_name(design.filename().string() + "_" + input.file +
                                (option == "-a" ? "_a" : "") + (crlf ? "_crlf" : ""));
          register_trip(kSuite, trip);
          if (input.file == std::string("futurenet2.nv2") && !has_unnumbered_pin(file)) {
            trip.expected = design / "expected.net";
            trip.nocase = true;
            trip.name += "_nocase";
            register_trip(kSuite, trip);
          }
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&arg](const char* prefix) -> const char* {
      std::size_t length = std::char_traits<char>::length(prefix);
      return arg.compare(0, length, prefix) == 0 ? arg.c_str() + length : nullptr;
    };
    if (const char* v = value("--linkport=")) {
      paths().linkport = v;
    } else if (const char* v = value("--linkdiff=")) {
      paths().linkdiff = v;
    } else if (const char* v = value("--examples=")) {
      paths().examples = v;
    } else if (const char* v = value("--realworld=")) {
      paths().realworld = v;
      paths().with_realworld = true;
    } else if (const char* v = value("--fixtures=")) {
      paths().fixtures = v;
    } else {
      std::cerr << "roundtrip_test: unknown argument " << arg << "\n";
      return 2;
    }
  }
  // The real-world cases are listed from the folder as it is when they run,
  // so they are registered only when the folder is named: the build lists
  // the other cases, and one test of its own runs these.
  if (paths().with_realworld) {
    register_realworld();
  } else {
    register_examples();
    register_fixtures();
  }
  return RUN_ALL_TESTS();
}
