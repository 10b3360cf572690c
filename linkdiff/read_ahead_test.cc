#include "linkdiff/read_ahead.h"

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace linkdiff {
namespace {

// Writes the number of each fill into its slot, and stops after `count`
// fills (never when count is 0).
struct Counter {
  std::vector<std::size_t> slots = std::vector<std::size_t>(ReadAhead::kSlots);
  std::size_t count = 0;
  std::size_t filled = 0;

  static bool fill(void* self, std::size_t slot) noexcept {
    auto& counter = *static_cast<Counter*>(self);
    counter.slots[slot] = counter.filled++;
    return counter.filled == counter.count;
  }
};

TEST(ReadAheadTest, GivesTheSlotsInTheOrderTheyWereFilled) {
  Counter counter;
  counter.count = 10 * ReadAhead::kSlots + 3;
  ReadAhead ahead(&Counter::fill, &counter);
  for (std::size_t i = 0; i < counter.count; ++i) {
    const std::size_t slot = ahead.next();
    ASSERT_EQ(counter.slots[slot], i);
  }
  ahead.finish();
  EXPECT_EQ(counter.filled, counter.count);
}

TEST(ReadAheadTest, StopsAWorkerThatWouldFillForEver) {
  Counter counter;
  {
    ReadAhead ahead(&Counter::fill, &counter);
    EXPECT_EQ(counter.slots[ahead.next()], 0u);
    EXPECT_EQ(counter.slots[ahead.next()], 1u);
  }
  // The worker filled at most the ring and then waited to be stopped.
  EXPECT_LE(counter.filled, ReadAhead::kSlots + 1);
}

// Counts the help that each slot had; a slot helped twice, or taken
// unhelped, shows.
struct Helped {
  Counter& counter;
  std::vector<std::size_t> help_count = std::vector<std::size_t>(ReadAhead::kSlots);
  std::vector<std::size_t> helped_fill = std::vector<std::size_t>(ReadAhead::kSlots);

  static void help(void* self, std::size_t slot) noexcept {
    auto& helped = *static_cast<Helped*>(self);
    ++helped.help_count[slot];
    helped.helped_fill[slot] = helped.counter.slots[slot];
  }
};

TEST(ReadAheadTest, HelpersWorkOnEachSlotOnceBetweenItsFillingAndItsTaking) {
  for (const std::size_t helpers : {std::size_t{1}, std::size_t{2}, ReadAhead::kMaxHelpers}) {
    // Fewer slots than helpers, then many more than the ring holds.
    for (const std::size_t count : {std::size_t{1}, 10 * ReadAhead::kSlots + 3}) {
      Counter counter;
      counter.count = count;
      Helped helped{counter};
      ReadAhead ahead(&Counter::fill, &counter, &Helped::help, &helped, helpers);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t slot = ahead.next();
        ASSERT_EQ(counter.slots[slot], i);
        ASSERT_EQ(helped.helped_fill[slot], i) << helpers;
        ASSERT_EQ(helped.help_count[slot], i / ReadAhead::kSlots + 1) << helpers;
      }
      ahead.finish();
      EXPECT_EQ(counter.filled, count);
    }
  }
}

TEST(ReadAheadTest, StopsHelpersThatWaitForSlots) {
  Counter counter;
  Helped helped{counter};
  {
    ReadAhead ahead(&Counter::fill, &counter, &Helped::help, &helped, 2);
    EXPECT_EQ(counter.slots[ahead.next()], 0u);
  }
  EXPECT_LE(counter.filled, ReadAhead::kSlots + 1);
}

}  // namespace
}  // namespace linkdiff
