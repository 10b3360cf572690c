#ifndef COMMON_PROGRAM_RUN_H_
#define COMMON_PROGRAM_RUN_H_

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace common {

// One run of a program: the streams it is given, the failure that ends it
// early, and the guard that turns that failure into the run's one message
// and exit status.

// The three standard streams of one run of a program. main passes the
// process's own; tests and fuzz targets pass files of their own, so that a
// whole run can be observed in-process.
struct Streams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// A failure that ends a run. It is thrown where the failure is found and
// caught only by run_guarded() in the program's run function, which writes
// `message` (already complete, line end included) to standard error and
// returns exit status 1. No module ends the process itself.
struct Failure {
  explicit Failure(std::string text) : message(std::move(text)) {}
  std::string message;
};

// Writes `text` to `stream` and flushes it at once: for the banner, the
// warnings and the messages, which must stand in order with everything else
// the program writes. Returns false when the write or the flush failed.
bool write_now(std::FILE* stream, std::string_view text);

// Runs `work`, the whole of one program run, and returns its exit status. A
// failure that unwinds out of it becomes the run's one message on `err` and
// exit status 1: a Failure gives its own message, exhausted memory gives
// `out_of_memory`.
template <typename Work>
int run_guarded(std::FILE* err, std::string_view out_of_memory, Work&& work) {
  try {
    return work();
  } catch (const Failure& failure) {
    write_now(err, failure.message);
  } catch (const std::bad_alloc&) {
    write_now(err, out_of_memory);
  }
  return 1;
}

}  // namespace common

#endif  // COMMON_PROGRAM_RUN_H_
