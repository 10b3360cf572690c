#include "linkdiff/read_ahead.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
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

// Spins for a pseudo-random while of up to about a microsecond.
void dawdle(std::uint64_t& state) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  for (volatile unsigned i = static_cast<unsigned>(state >> 60) * 64; i > 0; i = i - 1) {
  }
}

// A worker, helpers and a taker that each dawdle in some stretches of the
// slots and not in others, so that each of them is behind by turns and the
// ring stands anywhere when one of them has to wait.
struct Dawdling {
  Counter counter;
  Helped helped{counter};
  std::uint64_t fill_state = 1;
  std::uint64_t help_state[ReadAhead::kMaxHelpers] = {2, 3, 4, 5};

  static bool slow(std::size_t fill, unsigned role) { return (fill / 97 + role) % 3 == 0; }

  static bool fill(void* self, std::size_t slot) noexcept {
    auto& d = *static_cast<Dawdling*>(self);
    if (slow(d.counter.filled, 0)) dawdle(d.fill_state);
    return Counter::fill(&d.counter, slot);
  }
  static void help(void* self, std::size_t slot) noexcept {
    auto& d = *static_cast<Dawdling*>(self);
    const std::size_t fill = d.counter.slots[slot];
    if (slow(fill, 1)) dawdle(d.help_state[fill % 2]);
    Helped::help(&d.helped, slot);
  }
};

TEST(ReadAheadTest, NoneWaitsForEverWhoeverIsBehind) {
  for (const std::size_t helpers : {std::size_t{1}, std::size_t{2}}) {
    Dawdling d;
    d.counter.count = 200000;
    std::uint64_t take_state = 9;
    ReadAhead ahead(&Dawdling::fill, &d, &Dawdling::help, &d, helpers);
    for (std::size_t i = 0; i < d.counter.count; ++i) {
      const std::size_t slot = ahead.next();
      ASSERT_EQ(d.helped.helped_fill[slot], i) << helpers;
      if (Dawdling::slow(i, 2)) dawdle(take_state);
    }
    ahead.finish();
  }
}

// A worker, two helpers and a taker that go only as far as the test lets
// them, so that it can lead them into one order of events.
struct Gated {
  static constexpr std::size_t kAll = SIZE_MAX;
  Counter counter;
  std::atomic<std::size_t> fills_allowed{0};
  std::atomic<std::size_t> fills_done{0};
  std::atomic<std::size_t> even_helps_allowed{0};  // of the helper of the even fills
  std::atomic<std::size_t> odd_helped{0};          // 1 + the last odd fill helped
  std::vector<std::atomic<std::size_t>> helped_fill =
      std::vector<std::atomic<std::size_t>>(ReadAhead::kSlots);

  static bool fill(void* self, std::size_t slot) noexcept {
    auto& g = *static_cast<Gated*>(self);
    const std::size_t fill = g.fills_done.load();
    while (fill >= g.fills_allowed.load()) std::this_thread::yield();
    const bool last = Counter::fill(&g.counter, slot);
    g.fills_done.store(fill + 1);
    return last;
  }
  static void help(void* self, std::size_t slot) noexcept {
    auto& g = *static_cast<Gated*>(self);
    const std::size_t fill = g.counter.slots[slot];
    if (fill % 2 == 0) {
      while (fill >= g.even_helps_allowed.load()) std::this_thread::yield();
    }
    g.helped_fill[slot].store(fill);
    if (fill % 2 == 1) g.odd_helped.store(fill + 1);
  }
};

// Waits until `value` is `at_least`. Threads that wait for each other for
// ever cannot be joined: then the test ends the process.
void wait_for(const std::atomic<std::size_t>& value, std::size_t at_least, const char* what) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (value.load() < at_least) {
    if (std::chrono::steady_clock::now() > give_up) {
      std::fprintf(stderr, "%s: stuck at %zu, short of %zu\n", what, value.load(), at_least);
      std::abort();
    }
    std::this_thread::yield();
  }
}

// The order of events in which the first helpers waited for ever (with a
// ring of 32 slots; the taker is woken once 16 slots are ready, the worker
// once 16 are free, helpers once every 4 slots filled): the helper of the
// odd fills waits for fill 45 or 47 while the worker stops at 50 for a full
// ring, with 18 slots taken; the taker then takes up to slot 32 and waits;
// the other helper catches up to 48. The helper of the odd fills must go
// on, and the taker after it.
TEST(ReadAheadTest, AHelperWaitingForASlotFilledJustBeforeTheRingIsFullGoesOn) {
  static_assert(ReadAhead::kSlots == 32, "the order of events is worked out for 32 slots");
  constexpr std::size_t kFills = 200;
  Gated g;
  g.counter.count = kFills;
  g.fills_allowed = 32;
  g.even_helps_allowed = 32;
  std::atomic<std::size_t> takes_allowed{0};
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> in_order{true};
  ReadAhead ahead(&Gated::fill, &g, &Gated::help, &g, 2);
  std::thread taker([&] {
    for (std::size_t i = 0; i < kFills; ++i) {
      while (i >= takes_allowed.load()) std::this_thread::yield();
      const std::size_t slot = ahead.next();
      if (g.counter.slots[slot] != i || g.helped_fill[slot].load() != i) in_order = false;
      taken.store(i + 1);
    }
  });
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  // The ring full, every slot helped but the even ones from 32 on.
  wait_for(g.fills_done, 32, "first fills");
  wait_for(g.odd_helped, 32, "first odd helps");
  // 18 slots taken, which wakes the worker; it fills up to 46 and is held
  // there, where it wakes no helper: the odd helper has been woken at fill
  // 44 last, and waits for 45 or 47.
  g.fills_allowed = 47;
  takes_allowed = 19;
  wait_for(taken, 19, "first takes");
  wait_for(g.fills_done, 47, "fills up to 46");
  wait_for(g.odd_helped, 44, "odd helps up to 43");
  settle();
  // Fills 47 to 49: the ring is full again.
  g.fills_allowed = 50;
  wait_for(g.fills_done, 50, "fills up to 49");
  settle();
  // The taker takes what is ready and waits at slot 32.
  takes_allowed = Gated::kAll;
  wait_for(taken, 32, "takes up to 31");
  settle();
  g.even_helps_allowed = Gated::kAll;
  g.fills_allowed = Gated::kAll;
  wait_for(taken, kFills, "the taker");
  taker.join();
  ahead.finish();
  EXPECT_TRUE(in_order);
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
