/*
 * Cuts each line into fields in place and applies the assignments among them to a copy of the
 * caller's settings, which replaces the original only after the input was read to its end. The
 * fields point into the line buffer, so each must be used before the next line is read.
 */
#include "linkport/defaults_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/input_file.h"

#include "linkport/text_fields.h"

namespace linkport {

namespace {

constexpr int kMaxFields = 20;

void apply_assignment(char* field, Defaults& defaults) {
  char* equals = std::strchr(field, '=');
  if (equals == nullptr) return;
  *equals = '\0';
  char* value = equals + 1;
  if (*value == '\0') return;
  const char* key = field;
  bool parenthesised = field[0] == '(';
  if (parenthesised) {
    key = field + 1;
    std::size_t length = std::strlen(value);
    // The test for an empty value came earlier, so "(net_format=)" still assigns: its value ")" is
    // cut to "".
    if (value[length - 1] == ')') value[length - 1] = '\0';
  }
  if (std::strcmp(key, "net_format") == 0) {
    defaults.net_format.assign(value);
    defaults.net_format_parenthesised = parenthesised;
  }
}

}  // namespace

std::string defaults_file_name() {
  const char* name = std::getenv("VORLEKDEF");
  return name != nullptr ? name : "vorlek.def";
}

void read_defaults(common::ByteSource& in, Defaults& defaults) {
  Defaults read = defaults;
  std::string line;
  char* fields[kMaxFields];
  while (read_text_line(in, line)) {
    int count = split_fields(line.data(), fields, nullptr, kMaxFields, "");
    for (int i = 0; i < count; ++i) apply_assignment(fields[i], read);
  }
  if (!in.read_failed()) defaults = std::move(read);
}

void read_defaults_file(Defaults& defaults) {
  std::string name = defaults_file_name();
  common::FileHandle file = common::open_input_file(name);
  if (file == nullptr) return;
  common::ByteSource in(file.get());
  read_defaults(in, defaults);
}

}  // namespace linkport
