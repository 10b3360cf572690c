#include "linkdiff/connection_store.h"

#include <string>

#include <gtest/gtest.h>

#include "common/failure.h"
#include "linkdiff/text_hash.h"

namespace linkdiff {
namespace {

class ConnectionStoreTest : public ::testing::Test {
 protected:
  void enter(int side, const std::string& component, const std::string& pin, std::uint64_t net) {
    store_.enter_pin(side, {component, pin, hash_pair(hash_text(component), hash_text(pin)), net},
                     side == kTestSide ? "t.net" : "r.net");
  }

  std::string failure_of(int side, const std::string& component, const std::string& pin,
                         std::uint64_t net) {
    try {
      enter(side, component, pin, net);
    } catch (const common::Failure& failure) {
      return failure.message;
    }
    return "";
  }

  // The list of a net as "C P, C P" from its head.
  std::string list(int side, NetNumber net) {
    std::string shown;
    for (RecordId r = store_.head(side, net); r != kNoRecord; r = store_.next(side, r)) {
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
  const RecordId shared = store_.next(kReferenceSide, store_.head(kReferenceSide, 9));
  EXPECT_EQ(shared, store_.head(kTestSide, 4));
  EXPECT_EQ(store_.net_of(kTestSide, shared), 4u);
  EXPECT_EQ(store_.net_of(kReferenceSide, shared), 9u);
  const RecordId reference_only = store_.head(kReferenceSide, 9);
  EXPECT_EQ(store_.net_of(kTestSide, reference_only), 0u);
  EXPECT_EQ(store_.next(kTestSide, reference_only), kNoRecord);
}

TEST_F(ConnectionStoreTest, APairMayStandOnlyOnceInOneFile) {
  enter(kTestSide, "U1", "1", 1);
  enter(kTestSide, "U1", "2", 1);  // another pin of the same component
  enter(kTestSide, "U2", "1", 1);  // the same pin of another component
  EXPECT_EQ(failure_of(kTestSide, "U1", "1", 5), "t.net: U1 1 duplicate at line 5\n");
  EXPECT_EQ(failure_of(kTestSide, "U1", "2", 1), "t.net: U1 2 duplicate at line 1\n");
  // The reference file may hold it once, though the test file has it too.
  enter(kReferenceSide, "U1", "1", 2);
  EXPECT_EQ(failure_of(kReferenceSide, "U1", "1", 3), "r.net: U1 1 duplicate at line 3\n");
}

TEST_F(ConnectionStoreTest, TooManyNetworksComesBeforeTheDuplicateTest) {
  enter(kTestSide, "U1", "1", 1999);
  EXPECT_EQ(failure_of(kTestSide, "U1", "1", 2000), "t.net: too many networks\n");
  EXPECT_EQ(failure_of(kTestSide, "U9", "1", 70000), "t.net: too many networks\n");
}

TEST_F(ConnectionStoreTest, ManyComponentsAndPinsStayApart) {
  for (int c = 0; c < 300; ++c) {
    for (int p = 0; p < 300; ++p) {
      enter(kTestSide, "U" + std::to_string(c), std::to_string(p), 1 + c % 1000);
    }
  }
  EXPECT_EQ(store_.pin_count(kTestSide, 1), 300u);
  EXPECT_EQ(failure_of(kTestSide, "U299", "299", 7), "t.net: U299 299 duplicate at line 7\n");
  enter(kReferenceSide, "U299", "299", 1);
  EXPECT_EQ(store_.net_of(kTestSide, store_.head(kReferenceSide, 1)), 300u);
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
  EXPECT_EQ(store_.head(kTestSide, 2), kNoRecord);
  EXPECT_EQ(store_.head(kTestSide, 3), kNoRecord);
  EXPECT_EQ(store_.net_name(kTestSide, 1), "N1");
  EXPECT_FALSE(store_.has_name(kTestSide, 2));
  // Every record, also one absorbed twice, now answers the kept number.
  for (RecordId r = store_.head(kTestSide, 1); r != kNoRecord; r = store_.next(kTestSide, r)) {
    EXPECT_EQ(store_.net_of(kTestSide, r), 1u);
  }
}

TEST_F(ConnectionStoreTest, NewNetsAreNumberedAfterTheFilesLinesUpTo1999) {
  enter(kTestSide, "A", "1", 1);
  enter(kTestSide, "B", "1", 1);
  enter(kTestSide, "C", "1", 2);
  store_.end_load(kTestSide, 3);
  store_.end_load(kReferenceSide, 1997);
  const RecordId b = store_.head(kTestSide, 1);
  const RecordId a = store_.next(kTestSide, b);
  const RecordId c = store_.head(kTestSide, 2);
  ASSERT_TRUE(store_.add_single_pin_net(kReferenceSide, b));
  ASSERT_TRUE(store_.add_single_pin_net(kReferenceSide, a));
  EXPECT_EQ(store_.net_of(kReferenceSide, b), 1998u);
  EXPECT_EQ(store_.net_of(kReferenceSide, a), 1999u);
  EXPECT_EQ(list(kReferenceSide, 1999), "A 1");
  EXPECT_FALSE(store_.has_name(kReferenceSide, 1999));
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

}  // namespace
}  // namespace linkdiff
