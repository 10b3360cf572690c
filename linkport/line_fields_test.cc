#include "linkport/line_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linkport {
namespace {

// The fields of `line` as FieldCursor's contract gives them, a byte at a
// time.
std::vector<std::string> fields_one_by_one(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : line) {
    if (c == ' ' || c == '\t' || (separator != '\0' && c == separator)) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

// Fields of every length up to 20 with dividers at every place of the
// eight-byte words that the cursor reads, bytes with the high bit set
// among them, with and without a separator.
TEST(FieldCursorTest, FindsTheFieldsOfAnyLine) {
  std::uint64_t state = 1;
  const auto next = [&state](std::uint64_t below) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((state >> 33) % below);
  };
  const char bytes[] = {'a', 'Z', '-', ',', ' ', '\t', '\x80', '\xff', '\x1f', '!'};
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const std::size_t size = next(48);
    while (line.size() < size) {
      line.append(next(21), bytes[next(4)]);
      line.append(1 + next(3), bytes[4 + next(6)]);
    }
    for (const char separator : {'\0', ','}) {
      FieldCursor cursor(line, separator);
      std::vector<std::string> got;
      std::string_view field;
      while (cursor.next(field)) got.emplace_back(field);
      ASSERT_EQ(got, fields_one_by_one(line, separator))
          << "line \"" << line << "\", separator " << static_cast<int>(separator);
    }
  }
}

}  // namespace
}  // namespace linkport
