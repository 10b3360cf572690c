#include "linkport/telesis_reader.h"

#include <cstdint>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/marked_lines.h"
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

// The lines of a Telesis netlist, for MarkedLines.
struct Telesis {
  // Where the lines stand: in the nets' section or not, within a net whose
  // last line of pins ended in "," (kGoesOn), or past the end of the file.
  enum Place : std::uint64_t { kOutside, kInNets, kGoesOn, kEnded };
  static constexpr std::uint64_t kFirst = kOutside;

  // Reads the lines into `nets`, from `place` on.
  template <typename Nets>
  static void read_lines(TrimmedLines& lines, Nets& nets, std::uint64_t& place);

  // Chunks mostly begin in the nets' section, within a net where the line
  // before ended in ",".
  static std::uint64_t assumed(std::string_view before) {
    const std::string_view line = threaded::last_line(before, true);
    return !line.empty() && line.back() == ',' ? kGoesOn : kInNets;
  }
};

template <typename Nets>
void Telesis::read_lines(TrimmedLines& lines, Nets& nets, std::uint64_t& place) {
  std::string_view line;
  while (lines.next(line)) {
    if (line.empty()) continue;
    // A net's name may begin with "$" too, but a net's line holds a ";".
    if (line[0] == '$' && line.find(';') == std::string_view::npos) {
      if (place == kGoesOn) nets.end_net();
      if (is_keyword(line, "$END")) {
        place = kEnded;
        return;
      }
      place = is_keyword(line, "$NETS") ? kInNets : kOutside;
      continue;
    }
    if (place == kOutside) continue;
    std::string_view pins = line;
    if (place != kGoesOn) {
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
    if (line.back() == ',') {
      place = kGoesOn;
    } else {
      nets.end_net();
      place = kInNets;
    }
  }
}

}  // namespace

void read_telesis(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  MarkedLines<Telesis>::read(in, writer, warnings);
}

}  // namespace linkport
