// Nothing that the programs write depends on the hash key of their tables:
// the same inputs under two keys give the same reports, converted netlists,
// warnings and messages, byte for byte. One of the keys makes the names of a
// pin list collide, so that its net table re-keys in the middle of the run.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/diff_shapes.h"
#include "bench/port_inputs.h"
#include "common/byte_source.h"
#include "common/output.h"
#include "common/program_run.h"
#include "common/text_hash.h"
#include "linkdiff/comparer.h"
#include "linkdiff/pair_hash.h"
#include "linkport/convert.h"
#include "tests/hash_keys.h"

namespace {

// Everything a run writes or throws.
struct Outcome {
  std::string output;
  std::string warnings;
  std::string failure;
  bool operator==(const Outcome& other) const {
    return output == other.output && warnings == other.warnings && failure == other.failure;
  }
};

// The first key makes the texts NETNAME_ddddd999 collide in a net table
// and the pins NETNAME_____dddd of X in the pair index.
std::vector<common::HashKey> two_keys() {
  return {test_keys::known_key("NETNAME_", "X"), common::draw_hash_key()};
}

Outcome compare_under(const common::HashKey& key, const std::string& test,
                      const std::string& reference, const linkdiff::ReaderSettings& settings) {
  test_keys::ScopedRunKey run_key(key);
  common::ByteSource test_bytes(test), reference_bytes(reference);
  common::Output report;
  Outcome outcome;
  try {
    linkdiff::compare_netlists({"test", &test_bytes}, {"ref", &reference_bytes}, settings, report);
  } catch (const common::Failure& failure) {
    outcome.failure = failure.message;
  }
  outcome.output = report.memory();
  return outcome;
}

Outcome convert_under(const common::HashKey& key, linkport::InputFormat format,
                      const std::string& input) {
  test_keys::ScopedRunKey run_key(key);
  common::ByteSource in(input);
  common::Output out, warnings;
  Outcome outcome;
  try {
    linkport::convert(format, in, out, warnings);
  } catch (const common::Failure& failure) {
    outcome.failure = failure.message;
  }
  outcome.output = out.memory();
  outcome.warnings = warnings.memory();
  return outcome;
}

TEST(HashKeyTest, ReportsAndMessagesAreTheSameUnderEveryKey) {
  struct Pair {
    std::string test, reference;
  };
  std::vector<Pair> pairs = {
      {"U1 1 U2 1 A\nU1 2 U2 2 B\n", "U1 1 U2 2 A\nu1 2 U2 1 B\n"},
      {"U1 1 U2 1\nU3 1 U1 1\n", "U1 1\n"},  // a pair twice in one file
  };
  // Pairs of X whose hashes share their low 32 bits under the first key,
  // so that the pair index salts itself midway: one net in the test file,
  // three in the reference, which lacks some pins and has others.
  const std::vector<common::HashKey> keys = two_keys();
  const auto low = [&](const std::string& pin) {
    return static_cast<std::uint32_t>(linkdiff::hash_pair_of("X", pin, keys[0]));
  };
  Pair colliding;
  for (int i = 0; i < 3000; ++i) {
    const std::string pin = "NETNAME_____" + std::to_string(1000 + i);
    ASSERT_EQ(low(pin), low("NETNAME_____1000")) << pin;
    const std::string pair = "X " + pin + " ";
    if (i % 101 != 0) colliding.test += pair;
    if (i % 97 != 0) colliding.reference += pair + (i % 1000 == 999 ? "\n" : "");
  }
  colliding.test += "\n";
  pairs.push_back(colliding);
  for (const bench::DiffShape shape :
       {bench::DiffShape::kBoard, bench::DiffShape::kComponents, bench::DiffShape::kBigParts,
        bench::DiffShape::kJoined, bench::DiffShape::kAbsorbed,
        bench::DiffShape::kJoinedShuffled}) {
    const bench::Board board = bench::make_diff_board(shape, 20000);
    pairs.push_back({bench::native_text(board.components, board.test, bench::test_style(shape)),
                     bench::native_text(board.components, board.ref, bench::ref_style(shape))});
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    for (const bool keep_case : {true, false}) {
      linkdiff::ReaderSettings settings;
      settings.keep_case = keep_case;
      const Outcome first = compare_under(keys[0], pairs[i].test, pairs[i].reference, settings);
      EXPECT_FALSE(first.output.empty() && first.failure.empty()) << i;
      EXPECT_TRUE(compare_under(keys[1], pairs[i].test, pairs[i].reference, settings) == first)
          << "pair " << i << (keep_case ? "" : " with -c");
    }
  }
}

TEST(HashKeyTest, ConvertedNetlistsAndWarningsAreTheSameUnderEveryKey) {
  struct Input {
    linkport::InputFormat format;
    std::string bytes;
  };
  std::vector<Input> inputs;
  for (const bench::PortFormat format :
       {bench::PortFormat::kFutureNetHeaderless, bench::PortFormat::kNetlist2,
        bench::PortFormat::kNetlist4, bench::PortFormat::kPinList, bench::PortFormat::kDunmar,
        bench::PortFormat::kSchema}) {
    common::Output input;
    bench::write_port_input(format, 200000, input, nullptr);
    using linkport::InputFormat;
    const InputFormat read_as = format == bench::PortFormat::kDunmar   ? InputFormat::kDunmar
                                : format == bench::PortFormat::kSchema ? InputFormat::kSchema
                                                                       : InputFormat::kFutureNet;
    inputs.push_back({read_as, input.memory()});
  }
  // A pin list whose net names share the top 24 bits of their hashes under
  // the first key, with pins left without a number among them, and the same
  // list cut short by a syntax error.
  const std::vector<common::HashKey> keys = two_keys();
  const std::uint64_t top = common::hash_text("NETNAME_00000999", keys[0]) >> 40;
  std::string pins = "PINLIST,2\n(DRAWING,D,1-1\n(SYM,1\nDATA,2,U1\n";
  for (int i = 0; i < 600; ++i) {
    const std::string name = "NETNAME_" + std::to_string(10000 + i) + "999";
    ASSERT_EQ(common::hash_text(name, keys[0]) >> 40, top) << name;
    pins += "PIN,," + name + ",1-1,5,23," + (i % 7 == 0 ? "unknown" : std::to_string(i)) + "\n";
  }
  inputs.push_back({linkport::InputFormat::kFutureNet, pins + ")\n)\n"});
  inputs.push_back({linkport::InputFormat::kFutureNet, pins + "PIN,,X,1-1,5,23,\n"});

  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Outcome first = convert_under(keys[0], inputs[i].format, inputs[i].bytes);
    EXPECT_FALSE(first.output.empty() && first.failure.empty()) << i;
    EXPECT_TRUE(convert_under(keys[1], inputs[i].format, inputs[i].bytes) == first)
        << "input " << i;
  }
}

}  // namespace
