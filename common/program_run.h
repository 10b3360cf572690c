#ifndef COMMON_PROGRAM_RUN_H_
#define COMMON_PROGRAM_RUN_H_

#include <cstdio>
#include <new>
#include <string_view>

#include "common/failure.h"

namespace common {

// Writes `text` to `stream` and flushes it at once: for the banner, the
// warnings and the messages, which must stand in order with everything else
// the program writes. Returns false when the write or the flush failed.
bool write_now(std::FILE* stream, std::string_view text);

// Runs `work`, the whole of one program run, and returns its exit status. A
// failure that unwinds out of it becomes the run's one message on `err` and
// exit status 1: a common::Failure gives its own message, exhausted memory
// gives `out_of_memory`.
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
