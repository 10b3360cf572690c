#include "bench/diff_shapes.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/prng.h"
#include "common/program_run.h"

namespace bench {

namespace {

constexpr std::uint64_t kSeed = 0x6e65746c69737431ULL;

constexpr std::array<std::pair<DiffShape, std::string_view>, 7> kShapeNames = {{
    {DiffShape::kBoard, "board"},
    {DiffShape::kComponents, "components"},
    {DiffShape::kBigParts, "bigparts"},
    {DiffShape::kJoined, "joined"},
    {DiffShape::kAbsorbed, "absorbed"},
    {DiffShape::kJoinedShuffled, "shuffled"},
    {DiffShape::kManyNets, "manynets"},
}};

// Adds components to a board's table, numbering them per prefix: R1, R2, ...
class ComponentMaker {
 public:
  explicit ComponentMaker(std::vector<Component>& table) : table_(table) {}

  std::uint32_t add(const std::string& prefix, std::uint32_t pins, PinStyle style) {
    std::uint32_t number = ++counters_[prefix];
    table_.push_back(Component{prefix + std::to_string(number), pins, style});
    return static_cast<std::uint32_t>(table_.size() - 1);
  }

 private:
  std::vector<Component>& table_;
  std::unordered_map<std::string, std::uint32_t> counters_;
};

// Every pair of the components from index `first` on.
std::vector<Pair> pairs_of(const std::vector<Component>& components, std::size_t first = 0) {
  std::vector<Pair> pairs;
  for (std::size_t c = first; c < components.size(); ++c) {
    for (std::uint32_t p = 0; p < components[c].pin_count; ++p) {
      pairs.push_back(Pair{static_cast<std::uint32_t>(c), p});
    }
  }
  return pairs;
}

// Cuts `pairs`, in order, into nets of the given sizes.
Netlist cut_into_nets(const std::vector<Pair>& pairs, const std::vector<std::size_t>& sizes) {
  Netlist nets(sizes.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    nets[i].pairs.assign(pairs.begin() + static_cast<std::ptrdiff_t>(at),
                         pairs.begin() + static_cast<std::ptrdiff_t>(at + sizes[i]));
    at += sizes[i];
  }
  return nets;
}

std::vector<double> spread_weights(std::size_t count, Prng& rng) {
  std::vector<double> weights;
  for (std::size_t i = 0; i < count; ++i) weights.push_back(0.5 + rng.unit());
  return weights;
}

// A signal name as schematic programs make them; a few hold a '$', which the
// comparer disregards by default, so that those nets show by their pins.
std::string signal_name(std::size_t index, Prng& rng) {
  static constexpr std::array<std::string_view, 10> kStems = {
      "DDR_DQ", "ADDR", "DATA", "GPIO", "PCIE_TX", "USB_D", "SPI_CLK", "I2C_SDA", "NET", "N$"};
  return std::string(kStems[rng.below(kStems.size())]) + std::to_string(index);
}

// What the test file of a shape does differently from its reference file.
struct Differences {
  std::size_t missing = 0;  // reference nets of which the test file has no pin
  std::size_t extra = 0;    // test nets of new test points
  std::size_t split = 0;    // reference nets that the test file has in two halves
  std::size_t joined = 0;   // pairs of reference nets that the test file has as one
  std::size_t moved = 0;    // pins on another net in the test file
  std::size_t dropped = 0;  // pins that the test file lacks
  std::size_t added = 0;    // pins that only the test file has, on existing nets
  std::size_t renamed = 0;  // nets with another name in the test file
};

// Makes the test file from the reference file with the given differences.
// The nets before `first_changeable` (the power nets) and nets of fewer than
// four pins are left as they are.
Netlist derive_test(const Netlist& ref, std::size_t first_changeable, const Differences& d,
                    ComponentMaker& maker, Prng& rng) {
  Netlist test = ref;
  std::vector<std::size_t> pool;
  for (std::size_t i = first_changeable; i < ref.size(); ++i) {
    if (ref[i].pairs.size() >= 4) pool.push_back(i);
  }
  rng.shuffle(pool);
  std::size_t next = 0;
  auto take = [&]() {
    if (next == pool.size()) throw common::Failure("gen_netlists: too few nets for the differences\n");
    return pool[next++];
  };
  auto fresh_pin = [&](const std::string& prefix) {
    return Pair{maker.add(prefix, 1, PinStyle::kNumbered), 0};
  };
  auto random_position = [&](const Net& net) {
    return net.pairs.begin() + static_cast<std::ptrdiff_t>(rng.below(net.pairs.size()));
  };

  std::vector<bool> erased(test.size(), false);
  Netlist added_nets;
  for (std::size_t k = 0; k < d.missing; ++k) erased[take()] = true;
  for (std::size_t k = 0; k < d.extra; ++k) {
    Net net;
    if (k % 2 == 0) net.name = "TEST_POINT" + std::to_string(k + 1);
    net.pairs = {fresh_pin("TP"), fresh_pin("TP")};
    added_nets.push_back(std::move(net));
  }
  for (std::size_t k = 0; k < d.split; ++k) {
    Net& whole = test[take()];
    Net half;
    if (k % 2 == 0 && !whole.name.empty()) half.name = whole.name + "_B";
    auto middle = whole.pairs.begin() + static_cast<std::ptrdiff_t>(whole.pairs.size() / 2);
    half.pairs.assign(middle, whole.pairs.end());
    whole.pairs.erase(middle, whole.pairs.end());
    added_nets.push_back(std::move(half));
  }
  for (std::size_t k = 0; k < d.joined; ++k) {
    std::size_t keep = take();
    std::size_t gone = take();
    test[keep].pairs.insert(test[keep].pairs.end(), test[gone].pairs.begin(), test[gone].pairs.end());
    erased[gone] = true;
  }
  for (std::size_t k = 0; k < d.moved; ++k) {
    Net& from = test[take()];
    Net& to = test[take()];
    auto pin = random_position(from);
    to.pairs.insert(random_position(to), *pin);
    from.pairs.erase(pin);
  }
  for (std::size_t k = 0; k < d.dropped; ++k) {
    Net& net = test[take()];
    net.pairs.erase(random_position(net));
  }
  for (std::size_t k = 0; k < d.added; ++k) {
    Net& net = test[take()];
    net.pairs.insert(random_position(net), fresh_pin("X"));
  }
  for (std::size_t k = 0; k < d.renamed; ++k) {
    Net& net = test[take()];
    net.name = "RENAMED" + std::to_string(k + 1);
  }

  Netlist result;
  for (std::size_t i = 0; i < test.size(); ++i) {
    if (!erased[i]) result.push_back(std::move(test[i]));
  }
  for (Net& net : added_nets) result.push_back(std::move(net));
  return result;
}

// Puts the lines of `nets` in another order, and with `pairs_too` the pairs
// of every line as well.
void scramble(Netlist& nets, bool pairs_too, Prng& rng) {
  rng.shuffle(nets);
  if (pairs_too) {
    for (Net& net : nets) rng.shuffle(net.pairs);
  }
}

Board make_board(std::uint64_t pins, Prng& rng) {
  static constexpr std::array<std::uint32_t, 12> kIcPins = {8, 14, 16, 20, 24, 28, 32, 44, 48, 64, 100, 144};
  static constexpr std::array<std::uint32_t, 7> kBgaPins = {256, 484, 676, 900, 1156, 1517, 2025};
  static constexpr std::array<std::string_view, 4> kPassives = {"R", "C", "L", "D"};
  Board b;
  ComponentMaker maker(b.components);
  std::uint64_t placed = 0;
  while (placed < pins) {
    double kind = rng.unit();
    std::string prefix = "U";
    std::uint32_t count;
    PinStyle style = PinStyle::kNumbered;
    if (kind < 0.55) {
      prefix = std::string(kPassives[rng.below(kPassives.size())]);
      count = 2;
    } else if (kind < 0.85) {
      count = kIcPins[rng.below(kIcPins.size())];
    } else if (kind < 0.95) {
      prefix = "J";
      count = 2 + static_cast<std::uint32_t>(rng.below(79));
    } else {
      count = kBgaPins[rng.below(kBgaPins.size())];
      style = PinStyle::kGrid;
    }
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, pins - placed));
    maker.add(prefix, count, style);
    placed += count;
  }
  std::vector<Pair> pairs = pairs_of(b.components);
  rng.shuffle(pairs);

  static constexpr std::array<std::pair<std::string_view, double>, 5> kPower = {{
      {"GND", 0.15}, {"VCC", 0.05}, {"+3V3", 0.05}, {"+1V8", 0.03}, {"VDDQ", 0.02}}};
  std::size_t net_count = static_cast<std::size_t>(std::min<std::uint64_t>(1400, pins / 8));
  std::vector<double> shares;
  for (const auto& power : kPower) shares.push_back(power.second);
  std::vector<double> weights = board_net_weights(shares, net_count, rng);
  b.ref = cut_into_nets(pairs, sizes_from_weights(pairs.size(), weights, 2));
  for (std::size_t i = 0; i < b.ref.size(); ++i) {
    b.ref[i].name = i < kPower.size() ? std::string(kPower[i].first) : signal_name(i, rng);
  }

  // missing, extra, split, joined, moved, dropped, added, renamed
  const Differences d{8, 8, 12, 12, 30, 10, 10, 100};
  b.test = derive_test(b.ref, kPower.size(), d, maker, rng);
  scramble(b.test, true, rng);
  return b;
}

// The differences of the shapes that stress one structure: a few of each
// kind, so that every pass of the comparison has work.
Differences few_differences() { return Differences{3, 3, 5, 5, 20, 5, 5, 20}; }

// Wires every pin of the board's components into up to 1500 signal nets of
// similar size for the reference file, and derives the test file with a few
// differences of each kind, its lines in another order.
void wire_with_few_differences(Board& b, ComponentMaker& maker, std::uint64_t pins, Prng& rng) {
  std::vector<Pair> pairs = pairs_of(b.components);
  rng.shuffle(pairs);
  std::size_t net_count = static_cast<std::size_t>(std::min<std::uint64_t>(1500, pins / 8));
  b.ref = cut_into_nets(pairs, sizes_from_weights(pairs.size(), spread_weights(net_count, rng), 2));
  for (std::size_t i = 0; i < b.ref.size(); ++i) b.ref[i].name = signal_name(i, rng);
  b.test = derive_test(b.ref, 0, few_differences(), maker, rng);
  scramble(b.test, false, rng);
}

Board make_components(std::uint64_t pins, Prng& rng) {
  Board b;
  ComponentMaker maker(b.components);
  std::uint64_t placed = 0;
  while (placed < pins) {
    double kind = rng.unit();
    std::uint32_t count = kind < 0.8 ? 2 : kind < 0.9 ? 3 : 4;
    const char* prefix = kind < 0.4 ? "R" : kind < 0.7 ? "C" : kind < 0.8 ? "D" : kind < 0.9 ? "Q" : "U";
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, pins - placed));
    maker.add(prefix, count, PinStyle::kNumbered);
    placed += count;
  }
  wire_with_few_differences(b, maker, pins, rng);
  return b;
}

Board make_big_parts(std::uint64_t pins, Prng& rng) {
  static constexpr std::array<std::string_view, 4> kParts = {"FPGA", "FPGA", "SOC", "BP"};
  Board b;
  ComponentMaker maker(b.components);
  std::uint64_t placed = 0;
  for (std::size_t i = 0; i < kParts.size(); ++i) {
    auto count = static_cast<std::uint32_t>((pins - placed) / (kParts.size() - i));
    maker.add(std::string(kParts[i]), count, PinStyle::kNumbered);
    placed += count;
  }
  wire_with_few_differences(b, maker, pins, rng);
  return b;
}

// Components of 16 pins until `pins` pairs exist, in a random order.
std::vector<Pair> ic_pairs(Board& b, std::uint64_t pins, Prng& rng) {
  ComponentMaker maker(b.components);
  for (std::uint64_t placed = 0; placed < pins; placed += 16) {
    maker.add("U", static_cast<std::uint32_t>(std::min<std::uint64_t>(16, pins - placed)),
              PinStyle::kNumbered);
  }
  std::vector<Pair> pairs = pairs_of(b.components);
  rng.shuffle(pairs);
  return pairs;
}

Board make_joined(std::uint64_t pins, Prng& rng) {
  Board b;
  std::vector<Pair> pairs = ic_pairs(b, pins, rng);
  std::size_t joined = static_cast<std::size_t>(std::min<std::uint64_t>(1800, pins / 16));
  std::size_t others = joined / 12;
  b.test = cut_into_nets(pairs, sizes_from_weights(pairs.size(), spread_weights(joined + others, rng), 4));
  Net big;
  big.name = "BIG";
  for (std::size_t i = 0; i < b.test.size(); ++i) {
    Net& net = b.test[i];
    net.name = "SEG" + std::to_string(i + 1);
    if (i < joined) {
      big.pairs.insert(big.pairs.end(), net.pairs.begin(), net.pairs.end());
    } else {
      Net same;
      same.name = "SIG" + std::to_string(i + 1);
      same.pairs.assign(net.pairs.rbegin(), net.pairs.rend());
      b.ref.push_back(std::move(same));
    }
  }
  b.ref.insert(b.ref.begin(), std::move(big));
  scramble(b.test, false, rng);
  return b;
}

Board make_absorbed(std::uint64_t pins, Prng& rng) {
  Board b;
  std::vector<Pair> pairs = ic_pairs(b, pins, rng);
  std::size_t walks = static_cast<std::size_t>(std::min<std::uint64_t>(1800, pins / 16));
  // The test file: the large net first, then one small net of two pins for
  // each walk. Each reference net holds a share of the large net and ends
  // with the pins of its small net, so the comparer's walk of it, which
  // starts at the pair written last, keeps the small net.
  Net large;
  large.name = "GND";
  large.pairs.assign(pairs.begin() + static_cast<std::ptrdiff_t>(2 * walks), pairs.end());
  std::vector<std::size_t> shares =
      sizes_from_weights(large.pairs.size(), std::vector<double>(walks, 1.0), 1);
  std::size_t at = 0;
  b.test.push_back(large);
  for (std::size_t i = 0; i < walks; ++i) {
    Net small;
    small.name = "S" + std::to_string(i + 1);
    small.pairs = {pairs[2 * i], pairs[2 * i + 1]};
    Net walked;
    walked.name = "N" + std::to_string(i + 1);
    walked.pairs.assign(large.pairs.begin() + static_cast<std::ptrdiff_t>(at),
                        large.pairs.begin() + static_cast<std::ptrdiff_t>(at + shares[i]));
    at += shares[i];
    walked.pairs.insert(walked.pairs.end(), small.pairs.begin(), small.pairs.end());
    b.test.push_back(std::move(small));
    b.ref.push_back(std::move(walked));
  }
  return b;
}

Board make_many_nets(std::uint64_t pins, Prng& rng) {
  Board b;
  ComponentMaker maker(b.components);
  std::uint64_t placed = 0;
  while (placed < pins) {
    const double kind = rng.unit();
    std::uint32_t count = kind < 0.6 ? 2 : kind < 0.8 ? 3 : kind < 0.95 ? 8 : 16;
    const char* prefix = kind < 0.3 ? "R" : kind < 0.6 ? "C" : kind < 0.8 ? "Q" : "U";
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, pins - placed));
    maker.add(prefix, count, PinStyle::kNumbered);
    placed += count;
  }
  std::vector<Pair> pairs = pairs_of(b.components);
  rng.shuffle(pairs);
  // Nets of 2 to 8 pins, cut in order: the sizes are drawn until the pins
  // are used up, the last net taking what is left (at least 2).
  std::vector<std::size_t> sizes;
  for (std::size_t left = pairs.size(); left > 0;) {
    std::size_t size = 2 + static_cast<std::size_t>(rng.below(7));
    if (left < size + 2) size = left;
    sizes.push_back(size);
    left -= size;
  }
  b.ref = cut_into_nets(pairs, sizes);
  for (std::size_t i = 0; i < b.ref.size(); ++i) b.ref[i].name = signal_name(i, rng);
  const std::size_t k = b.ref.size() / 1000;
  // missing, extra, split, joined, moved, dropped, added, renamed
  const Differences d{k / 2, k / 2, k, k, 5 * k, k, k, 10 * k};
  b.test = derive_test(b.ref, 0, d, maker, rng);
  scramble(b.test, false, rng);
  return b;
}

}  // namespace

bool needs_no_net_limit(DiffShape shape) { return shape == DiffShape::kManyNets; }

std::optional<DiffShape> diff_shape_named(std::string_view name) {
  for (const auto& entry : kShapeNames) {
    if (entry.second == name) return entry.first;
  }
  return std::nullopt;
}

std::string_view diff_shape_names() {
  return "board components bigparts joined absorbed shuffled manynets";
}

Board make_diff_board(DiffShape shape, std::uint64_t pins) {
  // The shuffled shape has the pairs of the joined one.
  const DiffShape seed_shape = shape == DiffShape::kJoinedShuffled ? DiffShape::kJoined : shape;
  Prng rng(kSeed ^ (static_cast<std::uint64_t>(seed_shape) << 56) ^ pins);
  switch (shape) {
    case DiffShape::kBoard:
      return make_board(pins, rng);
    case DiffShape::kComponents:
      return make_components(pins, rng);
    case DiffShape::kBigParts:
      return make_big_parts(pins, rng);
    case DiffShape::kJoined:
      return make_joined(pins, rng);
    case DiffShape::kAbsorbed:
      return make_absorbed(pins, rng);
    case DiffShape::kJoinedShuffled: {
      Board b = make_joined(pins, rng);
      rng.shuffle(b.ref.front().pairs);  // the large net
      return b;
    }
    case DiffShape::kManyNets:
      return make_many_nets(pins, rng);
  }
  return {};
}

NativeStyle test_style(DiffShape shape) {
  switch (shape) {
    case DiffShape::kBoard:
      return {"\r\n", 80};  // a DOS file, as a schematic program writes it
    case DiffShape::kComponents:
    case DiffShape::kAbsorbed:
    case DiffShape::kManyNets:  // as linkport writes it
      return {"\n", 80};
    case DiffShape::kBigParts:
    case DiffShape::kJoined:
    case DiffShape::kJoinedShuffled:
      break;
  }
  return {"\n", 0};
}

NativeStyle ref_style(DiffShape shape) {
  switch (shape) {
    case DiffShape::kBoard:
    case DiffShape::kComponents:
    case DiffShape::kJoined:
    case DiffShape::kJoinedShuffled:
      return {"\n", 80};
    case DiffShape::kManyNets:
      return {"\r\n", 80};
    case DiffShape::kBigParts:
    case DiffShape::kAbsorbed:
      break;
  }
  return {"\n", 0};
}

}  // namespace bench
