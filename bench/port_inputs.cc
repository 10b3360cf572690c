#include "bench/port_inputs.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>
#include <vector>

#include "bench/netlist_model.h"
#include "bench/prng.h"

namespace bench {

namespace {

constexpr std::uint64_t kSeed = 0x706f7274696e7075ULL;
constexpr std::size_t kNets = 1500;
constexpr std::uint64_t kPinsPerComponent = 16;

constexpr std::array<std::pair<PortFormat, std::string_view>, 13> kFormatNames = {{
    {PortFormat::kFutureNetHeaderless, "fnh"},
    {PortFormat::kNetlist2, "fn2"},
    {PortFormat::kNetlist4, "fn4"},
    {PortFormat::kPinList, "nv2"},
    {PortFormat::kDunmar, "dnm"},
    {PortFormat::kSchema, "sch"},
    {PortFormat::kIpcD356, "d356"},
    {PortFormat::kKicad, "kicad"},
    {PortFormat::kTedax, "tdx"},
    {PortFormat::kGeda, "geda"},
    {PortFormat::kProtel, "prt"},
    {PortFormat::kPads, "asc"},
    {PortFormat::kTelesis, "tel"},
}};

// A signal's name as the FutureNet NETLIST forms hold it: a group (a bus, or
// empty) and a member. The other formats, and the native netlist of the
// headerless form, write the two joined.
struct SignalName {
  std::string group;
  std::string member;
};

// The inverse of `a` modulo `n`, where the two have no common divisor.
std::uint64_t inverse_of(std::uint64_t a, std::uint64_t n) {
  // Extended Euclid on signed values: every figure stays below n.
  std::int64_t r0 = static_cast<std::int64_t>(n), r1 = static_cast<std::int64_t>(a % n);
  std::int64_t t0 = 0, t1 = 1;
  while (r1 != 0) {
    std::int64_t q = r0 / r1;
    std::int64_t r2 = r0 - q * r1;
    std::int64_t t2 = t0 - q * t1;
    r0 = r1;
    r1 = r2;
    t0 = t1;
    t1 = t2;
  }
  if (t0 < 0) t0 += static_cast<std::int64_t>(n);
  return static_cast<std::uint64_t>(t0);
}

// The design: `pair_count` distinct pairs over components of 16 pins, handed
// out in a scrambled order by an affine permutation of the pair numbers, so
// that nothing needs to be held per pair.
class Design {
 public:
  Design(std::uint64_t pair_count, Prng& rng) : pair_count_(pair_count) {
    multiplier_ = 0x9e3779b1ULL % pair_count_;
    if (multiplier_ == 0) multiplier_ = 1;
    while (std::gcd(multiplier_, pair_count_) != 1) ++multiplier_;
    offset_ = rng.below(pair_count_);

    static constexpr std::array<std::pair<std::string_view, double>, 3> kPower = {{
        {"GND", 0.10}, {"VCC", 0.04}, {"+3V3", 0.03}}};
    static constexpr std::array<std::string_view, 4> kBuses = {"DATA", "ADDR", "DDR_DQ", "PCIE_RX"};
    std::vector<double> shares;
    for (const auto& power : kPower) shares.push_back(power.second);
    sizes_ = sizes_from_weights(static_cast<std::size_t>(pair_count_),
                                board_net_weights(shares, kNets, rng), 1);
    for (std::size_t i = 0; i < kNets; ++i) {
      if (i < kPower.size()) {
        names_.push_back({"", std::string(kPower[i].first)});
      } else if (rng.below(2) == 0) {
        names_.push_back({std::string(kBuses[rng.below(kBuses.size())]), std::to_string(i)});
      } else {
        names_.push_back({"", "NET" + std::to_string(i)});
      }
    }
  }

  const std::vector<std::size_t>& sizes() const { return sizes_; }
  const std::vector<SignalName>& names() const { return names_; }
  std::uint64_t pair_count() const { return pair_count_; }

  // The number of the pair written `order`-th: the pairs are numbered
  // component by component, 16 to a component.
  std::uint64_t number_of(std::uint64_t order) const { return (multiplier_ * order + offset_) % pair_count_; }

  // The component and pin of the pair written `order`-th.
  void pair(std::uint64_t order, std::string& component, std::string& pin) const {
    numbered_pair(number_of(order), component, pin);
  }

  // The component and pin of pair `number`.
  static void numbered_pair(std::uint64_t number, std::string& component, std::string& pin) {
    component_of(number / kPinsPerComponent, component);
    pin = std::to_string(number % kPinsPerComponent + 1);
  }

  // The name of component `c`, counted from 0.
  static void component_of(std::uint64_t c, std::string& component) {
    static constexpr std::array<std::string_view, 8> kPrefixes = {"U", "R", "C", "U", "J", "U", "L", "Q"};
    component.assign(kPrefixes[c % kPrefixes.size()]);
    component += std::to_string(c + 1);
  }

  // The net of pair `number`, found from the order in which the nets hand
  // out their pairs: the order is the inverse of number_of(), and the nets
  // take the orders in runs of their sizes.
  std::size_t net_of_number(std::uint64_t number) const {
    if (net_ends_.empty()) {
      std::uint64_t end = 0;
      for (std::size_t size : sizes_) net_ends_.push_back(end += size);
      inverse_ = inverse_of(multiplier_, pair_count_);
    }
    std::uint64_t order = (number + pair_count_ - offset_) % pair_count_ * inverse_ % pair_count_;
    return static_cast<std::size_t>(std::upper_bound(net_ends_.begin(), net_ends_.end(), order) -
                                    net_ends_.begin());
  }

 private:
  std::uint64_t pair_count_;
  std::uint64_t multiplier_ = 1;
  std::uint64_t offset_ = 0;
  std::vector<std::size_t> sizes_;
  std::vector<SignalName> names_;
  mutable std::vector<std::uint64_t> net_ends_;  // the order after each net's last pair
  mutable std::uint64_t inverse_ = 1;            // of multiplier_, modulo pair_count_
};

// The net name that the converter makes of `name` in `format`.
std::string converted_name(PortFormat format, const SignalName& name) {
  if (format == PortFormat::kNetlist2 || format == PortFormat::kNetlist4) {
    return name.group + "_" + name.member;
  }
  return name.group.empty() ? name.member : name.group + "_" + name.member;
}

// The pin list: a drawing of one symbol block per component, then a SIG line
// per net.
constexpr std::string_view kPinListHeader = "PINLIST,2\n(DRAWING,MAIN_BOARD.PIN,1-1\n";

// The symbol block of component `c`: the net of each of its pins.
void write_symbol(const Design& design, std::uint64_t c, common::Output& out) {
  std::string component;
  std::string pin;
  Design::component_of(c, component);
  out.write("(SYM,");
  out.write(std::to_string(c + 1));
  out.write("\nDATA,2,");
  out.write(component);
  out.write("\nDATA,3,PART16\n");
  const std::uint64_t end = std::min(design.pair_count(), (c + 1) * kPinsPerComponent);
  for (std::uint64_t number = c * kPinsPerComponent; number < end; ++number) {
    Design::numbered_pair(number, component, pin);
    out.write("PIN,,");
    out.write(converted_name(PortFormat::kPinList, design.names()[design.net_of_number(number)]));
    out.write(",1-1,5,23,");
    out.write(pin);
    out.put('\n');
  }
  out.write(")\n");
}

void write_pinlist_tail(const Design& design, common::Output& out) {
  out.write(")\n");
  for (const SignalName& name : design.names()) {
    const std::string net = converted_name(PortFormat::kPinList, name);
    out.write("SIG,");
    out.write(net);
    out.write(",1-1,5,");
    out.write(net);
    out.put('\n');
  }
  out.write(")\n");
}

std::uint64_t component_count(std::uint64_t pair_count) {
  return (pair_count + kPinsPerComponent - 1) / kPinsPerComponent;
}

// The native netlist that converting the pin list gives: the nets in the
// order in which their first pairs come in the list, each with its pairs in
// list order. One net's pairs are held at a time.
void write_pinlist_expected(const Design& design, NativeLineWriter& native) {
  std::vector<bool> seen(design.sizes().size());
  std::vector<std::size_t> nets_in_order;
  for (std::uint64_t number = 0; number < design.pair_count(); ++number) {
    std::size_t net = design.net_of_number(number);
    if (!seen[net]) {
      seen[net] = true;
      nets_in_order.push_back(net);
    }
  }
  std::vector<std::uint64_t> first_order(design.sizes().size());
  for (std::size_t n = 1; n < first_order.size(); ++n) {
    first_order[n] = first_order[n - 1] + design.sizes()[n - 1];
  }
  std::vector<std::uint64_t> numbers;
  std::string component;
  std::string pin;
  for (std::size_t net : nets_in_order) {
    numbers.clear();
    for (std::uint64_t k = 0; k < design.sizes()[net]; ++k) {
      numbers.push_back(design.number_of(first_order[net] + k));
    }
    std::sort(numbers.begin(), numbers.end());
    for (std::uint64_t number : numbers) {
      Design::numbered_pair(number, component, pin);
      native.pair(component, pin);
    }
    native.end(converted_name(PortFormat::kPinList, design.names()[net]));
  }
}

void write_header(PortFormat format, common::Output& out) {
  switch (format) {
    case PortFormat::kFutureNetHeaderless:
      out.write("DWG 1 MAIN_BOARD\n");
      break;
    case PortFormat::kNetlist2:
      out.write("NETLIST,2\n(DRAWING,MAIN_BOARD\n(SYM,PCB\n)\n)\n");
      break;
    case PortFormat::kNetlist4:
      out.write("NETLIST,4\n");
      break;
    case PortFormat::kDunmar:
    case PortFormat::kPinList:  // written symbol by symbol
      break;
    case PortFormat::kSchema:
      out.write("SCHEMA NETLIST OF MAIN_BOARD\n");
      break;
    case PortFormat::kIpcD356:
      out.write("C  IPC-D-356 netlist of MAIN_BOARD\nP  CODE 00\nP  UNITS CUST 0\n");
      break;
    case PortFormat::kKicad:
      out.write("(export (version \"E\")\n  (design (source \"main_board.kicad_sch\"))\n"
                "  (nets\n");
      break;
    case PortFormat::kTedax:
      out.write("tEDAx v1\nbegin netlist v1 MAIN_BOARD\n");
      break;
    case PortFormat::kProtel:
      out.write("PROTEL NETLIST 2.0\n");
      break;
    case PortFormat::kPads:
      out.write("!PADS-POWERPCB-V3.0-MILS!\n\n*NET*\n");
      break;
    case PortFormat::kTelesis:
      out.write("(netlist of MAIN_BOARD)\n$PACKAGES\n$NETS\n");
      break;
    case PortFormat::kGeda:
      break;
  }
}

// What ends the file after the last signal.
void write_trailer(PortFormat format, common::Output& out) {
  switch (format) {
    case PortFormat::kIpcD356:
      out.write("999\n");
      break;
    case PortFormat::kKicad:
      out.write("))\n");
      break;
    case PortFormat::kTedax:
      out.write("end netlist\n");
      break;
    case PortFormat::kPads:
      out.write("*END*\n");
      break;
    case PortFormat::kTelesis:
      out.write("$END\n");
      break;
    case PortFormat::kGeda:
    case PortFormat::kProtel:
    case PortFormat::kFutureNetHeaderless:
    case PortFormat::kNetlist2:
    case PortFormat::kNetlist4:
    case PortFormat::kPinList:
    case PortFormat::kDunmar:
    case PortFormat::kSchema:
      break;
  }
}

// `text` padded with blanks to `width` columns.
void write_column(std::string_view text, std::size_t width, common::Output& out) {
  out.write(text);
  for (std::size_t i = text.size(); i < width; ++i) out.put(' ');
}

// The component as an IPC-D-356 record holds it: its 6 columns fit a
// component number of up to 5 digits after the letter; beyond that the
// number is written in base 36 after a "Z", which no decimal name holds, so
// that every component keeps a name of its own (writers cut longer names).
std::string ipc_component(const std::string& component) {
  if (component.size() <= 6) return component;
  std::uint64_t number = std::stoull(component.substr(1));
  std::string digits;
  for (; number > 0; number /= 36) digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[number % 36]);
  return component.substr(0, 1) + "Z" + digits;
}

// The component as the converter writes it for `format`.
std::string converted_component(PortFormat format, const std::string& component) {
  return format == PortFormat::kIpcD356 ? ipc_component(component) : component;
}

// An IPC-D-356 through-hole test record of the net, as board programs write
// them: the net in columns 4 to 17, the reference designator in 21 to 26, the
// pin in 28 to 31, then the hole, access and position fields.
void write_ipc_record(std::string_view net, std::string_view component, std::string_view pin,
                      common::Output& out) {
  out.write("317");
  write_column(net, 14, out);
  out.write("   ");
  write_column(component, 6, out);
  out.put(pin.empty() ? ' ' : '-');
  write_column(pin, 4, out);
  out.write("D0280PA00X+025750Y+013750X0600Y0600R000S3\n");
}

void write_signal(PortFormat format, const SignalName& name, common::Output& out) {
  switch (format) {
    case PortFormat::kFutureNetHeaderless:
      out.write("SIG ");
      out.write(converted_name(format, name));
      out.put('\n');
      break;
    case PortFormat::kNetlist2:
      out.write("(SIG,");
      out.write(name.group);
      out.put(',');
      out.write(name.member);
      out.put('\n');
      break;
    case PortFormat::kNetlist4:
      out.write("SIG,");
      out.write(name.group);
      out.write(",1,1,");
      out.write(name.member);
      out.put('\n');
      break;
    case PortFormat::kDunmar:
    case PortFormat::kPinList:  // written symbol by symbol
      break;
    case PortFormat::kSchema:
      out.write("(\n");
      out.write(converted_name(format, name));
      out.put('\n');
      break;
    case PortFormat::kIpcD356:  // a via on the net, which is no pin
      write_ipc_record(converted_name(format, name), "VIA", "", out);
      break;
    case PortFormat::kKicad:
      out.write("    (net (code \"1\") (name \"");
      out.write(converted_name(format, name));
      out.write("\")\n");
      break;
    case PortFormat::kTedax:  // each conn line names its net
      break;
    case PortFormat::kGeda:
      out.write(converted_name(format, name));
      out.put('\t');
      break;
    case PortFormat::kProtel:
      out.write("(\n");
      out.write(converted_name(format, name));
      out.put('\n');
      break;
    case PortFormat::kPads:
      out.write("*SIGNAL* ");
      out.write(converted_name(format, name));
      out.put('\n');
      break;
    case PortFormat::kTelesis:
      out.write(converted_name(format, name));
      out.write("; ");
      break;
  }
}

void write_pin(PortFormat format, const SignalName& name, const std::string& component,
               const std::string& pin, bool first, common::Output& out) {
  switch (format) {
    case PortFormat::kFutureNetHeaderless:
      out.write("N 1 PIN I ");
      out.write(pin);
      out.put(' ');
      out.write(component);
      out.put('\n');
      break;
    case PortFormat::kNetlist2:
    case PortFormat::kNetlist4:
      out.write("PIN,1,I,");
      out.write(component);
      out.write(",1,");
      out.write(pin);
      out.put('\n');
      break;
    case PortFormat::kDunmar:
      if (!first) out.put(' ');
      out.write(component);
      out.put(' ');
      out.write(pin);
      break;
    case PortFormat::kSchema:
      out.write(component);
      out.put('-');
      out.write(pin);
      out.put('\n');
      break;
    case PortFormat::kIpcD356:
      write_ipc_record(converted_name(format, name), ipc_component(component), pin, out);
      break;
    case PortFormat::kKicad:
      out.write("      (node (ref \"");
      out.write(component);
      out.write("\") (pin \"");
      out.write(pin);
      out.write("\") (pintype \"passive\"))\n");
      break;
    case PortFormat::kTedax:
      out.write("\tconn ");
      out.write(converted_name(format, name));
      out.put(' ');
      out.write(component);
      out.put(' ');
      out.write(pin);
      out.put('\n');
      break;
    case PortFormat::kGeda:
    case PortFormat::kPads: {
      // About sixteen pins a physical line: a new one before every pin 1.
      const bool geda = format == PortFormat::kGeda;
      if (first) {
        if (!geda) out.put(' ');
      } else if (pin == "1") {
        out.write(geda ? " \\\n " : "\n ");
      } else {
        out.put(' ');
      }
      out.write(component);
      out.put(geda ? '-' : '.');
      out.write(pin);
      break;
    }
    case PortFormat::kProtel:
      out.write(component);
      out.put('-');
      out.write(pin);
      out.write(" PART16-");
      out.write(pin);
      out.write(" PASSIVE\n");
      break;
    case PortFormat::kTelesis:  // one pin a line, each line but the last ending in ","
      if (!first) out.write(",\n ");
      out.write(component);
      out.put('.');
      out.write(pin);
      break;
    case PortFormat::kPinList:  // written symbol by symbol
      break;
  }
}

void write_signal_end(PortFormat format, const SignalName& name, common::Output& out) {
  switch (format) {
    case PortFormat::kNetlist2:
    case PortFormat::kSchema:
      out.write(")\n");
      break;
    case PortFormat::kDunmar:
      out.put(' ');
      out.write(converted_name(format, name));
      out.put('\n');
      break;
    case PortFormat::kKicad:
      out.write("    )\n");
      break;
    case PortFormat::kProtel:
      out.write(")\n");
      break;
    case PortFormat::kGeda:
    case PortFormat::kPads:
    case PortFormat::kTelesis:
      out.put('\n');
      break;
    case PortFormat::kTedax:
    case PortFormat::kFutureNetHeaderless:
    case PortFormat::kNetlist4:
    case PortFormat::kIpcD356:
    case PortFormat::kPinList:  // written symbol by symbol
      break;
  }
}

// Bytes that one pin takes in `format`, on average over the pairs of a design
// of `pair_count` pairs.
double bytes_per_pin(PortFormat format, std::uint64_t pair_count) {
  constexpr std::uint64_t kSamples = 4096;
  Prng rng(kSeed);
  Design design(pair_count, rng);
  common::Output sample;
  if (format == PortFormat::kPinList) {
    // Whole symbol blocks, so that their other lines count too.
    const std::uint64_t components = component_count(pair_count);
    const std::uint64_t symbols = std::min(components, kSamples / kPinsPerComponent);
    std::uint64_t pins = 0;
    for (std::uint64_t i = 0; i < symbols; ++i) {
      const std::uint64_t c = i * (components / symbols);
      write_symbol(design, c, sample);
      pins += std::min(pair_count, (c + 1) * kPinsPerComponent) - c * kPinsPerComponent;
    }
    return static_cast<double>(sample.bytes_written()) / static_cast<double>(pins);
  }
  std::string component;
  std::string pin;
  // The net of each sampled pair, whose name the formats that name the net
  // on every pin (IPC-D-356, tEDAx) write: the nets take the pairs in runs
  // of their sizes.
  std::size_t net = 0;
  std::uint64_t net_end = design.sizes()[0];
  for (std::uint64_t i = 0; i < kSamples; ++i) {
    const std::uint64_t order = i * (pair_count / kSamples);
    while (order >= net_end && net + 1 < design.sizes().size()) net_end += design.sizes()[++net];
    design.pair(order, component, pin);
    write_pin(format, design.names()[net], component, pin, false, sample);
  }
  return static_cast<double>(sample.bytes_written()) / static_cast<double>(kSamples);
}

// Bytes of everything but the pins: the header and each signal's lines. The
// names do not depend on the number of pairs.
std::uint64_t bytes_besides_pins(PortFormat format) {
  Prng rng(kSeed);
  Design design(kNets * kPinsPerComponent, rng);
  common::Output sample;
  if (format == PortFormat::kPinList) {
    sample.write(kPinListHeader);
    write_pinlist_tail(design, sample);
    return sample.bytes_written();
  }
  write_header(format, sample);
  for (const SignalName& name : design.names()) {
    write_signal(format, name, sample);
    write_signal_end(format, name, sample);
  }
  write_trailer(format, sample);
  return sample.bytes_written();
}

}  // namespace

std::optional<PortFormat> port_format_named(std::string_view name) {
  for (const auto& entry : kFormatNames) {
    if (entry.second == name) return entry.first;
  }
  return std::nullopt;
}

std::string_view port_format_names() {
  return "fnh fn2 fn4 nv2 dnm sch d356 kicad tdx geda prt asc tel";
}

std::string_view port_option(PortFormat format) {
  switch (format) {
    case PortFormat::kFutureNetHeaderless:
    case PortFormat::kNetlist2:
    case PortFormat::kNetlist4:
    case PortFormat::kPinList:
      return "-f";
    case PortFormat::kDunmar:
      return "-h";
    case PortFormat::kIpcD356:
      return "-i";
    case PortFormat::kKicad:
      return "-k";
    case PortFormat::kTedax:
      return "-t";
    case PortFormat::kGeda:
      return "-g";
    case PortFormat::kProtel:
      return "-p";
    case PortFormat::kPads:
      return "-d";
    case PortFormat::kTelesis:
      return "-e";
    case PortFormat::kSchema:
      break;
  }
  return "-s";
}

void write_port_input(PortFormat format, std::uint64_t bytes, common::Output& input,
                      common::Output* expected) {
  // The widths of the component numbers depend on the number of pairs, so
  // two refinements settle it.
  std::uint64_t overhead = bytes_besides_pins(format);
  std::uint64_t pin_bytes = bytes > overhead ? bytes - overhead : 0;
  std::uint64_t pair_count = std::max<std::uint64_t>(kNets, pin_bytes / 20);
  for (int round = 0; round < 2; ++round) {
    pair_count = std::max<std::uint64_t>(
        kNets, static_cast<std::uint64_t>(static_cast<double>(pin_bytes) / bytes_per_pin(format, pair_count)));
  }

  Prng rng(kSeed);
  Design design(pair_count, rng);
  NativeLineWriter native(expected != nullptr ? *expected : input, common::kLineEnd, 80);
  if (format == PortFormat::kPinList) {
    input.write(kPinListHeader);
    for (std::uint64_t c = 0; c < component_count(pair_count); ++c) write_symbol(design, c, input);
    write_pinlist_tail(design, input);
    if (expected != nullptr) write_pinlist_expected(design, native);
    return;
  }
  write_header(format, input);
  std::uint64_t order = 0;
  std::string component;
  std::string pin;
  for (std::size_t n = 0; n < kNets; ++n) {
    const SignalName& name = design.names()[n];
    write_signal(format, name, input);
    for (std::size_t k = 0; k < design.sizes()[n]; ++k) {
      design.pair(order++, component, pin);
      write_pin(format, name, component, pin, k == 0, input);
      if (expected != nullptr) native.pair(converted_component(format, component), pin);
    }
    write_signal_end(format, name, input);
    if (expected != nullptr) native.end(converted_name(format, name));
  }
  write_trailer(format, input);
}

}  // namespace bench
