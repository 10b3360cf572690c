#include "linkport/pads_reader.h"

#include <cstdint>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/marked_lines.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

enum class Keyword { kNet, kSignal, kRemark, kEnd, kOther };

// The keyword of a keyword line `line` (trimmed, beginning with "*"), and in
// `rest` the text after it.
Keyword keyword_of(std::string_view line, std::string_view& rest) {
  std::size_t end = 1;
  while (end < line.size() && line[end] != '*' && !is_blank(line[end])) ++end;
  const std::string_view word = line.substr(1, end - 1);
  if (end < line.size() && line[end] == '*') ++end;
  rest = line.substr(end);
  if (equals_ignoring_case(word, "SIGNAL") || equals_ignoring_case(word, "SIG")) {
    return Keyword::kSignal;
  }
  if (equals_ignoring_case(word, "NET")) return Keyword::kNet;
  if (equals_ignoring_case(word, "REMARK")) return Keyword::kRemark;
  if (equals_ignoring_case(word, "END")) return Keyword::kEnd;
  return Keyword::kOther;
}

// The lines of a PADS netlist, for MarkedLines.
struct Pads {
  // Where the lines stand; kEnded once the end of the file is read.
  enum Place : std::uint64_t { kPassedOver, kNetSection, kSignal, kEnded };
  static constexpr std::uint64_t kFirst = kPassedOver;

  // Reads the lines into `nets`, from `place` on.
  template <typename Nets>
  static void read_lines(TrimmedLines& lines, Nets& nets, std::uint64_t& place);

  // Chunks mostly begin among the pins of a signal.
  static std::uint64_t assumed(std::string_view) { return kSignal; }
};

template <typename Nets>
void Pads::read_lines(TrimmedLines& lines, Nets& nets, std::uint64_t& place) {
  std::string_view line;
  while (lines.next(line)) {
    if (!line.empty() && line[0] == '*') {
      std::string_view rest;
      const Keyword keyword = keyword_of(line, rest);
      // Every keyword but a remark ends the signal before it.
      if (place == kSignal && keyword != Keyword::kRemark) {
        nets.end_net();
        place = kNetSection;
      }
      switch (keyword) {
        case Keyword::kNet:
          place = kNetSection;
          break;
        case Keyword::kSignal: {
          if (place == kPassedOver) break;
          FieldCursor cursor(rest);
          std::string_view name;
          if (!cursor.next(name)) syntax_error(lines.number());
          nets.begin_net();
          nets.name_net(name, lines.number());
          place = kSignal;
          break;
        }
        case Keyword::kRemark:
          break;
        case Keyword::kEnd:
          place = kEnded;
          return;
        case Keyword::kOther:
          place = kPassedOver;
          break;
      }
      continue;
    }
    if (place == kPassedOver) continue;
    FieldCursor cursor(line);
    std::string_view field;
    while (cursor.next(field)) {
      std::string_view component;
      std::string_view pin;
      if (place != kSignal || !split_at_last(field, '.', component, pin)) {
        syntax_error(lines.number());
      }
      nets.add_pin(component, pin, lines.number());
    }
  }
}

}  // namespace

void read_pads(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  MarkedLines<Pads>::read(in, writer, warnings);
}

}  // namespace linkport
