#ifndef LINKDIFF_READ_AHEAD_H_
#define LINKDIFF_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/byte_source.h"

// Threads in the comparer
// =======================
//
// This block is the one description of the comparer's threads; the other
// files point here. A run has at most two threads at a time:
//
// - The loader, the program's main thread. It runs the whole comparison:
//   it loads the test file and then the reference file into the
//   ConnectionStore (load_netlist, netlist_reader.cc), compares and writes
//   the report. The store, the report and everything else of the run are
//   the loader's alone: no other thread ever reads or writes them.
//
// - The read-ahead worker, started by a ReadAhead for one file of at least
//   kReadAheadSize bytes known ahead, and joined before that file's load
//   returns (finish(), or the destructor when the load fails). It reads the
//   file and cuts it into batches (netlist_reader.cc): it alone uses, while
//   it runs, the file's ByteSource and its stdio stream, the TokenReader,
//   the NetCutter with its token array, and FillAhead's `failure`. It
//   writes nothing else but the slots of the ring that it owns.
//
// Hand-offs, all through ReadAhead::mutex_:
//
// - A slot of the ring (a Batch) belongs to the worker from the time the
//   taker frees it (its next next() call) until the worker has filled it
//   and counted it (filled_count_); then to the loader, from the next() that
//   returns it until the next() after that. The count, written and read
//   under the mutex, is what passes a slot's bytes from one thread to the
//   other; nothing in a Batch is atomic.
// - The worker writes a batch's pairs with streamed stores, which bypass
//   the caches and are not ordered with the other stores: it ends them with
//   a store fence (end_streamed_stores) before it takes the mutex to count
//   the slot.
// - A token that waits for its partner in the next batch stays where the
//   worker cut it, in the slot before: the worker reads that slot's text
//   while the loader may hold the slot. Both only read it then.
// - While the worker runs, the loader touches none of the objects above;
//   after the join it reads them again (the line reached, whether a read
//   failed, the name left at the end, `failure`), as join orders all of the
//   worker's writes before it.
// - The stop flag (stop_) ends a worker that waits for a free slot; a
//   worker that fills goes on to the end of that slot first.
//
// The tsan preset runs the unit tests and the case files with every input
// of known size read ahead, under ThreadSanitizer.

namespace linkdiff {

// Inputs of at least this many bytes, known ahead, are read ahead. A
// smaller file loads as fast on one thread: starting the worker and making
// the pages of its ring cost as much as the overlap saves, as the pipeline
// fills and drains at the ends (bench/README.md has the figures).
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
  // Slots filled and taken since the start.
  std::size_t filled_count_ = 0;  // guarded by mutex_
  std::size_t taken_count_ = 0;   // guarded by mutex_
  bool worker_waits_ = false;     // guarded by mutex_
  bool taker_waits_ = false;      // guarded by mutex_
  bool stop_ = false;             // guarded by mutex_
  // The taker still holds slot taken_count_. Guarded by mutex_.
  bool holds_slot_ = false;

  std::thread worker_;
};

}  // namespace linkdiff

#endif  // LINKDIFF_READ_AHEAD_H_
