#include "linkport/pads_reader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"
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

}  // namespace

void read_pads(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  BlockNets nets(writer, warnings, in.size_hint());
  enum class Place { kPassedOver, kNetSection, kSignal };
  TrimmedLines lines(in);
  std::string_view line;
  Place place = Place::kPassedOver;
  while (lines.next(line)) {
    if (!line.empty() && line[0] == '*') {
      std::string_view rest;
      const Keyword keyword = keyword_of(line, rest);
      // Every keyword but a remark ends the signal before it.
      if (place == Place::kSignal && keyword != Keyword::kRemark) {
        nets.end_net();
        place = Place::kNetSection;
      }
      switch (keyword) {
        case Keyword::kNet:
          place = Place::kNetSection;
          break;
        case Keyword::kSignal: {
          if (place == Place::kPassedOver) break;
          FieldCursor cursor(rest);
          std::string_view name;
          if (!cursor.next(name)) syntax_error(lines.number());
          nets.begin_net();
          nets.name_net(name, lines.number());
          place = Place::kSignal;
          break;
        }
        case Keyword::kRemark:
          break;
        case Keyword::kEnd:
          return;
        case Keyword::kOther:
          place = Place::kPassedOver;
          break;
      }
      continue;
    }
    if (place == Place::kPassedOver) continue;
    FieldCursor cursor(line);
    std::string_view field;
    while (cursor.next(field)) {
      std::string_view component;
      std::string_view pin;
      if (place != Place::kSignal || !split_at_last(field, '.', component, pin)) {
        syntax_error(lines.number());
      }
      nets.add_pin(component, pin, lines.number());
    }
  }
  syntax_error(std::max<std::uint64_t>(lines.number(), 1));
}

}  // namespace linkport
