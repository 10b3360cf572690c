#include "linkport/telesis_reader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

// Whether the first word of `line` is the keyword `upper`, in either case.
bool is_keyword(std::string_view line, std::string_view upper) {
  std::string_view word;
  return FieldCursor(line).next(word) && equals_ignoring_case(word, upper);
}

// Takes the name off the front of a line that begins a net, and leaves in
// `pins` the text after its ";". False when the line has no such name.
bool take_name(std::string_view line, std::string_view& name, std::string_view& pins) {
  std::size_t semicolon;
  if (line[0] == '\'' || line[0] == '"') {
    const std::size_t close = line.find(line[0], 1);
    if (close == std::string_view::npos) return false;
    name = line.substr(1, close - 1);
    const std::string_view after = trimmed(line.substr(close + 1));
    if (after.empty() || after[0] != ';') return false;
    semicolon = line.size() - after.size();
  } else {
    semicolon = line.find(';');
    if (semicolon == std::string_view::npos) return false;
    name = trimmed(line.substr(0, semicolon));
  }
  pins = line.substr(semicolon + 1);
  return true;
}

}  // namespace

void read_telesis(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  BlockNets nets(writer, warnings, in.size_hint());
  TrimmedLines lines(in);
  std::string_view line;
  bool in_nets = false;
  bool goes_on = false;  // the last line of pins ended in ","
  while (lines.next(line)) {
    if (line.empty()) continue;
    // A net's name may begin with "$" too, but a net's line holds a ";".
    if (line[0] == '$' && line.find(';') == std::string_view::npos) {
      if (goes_on) nets.end_net();
      if (is_keyword(line, "$END")) return;
      in_nets = is_keyword(line, "$NETS");
      goes_on = false;
      continue;
    }
    if (!in_nets) continue;
    std::string_view pins = line;
    if (!goes_on) {
      std::string_view name;
      if (!take_name(line, name, pins)) syntax_error(lines.number());
      nets.begin_net();
      nets.name_net(name, lines.number());
    }
    FieldCursor cursor(pins, ',');
    std::string_view field;
    while (cursor.next(field)) {
      std::string_view component;
      std::string_view pin;
      if (!split_at_last(field, '.', component, pin)) syntax_error(lines.number());
      nets.add_pin(component, pin, lines.number());
    }
    goes_on = line.back() == ',';
    if (!goes_on) nets.end_net();
  }
  syntax_error(std::max<std::uint64_t>(lines.number(), 1));
}

}  // namespace linkport
