#include "linkdiff/read_ahead.h"

namespace linkdiff {

namespace {

std::uint64_t read_ahead_size = kReadAheadSize;

// Each side sleeps until half the ring is ready for it, so that a wake-up
// comes once for many slots, not for each.
constexpr std::size_t kSlots = ReadAhead::kSlots;
constexpr std::size_t kWakeAt = kSlots / 2;

}  // namespace

bool worth_reading_ahead(const common::ByteSource& bytes) {
  return bytes.size_hint() >= read_ahead_size;
}

void set_read_ahead_size_for_test(std::uint64_t bytes) { read_ahead_size = bytes; }

ReadAhead::ReadAhead(Fill fill, void* filler)
    : fill_(fill), filler_(filler), worker_([this] { work(); }) {}

ReadAhead::~ReadAhead() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  emptied_.notify_one();
  worker_.join();
}

void ReadAhead::finish() { worker_.join(); }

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
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++filled_count_;
      wake = taker_waits_ && (last || filled_count_ - taken_count_ >= kWakeAt);
    }
    if (wake) filled_.notify_one();
    if (last) return;
  }
}

std::size_t ReadAhead::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (holds_slot_) {
    ++taken_count_;
    holds_slot_ = false;
    if (worker_waits_ && filled_count_ - taken_count_ <= kSlots - kWakeAt) emptied_.notify_one();
  }
  if (filled_count_ == taken_count_) {
    taker_waits_ = true;
    filled_.wait(lock, [this] { return filled_count_ != taken_count_; });
    taker_waits_ = false;
  }
  holds_slot_ = true;
  return taken_count_ % kSlots;
}

}  // namespace linkdiff
