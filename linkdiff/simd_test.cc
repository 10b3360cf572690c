#include "linkdiff/simd.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace linkdiff {
namespace {

// The classes of BlockBits, byte by byte, as the reader's rules give them.
BlockBits bits_of_bytes(const unsigned char* p) {
  const std::string blanks = " \t\n";
  BlockBits bits{0, 0, 0, 0};
  for (int i = 63; i >= 0; --i) {
    const char c = static_cast<char>(p[i]);
    const bool printable = p[i] >= '!' && p[i] <= '~';
    bits.plain = bits.plain << 1 | (printable && c != '\\');
    bits.blanks = bits.blanks << 1 | (blanks.find(c) != std::string::npos);
    bits.line_feeds = bits.line_feeds << 1 | (c == '\n');
    bits.backslashes = bits.backslashes << 1 | (c == '\\');
  }
  return bits;
}

TEST(BlockScanTest, EveryByteValueAtEveryPlaceOfABlock) {
  unsigned char block[64];
  for (int value = 0; value < 256; ++value) {
    for (int at = 0; at < 64; ++at) {
      // The other bytes cycle through all values too.
      for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(value * 7 + i * 37 + at);
      block[at] = static_cast<unsigned char>(value);
      const BlockBits want = bits_of_bytes(block);
      const BlockBits got = BlockScan::bits(block);
      ASSERT_EQ(got.plain, want.plain) << value << " at " << at;
      ASSERT_EQ(got.blanks, want.blanks) << value << " at " << at;
      ASSERT_EQ(got.line_feeds, want.line_feeds) << value << " at " << at;
      ASSERT_EQ(got.backslashes, want.backslashes) << value << " at " << at;
    }
  }
}

TEST(SameShortTextTest, OnlyTheBytesOfTheTextsCount) {
  for (std::size_t length = 0; length <= 16; ++length) {
    for (std::size_t differ = 0; differ < 16; ++differ) {
      char a[16];
      char b[16];
      std::memset(a, 'q', 16);
      std::memcpy(b, a, 16);
      b[differ] = 'r';
      EXPECT_EQ(same_short_text(a, b, length), differ >= length) << length << ", byte " << differ;
    }
  }
}

TEST(StreamedStoresTest, CopyAllFortyEightBytes) {
  alignas(16) unsigned char to[48] = {};
  unsigned char from[49];
  for (int i = 0; i < 49; ++i) from[i] = static_cast<unsigned char>(i + 1);
  stream_48(to, from + 1);  // the source need not be aligned
  end_streamed_stores();
  EXPECT_EQ(std::memcmp(to, from + 1, 48), 0);
}

}  // namespace
}  // namespace linkdiff
