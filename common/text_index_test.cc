#include "common/text_index.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text_hash.h"

namespace common {
namespace {

constexpr HashKey kKey{{0x0123456789abcdefu, 0xfedcba9876543210u, 0x0f1e2d3c4b5a6978u,
                        0x8796a5b4c3d2e1f0u}};

// The texts of the entries, numbered in the order they were first added.
struct Names {
  std::vector<std::string> texts;
  TextIndex index;

  explicit Names(const HashKey& key) : index(key) {}
  std::size_t add(const std::string& text) {
    const auto text_of = [this](std::size_t entry) { return std::string_view(texts[entry]); };
    const std::size_t entry = index.find_or_add(text, texts.size(), text_of);
    if (entry == texts.size()) texts.push_back(text);
    return entry;
  }
  std::size_t find(const std::string& text) const {
    return index.find(text, [this](std::size_t entry) { return std::string_view(texts[entry]); });
  }
};

// Every text is filed once, under the entry it came with, through the
// table's growth; texts never filed, the empty one too, are absent.
TEST(TextIndexTest, FindsEachTextsFirstEntryAsItGrows) {
  Names names(kKey);
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < 5000; ++i) {
      EXPECT_EQ(names.add("N" + std::to_string(i)), i);
    }
  }
  EXPECT_EQ(names.index.size(), 5000u);
  for (std::size_t i = 0; i < 5000; ++i) EXPECT_EQ(names.find("N" + std::to_string(i)), i);
  EXPECT_EQ(names.find("N5000"), TextIndex::kAbsent);
  EXPECT_EQ(names.find(""), TextIndex::kAbsent);
  EXPECT_EQ(names.add(""), 5000u);
  EXPECT_EQ(names.index.rekeys(), 0u);
}

// Texts whose hashes under the index's key share their top bits, all with
// one first slot in a small table, run past the probe limit: the index
// draws a fresh key and files them again, and finds each as before.
TEST(TextIndexTest, ALongProbeRekeysAndKeepsEveryEntry) {
  std::vector<std::string> colliding;
  const std::uint64_t top = hash_text("C0", kKey) >> 54;
  for (std::uint64_t i = 0; colliding.size() < TextIndex::kProbeLimit + 50; ++i) {
    std::string text = "C" + std::to_string(i);
    if (hash_text(text, kKey) >> 54 == top) colliding.push_back(text);
  }
  Names names(kKey);
  for (std::size_t i = 0; i < colliding.size(); ++i) EXPECT_EQ(names.add(colliding[i]), i);
  EXPECT_GE(names.index.rekeys(), 1u);
  EXPECT_NE(hash_text("C0", names.index.key()), hash_text("C0", kKey));
  for (std::size_t i = 0; i < colliding.size(); ++i) {
    EXPECT_EQ(names.find(colliding[i]), i);
    EXPECT_EQ(names.add(colliding[i]), i);
  }
  EXPECT_EQ(names.index.size(), colliding.size());
}

}  // namespace
}  // namespace common
