#include "linkport/threaded_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/byte_source.h"
#include "common/failing_read_for_test.h"
#include "common/output.h"
#include "common/program_run.h"
#include "linkport/convert.h"
#include "linkport/convert_for_test.h"
#include "tests/hash_keys.h"

namespace linkport {
namespace {

// A netlist of many nets whose pins come from a small pool, so that pins
// repeat on their net and stand on several nets; some nets share a name.
struct Model {
  struct Net {
    std::string name;
    std::vector<std::pair<std::string, std::string>> pins;
  };
  std::vector<Net> nets;
};

Model random_model(std::uint32_t seed, std::size_t nets, std::size_t pool) {
  std::uint64_t state = seed;
  const auto next = [&state](std::uint64_t below) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % below;
  };
  Model model;
  for (std::size_t n = 0; n < nets; ++n) {
    Model::Net net;
    net.name = "N" + std::to_string(next(nets));
    const std::size_t pins = next(40);
    for (std::size_t p = 0; p < pins; ++p) {
      const std::uint64_t pin = next(pool);
      net.pins.emplace_back("U" + std::to_string(pin / 16), std::to_string(pin % 16 + 1));
    }
    model.nets.push_back(std::move(net));
  }
  return model;
}

std::string as_geda(const Model& model) {
  std::string text;
  for (const Model::Net& net : model.nets) {
    text += net.name;
    text += '\t';
    for (std::size_t p = 0; p < net.pins.size(); ++p) {
      if (p != 0) text += p % 8 == 0 ? " \\\n " : " ";
      text += net.pins[p].first + "-" + net.pins[p].second;
    }
    text += '\n';
  }
  return text;
}

// Every fifth net is left unconnected (its pins stand on no net), every
// seventh gives its name after its pins.
std::string as_kicad(const Model& model) {
  std::string text = "(export (version \"E\")\n  (nets\n";
  for (std::size_t n = 0; n < model.nets.size(); ++n) {
    const Model::Net& net = model.nets[n];
    const std::string name =
        n % 5 == 4 ? "unconnected-(" + net.name + ")" : net.name;
    std::string nodes;
    for (const auto& [component, pin] : net.pins) {
      nodes += "      (node (ref \"" + component + "\") (pin \"" + pin + "\"))\n";
    }
    text += "    (net (code \"" + std::to_string(n + 1) + "\")";
    if (n % 7 == 6) {
      text += "\n" + nodes + "      (name \"" + name + "\"))\n";
    } else {
      text += " (name \"" + name + "\")\n" + nodes + "    )\n";
    }
  }
  return text + "  )\n)\n";
}

// The nets' pins taken in turn, two nets at a time, so that records of one
// net come scattered among those of others.
std::string as_tedax(const Model& model) {
  std::string text = "tEDAx v1\nbegin netlist v1 board\n";
  for (std::size_t n = 0; n + 1 < model.nets.size(); n += 2) {
    const Model::Net& a = model.nets[n];
    const Model::Net& b = model.nets[n + 1];
    for (std::size_t p = 0; p < std::max(a.pins.size(), b.pins.size()); ++p) {
      for (const Model::Net* net : {&a, &b}) {
        if (p >= net->pins.size()) continue;
        text += "\tconn " + net->name + " " + net->pins[p].first + " " + net->pins[p].second + "\n";
      }
    }
  }
  return text + "end netlist\n";
}

// Parts listed first; a section that is passed over now and then; signals
// whose pins take several lines, with a remark among them now and then.
std::string as_pads(const Model& model) {
  std::string text = "!PADS-POWERPCB-V3.0-MILS!\n*PART*\nU1 7400\nU2 7400\n*NET*\n";
  for (std::size_t n = 0; n < model.nets.size(); ++n) {
    const Model::Net& net = model.nets[n];
    if (n % 500 == 499) text += "*MISC*\nU1.1 U9.9\n*NET*\n";
    text += "*SIGNAL* " + net.name + (n % 3 == 0 ? " 12 0\n" : "\n");
    for (std::size_t p = 0; p < net.pins.size(); ++p) {
      text += p % 6 == 0 ? (p == 0 ? " " : "\n ") : " ";
      text += net.pins[p].first + "." + net.pins[p].second;
      if (p % 13 == 12) text += "\n*REMARK* more to come\n";
    }
    text += "\n";
  }
  return text + "*END*\n";
}

// Packages first and again now and then; nets whose pins take several lines
// ending in ",", some with empty lines among them, some names quoted.
std::string as_telesis(const Model& model) {
  std::string text = "(netlist of a board)\n$PACKAGES\n! 7400 ; U1 U2\n$NETS\n";
  for (std::size_t n = 0; n < model.nets.size(); ++n) {
    const Model::Net& net = model.nets[n];
    if (net.pins.empty()) continue;
    if (n % 700 == 699) text += "$PACKAGES\n! 7404 ; U3.1\n$NETS\n";
    text += n % 4 == 0 ? "'" + net.name + "'; " : net.name + "; ";
    for (std::size_t p = 0; p < net.pins.size(); ++p) {
      if (p != 0) text += p % 5 == 0 ? (n % 9 == 0 ? ",\n\n " : ",\n ") : " ";
      text += net.pins[p].first + "." + net.pins[p].second;
    }
    text += "\n";
  }
  return text + "$END\n";
}

struct Layout {
  const char* name;
  InputFormat format;
  std::string (*render)(const Model&);
  const char* bad_line;    // a line that ends the input in a syntax error
  const char* end_marker;  // what the input must not end before, if anything
  bool chunks;             // read in chunks on a crew that reads in chunks
};

const Layout kLayouts[] = {
    {"geda", InputFormat::kGeda, &as_geda, "BAD\tU1-1 nodash\n", nullptr, true},
    {"kicad", InputFormat::kKicad, &as_kicad,
     "(net (code \"0\") (name \"X\") (node (ref \"U1\")))\n", nullptr, false},
    {"tedax", InputFormat::kTedax, &as_tedax, "conn X U1\n", "end netlist", true},
    {"pads", InputFormat::kPads, &as_pads, "BAD\n", "*END*", true},
    {"telesis", InputFormat::kTelesis, &as_telesis, "BAD\n", "$END", true},
};

// The layout's whole text, the text cut off in the middle by a syntax error,
// the text with lines after its end, and the text without its end marker.
std::vector<std::string> inputs_of(const Layout& layout, const Model& model) {
  const std::string whole = layout.render(model);
  std::string cut = whole.substr(0, whole.size() / 2);
  cut = cut.substr(0, cut.rfind('\n') + 1);
  std::string after = whole;
  for (int line = 0; line < 300; ++line) after += "conn N1 U1.1 U2-2\n";
  std::vector<std::string> inputs = {whole, cut + layout.bad_line, after};
  if (layout.end_marker != nullptr) {
    inputs.push_back(whole.substr(0, whole.rfind(layout.end_marker)));
  }
  return inputs;
}

ConvertResult convert_with(std::size_t placers, InputFormat format, const std::string& input) {
  const ThreadedAssemblyForTest rule(0, placers);
  return convert_for_test(format, input);
}

// Where two long texts part: the line of each where they first differ, or
// nothing when they are the same.
std::string difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  const std::size_t at =
      std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()), want.begin())
          .first -
      got.begin();
  const auto line_at = [at](const std::string& text) {
    const std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
    return "\"" + text.substr(from, text.find('\n', at) - from) + "\"";
  };
  return "byte " + std::to_string(at) + ": " + line_at(got) + " where one thread gives " +
         line_at(want);
}

void expect_same(const ConvertResult& crew, const ConvertResult& alone) {
  EXPECT_EQ(crew.error, alone.error);
  EXPECT_EQ(difference(crew.warnings, alone.warnings), "");
  EXPECT_EQ(difference(crew.output, alone.output), "");
}

// The crew's output, warnings and failures are byte for byte those of one
// thread, for nets that span many batches, pins that repeat, stand on
// earlier nets, wait for their net's name or lose their net to a discard,
// and for an input that ends in a syntax error after all that.
TEST(ThreadedAssemblyTest, ACrewDoesWhatOneThreadDoes) {
  for (const Layout& layout : kLayouts) {
    const Model model = random_model(7, 6000, 20000);
    for (const std::string& input : inputs_of(layout, model)) {
      const ConvertResult alone = convert_with(0, layout.format, input);
      ASSERT_NE(alone.warnings, "") << layout.name;
      for (const std::size_t placers : {1, 2, 3}) {
        SCOPED_TRACE(std::string(layout.name) + ", " + std::to_string(placers) + " placers");
        expect_same(convert_with(placers, layout.format, input), alone);
      }
    }
  }
}

// Read in chunks, on one or more chunk readers, the output, warnings and
// failures are still those of one thread: with chunks of one line each (so
// that most begin in another state than the one assumed, and are read
// again), of a few lines, and of many, and with CR LF line ends.
TEST(ThreadedAssemblyTest, ChunksReadOnSeveralThreadsGiveWhatOneThreadGives) {
  for (const Layout& layout : kLayouts) {
    if (!layout.chunks) continue;
    const Model model = random_model(11, 1000, 3000);
    std::vector<std::string> inputs = inputs_of(layout, model);
    std::string dos;
    for (const char c : inputs[1]) dos += c == '\n' ? "\r\n" : std::string(1, c);
    inputs.push_back(dos);
    for (const std::string& input : inputs) {
      const ConvertResult alone = convert_with(0, layout.format, input);
      for (const std::size_t chunk_readers : {1, 3}) {
        for (const std::size_t chunk_bytes : {1, 61, 4096}) {
          SCOPED_TRACE(std::string(layout.name) + ", " + std::to_string(chunk_readers) +
                       " chunk readers, chunks of " + std::to_string(chunk_bytes));
          const ThreadedAssemblyForTest rule(0, 2, chunk_readers, chunk_bytes);
          expect_same(convert_for_test(layout.format, input), alone);
        }
      }
    }
  }
}

// A read that fails ends a conversion read in chunks as it ends one read on
// one thread: with the read error, after the same output and warnings.
TEST(ThreadedAssemblyTest, AReadErrorEndsChunksAsItEndsOneThread) {
  if (common::ReadThenFail("").file() == nullptr) GTEST_SKIP() << "no failing stream here";
  const Model model = random_model(5, 1000, 3000);
  for (const Layout& layout : kLayouts) {
    if (!layout.chunks) continue;
    SCOPED_TRACE(layout.name);
    const std::string whole = layout.render(model);
    const std::string readable = whole.substr(0, whole.size() / 2);
    const auto run = [&](std::size_t placers, std::size_t chunk_readers) {
      const ThreadedAssemblyForTest rule(0, placers, chunk_readers, 61);
      common::ReadThenFail file(readable);
      common::ByteSource in(file.file());
      return convert_for_test(layout.format, in);
    };
    const ConvertResult alone = run(0, 0);
    ASSERT_EQ(alone.error, "error during read\n");
    expect_same(run(2, 2), alone);
  }
}

// Keys whose hashes share their low bits under a key the test knows land in
// every share, and each placer's table draws fresh keys for them while a
// batch is under way: every pin is still told from every other.
TEST(ThreadedAssemblyTest, KeysMadeToCollideAreToldApart) {
  const test_keys::ScopedRunKey run_key(test_keys::known_key("PPPPPPP "));
  Model model;
  for (int net = 0; net < 4; ++net) {
    Model::Net pins{"N" + std::to_string(net), {}};
    for (int i = 0; i < 3000; ++i) {
      std::string pin = "AAAA";
      for (int n = i, digit = 0; digit < 4; ++digit, n /= 26) {
        pin += static_cast<char>('A' + n % 26);
      }
      pins.pins.emplace_back("PPPPPPP", pin);
    }
    model.nets.push_back(pins);
  }
  const std::string input = as_tedax(model);
  const ConvertResult alone = convert_with(0, InputFormat::kTedax, input);
  ASSERT_EQ(alone.error, "");
  for (const std::size_t placers : {1, 3}) {
    SCOPED_TRACE(std::to_string(placers) + " placers");
    expect_same(convert_with(placers, InputFormat::kTedax, input), alone);
  }
}

// A failed output ends a crew's run as it ends one thread's: with the write
// error, and with every warning that came before it; also where the nets
// are written at the end, laid out in pieces on several threads.
TEST(ThreadedAssemblyTest, AFailedOutputEndsTheRunWithAWriteError) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "wb"),
                                                               &std::fclose);
  if (!full) GTEST_SKIP() << "no /dev/full here";
  const Model model = random_model(3, 3000, 8000);
  const std::pair<InputFormat, std::string> inputs[] = {{InputFormat::kGeda, as_geda(model)},
                                                        {InputFormat::kTedax, as_tedax(model)}};
  for (const auto& format_and_input : inputs) {
    const InputFormat format = format_and_input.first;
    const std::string& input = format_and_input.second;
    const auto run = [&](std::size_t placers, std::size_t chunk_readers) {
      const ThreadedAssemblyForTest rule(0, placers, chunk_readers, 4096);
      common::ByteSource in(input);
      common::Output out(full.get());
      common::Output warnings;
      std::string error;
      try {
        convert(format, in, out, warnings);
      } catch (const common::Failure& failure) {
        error = failure.message;
      }
      return std::make_pair(error, warnings.memory());
    };
    const auto alone = run(0, 0);
    ASSERT_EQ(alone.first, "error during write\n");
    for (const std::size_t placers : {1, 2}) EXPECT_EQ(run(placers, 0), alone);
    EXPECT_EQ(run(2, 2), alone);
  }
}

}  // namespace
}  // namespace linkport
