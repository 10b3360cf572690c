#include "linkdiff/read_ahead.h"

#include <cstddef>
#include <cstdint>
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

// Spins for a pseudo-random while of up to about a microsecond.
void dawdle(std::uint64_t& state) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  for (volatile unsigned i = static_cast<unsigned>(state >> 60) * 64; i > 0; i = i - 1) {
  }
}

// A worker and a taker that each dawdle in some stretches of the slots and
// not in others, so that each of them is behind by turns and the ring stands
// anywhere when one of them has to wait.
struct Dawdling {
  Counter counter;
  std::uint64_t fill_state = 1;

  static bool slow(std::size_t fill, unsigned role) { return (fill / 97 + role) % 3 == 0; }

  static bool fill(void* self, std::size_t slot) noexcept {
    auto& d = *static_cast<Dawdling*>(self);
    if (slow(d.counter.filled, 0)) dawdle(d.fill_state);
    return Counter::fill(&d.counter, slot);
  }
};

TEST(ReadAheadTest, NoneWaitsForEverWhoeverIsBehind) {
  Dawdling d;
  d.counter.count = 200000;
  std::uint64_t take_state = 9;
  ReadAhead ahead(&Dawdling::fill, &d);
  for (std::size_t i = 0; i < d.counter.count; ++i) {
    ASSERT_EQ(d.counter.slots[ahead.next()], i);
    if (Dawdling::slow(i, 1)) dawdle(take_state);
  }
  ahead.finish();
}

}  // namespace
}  // namespace linkdiff
