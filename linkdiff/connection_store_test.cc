#include "linkdiff/connection_store.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linkdiff/pair_hash.h"

namespace linkdiff {
namespace {

class ConnectionStoreTest : public ::testing::Test {
 protected:
  explicit ConnectionStoreTest(NetNumber net_limit = kNetLimit) : store_(net_limit) {}

  // `text` with the room that the store may read behind it.
  static std::string with_room(const std::string& text) {
    return text + std::string(ConnectionStore::kRoom, '\0');
  }

  ConnectionStore::Refusal try_enter(Side side, const std::string& component,
                                     const std::string& pin, std::uint64_t net) {
    const std::string texts = with_room(component) + with_room(pin);
    const std::string_view c(texts.data(), component.size());
    const std::string_view p(texts.data() + component.size() + ConnectionStore::kRoom, pin.size());
    return store_.enter_pin(side, {c, p, hash_pair_of(component, pin, store_.hash_key()), net});
  }

  void enter(Side side, const std::string& component, const std::string& pin, std::uint64_t net) {
    ASSERT_EQ(try_enter(side, component, pin, net), kNone) << component << " " << pin;
  }

  static constexpr auto kNone = ConnectionStore::Refusal::kNone;
  static constexpr auto kDuplicate = ConnectionStore::Refusal::kDuplicate;
  static constexpr auto kTooManyNetworks = ConnectionStore::Refusal::kTooManyNetworks;

  // The records of a net, newest first.
  std::vector<RecordId> records(Side side, NetNumber net) {
    std::vector<RecordId> found;
    ConnectionStore::Walk walk = store_.walk(side, net);
    for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) found.push_back(r);
    return found;
  }

  // The list of a net as "C P, C P" from its head.
  std::string list(Side side, NetNumber net) {
    std::string shown;
    ConnectionStore::Walk walk = store_.walk(side, net);
    for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) {
      if (!shown.empty()) shown += ", ";
      shown += std::string(store_.component(r)) + " " + std::string(store_.pin(r));
    }
    return shown;
  }

  ConnectionStore store_;
};

TEST_F(ConnectionStoreTest, NetListsRunNewestFirst) {
  enter(kTestSide, "U1", "3", 1);
  enter(kTestSide, "U2", "7", 1);
  enter(kTestSide, "U1", "1", 1);
  EXPECT_EQ(list(kTestSide, 1), "U1 1, U2 7, U1 3");
  EXPECT_EQ(store_.pin_count(kTestSide, 1), 3u);
}

TEST_F(ConnectionStoreTest, APairInBothFilesIsOneRecordWithBothNets) {
  enter(kTestSide, "U1", "1", 4);
  enter(kReferenceSide, "U1", "1", 9);
  enter(kReferenceSide, "U1", "2", 9);
  const std::vector<RecordId> reference = records(kReferenceSide, 9);
  ASSERT_EQ(reference.size(), 2u);
  const RecordId shared = reference[1];
  EXPECT_EQ(records(kTestSide, 4), std::vector<RecordId>{shared});
  EXPECT_EQ(store_.net_of(kTestSide, shared), 4u);
  EXPECT_EQ(store_.net_of(kReferenceSide, shared), 9u);
  const RecordId reference_only = reference[0];
  EXPECT_EQ(store_.net_of(kTestSide, reference_only), 0u);
  // Each net counts the pins that the other side lacks, once both loads
  // have ended.
  store_.end_load(kTestSide, 5);
  store_.end_load(kReferenceSide, 10);
  EXPECT_EQ(store_.one_sided_count(kTestSide, 4), 0u);
  EXPECT_EQ(store_.one_sided_count(kReferenceSide, 9), 1u);
}

TEST_F(ConnectionStoreTest, APairMayStandOnlyOnceInOneFile) {
  enter(kTestSide, "U1", "1", 1);
  enter(kTestSide, "U1", "2", 1);  // another pin of the same component
  enter(kTestSide, "U2", "1", 1);  // the same pin of another component
  EXPECT_EQ(try_enter(kTestSide, "U1", "1", 5), kDuplicate);
  EXPECT_EQ(try_enter(kTestSide, "U1", "2", 1), kDuplicate);
  // The reference file may hold it once, though the test file has it too.
  enter(kReferenceSide, "U1", "1", 2);
  EXPECT_EQ(try_enter(kReferenceSide, "U1", "1", 3), kDuplicate);
  // A refused pair changes nothing.
  EXPECT_EQ(list(kTestSide, 1), "U2 1, U1 2, U1 1");
  EXPECT_TRUE(store_.is_empty(kTestSide, 5));
  EXPECT_EQ(list(kReferenceSide, 2), "U1 1");
}

TEST_F(ConnectionStoreTest, TooManyNetworksComesBeforeTheDuplicateTest) {
  enter(kTestSide, "U1", "1", 1999);
  EXPECT_EQ(try_enter(kTestSide, "U1", "1", 2000), kTooManyNetworks);
  EXPECT_EQ(try_enter(kTestSide, "U9", "1", 70000), kTooManyNetworks);
}

TEST_F(ConnectionStoreTest, ABatchIsEnteredUpToItsFirstRefusedPair) {
  const std::string texts[] = {"A", "1", "B", "1", "A", "1", "C", "1"};
  std::string kept[8];
  ConnectionStore::Pair pairs[4];
  for (int i = 0; i < 4; ++i) {
    const std::string& component = texts[2 * i];
    const std::string& pin = texts[2 * i + 1];
    kept[2 * i] = with_room(component);
    kept[2 * i + 1] = with_room(pin);
    pairs[i] = {std::string_view(kept[2 * i].data(), component.size()),
                std::string_view(kept[2 * i + 1].data(), pin.size()),
                hash_pair_of(component, pin, store_.hash_key()), 1};
  }
  const ConnectionStore::Entered entered = store_.enter_pins(kTestSide, pairs, 4);
  EXPECT_EQ(entered.refusal, kDuplicate);
  EXPECT_EQ(entered.pair, 2u);
  EXPECT_EQ(list(kTestSide, 1), "B 1, A 1");
  EXPECT_EQ(store_.enter_pins(kReferenceSide, pairs + 3, 1).refusal, kNone);
}

TEST_F(ConnectionStoreTest, AMergedNetHoldsTheKeptListThenTheAbsorbedOne) {
  enter(kTestSide, "A", "1", 1);
  enter(kTestSide, "B", "1", 1);
  enter(kTestSide, "C", "1", 2);
  enter(kTestSide, "D", "1", 3);
  enter(kTestSide, "E", "1", 3);
  store_.set_net_name(kTestSide, 1, "N1");
  store_.set_net_name(kTestSide, 2, "N2");
  store_.merge_nets(kTestSide, 2, 3);
  store_.merge_nets(kTestSide, 1, 2);
  EXPECT_EQ(list(kTestSide, 1), "B 1, A 1, C 1, E 1, D 1");
  EXPECT_EQ(store_.pin_count(kTestSide, 1), 5u);
  EXPECT_TRUE(store_.is_empty(kTestSide, 2));
  EXPECT_TRUE(store_.is_empty(kTestSide, 3));
  EXPECT_EQ(store_.net_name(kTestSide, 1), "N1");
  EXPECT_FALSE(store_.has_name(kTestSide, 2));
  // Every record, also one absorbed twice, now answers the kept number.
  for (RecordId r : records(kTestSide, 1)) EXPECT_EQ(store_.net_of(kTestSide, r), 1u);
}

TEST_F(ConnectionStoreTest, NewNetsAreNumberedAfterTheFilesLinesUpTo1999) {
  enter(kTestSide, "A", "1", 1);
  enter(kTestSide, "B", "1", 1);
  enter(kTestSide, "C", "1", 2);
  store_.end_load(kTestSide, 3);
  store_.end_load(kReferenceSide, 1997);
  const RecordId b = records(kTestSide, 1).at(0);
  const RecordId a = records(kTestSide, 1).at(1);
  const RecordId c = records(kTestSide, 2).at(0);
  ASSERT_TRUE(store_.add_single_pin_net(kReferenceSide, b));
  ASSERT_TRUE(store_.add_single_pin_net(kReferenceSide, a));
  EXPECT_EQ(store_.net_of(kReferenceSide, b), 1998u);
  EXPECT_EQ(store_.net_of(kReferenceSide, a), 1999u);
  EXPECT_EQ(list(kReferenceSide, 1999), "A 1");
  EXPECT_FALSE(store_.has_name(kReferenceSide, 1999));
  EXPECT_EQ(store_.one_sided_count(kTestSide, 1), 0u);
  // The numbers of the reference side are used up.
  EXPECT_FALSE(store_.add_single_pin_net(kReferenceSide, c));
  EXPECT_EQ(store_.net_of(kReferenceSide, c), 0u);
}

TEST_F(ConnectionStoreTest, SideIsEmptyOnlyWhenEveryNetIsReleased) {
  EXPECT_TRUE(store_.side_is_empty(kTestSide));
  enter(kTestSide, "A", "1", 1999);
  store_.set_net_name(kTestSide, 3, "ONLY_A_NAME");
  EXPECT_FALSE(store_.side_is_empty(kTestSide));
  EXPECT_TRUE(store_.side_is_empty(kReferenceSide));
  store_.release_net(kTestSide, 1999);
  EXPECT_TRUE(store_.side_is_empty(kTestSide));
}

// The store of option -l.
class NoNetLimitTest : public ConnectionStoreTest {
 protected:
  NoNetLimitTest() : ConnectionStoreTest(kNoNetLimit) {}
};

TEST_F(NoNetLimitTest, APairMayStandOnAnyLineAndItsNetTakesTheLinesNumber) {
  enter(kTestSide, "A", "1", 2000);
  enter(kTestSide, "B", "1", 70000);  // past what 16 bits hold
  store_.set_net_name(kTestSide, 70000, "FAR");
  enter(kReferenceSide, "B", "1", 3);
  const RecordId b = records(kTestSide, 70000).at(0);
  EXPECT_EQ(store_.net_of(kTestSide, b), 70000u);
  EXPECT_EQ(store_.net_of(kReferenceSide, b), 3u);
  EXPECT_EQ(store_.net_name(kTestSide, 70000), "FAR");
  EXPECT_EQ(list(kTestSide, 2000), "A 1");
  EXPECT_EQ(store_.net_end(kTestSide), 70001u);
  enter(kReferenceSide, "C", "1", 3);
  store_.end_load(kTestSide, 70001);
  store_.end_load(kReferenceSide, 4);
  // New nets are numbered on past the lines, beyond 1999 too.
  const RecordId c = records(kReferenceSide, 3).at(0);
  ASSERT_TRUE(store_.add_single_pin_net(kTestSide, c));
  EXPECT_EQ(store_.net_of(kTestSide, c), 70002u);
  EXPECT_EQ(store_.net_end(kTestSide), 70003u);
  const RecordId a = records(kTestSide, 2000).at(0);
  ASSERT_TRUE(store_.add_single_pin_net(kReferenceSide, a));
  EXPECT_EQ(store_.net_of(kReferenceSide, a), 5u);
}

// Only the 32-bit net numbers end: a pair past them is too many networks,
// and a side whose numbers they end has no new nets, each refused before
// the table of nets grows for it.
TEST_F(NoNetLimitTest, TooManyNetworksAndTheOverflowComeWhereTheNumbersEnd) {
  enter(kTestSide, "A", "1", 1);
  EXPECT_EQ(try_enter(kTestSide, "B", "1", kNoNetLimit), kTooManyNetworks);
  EXPECT_EQ(try_enter(kTestSide, "C", "1", std::uint64_t{1} << 40), kTooManyNetworks);
  store_.set_net_name(kTestSide, kNoNetLimit, "NO_SLOT");
  EXPECT_EQ(store_.net_end(kTestSide), kNetLimit) << "a refusal grows no table";
  store_.end_load(kTestSide, 2);
  store_.end_load(kReferenceSide, kNoNetLimit - 1);
  EXPECT_FALSE(store_.add_single_pin_net(kReferenceSide, records(kTestSide, 1).at(0)));
  EXPECT_EQ(store_.net_end(kReferenceSide), kNetLimit);
}

}  // namespace
}  // namespace linkdiff
