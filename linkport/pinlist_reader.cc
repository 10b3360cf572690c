#include "linkport/pinlist_reader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "linkport/failures.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

constexpr int kMaxFields = 7;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Field numbers of a PIN line.
constexpr int kNetField = 2;
constexpr int kPinField = 6;

// One pin kept for output.
struct Pin {
  std::size_t component;  // index into the components
  std::array<char, kMaxPartLength> number{};
  std::uint8_t length = 0;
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
    do {
      process_line(line);
    } while (read_text_line(in_, line));
    // An input that failed to read ended early: its nets are not all there,
    // so none is written (the conversion reports the read error).
    if (!in_.read_failed()) write_nets();
  }

 private:
  const char* field(int n) const { return n < count_ ? fields_[n] : ""; }

  bool field_is(int n, const char* text) const {
    const char* f = field(n);
    return *f == *text && std::strcmp(f, text) == 0;
  }

  void process_line(std::string& line) {
    ++input_line_;
    // As in the NETLIST forms, the line loses its blanks before it is cut,
    // so every field is ready to be written as it stands.
    trim_blanks(line.data());
    blanks_to_underscores(line.data());
    count_ = split_fields(line.data(), fields_, nullptr, kMaxFields, separators_);
    if (count_ == 0) return;

    // Only the symbol block matters: a ")" outside a symbol closes the
    // drawing or, with none open, is passed over (a pin list ends with one
    // after its SIG lines), and neither changes what a later line means.
    if (field_is(0, "(SYM") || field_is(0, ")")) {
      symbol_open_ = field_is(0, "(SYM");
      component_ = kNone;
    } else if (symbol_open_ && field_is(0, "DATA") && field_is(1, "2")) {
      name_component();
    } else if (count_ >= kMaxFields && field_is(0, "PIN")) {
      take_pin();
    }
  }

  void name_component() {
    const std::string_view name = field(2);
    if (!is_valid_part(name)) syntax_error(input_line_);
    component_ = components_.size();
    components_.emplace_back(name);
  }

  void take_pin() {
    if (component_ == kNone) syntax_error(input_line_);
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

    Pin& pin = entry.pins.emplace_back();
    pin.component = component_;
    number.copy(pin.number.data(), number.size());
    pin.length = static_cast<std::uint8_t>(number.size());
  }

  // The net of that name, made when the name is new. Looking a name up
  // copies nothing: the index holds views of the names kept in `names_`.
  Net& net_named(std::string_view name) {
    auto it = net_index_.find(name);
    if (it != net_index_.end()) return nets_[it->second];
    const std::string_view kept = names_.emplace_back(name);
    net_index_.emplace(kept, nets_.size());
    return nets_.emplace_back(Net{kept, {}});
  }

  void warn_unnumbered(std::string_view net) {
    std::string text = "warning: line " + std::to_string(input_line_) + ": pin of ";
    text += components_[component_];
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
        writer_.write_pair(components_[pin.component], {pin.number.data(), pin.length});
      }
      writer_.write_net_name(net.name);
    }
  }

  common::ByteSource& in_;
  NetlistWriter& writer_;
  common::Output& warnings_;
  const FieldSeparators separators_{","};
  char* fields_[kMaxFields] = {};
  int count_ = 0;
  std::uint64_t input_line_ = 1;  // the header
  bool symbol_open_ = false;
  std::size_t component_ = kNone;  // the open symbol's, once its DATA,2 is read
  std::vector<std::string> components_;
  std::vector<Net> nets_;
  std::deque<std::string> names_;  // never moved, so views of them stay valid
  std::unordered_map<std::string_view, std::size_t> net_index_;
};

}  // namespace

void read_pinlist(common::ByteSource& in, std::string& line, NetlistWriter& writer,
                  common::Output& warnings) {
  PinListReader(in, writer, warnings).run(line);
}

}  // namespace linkport
