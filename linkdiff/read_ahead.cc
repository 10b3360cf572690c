#include "linkdiff/read_ahead.h"

#include <utility>

namespace linkdiff {

namespace {

std::uint64_t read_ahead_size = kReadAheadSize;

// Batches in the ring. Each side sleeps only until half the ring is ready
// for it, so that a wake-up comes once for many batches, not for each.
constexpr std::size_t kSlots = 16;
constexpr std::size_t kWakeAt = kSlots / 2;

constexpr std::size_t kTextBytes = ReadAhead::kBatch * TokenReader::kMaxToken + TokenReader::kRoom;

}  // namespace

bool worth_reading_ahead(const common::ByteSource& bytes) {
  return bytes.size_hint() >= read_ahead_size;
}

void set_read_ahead_size_for_test(std::uint64_t bytes) { read_ahead_size = bytes; }

ReadAhead::ReadAhead(TokenReader& reader)
    : reader_(reader),
      tokens_(new TokenReader::Found[kSlots * kBatch]),
      texts_(new char[kSlots * kTextBytes]),
      stops_(new TokenReader::Result[kSlots]),
      counts_(new std::size_t[kSlots]),
      worker_([this] { work(); }) {}

ReadAhead::~ReadAhead() { stop_and_join(); }

void ReadAhead::stop_and_join() noexcept {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  emptied_.notify_one();
  worker_.join();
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
    // The slot is free: the taker is done with every batch before the
    // filled_count_ - kSlots + 1st.
    TokenReader::Result stop = TokenReader::Result::kEnd;
    std::size_t count = 0;
    try {
      count = reader_.next_batch(&tokens_[slot * kBatch], kBatch, &texts_[slot * kTextBytes], &stop);
    } catch (...) {
      failure_ = std::current_exception();
      stop = TokenReader::Result::kEnd;
    }
    counts_[slot] = count;
    stops_[slot] = stop;
    const bool last = stop != TokenReader::Result::kToken;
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

ReadAhead::Batch ReadAhead::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (holds_batch_) {
    ++taken_count_;
    holds_batch_ = false;
    if (worker_waits_ && filled_count_ - taken_count_ <= kSlots - kWakeAt) emptied_.notify_one();
  }
  if (filled_count_ == taken_count_) {
    taker_waits_ = true;
    filled_.wait(lock, [this] { return filled_count_ != taken_count_; });
    taker_waits_ = false;
  }
  holds_batch_ = true;
  const std::size_t slot = taken_count_ % kSlots;
  return Batch{&tokens_[slot * kBatch], counts_[slot], stops_[slot]};
}

void ReadAhead::finish() {
  worker_.join();
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace linkdiff
