#include "linkport/pinlist_reader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "linkport/failures.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

constexpr int kMaxFields = 7;

// Field numbers of a PIN line.
constexpr int kNetField = 2;
constexpr int kPinField = 6;

// A component or pin number of at most kMaxPartLength characters, kept in
// place.
struct Part {
  std::array<char, kMaxPartLength> text{};
  std::uint8_t length = 0;
  std::string_view view() const { return std::string_view(text.data(), length); }
  void assign(std::string_view part) {
    part.copy(text.data(), part.size());
    length = static_cast<std::uint8_t>(part.size());
  }
};

// One pin kept for output: its number, and its component as a number into
// the reader's components, in 40 bits (more components than that would not
// fit in memory), so that a pin takes 20 bytes.
class Pin {
 public:
  Pin(std::size_t component, std::string_view number)
      : component_low_(static_cast<std::uint32_t>(component)),
        component_high_(static_cast<std::uint8_t>(static_cast<std::uint64_t>(component) >> 32)),
        length_(static_cast<std::uint8_t>(number.size())) {
    number.copy(number_.data(), number.size());
  }
  std::size_t component() const {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(component_high_) << 32 |
                                    component_low_);
  }
  std::string_view number() const { return std::string_view(number_.data(), length_); }

 private:
  std::uint32_t component_low_;
  std::uint8_t component_high_;
  std::uint8_t length_;
  std::array<char, kMaxPartLength> number_;
};

// The pins of a net are spread over the file; each net collects its own, in
// input order, so that writing them out reads each net's pins in a row.
struct Net {
  std::string_view name;  // inside the reader's names
  std::vector<Pin> pins;
};

// Finds a net by its name. Open addressing over a power-of-two table of
// (hash, net) slots, grown to keep it at most half full, so that a lookup
// mostly reads one slot and compares one name.
class NetIndex {
 public:
  static constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

  NetIndex() : slots_(std::size_t{1} << kInitialBits) {}

  static std::uint64_t hash(std::string_view text) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = text.size() * kMultiplier;
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; left -= 8, p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      h = (h ^ word) * kMultiplier;
      h ^= h >> 29;
    }
    if (left > 0) {
      // The last bytes, read without a copy: with 8 or more before them,
      // as the word that ends the text, which overlaps the last one taken.
      std::uint64_t word;
      if (text.size() >= 8) {
        std::memcpy(&word, text.data() + text.size() - 8, 8);
      } else if (left >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + left - 4, 4);
        word = low | static_cast<std::uint64_t>(high) << 32;
      } else {
        word = static_cast<unsigned char>(p[0]) |
               static_cast<std::uint64_t>(static_cast<unsigned char>(p[left / 2])) << 8 |
               static_cast<std::uint64_t>(static_cast<unsigned char>(p[left - 1])) << 16;
      }
      h = (h ^ word) * kMultiplier;
      h ^= h >> 29;
    }
    return h * kMultiplier;
  }

  // The net whose name is `name` (its hash `h`), with `name_of(net)` giving
  // each kept net's name, or kAbsent.
  template <typename NameOf>
  std::size_t find(std::string_view name, std::uint64_t h, const NameOf& name_of) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(h);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.net == kAbsent) return kAbsent;
      if (slot.hash == h && name_of(slot.net) == name) return slot.net;
    }
  }

  // Files `net` under hash `h`; the name must not be filed yet.
  void add(std::uint64_t h, std::size_t net) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    place(h, net);
    ++used_;
  }

 private:
  static constexpr int kInitialBits = 10;

  struct Slot {
    std::uint64_t hash = 0;
    std::size_t net = kAbsent;
  };

  void place(std::uint64_t h, std::size_t net) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(h);
    while (slots_[i].net != kAbsent) i = (i + 1) & mask;
    slots_[i] = Slot{h, net};
  }

  // A hash's first slot, from its top bits: the multiplies mix the most
  // into those.
  std::size_t home(std::uint64_t h) const { return static_cast<std::size_t>(h >> (64 - bits_)); }

  void grow() {
    ++bits_;
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.net != kAbsent) place(slot.hash, slot.net);
    }
  }

  int bits_ = kInitialBits;  // slots_ holds 2 to this power
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

class PinListReader {
 public:
  PinListReader(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings)
      : in_(in), writer_(writer), warnings_(warnings) {}

  void run(std::string& line) {
    std::string_view text = line;
    do {
      process_line(text);
    } while (read_text_line_view(in_, line, text));
    // An input that failed to read ended early: its nets are not all there,
    // so none is written (the conversion reports the read error).
    if (!in_.read_failed()) write_nets();
  }

 private:
  std::string_view field(int n) const { return n < count_ ? fields_[n] : std::string_view(); }

  void process_line(std::string_view line) {
    ++input_line_;
    // A line without blanks or quotes is cut where it lies.
    if (!split_plain_fields(line, fields_, count_, kMaxFields, separators_, false)) {
      split_with_rules(line);
    }
    if (count_ == 0) return;

    // Only the symbol block matters: a ")" outside a symbol closes the
    // drawing or, with none open, is passed over (a pin list ends with one
    // after its SIG lines), and neither changes what a later line means.
    const std::string_view first = fields_[0];
    if (first == "(SYM" || first == ")") {
      symbol_open_ = first == "(SYM";
      has_component_ = false;
    } else if (symbol_open_ && first == "DATA" && field(1) == "2") {
      name_component();
    } else if (count_ >= kMaxFields && first == "PIN") {
      take_pin();
    }
  }

  // As in the NETLIST forms, the line loses its blanks before it is cut, so
  // every field is ready to be written as it stands.
  void split_with_rules(std::string_view line) {
    if (line.data() != spare_.data()) spare_.assign(line);
    trim_blanks(spare_.data());
    blanks_to_underscores(spare_.data());
    char* fields[kMaxFields] = {};
    count_ = split_fields(spare_.data(), fields, nullptr, kMaxFields, separators_);
    for (int i = 0; i < count_; ++i) fields_[i] = fields[i];
  }

  void name_component() {
    const std::string_view name = field(2);
    if (!is_valid_part(name)) syntax_error(input_line_);
    component_ = components_.size();
    components_.emplace_back().assign(name);
    has_component_ = true;
  }

  void take_pin() {
    if (!has_component_) syntax_error(input_line_);
    const std::string_view net = field(kNetField);
    if (net.empty() || net == "#f") return;  // a pin on no net
    if (net.size() > kMaxNameLength) syntax_error(input_line_);
    Net& entry = net_named(net);
    const std::string_view number = field(kPinField);
    if (number == "unknown") {
      warn_unnumbered(net);
      return;
    }
    if (!is_valid_part(number)) syntax_error(input_line_);

    entry.pins.emplace_back(component_, number);
  }

  // The net of that name, made when the name is new. Looking a name up
  // copies nothing: the index names nets, and each net a name kept in
  // `names_`.
  Net& net_named(std::string_view name) {
    const std::uint64_t h = NetIndex::hash(name);
    const std::size_t found =
        net_index_.find(name, h, [this](std::size_t net) { return nets_[net].name; });
    if (found != NetIndex::kAbsent) return nets_[found];
    const std::string_view kept = names_.emplace_back(name);
    net_index_.add(h, nets_.size());
    return nets_.emplace_back(Net{kept, {}});
  }

  void warn_unnumbered(std::string_view net) {
    std::string text = "warning: line " + std::to_string(input_line_) + ": pin of ";
    text += components_[component_].view();
    text += " on net ";
    text += net;
    text += " has no number, left out\n";
    warnings_.write(text);
    warnings_.flush();
  }

  // Writes every net that kept a pin: a net whose pins were all left out
  // would be a name with no connection.
  void write_nets() {
    for (const Net& net : nets_) {
      if (net.pins.empty()) continue;
      for (const Pin& pin : net.pins) {
        writer_.write_pair(components_[pin.component()].view(), pin.number());
      }
      writer_.write_net_name(net.name);
    }
  }

  common::ByteSource& in_;
  NetlistWriter& writer_;
  common::Output& warnings_;
  const FieldSeparators separators_{","};
  std::string spare_;  // a line that the full rules cut in place
  std::string_view fields_[kMaxFields] = {};
  int count_ = 0;
  std::uint64_t input_line_ = 1;  // the header
  bool symbol_open_ = false;
  bool has_component_ = false;  // the open symbol's DATA,2 has been read
  std::size_t component_ = 0;   // the component it names
  // Every symbol's component, in a row: writing a net reads those of its
  // pins in file order, so their names are mostly at hand.
  std::vector<Part> components_;
  std::vector<Net> nets_;
  std::deque<std::string> names_;  // never moved, so views of them stay valid
  NetIndex net_index_;
};

}  // namespace

void read_pinlist(common::ByteSource& in, std::string& line, NetlistWriter& writer,
                  common::Output& warnings) {
  PinListReader(in, writer, warnings).run(line);
}

}  // namespace linkport
