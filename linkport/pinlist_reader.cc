#include "linkport/pinlist_reader.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_index.h"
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
    const std::size_t net = net_index_.find_or_add(
        name, nets_.size(), [this](std::size_t kept) { return nets_[kept].name; });
    if (net == nets_.size()) nets_.push_back(Net{names_.emplace_back(name), {}});
    return nets_[net];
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
  common::TextIndex net_index_;
};

}  // namespace

void read_pinlist(common::ByteSource& in, std::string& line, NetlistWriter& writer,
                  common::Output& warnings) {
  PinListReader(in, writer, warnings).run(line);
}

}  // namespace linkport
