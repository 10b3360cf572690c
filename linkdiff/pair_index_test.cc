#include "linkdiff/pair_index.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "linkdiff/pair_hash.h"
#include "tests/hash_keys.h"

namespace linkdiff {
namespace {

// Records and an index, fed pairs whose texts stay where they are.
class PairIndexTest : public ::testing::Test {
 protected:
  explicit PairIndexTest(const common::HashKey& key = common::run_hash_key()) : records_(key) {}

  // The record of (component, pin), made if the index lacks it; `hash`
  // replaces the pair's own hash where it is given.
  RecordId find_or_add(const std::string& component, const std::string& pin,
                       const std::uint64_t* hash = nullptr) {
    // Each text with the room that the records may read behind it.
    texts_.push_back(component + std::string(PairRecords::kRoom, '\0') + pin +
                     std::string(PairRecords::kRoom, '\0'));
    const std::string& t = texts_.back();
    const Pair pair{std::string_view(t.data(), component.size()),
                    std::string_view(t.data() + component.size() + PairRecords::kRoom, pin.size()),
                    hash != nullptr ? *hash : hash_pair_of(component, pin, records_.key()), 1};
    RecordId found = kNoRecord;
    index_.find_or_add_all(records_, &pair, 1,
                           [&](std::size_t, RecordId id) {
                             found = id;
                             return true;
                           },
                           [](RecordId) {});
    return found;
  }

  std::string texts_of(RecordId id) const {
    return std::string(records_.component(id)) + " " + std::string(records_.pin(id));
  }

  std::deque<std::string> texts_;  // never moved: the pairs' views stay valid
  PairRecords records_;
  PairIndex index_;
};

TEST_F(PairIndexTest, ManyComponentsAndPinsStayApart) {
  std::vector<RecordId> ids;
  for (int c = 0; c < 300; ++c) {
    for (int p = 0; p < 300; ++p) ids.push_back(find_or_add("U" + std::to_string(c), std::to_string(p)));
  }
  for (int c = 0; c < 300; ++c) {
    for (int p = 0; p < 300; ++p) {
      const RecordId id = ids[c * 300 + p];
      ASSERT_EQ(find_or_add("U" + std::to_string(c), std::to_string(p)), id);
      ASSERT_EQ(texts_of(id), "U" + std::to_string(c) + " " + std::to_string(p));
    }
  }
}

// Pairs of the same hash share their home slot and their tag: only their
// texts tell them apart, also where one text ends another.
TEST_F(PairIndexTest, PairsOfOneHashAreToldApartByTheirTexts) {
  const std::uint64_t hash = 0x123456789abcdef0u;
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"A", "1"}, {"A", "12"}, {"A1", "2"}, {"B", "1"}, {std::string(17, 'x'), "1"},
      {std::string(17, 'x'), std::string(16, 'y')}, {std::string(16, 'x'), std::string(17, 'y')}};
  std::vector<RecordId> ids;
  for (const auto& [component, pin] : pairs) ids.push_back(find_or_add(component, pin, &hash));
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(find_or_add(pairs[i].first, pairs[i].second, &hash), ids[i]) << i;
    EXPECT_EQ(texts_of(ids[i]), pairs[i].first + " " + pairs[i].second);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  }
}

// Sized for the inputs, the index may hold any number of slots, and the
// search for a pair runs on from the last slot to the first. The index grows
// twice on the way, and the records' ids outgrow the room that their slots
// had for them at first.
TEST_F(PairIndexTest, AnIndexOfAnySizeFindsEveryPairAgain) {
  index_.expect_bytes(9 * 1001, records_);
  constexpr int kPairs = 3000;
  std::vector<RecordId> ids;
  for (int i = 0; i < kPairs; ++i) ids.push_back(find_or_add("R" + std::to_string(i), "1"));
  for (int i = 0; i < kPairs; ++i) ASSERT_EQ(find_or_add("R" + std::to_string(i), "1"), ids[i]) << i;
}

// For large inputs the records go into slabs of chunks from the first on:
// 240,000 records of 8 to 12 bytes fill a slab and part of a second.
TEST_F(PairIndexTest, RecordsOfALargeInputStayApartOverManyChunks) {
  records_.expect_bytes(std::uint64_t{4} << 20);
  index_.expect_bytes(std::uint64_t{4} << 20, records_);
  std::vector<RecordId> ids;
  for (int c = 0; c < 800; ++c) {
    for (int p = 0; p < 300; ++p) ids.push_back(find_or_add("U" + std::to_string(c), std::to_string(p)));
  }
  for (int c = 0; c < 800; ++c) {
    for (int p = 0; p < 300; ++p) {
      const RecordId id = ids[c * 300 + p];
      ASSERT_EQ(texts_of(id), "U" + std::to_string(c) + " " + std::to_string(p));
      ASSERT_EQ(find_or_add("U" + std::to_string(c), std::to_string(p)), id);
    }
  }
}

// Under a key that makes their hashes share the low 32 bits, the pairs of
// one component all have one home slot, as a file made for a known key would
// have them: past the probe limit the index salts itself and places every
// record anew, and finds each as before.
class CollidingPairsTest : public PairIndexTest {
 protected:
  CollidingPairsTest() : PairIndexTest(test_keys::known_key("PINPINPI", "X")) {}
};

TEST_F(CollidingPairsTest, ALongProbeSaltsTheIndexAndKeepsEveryRecord) {
  std::vector<std::string> pins;
  for (int i = 0; i < 1500; ++i) pins.push_back("PINPINPIN___" + std::to_string(1000 + i));
  const std::uint32_t low = static_cast<std::uint32_t>(hash_pair_of("X", pins[0], records_.key()));
  std::vector<RecordId> ids;
  for (const std::string& pin : pins) {
    ASSERT_EQ(static_cast<std::uint32_t>(hash_pair_of("X", pin, records_.key())), low) << pin;
    ids.push_back(find_or_add("X", pin));
  }
  EXPECT_GE(index_.salts(), 1u);
  for (std::size_t i = 0; i < pins.size(); ++i) {
    ASSERT_EQ(find_or_add("X", pins[i]), ids[i]) << i;
    ASSERT_EQ(texts_of(ids[i]), "X " + pins[i]);
    for (std::size_t j = i + 1; j < pins.size(); ++j) ASSERT_NE(ids[i], ids[j]);
  }
}

}  // namespace
}  // namespace linkdiff
