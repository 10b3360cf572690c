#ifndef LINKDIFF_PAGE_WARMER_H_
#define LINKDIFF_PAGE_WARMER_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace linkdiff {

// Has the system make the pages of memory that is about to be written, on a
// thread of its own, so that the thread that writes it later finds them
// made. A page that a program touches for the first time costs the system
// the zeroing of its bytes, and on a virtual machine whose host takes free
// memory back, much more: about a millisecond a megabyte, a quarter of the
// comparer's time on large inputs when it waits for each page itself.
//
// Making a page never changes what the memory holds, so a block may be
// warmed while other threads read and write it. Warming is only a hint:
// where the system cannot make pages ahead (no Linux, a kernel older than
// 5.14, no thread to be had), or more blocks wait than the queue holds, the
// pages are made when first touched, as without it. The memory of each
// block asked for must stay allocated until the warmer is destroyed; the
// destructor waits for the blocks asked for to be made.
class PageWarmer {
 public:
  PageWarmer() = default;
  ~PageWarmer();

  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;

  // Asks for the pages of the `bytes` bytes at `start` to be made, after the
  // blocks asked for before. Starts the thread on the first call. Called
  // from one thread only.
  void warm(void* start, std::size_t bytes) noexcept;

 private:
  void work() noexcept;

  struct Block {
    void* start;
    std::size_t bytes;
  };
  static constexpr std::size_t kQueued = 8;

  std::mutex mutex_;
  std::condition_variable asked_;
  // Guarded by mutex_: blocks waiting, from queue_[first_] on, in a ring.
  Block queue_[kQueued] = {};
  std::size_t first_ = 0;
  std::size_t waiting_ = 0;
  bool stop_ = false;
  bool unable_ = false;  // the system makes no pages ahead
  std::thread worker_;
};

}  // namespace linkdiff

#endif  // LINKDIFF_PAGE_WARMER_H_
