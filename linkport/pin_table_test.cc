#include "linkport/pin_table.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/hash_keys.h"

namespace linkport {
namespace {

std::string key_of(int i) { return "U" + std::to_string(i) + " " + std::to_string(i % 97); }
std::size_t component_size_of(int i) { return 1 + std::to_string(i).size(); }

// Enters keys through many doublings of the table and finds each again, with
// its record's words and texts intact.
TEST(PinTableTest, KeepsEveryPinAndItsWordsAsTheTableGrows) {
  constexpr int kKeys = 100000;
  PinTable table(2);
  std::vector<std::uint32_t> pins;
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = key_of(i);
    const PinTable::Entered entered = table.enter(key, component_size_of(i), table.hash(key));
    ASSERT_TRUE(entered.is_new) << key;
    EXPECT_EQ(table.word(entered.pin, 0), 0u);
    EXPECT_EQ(table.word(entered.pin, 1), 0u);
    table.word(entered.pin, 0) = static_cast<std::uint32_t>(i);
    table.word(entered.pin, 1) = static_cast<std::uint32_t>(~i);
    pins.push_back(entered.pin);
  }
  EXPECT_EQ(table.size(), static_cast<std::size_t>(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = key_of(i);
    const PinTable::Entered entered = table.enter(key, component_size_of(i), table.hash(key));
    ASSERT_FALSE(entered.is_new) << key;
    ASSERT_EQ(entered.pin, pins[i]) << key;
    EXPECT_EQ(table.word(entered.pin, 0), static_cast<std::uint32_t>(i));
    EXPECT_EQ(table.word(entered.pin, 1), static_cast<std::uint32_t>(~i));
    EXPECT_EQ(table.key(entered.pin), key);
    EXPECT_EQ(table.component(entered.pin), "U" + std::to_string(i));
    EXPECT_EQ(table.pin(entered.pin), std::to_string(i % 97));
  }
}

// Keys of every size a record holds, and keys that differ only in where the
// component ends, are told apart.
TEST(PinTableTest, TellsKeysApartByTheirWholeText) {
  PinTable table(0);
  const std::string longest(2 * 32 + 1, 'x');
  const struct {
    std::string key;
    std::size_t component_size;
  } cases[] = {{"A 1", 1}, {"A 12", 1}, {"A1 2", 2}, {"AB C", 2}, {longest, 32}, {"A 1 ", 1}};
  std::vector<std::uint32_t> pins;
  for (const auto& c : cases) {
    const PinTable::Entered entered = table.enter(c.key, c.component_size, table.hash(c.key));
    EXPECT_TRUE(entered.is_new) << c.key;
    pins.push_back(entered.pin);
  }
  for (std::size_t i = 0; i < pins.size(); ++i) {
    EXPECT_EQ(table.key(pins[i]), cases[i].key);
    EXPECT_EQ(table.component(pins[i]).size(), cases[i].component_size);
  }
}

// Keys whose hashes share their low 32 bits under a key that the test knows
// all have one first slot: the table draws fresh keys instead of probing
// along them all, and still finds every key as its own pin.
TEST(PinTableTest, DrawsAFreshKeyForKeysThatCollide) {
  const common::HashKey known = test_keys::known_key("PPPPPPP ");
  PinTable table(1, known);
  const auto low = [&](const std::string& key) {
    return static_cast<std::uint32_t>(common::hash_text(key, known));
  };
  std::vector<std::string> keys;
  for (int i = 0; i < 2000; ++i) {
    std::string key = "PPPPPPP AAAA";
    for (int n = i, digit = 0; digit < 4; ++digit, n /= 26) key += static_cast<char>('A' + n % 26);
    ASSERT_EQ(low(key), low(keys.empty() ? key : keys.front())) << key;
    keys.push_back(key);
  }
  std::vector<std::uint32_t> pins;
  for (const std::string& key : keys) {
    const PinTable::Entered entered = table.enter(key, 7, table.hash(key));
    ASSERT_TRUE(entered.is_new) << key;
    pins.push_back(entered.pin);
  }
  EXPECT_GT(table.keying(), 0u);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const PinTable::Entered entered = table.enter(keys[i], 7, table.hash(keys[i]));
    EXPECT_FALSE(entered.is_new) << keys[i];
    EXPECT_EQ(entered.pin, pins[i]) << keys[i];
  }
}

}  // namespace
}  // namespace linkport
