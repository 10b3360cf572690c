#ifndef LINKDIFF_READ_AHEAD_H_
#define LINKDIFF_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/byte_source.h"

namespace linkdiff {

// Inputs of at least this many bytes, known ahead, are read ahead. Below
// about 2 MB a file loads as fast on one thread: starting the worker and the
// pages of its ring cost about 0.7 ms a file, and the pipeline fills and
// drains at the ends. (Two 1 MB files took 1 ms longer on average with it,
// two 2 MB files the same, two 4 MB files 10 to 20% less.)
#ifdef LINKDIFF_READ_AHEAD_SIZE
constexpr std::uint64_t kReadAheadSize = LINKDIFF_READ_AHEAD_SIZE;  // the tsan build
#else
constexpr std::uint64_t kReadAheadSize = 2 << 20;
#endif

// Whether `bytes` is worth reading ahead: an input whose size is known and
// at least kReadAheadSize (a regular file or memory). Pipes, terminals and
// other inputs of unknown size are not: a read from them could wait for
// ever, and a worker that must stop could then not be joined.
bool worth_reading_ahead(const common::ByteSource& bytes);

// For tests: from now on inputs of at least `bytes` known bytes are read
// ahead, and with 0 every input, also one of unknown size.
void set_read_ahead_size_for_test(std::uint64_t bytes);

// A thread of its own that fills the kSlots slots of a ring, in turn and
// ahead of the thread that takes them, so that reading and cutting up an
// input runs beside the work done with what comes out. The slots are the
// caller's, allocated before; a slot taken with next() is the taker's until
// it calls next() again, every other one the worker's until it has filled
// it. Whatever the fill function reads and writes beside the slots belongs
// to the worker until finish() or the destructor has joined it.
class ReadAhead {
 public:
  // Enough that a slot's memory has left the taker's caches before the
  // worker writes it again.
  static constexpr std::size_t kSlots = 32;

  // Fills slot number `slot`, on the worker, and returns true when that was
  // the last one.
  using Fill = bool (*)(void* filler, std::size_t slot) noexcept;

  // Starts the worker, which calls fill(filler, slot) for slot 0, 1, ....
  // Throws std::system_error when the thread cannot be started (nothing is
  // filled then).
  ReadAhead(Fill fill, void* filler);

  // Stops the worker, where it still runs, and waits for it.
  ~ReadAhead();

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The number of the next slot in turn, once it is filled; the slot that
  // the last call gave is free again. No call after the last slot.
  std::size_t next();

  // Waits for the worker to end, after the last slot.
  void finish();

 private:
  void work() noexcept;

  const Fill fill_;
  void* const filler_;

  std::mutex mutex_;
  std::condition_variable filled_;   // the worker has filled a slot
  std::condition_variable emptied_;  // the taker has freed slots
  // Slots filled and taken since the start, guarded by mutex_.
  std::size_t filled_count_ = 0;
  std::size_t taken_count_ = 0;
  bool worker_waits_ = false;
  bool taker_waits_ = false;
  bool stop_ = false;
  bool holds_slot_ = false;  // the taker still holds slot taken_count_

  std::thread worker_;
};

}  // namespace linkdiff

#endif  // LINKDIFF_READ_AHEAD_H_
