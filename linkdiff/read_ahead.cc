#include "linkdiff/read_ahead.h"

#include <algorithm>
#include <cstdint>

namespace linkdiff {

namespace {

std::uint64_t read_ahead_size = kReadAheadSize;

// Each side sleeps until half the ring is ready for it, so that a wake-up
// comes once for many slots, not for each.
constexpr std::size_t kSlots = ReadAhead::kSlots;
constexpr std::size_t kWakeAt = kSlots / 2;
// Helpers that wait are woken once for this many slots filled (and when
// the worker stops for the taker or ends).
constexpr std::size_t kHelperBatch = 4;

}  // namespace

bool worth_reading_ahead(const common::ByteSource& bytes) {
  return bytes.size_hint() >= read_ahead_size;
}

void set_read_ahead_size_for_test(std::uint64_t bytes) { read_ahead_size = bytes; }

namespace {
std::size_t helpers_for_test = SIZE_MAX;
}  // namespace

std::size_t spare_helpers() {
  if (helpers_for_test != SIZE_MAX) return std::min(helpers_for_test, ReadAhead::kMaxHelpers);
  const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 2 ? 0 : std::min<std::size_t>(processors - 2, 2);
}

void set_spare_helpers_for_test(std::size_t helpers) { helpers_for_test = helpers; }

ReadAhead::ReadAhead(Fill fill, void* filler, Help help, void* helper, std::size_t helpers)
    : fill_(fill),
      filler_(filler),
      help_(help),
      helper_(helper),
      helper_count_(help == nullptr ? 0 : std::min(helpers, kMaxHelpers)) {
  try {
    // The helpers first: until the worker runs they only wait.
    for (std::size_t k = 0; k < helper_count_; ++k) {
      helpers_[k] = std::thread([this, k] { this->help(k); });
    }
    worker_ = std::thread([this] { work(); });
  } catch (...) {
    stop_all();
    throw;
  }
}

ReadAhead::~ReadAhead() { stop_all(); }

void ReadAhead::stop_all() noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  emptied_.notify_one();
  for_helpers_.notify_all();
  if (worker_.joinable()) worker_.join();
  for (std::thread& helper : helpers_) {
    if (helper.joinable()) helper.join();
  }
}

void ReadAhead::finish() {
  worker_.join();
  for (std::size_t k = 0; k < helper_count_; ++k) helpers_[k].join();
}

std::size_t ReadAhead::ready_count() const {
  if (helper_count_ == 0) return filled_count_;
  // Helper k next helps slot k + helped_[k] * helper_count_.
  std::size_t ready = filled_count_;
  for (std::size_t k = 0; k < helper_count_; ++k) {
    ready = std::min(ready, k + helped_[k] * helper_count_);
  }
  return ready;
}

void ReadAhead::work() noexcept {
  for (std::size_t slot = 0;; slot = (slot + 1) % kSlots) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!stop_ && filled_count_ - taken_count_ == kSlots) {
        worker_waits_ = true;
        emptied_.wait(lock, [this] { return stop_ || filled_count_ - taken_count_ <= kSlots - kWakeAt; });
        worker_waits_ = false;
      }
      if (stop_) return;
    }
    // The slot is free: the taker is done with every slot before the
    // filled_count_ - kSlots + 1st.
    const bool last = fill_(filler_, slot);
    bool wake = false;
    bool wake_helpers = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++filled_count_;
      filled_last_ = last;
      wake = helper_count_ == 0 && taker_waits_ && (last || filled_count_ - taken_count_ >= kWakeAt);
      // Every slot that a helper waits for is filled before the worker next
      // waits for the taker, or ends: the helper is woken then at the latest.
      wake_helpers = helpers_waiting_ > 0 && (last || filled_count_ % kHelperBatch == 0 ||
                                              filled_count_ - taken_count_ == kSlots);
    }
    if (wake) filled_.notify_one();
    if (wake_helpers) for_helpers_.notify_all();
    if (last) return;
  }
}

void ReadAhead::help(std::size_t helper) noexcept {
  for (std::size_t slot = helper;; slot += helper_count_) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto go_on = [&] { return stop_ || filled_last_ || filled_count_ > slot; };
      if (!go_on()) {
        ++helpers_waiting_;
        for_helpers_.wait(lock, go_on);
        --helpers_waiting_;
      }
      if (stop_ || slot >= filled_count_) return;  // stopped, or past the last slot
    }
    help_(helper_, slot % kSlots);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++helped_[helper];
      const std::size_t ready = ready_count();
      wake = taker_waits_ &&
             (ready - taken_count_ >= kWakeAt || (filled_last_ && ready == filled_count_));
    }
    if (wake) filled_.notify_one();
  }
}

std::size_t ReadAhead::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (holds_slot_) {
    ++taken_count_;
    holds_slot_ = false;
    if (worker_waits_ && filled_count_ - taken_count_ <= kSlots - kWakeAt) emptied_.notify_one();
  }
  if (ready_count() == taken_count_) {
    taker_waits_ = true;
    filled_.wait(lock, [this] { return ready_count() != taken_count_; });
    taker_waits_ = false;
  }
  holds_slot_ = true;
  return taken_count_ % kSlots;
}

}  // namespace linkdiff
