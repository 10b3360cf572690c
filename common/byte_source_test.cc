#include "common/byte_source.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace common {
namespace {

std::string drain(ByteSource& source) {
  std::string bytes;
  for (int c = source.get(); c != ByteSource::kEnd; c = source.get()) {
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

std::string read_memory(std::string_view input) {
  ByteSource source(input);
  return drain(source);
}

std::string read_file(const std::string& input) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(input.data(), 1, input.size(), file);
  std::rewind(file);
  ByteSource source(file);
  std::string bytes = drain(source);
  EXPECT_FALSE(source.read_failed());
  std::fclose(file);
  return bytes;
}

TEST(ByteSourceTest, AppliesTheDosTextRules) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\rb\r"},            // a lone carriage return stays
      {"a\r\r\n", "a\r\n"},            // only the one directly before LF goes
      {"ab\x1a", "ab"},                // Ctrl-Z as the very last byte
      {"a\x1a" "b", "a\x1a" "b"},      // Ctrl-Z elsewhere stays
      {"a\x1a\x1a", "a\x1a"},          // only the last one
      {"\x1a", ""},
      {"a\r\n\x1a", "a\n"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_memory(c.input), c.expected) << "memory input: " << c.input;
    EXPECT_EQ(read_file(c.input), c.expected) << "file input: " << c.input;
  }
}

TEST(ByteSourceTest, CrLfAcrossTheBufferBoundaryIsOneLineFeed) {
  // The buffer holds 1 MiB; put a CR LF pair and a final Ctrl-Z astride
  // every boundary of the first few refills.
  std::string input;
  std::string expected;
  for (int i = 0; i < 3 * (1 << 20) / 7; ++i) {
    input += "abcde\r\n";
    expected += "abcde\n";
  }
  input += "\x1a";
  EXPECT_EQ(read_file(input), expected);
  for (std::size_t shift = 1; shift < 3; ++shift) {
    std::string shifted = std::string(shift, 'x') + input;
    EXPECT_EQ(read_file(shifted), std::string(shift, 'x') + expected);
  }
}

TEST(ByteSourceTest, GetLineKeepsALastLineWithoutLineEnd) {
  ByteSource source(std::string_view("one\r\n\ntwo\nlast"));
  std::string line;
  ASSERT_TRUE(source.get_line(line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(source.get_line(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(source.get_line(line));
  EXPECT_EQ(line, "two");
  ASSERT_TRUE(source.get_line(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(source.get_line(line));
  EXPECT_EQ(line, "");
}

TEST(ByteSourceTest, ReadErrorEndsTheInputAndIsReported) {
  // A stream opened for writing only cannot be read.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::FILE* write_only = std::freopen(nullptr, "wb", file);
  ASSERT_NE(write_only, nullptr);
  ByteSource source(write_only);
  EXPECT_EQ(source.get(), ByteSource::kEnd);
  EXPECT_TRUE(source.read_failed());
  std::fclose(write_only);
}

}  // namespace
}  // namespace common
