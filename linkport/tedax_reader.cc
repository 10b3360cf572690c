#include "linkport/tedax_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

// A conn line has four fields; one more tells a line that has too many.
constexpr int kMaxFields = 5;

// The fields of one line, at most kMaxFields of them; `count` is how many were
// found, so a line with more fields than that counts kMaxFields. Fields with
// escapes are unescaped into `unescaped`, which must not change while the
// fields are used.
struct Fields {
  std::string_view text[kMaxFields];
  int count = 0;
};

char unescape(char c) {
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    default: return c;
  }
}

// Cuts `line` into fields; `line` has no leading blanks and is not empty.
void split_line(std::string_view line, std::string& unescaped, Fields& fields) {
  fields.count = 0;
  if (std::memchr(line.data(), '\\', line.size()) == nullptr) {
    FieldCursor cursor(line);
    std::string_view field;
    while (fields.count < kMaxFields && cursor.next(field)) fields.text[fields.count++] = field;
    return;
  }
  // Sized once, so that the fields' views stay valid while it is filled.
  unescaped.assign(line.size(), '\0');
  std::size_t out = 0;
  std::size_t at = 0;
  while (fields.count < kMaxFields) {
    while (at < line.size() && is_blank(line[at])) ++at;
    if (at == line.size()) return;
    const std::size_t start = out;
    while (at < line.size() && !is_blank(line[at])) {
      char c = line[at++];
      // A backslash at the very end of the line has nothing to escape and
      // stays as it is.
      if (c == '\\' && at < line.size()) c = unescape(line[at++]);
      unescaped[out++] = c;
    }
    fields.text[fields.count++] = std::string_view(unescaped).substr(start, out - start);
  }
}

std::string_view without_indentation(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && is_blank(line[at])) ++at;
  return line.substr(at);
}

}  // namespace

void read_tedax(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  ScatteredNets nets(writer, warnings, in.size_hint());
  enum class Place { kOutside, kNetlist, kOtherBlock };
  std::string spare;
  std::string unescaped;
  std::string other_type;  // the type of the other block that is open
  std::string_view line;
  Fields fields;
  Place place = Place::kOutside;
  std::uint64_t input_line = 0;
  while (read_text_line_view(in, spare, line)) {
    ++input_line;
    line = without_indentation(line);
    if (line.empty() || line[0] == '#') continue;
    // Outside a netlist block only begin and end lines count.
    if (place != Place::kNetlist && line[0] != 'b' && line[0] != 'e') continue;
    split_line(line, unescaped, fields);
    const std::string_view command = fields.text[0];
    if (place == Place::kNetlist) {
      if (command == "conn") {
        if (fields.count != 4) syntax_error(input_line);
        nets.add_pin(fields.text[1], fields.text[2], fields.text[3], input_line);
      } else if (command == "end" && fields.count >= 2 && fields.text[1] == "netlist") {
        place = Place::kOutside;
      } else if (command == "begin") {
        syntax_error(input_line);
      }
    } else if (command == "begin" && fields.count >= 2) {
      if (fields.text[1] == "netlist" && fields.count >= 3 && fields.text[2] == "v1") {
        place = Place::kNetlist;
      } else {
        place = Place::kOtherBlock;
        other_type.assign(fields.text[1]);
      }
    } else if (place == Place::kOtherBlock && command == "end" && fields.count >= 2 &&
               fields.text[1] == other_type) {
      place = Place::kOutside;
    }
  }
  if (place == Place::kNetlist) syntax_error(input_line);
  nets.write_nets();
}

}  // namespace linkport
