#ifndef FUZZ_REPORT_MODEL_H_
#define FUZZ_REPORT_MODEL_H_

// The entries of a difference report, read back from its text or from its
// JSON document, so that the tests and the fuzz target can check that the
// two forms of one comparison say the same.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

// A (component, pin) pair.
using ReportPin = std::pair<std::string, std::string>;

// A net label of a join: a net name, or a pin.
struct ReportLabel {
  bool is_pin = false;
  std::string name;  // when not a pin
  ReportPin pin;     // when a pin
  bool operator==(const ReportLabel& other) const {
    return is_pin == other.is_pin && name == other.name && pin == other.pin;
  }
};

// A whole-net entry. The text shows the name or, for a net without one, the
// pins: read from text, `pins` is empty when `name` is set.
struct ReportNet {
  std::optional<std::string> name;
  std::vector<ReportPin> pins;
};

struct ReportJoin {
  ReportLabel left;
  ReportLabel right;
};

struct ReportEntries {
  std::string test_file;
  std::string reference_file;
  std::vector<ReportNet> missing_networks;
  std::vector<ReportNet> extra_networks;
  std::vector<ReportJoin> opens;
  std::vector<ReportJoin> shorts;
};

// Reads a complete text report (line ends LF or CR LF). Refuses, with a
// message in `*error`, a text that is not one: no header, the four headings
// missing or out of order, an entry line that does not begin with two
// blanks or whose labels cannot be read.
std::optional<ReportEntries> read_text_report(std::string_view text, std::string* error);

// Reads a JSON report. Refuses, with a message in `*error`, a text that is
// not valid JSON (fuzz/json.h) or does not end with a line feed, and a
// document that departs from the report's shape: its members other than
// format, version, test_file, reference_file, options (ignore_case,
// all_net_names, no_net_limit, booleans), verdict, counts (the four
// sections), missing_networks, extra_networks, opens and shorts in this
// order; a count other than its section's length, a verdict other than
// "equal" exactly when every section is empty; an entry of another form.
std::optional<ReportEntries> read_json_report(std::string_view text, std::string* error);

// Where the JSON entries `json` say what the text entries `text` say: the
// same file names, and section by section the same entries in the same
// order, a whole net by its name where the text shows one and otherwise by
// no name and the same pins. Returns what differs first, or "" when nothing.
std::string difference(const ReportEntries& text, const ReportEntries& json);

}  // namespace fuzz

#endif  // FUZZ_REPORT_MODEL_H_
