#include "common/text_hash.h"

#include <bitset>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace common {
namespace {

constexpr HashKey kKey{{0x0123456789abcdefu, 0xfedcba9876543210u, 0x0f1e2d3c4b5a6978u,
                        0x8796a5b4c3d2e1f0u}};

std::string text_of(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('!' + (i * 7) % 94));
  return text;
}

// The bytes behind a padded text are read but do not count; hash_text, which
// reads none of them, agrees at every length around the word and block
// edges.
TEST(TextHashTest, PaddedAndUnpaddedAgreeWhateverThePadding) {
  for (std::size_t length = 0; length <= 50; ++length) {
    const std::string text = text_of(length);
    std::string zeros = text + std::string(8, '\0');
    std::string ones = text + std::string(8, '\xff');
    const std::uint64_t expected = hash_text(text, kKey);
    EXPECT_EQ(hash_padded(zeros.data(), length, kKey), expected) << length;
    EXPECT_EQ(hash_padded(ones.data(), length, kKey), expected) << length;
  }
}

// Flipping any one bit of the text or of the key changes the hash in its low
// half and in its high half alike, as a table may place by either: a plain
// multiply would leave the low bits unmoved by a text's high bits.
TEST(TextHashTest, EveryBitOfTextAndKeyReachesBothHalves) {
  const auto halves_move = [](std::uint64_t a, std::uint64_t b) {
    const std::uint64_t change = a ^ b;
    return std::bitset<32>(change & 0xffffffffu).count() >= 4 &&
           std::bitset<32>(change >> 32).count() >= 4;
  };
  for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 40u}) {
    const std::string text = text_of(length);
    const std::uint64_t base = hash_text(text, kKey);
    for (std::size_t bit = 0; bit < 8 * length; ++bit) {
      std::string flipped = text;
      flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
      EXPECT_TRUE(halves_move(base, hash_text(flipped, kKey))) << length << " bit " << bit;
    }
    for (int word = 0; word < 2; ++word) {
      for (int bit = 0; bit < 64; ++bit) {
        HashKey key = kKey;
        key.word[word] ^= std::uint64_t{1} << bit;
        EXPECT_TRUE(halves_move(base, hash_text(text, key))) << length << " key " << word;
      }
    }
  }
  const std::uint64_t a = hash_text("U1", kKey), b = hash_text("7", kKey);
  for (int word = 2; word < 4; ++word) {
    for (int bit = 0; bit < 64; ++bit) {
      HashKey key = kKey;
      key.word[word] ^= std::uint64_t{1} << bit;
      EXPECT_TRUE(halves_move(hash_pair(a, b, kKey), hash_pair(a, b, key))) << word << " " << bit;
    }
  }
}

// Texts that differ by a trailing zero byte, and pairs taken the other way
// round, are told apart.
TEST(TextHashTest, LengthAndOrderCount) {
  EXPECT_NE(hash_text(std::string_view("A", 1), kKey), hash_text(std::string_view("A\0", 2), kKey));
  EXPECT_NE(hash_text("", kKey), hash_text(std::string_view("\0", 1), kKey));
  const std::uint64_t a = hash_text("U1", kKey), b = hash_text("2", kKey);
  EXPECT_NE(hash_pair(a, b, kKey), hash_pair(b, a, kKey));
}

TEST(TextHashTest, KeysAreFreshAndTheRunsKeyCanBeSet) {
  const HashKey first = draw_hash_key(), second = draw_hash_key();
  EXPECT_NE(hash_text("U1", first), hash_text("U1", second));

  const HashKey before = run_hash_key();
  set_run_hash_key(kKey);
  EXPECT_EQ(hash_text("U1", run_hash_key()), hash_text("U1", kKey));
  set_run_hash_key(before);
}

}  // namespace
}  // namespace common
