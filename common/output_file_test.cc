#include "common/output_file.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace common {
namespace {

std::string content_of(std::FILE* file) {
  std::rewind(file);
  std::string bytes(4096, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  return bytes;
}

TEST(OutputFileTest, AStreamItDoesNotOwnStaysOpen) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  {
    OutputFile output(nullptr, stream);
    EXPECT_FALSE(output.owns_file());
    output.out().write("the report\n");
    EXPECT_TRUE(output.close());
  }
  EXPECT_EQ(content_of(stream), "the report\n");  // a closed stream could not be read
  std::fclose(stream);
}

TEST(OutputFileTest, WhatWasWrittenStaysWhenItGoesWithoutClose) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  {
    OutputFile output(nullptr, stream);
    output.out().write("written before a failure\n");
  }
  EXPECT_EQ(content_of(stream), "written before a failure\n");
  std::fclose(stream);
}

TEST(OutputFileTest, CloseReportsAFullDevice) {
  FileHandle full(std::fopen("/dev/full", "wb"));
  if (full == nullptr) GTEST_SKIP() << "no /dev/full on this system";
  OutputFile output(std::move(full), stdout);
  EXPECT_TRUE(output.owns_file());
  output.out().write("a line\n");
  EXPECT_FALSE(output.close());
}

}  // namespace
}  // namespace common
