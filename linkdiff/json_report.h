#ifndef LINKDIFF_JSON_REPORT_H_
#define LINKDIFF_JSON_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/output.h"
#include "linkdiff/connection_store.h"
#include "linkdiff/difference_report.h"

namespace linkdiff {

// The options of a run, as the document states them.
struct JsonReportOptions {
  bool ignore_case = false;    // -c
  bool all_net_names = false;  // -n
  bool no_net_limit = false;   // -l
};

// The report as one JSON document (RFC 8259, UTF-8), for scripts. Its
// members, in this order:
//
//   "format": "linkdiff-report", "version": 1,
//   "test_file", "reference_file": the names as given on the command line,
//   "options": {"ignore_case", "all_net_names", "no_net_limit"}: booleans,
//   "verdict": "equal" or "different",
//   "counts": {"missing_networks", "extra_networks", "opens", "shorts"}: the
//             number of entries in each section,
//   "missing_networks", "extra_networks", "opens", "shorts": arrays of the
//             entries, each in the order of the text report.
//
// A whole-net entry is {"name": NAME or null, "pins": [["U4","2"], ...]}
// with every pin of the net in the text report's order, also where the text
// shows the name alone. A join is {"left": LABEL, "right": LABEL}, a LABEL
// being {"net": NAME} or {"pin": [COMPONENT, PIN]}, the labels that the text
// shows. Names and pins are the reader's bytes 33 to 126; file names are
// written as append_json_string does. Lines end in common::kLineEnd; so does
// the document.
//
// The document is built in memory and written to `out` only by end(), once
// the comparison is complete: a run that fails, or whose comparison leaves a
// net behind (end_incomplete), writes nothing.
class JsonReport final : public DifferenceReport {
 public:
  JsonReport(common::Output& out, const ConnectionStore& store, const JsonReportOptions& options);

  void begin(std::string_view test_name, std::string_view reference_name) override;
  void begin_section(Section section) override;
  void report_whole_net(Side side, NetNumber net) override;
  void report_join(NetLabel left, NetLabel right) override;
  void end() override;
  void end_incomplete() override {}

 private:
  void begin_entry();
  void end_section();
  void append_pin(RecordId record);
  void append_label(NetLabel label);

  common::Output& out_;
  const ConnectionStore& store_;
  const JsonReportOptions options_;
  std::string test_name_;
  std::string reference_name_;
  std::string sections_;  // the four arrays as far as written
  int section_ = -1;      // the section being written
  std::uint64_t counts_[kSections] = {};
};

// Appends `bytes` to `json` as a JSON string in double quotes. '"' and '\'
// are escaped with a backslash and the bytes 0 to 31 as \u00XX; sequences of
// valid UTF-8 stand as they are, and every other byte b is written as \u00XX
// with the two lower-case hex digits of b, the character U+00XX (so that the
// byte 0xE9 of a Latin-1 file name reads as U+00E9).
void append_json_string(std::string& json, std::string_view bytes);

}  // namespace linkdiff

#endif  // LINKDIFF_JSON_REPORT_H_
