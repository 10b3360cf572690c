#include "linkdiff/difference_report.h"

namespace linkdiff {

TextReport::TextReport(common::Output& out, const ConnectionStore& store)
    : out_(out), store_(store) {}

void TextReport::begin(std::string_view test_name, std::string_view reference_name) {
  out_.write("Test file:  ");
  out_.write(test_name);
  out_.write(common::kLineEnd);
  out_.write("Ref. file:  ");
  out_.write(reference_name);
  out_.write(common::kLineEnd);
  out_.write(common::kLineEnd);
}

void TextReport::begin_section(Section section) {
  static constexpr std::string_view kHeadings[kSections] = {
      "Missing networks:", "Extra networks:", "Missing connections (opens):",
      "Extra connections (shorts):"};
  out_.write(kHeadings[static_cast<int>(section)]);
  out_.write(common::kLineEnd);
}

void TextReport::write_label(NetLabel label) {
  out_.write("  ");
  if (label.is_name) {
    out_.write(label.name);
    return;
  }
  out_.put('<');
  out_.write(store_.component(label.record));
  out_.put(' ');
  out_.write(store_.pin(label.record));
  out_.put('>');
}

void TextReport::report_whole_net(Side side, NetNumber net) {
  ++entries_;
  if (store_.has_name(side, net)) {
    write_label(NetLabel::of_name(store_.net_name(side, net)));
  } else {
    ConnectionStore::Walk walk = store_.walk(side, net);
    for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) write_label(NetLabel::of_pin(r));
  }
  out_.write(common::kLineEnd);
}

void TextReport::report_join(NetLabel left, NetLabel right) {
  ++entries_;
  write_label(left);
  write_label(right);
  out_.write(common::kLineEnd);
}

void TextReport::end_incomplete() {
  out_.write(common::kLineEnd);
  out_.write("Error report is incomplete.");
  out_.write(common::kLineEnd);
}

}  // namespace linkdiff
