#ifndef LINKDIFF_DIFFERENCE_REPORT_H_
#define LINKDIFF_DIFFERENCE_REPORT_H_

#include <cstdint>
#include <string_view>

#include "common/output.h"
#include "linkdiff/connection_store.h"

namespace linkdiff {

// How a report entry designates a net: by a net name, or by one record of
// the net, shown as its component and pin in angle brackets (<U3 4>).
struct NetLabel {
  static NetLabel of_name(std::string_view text) { return NetLabel{true, text, kNoRecord}; }
  static NetLabel of_pin(RecordId record) { return NetLabel{false, {}, record}; }
  bool is_name;
  std::string_view name;
  RecordId record;
};

// Writes the difference report, line by line, each ending in
// common::kLineEnd:
//
//   Test file:  TEST
//   Ref. file:  REFERENCE
//   (an empty line)
//   Missing networks:
//   Extra networks:
//   Missing connections (opens):
//   Extra connections (shorts):
//
// each heading followed by its entries, and each entry line beginning with
// two blanks. Texts appear as the reader stored them. The writer counts the
// entries, so that the caller can tell an empty report from one that lists
// differences.
class DifferenceReport {
 public:
  DifferenceReport(common::Output& out, const ConnectionStore& store);

  // The two header lines and the empty line.
  void write_header(std::string_view test_name, std::string_view reference_name);

  // A section heading such as "Missing networks:".
  void write_heading(std::string_view heading);

  // The entry of a net of `side` whose pins the other file lacks entirely:
  // its name, or else all its pins on one line in list order, each as
  // "  <COMPONENT PIN>".
  void report_whole_net(Side side, NetNumber net);

  // The entry of a join: "  LEFT  RIGHT".
  void report_join(NetLabel left, NetLabel right);

  // The closing notice of a report that the comparison could not complete:
  // an empty line, then "Error report is incomplete.".
  void write_incomplete_notice();

  std::uint64_t entries() const { return entries_; }

 private:
  void write_label(NetLabel label);

  common::Output& out_;
  const ConnectionStore& store_;
  std::uint64_t entries_ = 0;
};

}  // namespace linkdiff

#endif  // LINKDIFF_DIFFERENCE_REPORT_H_
