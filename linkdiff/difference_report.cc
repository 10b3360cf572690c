#include "linkdiff/difference_report.h"

namespace linkdiff {

DifferenceReport::DifferenceReport(common::Output& out, const ConnectionStore& store)
    : out_(out), store_(store) {}

void DifferenceReport::write_header(std::string_view test_name, std::string_view reference_name) {
  out_.write("Test file:  ");
  out_.write(test_name);
  out_.write(common::kLineEnd);
  out_.write("Ref. file:  ");
  out_.write(reference_name);
  out_.write(common::kLineEnd);
  out_.write(common::kLineEnd);
}

void DifferenceReport::write_heading(std::string_view heading) {
  out_.write(heading);
  out_.write(common::kLineEnd);
}

void DifferenceReport::write_label(NetLabel label) {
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

void DifferenceReport::report_whole_net(Side side, NetNumber net) {
  ++entries_;
  if (store_.has_name(side, net)) {
    write_label(NetLabel::of_name(store_.net_name(side, net)));
  } else {
    ConnectionStore::Walk walk = store_.walk(side, net);
    for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) write_label(NetLabel::of_pin(r));
  }
  out_.write(common::kLineEnd);
}

void DifferenceReport::report_join(NetLabel left, NetLabel right) {
  ++entries_;
  write_label(left);
  write_label(right);
  out_.write(common::kLineEnd);
}

void DifferenceReport::write_incomplete_notice() {
  out_.write(common::kLineEnd);
  out_.write("Error report is incomplete.");
  out_.write(common::kLineEnd);
}

}  // namespace linkdiff
