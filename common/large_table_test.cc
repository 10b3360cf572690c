#include "common/large_table.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace common {
namespace {

// The tables take a slot of zero bytes as free: memory that held something
// before must come back cleared all the same.
TEST(LargeTableTest, StartsAsZeroBytesAlignedForLargePagesFromTwoMebibytesOn) {
  for (const std::size_t size :
       {std::size_t{100}, std::size_t{1} << 18, (std::size_t{1} << 18) + 3}) {
    for (int round = 0; round < 2; ++round) {
      LargeTable<std::uint64_t> table(size);
      std::size_t nonzero = 0;
      for (std::size_t i = 0; i < size; ++i) nonzero += table[i] != 0;
      EXPECT_EQ(nonzero, 0u) << size;
      const auto address = reinterpret_cast<std::uintptr_t>(&table[0]);
      const std::size_t alignment = size * 8 >= (std::size_t{1} << 21) ? std::size_t{1} << 21 : 64;
      EXPECT_EQ(address % alignment, 0u) << size;
      for (std::size_t i = 0; i < size; ++i) table[i] = ~std::uint64_t{0};  // for the next round
    }
  }
}

TEST(LargeVectorTest, KeepsItsValuesAsItGrows) {
  LargeVector<std::uint32_t> values;
  values.reserve(10);
  for (std::uint32_t i = 0; i < 5000; ++i) values.push_back(3 * i);  // grows past the room
  values.reserve(3000);  // less than it holds: no change
  values.reserve(1 << 20);  // large pages from here on
  values.push_back(7);
  ASSERT_EQ(values.size(), 5001u);
  for (std::uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(values.data()[i], 3 * i) << i;
  EXPECT_EQ(values.data()[5000], 7u);
}

}  // namespace
}  // namespace common
