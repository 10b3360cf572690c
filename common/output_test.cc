#include "common/output.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(OutputTest, MemoryOutputCollectsEverything) {
  Output out;
  out.write("ab");
  out.put('c');
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(out.memory(), "abc");
  EXPECT_EQ(out.bytes_written(), 3u);
}

TEST(OutputTest, FileOutputKeepsOrderAcrossManyBufferFills) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string expected;
  {
    Output out(file);
    for (int i = 0; i < 100000; ++i) {
      std::string piece = std::to_string(i) + ' ';
      out.write(piece);
      expected += piece;
      out.put('.');
      expected += '.';
      if (i % 20000 == 7) {
        // Larger than the whole buffer, and the buffer's exact size.
        const std::string big(i % 40000 == 7 ? 100000 : 65536, static_cast<char>('a' + i % 26));
        out.write(big);
        expected += big;
      }
    }
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(out.bytes_written(), expected.size());
  }
  std::rewind(file);
  std::string got(expected.size() + 1, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), file));
  EXPECT_EQ(got, expected);
  std::fclose(file);
}

TEST(OutputTest, AFullDeviceIsAFailure) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full on this system";
  Output out(full);
  out.write("a report line\n");
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  std::fclose(full);
}

}  // namespace
}  // namespace common
