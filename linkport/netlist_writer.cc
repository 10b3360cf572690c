#include "linkport/netlist_writer.h"


namespace linkport {

namespace {
constexpr int kLineWidth = 80;
}  // namespace

void NetlistWriter::write_pair(std::string_view component, std::string_view pin) {
  // The 5 makes room for the separator ahead of the pair and for the " \" of
  // a continuation after it, whether or not either comes.
  if (static_cast<long long>(component.size() + pin.size()) + out_column_ + 5 > kLineWidth) {
    write(" \\");
    write(common::kLineEnd);
    write("  ");
    out_column_ = 2;
    pairs_on_line_ = 0;
  }
  if (pairs_on_line_ != 0) {
    write("  ");
    out_column_ += 2;
  }
  ++pairs_on_line_;
  write(component);
  out_.put(' ');
  write(pin);
  out_column_ += static_cast<int>(component.size() + 1 + pin.size());
  check();
}

void NetlistWriter::write_net_name(std::string_view name) {
  if (static_cast<long long>(name.size()) + out_column_ + 2 > kLineWidth) {
    write(" \\");
    write(common::kLineEnd);
    write(wrap_ == NameWrap::kOneBlank ? " " : "  ");
  } else {
    write("  ");
  }
  write(name);
  write(common::kLineEnd);
  reset_counters();
  check();
}

void NetlistWriter::end_net_line() {
  write(common::kLineEnd);
  reset_counters();
  check();
}

}  // namespace linkport
