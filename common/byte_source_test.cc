#include "common/byte_source.h"

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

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

std::string read_file(const std::string& input,
                      std::size_t buffer_size = ByteSource::kBufferSize) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(input.data(), 1, input.size(), file);
  std::rewind(file);
  ByteSource source(file, buffer_size);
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

// Looking ahead takes nothing: every byte is still read in order after it,
// across refills of a buffer smaller than the file.
TEST(ByteSourceTest, LookAheadBuffersWithoutTaking) {
  const std::string input = "0123456789abcdefghij\r\nklmnop";
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(input.data(), 1, input.size(), file);
  std::rewind(file);
  ByteSource source(file, 16);
  EXPECT_EQ(source.get(), '0');
  source.look_ahead(12);
  EXPECT_GE(source.buffered_end() - source.buffered(), 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.buffered()), 12), "123456789abc");
  source.look_ahead(100);  // more than the buffer holds: as much as it holds
  EXPECT_EQ(source.buffered_end() - source.buffered(), 16);
  EXPECT_EQ(drain(source), "123456789abcdefghij\nklmnop");
  std::fclose(file);

  ByteSource memory(input);
  memory.look_ahead(1000);
  EXPECT_EQ(memory.buffered_end() - memory.buffered(), static_cast<long>(input.size()));
  EXPECT_EQ(drain(memory), "0123456789abcdefghij\nklmnop");
}

TEST(ByteSourceTest, CrLfAcrossTheBufferBoundaryIsOneLineFeed) {
  // Put a CR LF pair and a final Ctrl-Z astride every boundary of the first
  // few refills of the buffer, of the usual size or of the smallest.
  std::string input;
  std::string expected;
  for (std::size_t i = 0; i < 3 * ByteSource::kBufferSize / 7; ++i) {
    input += "abcde\r\n";
    expected += "abcde\n";
  }
  input += "\x1a";
  EXPECT_EQ(read_file(input), expected);
  for (std::size_t shift = 1; shift < 3; ++shift) {
    std::string shifted = std::string(shift, 'x') + input;
    EXPECT_EQ(read_file(shifted), std::string(shift, 'x') + expected);
  }
  for (const std::size_t size : {std::size_t{2}, std::size_t{3}}) {
    EXPECT_EQ(read_file("ab\r\n\r\nc\r\r\n\x1a", size), "ab\n\nc\r\n") << size;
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

// get_line must split exactly where a byte-by-byte reader would, for any
// mix of line ends, lone carriage returns and Ctrl-Z bytes, also across the
// file buffer's boundaries.
TEST(ByteSourceTest, GetLineAgreesWithGet) {
  std::uint64_t state = 12345;
  auto next = [&state]() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<unsigned>(state >> 33);
  };
  const char alphabet[] = {'a', '\n', '\r', '\x1a', 'b'};
  for (int round = 0; round < 400; ++round) {
    std::string input;
    std::size_t length = round < 390 ? next() % 12 : ByteSource::kBufferSize + next() % 8 - 4;
    for (std::size_t i = 0; i < length; ++i) input.push_back(alphabet[next() % 5]);
    if (round % 2 == 0 && length > ByteSource::kBufferSize) {
      input[ByteSource::kBufferSize - 1] = '\r';  // a CR LF astride the first refill
      input[ByteSource::kBufferSize] = '\n';
    }

    std::vector<std::string> expected;
    {
      ByteSource source{std::string_view(input)};
      std::string current;
      bool open = false;
      for (int c = source.get(); c != ByteSource::kEnd; c = source.get()) {
        if (c == '\n') {
          expected.push_back(current);
          current.clear();
          open = false;
        } else {
          current.push_back(static_cast<char>(c));
          open = true;
        }
      }
      if (open) expected.push_back(current);
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(input.data(), 1, input.size(), file);
    std::rewind(file);
    ByteSource from_file(file);
    ByteSource from_memory{std::string_view(input)};
    for (ByteSource* source : {&from_memory, &from_file}) {
      std::vector<std::string> got;
      for (std::string line; source->get_line(line);) got.push_back(line);
      ASSERT_EQ(got, expected) << "round " << round;
    }
    std::fclose(file);
  }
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

// Only a regular file's size says how many bytes a reading will give, and
// only from where the reading starts.
TEST(ByteSourceTest, OnlyARegularFileGivesASizeHint) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("U1 1 U2 2\n", file);
  std::fseek(file, 3, SEEK_SET);
  EXPECT_EQ(ByteSource(file).size_hint(), 7u);
  std::fclose(file);
  EXPECT_EQ(ByteSource(std::string_view("A 1")).size_hint(), 3u);
#ifndef _WIN32
  // A directory that claims an enormous size, and a pipe or device, which
  // claim none that means anything.
  for (const char* name : {"/", "/dev/zero"}) {
    std::FILE* other = std::fopen(name, "rb");
    ASSERT_NE(other, nullptr) << name;
    EXPECT_EQ(ByteSource(other).size_hint(), 0u) << name;
    std::fclose(other);
  }
  std::FILE* pipe = ::popen("echo A 1", "r");
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(ByteSource(pipe).size_hint(), 0u);
  ::pclose(pipe);
#endif
}

}  // namespace
}  // namespace common
