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

// The report's four sections, in the order in which they are written.
enum class Section : std::uint8_t { kMissingNetworks, kExtraNetworks, kOpens, kShorts };
inline constexpr int kSections = 4;

// The forms in which a report can be written.
enum class ReportFormat : std::uint8_t {
  kText,  // TextReport, below
  kJson,  // JsonReport (json_report.h)
};

// What the comparison hands its findings to, in this order: begin, then for
// each section in order begin_section and its entries, then end when the
// comparison used up both netlists or end_incomplete when it did not. A
// failure may cut the order short anywhere after begin. Each writer counts
// the entries, so that the caller can tell an empty report from one that
// lists differences.
class DifferenceReport {
 public:
  DifferenceReport(const DifferenceReport&) = delete;
  DifferenceReport& operator=(const DifferenceReport&) = delete;
  virtual ~DifferenceReport() = default;

  // The names of the two files as given on the command line.
  virtual void begin(std::string_view test_name, std::string_view reference_name) = 0;

  virtual void begin_section(Section section) = 0;

  // The entry of a net of `side` whose pins the other file lacks entirely
  // (Missing or Extra networks).
  virtual void report_whole_net(Side side, NetNumber net) = 0;

  // The entry of a join (opens or shorts): `left` designates the net joined
  // so far, `right` the net that joins it.
  virtual void report_join(NetLabel left, NetLabel right) = 0;

  virtual void end() = 0;
  virtual void end_incomplete() = 0;

  std::uint64_t entries() const { return entries_; }

 protected:
  DifferenceReport() = default;
  std::uint64_t entries_ = 0;
};

// The report as text, written line by line as the comparison goes, each line
// ending in common::kLineEnd:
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
// two blanks. A whole-net entry is the net's name, or else all its pins on
// one line in list order, each as "  <COMPONENT PIN>"; a join is
// "  LEFT  RIGHT". Texts appear as the reader stored them. An incomplete
// report ends with an empty line and "Error report is incomplete.". What was
// written before a failure stays.
class TextReport final : public DifferenceReport {
 public:
  TextReport(common::Output& out, const ConnectionStore& store);

  void begin(std::string_view test_name, std::string_view reference_name) override;
  void begin_section(Section section) override;
  void report_whole_net(Side side, NetNumber net) override;
  void report_join(NetLabel left, NetLabel right) override;
  void end() override {}
  void end_incomplete() override;

 private:
  void write_label(NetLabel label);

  common::Output& out_;
  const ConnectionStore& store_;
};

}  // namespace linkdiff

#endif  // LINKDIFF_DIFFERENCE_REPORT_H_
