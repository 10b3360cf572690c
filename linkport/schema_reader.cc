#include "linkport/schema_reader.h"

#include <cstdint>
#include <string>

#include "linkport/failures.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

// Whether the line is the one character `c`.
bool is_only(const std::string& line, char c) { return line.size() == 1 && line[0] == c; }

}  // namespace

void read_schema(common::ByteSource& in, NetlistWriter& writer) {
  std::string line;
  std::string pending_name;
  bool in_block = false;
  bool expect_name = false;
  std::uint64_t input_line = 0;
  while (read_text_line(in, line)) {
    ++input_line;
    if (is_only(line, '(')) {
      // A block that no ")" has closed would run into this one.
      if (in_block) syntax_error(input_line);
      in_block = true;
      expect_name = true;
    } else if (expect_name) {
      expect_name = false;
      if (is_only(line, ')')) syntax_error(input_line);
      pending_name = clean_field(line.data());
      if (pending_name.size() > kMaxNameLength) syntax_error(input_line);
    } else if (in_block && is_only(line, ')')) {
      writer.write_net_name(pending_name);
      in_block = false;
    } else if (in_block) {
      std::size_t dash = line.find('-');
      if (dash == std::string::npos) syntax_error(input_line);
      line[dash] = '\0';
      const std::string_view component = clean_field(line.data());
      const std::string_view pin = clean_field(line.data() + dash + 1);
      if (!is_valid_part(component) || !is_valid_part(pin)) syntax_error(input_line);
      writer.write_pair(component, pin);
    }
  }
  if (in_block) syntax_error(input_line);
}

}  // namespace linkport
