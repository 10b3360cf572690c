#ifndef LINKDIFF_READ_AHEAD_H_
#define LINKDIFF_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "common/byte_source.h"
#include "linkdiff/netlist_reader.h"

namespace linkdiff {

// Inputs of at least this many bytes, known ahead, are read ahead.
constexpr std::uint64_t kReadAheadSize = 1 << 20;

// Whether `bytes` is worth reading ahead: an input whose size is known and
// at least kReadAheadSize (a regular file or memory). Pipes, terminals and
// other inputs of unknown size are not: a read from them could wait for
// ever, and a worker that must stop could then not be joined.
bool worth_reading_ahead(const common::ByteSource& bytes);

// For tests: from now on inputs of at least `bytes` known bytes are read
// ahead, and with 0 every input, also one of unknown size.
void set_read_ahead_size_for_test(std::uint64_t bytes);

// Runs a TokenReader on a thread of its own, which fills a ring of batches of
// tokens ahead of the thread that takes them, so that cutting the bytes into
// tokens (and reading the file) runs beside the work done with the tokens.
// The batches come in the order of the input, as next_batch() would give
// them. The reader and its source belong to the worker until finish() or
// the destructor has joined it: only then may they be asked for their line
// or read_failed().
class ReadAhead {
 public:
  // Tokens a batch, as TokenReader::next_batch reads them.
  static constexpr std::size_t kBatch = 1024;

  // Allocates the ring and starts the worker. Throws std::system_error when
  // the thread cannot be started (nothing is read then), may throw
  // std::bad_alloc.
  explicit ReadAhead(TokenReader& reader);

  // Stops the worker, if it still runs, and waits for it.
  ~ReadAhead();

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  struct Batch {
    const TokenReader::Found* tokens;
    std::size_t count;
    TokenReader::Result stop;  // as next_batch gives it: kToken while more follow
  };

  // The next batch of tokens, waiting for the worker if need be. Its tokens'
  // texts stay valid until the next call. After a batch that stops with
  // anything but kToken, there are no more batches.
  Batch next();

  // Waits for the worker to end, after the last batch. Rethrows what the
  // reader threw, if it did.
  void finish();

 private:
  void work() noexcept;
  void stop_and_join() noexcept;

  TokenReader& reader_;
  std::unique_ptr<TokenReader::Found[]> tokens_;  // kSlots batches of kBatch
  std::unique_ptr<char[]> texts_;                 // their texts, not cleared
  std::unique_ptr<TokenReader::Result[]> stops_;
  std::unique_ptr<std::size_t[]> counts_;

  std::mutex mutex_;
  std::condition_variable filled_;   // the worker has filled a batch
  std::condition_variable emptied_;  // the taker has freed batches
  // Batches filled and taken since the start, guarded by mutex_.
  std::size_t filled_count_ = 0;
  std::size_t taken_count_ = 0;
  bool worker_waits_ = false;
  bool taker_waits_ = false;
  bool stop_ = false;
  bool holds_batch_ = false;  // the taker still holds batch taken_count_
  std::exception_ptr failure_;

  std::thread worker_;
};

}  // namespace linkdiff

#endif  // LINKDIFF_READ_AHEAD_H_
