#include "linkport/netlist_writer.h"

namespace linkport {

namespace {
constexpr int kLineWidth = 80;

// True when the native reader would find a backslash directly before a line
// end written right after `text`: the text ends in a backslash, or in a
// backslash and a carriage return, which the line feed after it makes a CR LF
// line end.
bool ends_in_backslash(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return !text.empty() && text.back() == '\\';
}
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
  last_ends_in_backslash_ = ends_in_backslash(pin);
  check();
}

void NetlistWriter::write_net_name(std::string_view name) {
  const int guard = ends_in_backslash(name) ? 1 : 0;
  const int indent = wrap_ == NameWrap::kOneBlank ? 1 : 2;  // of a wrapped name
  // A wrap that would not make the name's line shorter is not made: only a
  // 78-character name with its guard blank, in the DuNMAR layout, at the
  // start of a net, is too long for the line either way.
  if (static_cast<long long>(name.size()) + guard + out_column_ + 2 > kLineWidth &&
      out_column_ + 2 > indent) {
    write(" \\");
    write(common::kLineEnd);
    write(indent == 1 ? " " : "  ");
  } else {
    write("  ");
  }
  write(name);
  last_ends_in_backslash_ = guard != 0;
  end_line();
  check();
}

void NetlistWriter::end_net_line() {
  end_line();
  check();
}

void NetlistWriter::end_line() {
  if (last_ends_in_backslash_) out_.put(' ');
  write(common::kLineEnd);
  last_ends_in_backslash_ = false;
  out_column_ = 0;
  pairs_on_line_ = 0;
}

}  // namespace linkport
