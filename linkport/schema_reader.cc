#include "linkport/schema_reader.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "linkport/failures.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

constexpr std::size_t kMaxNameLength = 78;
constexpr std::size_t kMaxTokenLength = 12;

// Trims a component or pin and checks its length; returns the length.
std::size_t clean_token(char* token, std::uint64_t line) {
  trim_blanks(token);
  std::size_t length = std::strlen(token);
  if (length == 0 || length > kMaxTokenLength) syntax_error(line);
  blanks_to_underscores(token);
  return length;
}

}  // namespace

void read_schema(common::ByteSource& in, NetlistWriter& writer) {
  std::string line;
  std::string pending_name;
  bool in_block = false;
  bool expect_name = false;
  std::uint64_t input_line = 0;
  while (read_text_line(in, line)) {
    ++input_line;
    if (line == "(") {
      // A block that no ")" has closed would run into this one.
      if (in_block) syntax_error(input_line);
      in_block = true;
      expect_name = true;
      writer.reset_counters();
    } else if (expect_name) {
      expect_name = false;
      if (line == ")") syntax_error(input_line);
      trim_blanks(line.data());
      std::size_t length = std::strlen(line.c_str());
      if (length > kMaxNameLength) syntax_error(input_line);
      pending_name.assign(line.c_str(), length);
    } else if (in_block && line == ")") {
      blanks_to_underscores(pending_name.data());
      writer.write_net_name(pending_name);
      in_block = false;
    } else if (in_block) {
      std::size_t dash = line.find('-');
      if (dash == std::string::npos) syntax_error(input_line);
      line[dash] = '\0';
      char* component = line.data();
      char* pin = line.data() + dash + 1;
      std::size_t component_length = clean_token(component, input_line);
      std::size_t pin_length = clean_token(pin, input_line);
      writer.write_pair({component, component_length}, {pin, pin_length});
    }
  }
  if (in_block) syntax_error(input_line);
}

}  // namespace linkport
