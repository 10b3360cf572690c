#include "linkport/schema_reader.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

// Whether the line is the one character `c`.
bool is_only(std::string_view line, char c) { return line.size() == 1 && line[0] == c; }

// Where the dash of a pair line is, and whether the line holds a blank (and
// so needs its fields cleaned).
struct PairShape {
  std::size_t dash = std::string_view::npos;
  bool has_blank = false;
};

PairShape shape_of(std::string_view line) {
  PairShape shape;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '-' && shape.dash == std::string_view::npos) shape.dash = i;
    if (is_blank(c)) shape.has_blank = true;
  }
  return shape;
}

}  // namespace

void read_schema(common::ByteSource& in, NetlistWriter& writer) {
  std::string spare;    // a line that does not lie whole in the input's buffer
  std::string cleaned;  // a pair line with blanks, cleaned in place
  std::string_view line;
  std::string pending_name;
  bool in_block = false;
  bool expect_name = false;
  std::uint64_t input_line = 0;
  while (read_text_line_view(in, spare, line)) {
    ++input_line;
    if (is_only(line, '(')) {
      // A block that no ")" has closed would run into this one.
      if (in_block) syntax_error(input_line);
      in_block = true;
      expect_name = true;
    } else if (expect_name) {
      expect_name = false;
      if (is_only(line, ')')) syntax_error(input_line);
      pending_name.assign(line);
      pending_name.resize(clean_field(pending_name.data()).size());
      if (pending_name.size() > kMaxNameLength) syntax_error(input_line);
    } else if (in_block && is_only(line, ')')) {
      writer.write_net_name(pending_name);
      in_block = false;
    } else if (in_block) {
      const PairShape shape = shape_of(line);
      if (shape.dash == std::string_view::npos) syntax_error(input_line);
      std::string_view component = line.substr(0, shape.dash);
      std::string_view pin = line.substr(shape.dash + 1);
      if (shape.has_blank) {
        cleaned.assign(line);
        cleaned[shape.dash] = '\0';
        component = clean_field(cleaned.data());
        pin = clean_field(cleaned.data() + shape.dash + 1);
      }
      if (!is_valid_part(component) || !is_valid_part(pin)) syntax_error(input_line);
      writer.write_pair(component, pin);
    }
  }
  if (in_block) syntax_error(input_line);
}

}  // namespace linkport
