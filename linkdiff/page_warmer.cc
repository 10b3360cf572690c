#include "linkdiff/page_warmer.h"

#include <cerrno>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace linkdiff {

namespace {

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
constexpr bool kCanWarm = true;

// Makes the pages of the block as a write would, without writing. False
// when the system cannot.
bool make_pages(void* start, std::size_t bytes) {
  // The call wants a start on a page boundary. Making the rest of the page
  // that holds `start` changes nothing of what it holds either.
  constexpr std::uintptr_t kPage = 4096;
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t begin = address / kPage * kPage;
  return madvise(reinterpret_cast<void*>(begin), bytes + (address - begin), MADV_POPULATE_WRITE) == 0 ||
         errno != EINVAL;
}
#else
constexpr bool kCanWarm = false;

bool make_pages(void*, std::size_t) { return false; }
#endif

}  // namespace

PageWarmer::~PageWarmer() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  asked_.notify_one();
  worker_.join();
}

void PageWarmer::warm(void* start, std::size_t bytes) noexcept {
  if (!kCanWarm || bytes == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (unable_ || waiting_ == kQueued) return;
    queue_[(first_ + waiting_) % kQueued] = Block{start, bytes};
    ++waiting_;
  }
  if (!worker_.joinable()) {
    try {
      worker_ = std::thread([this] { work(); });
    } catch (...) {  // no thread to be had, or no memory for one
      std::lock_guard<std::mutex> lock(mutex_);
      unable_ = true;
      waiting_ = 0;
      return;
    }
  }
  asked_.notify_one();
}

void PageWarmer::work() noexcept {
  for (;;) {
    Block block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      asked_.wait(lock, [this] { return stop_ || waiting_ > 0; });
      if (waiting_ == 0) return;
      block = queue_[first_];
      first_ = (first_ + 1) % kQueued;
      --waiting_;
    }
    if (!make_pages(block.start, block.bytes)) {
      std::lock_guard<std::mutex> lock(mutex_);
      unable_ = true;
      waiting_ = 0;
      return;
    }
  }
}

}  // namespace linkdiff
