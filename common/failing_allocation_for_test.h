#ifndef COMMON_FAILING_ALLOCATION_FOR_TEST_H_
#define COMMON_FAILING_ALLOCATION_FOR_TEST_H_

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/program_run.h"

namespace common {

// For tests that exhaust memory at every point of a run in turn. A test
// program that links failing_allocation_for_test.cc has every form of new
// and delete replaced; they all meet in malloc and free.

// From now on, `successful` more allocations succeed and the one after them
// throws std::bad_alloc (returns nullptr for the nothrow forms); every later
// one fails as well. A negative count never fails.
void fail_allocation_after(long successful);

// Allocation never fails again (the state a test program starts in).
void stop_failing_allocations();

// What one run of a program wrote, and its status.
struct CapturedRun {
  int status = -1;
  std::string out;       // standard output
  std::string messages;  // standard error after the banner's `banner_lines`
};

// Runs `run`, a program's run function, with `args` on empty temporary
// standard streams, failing the allocation after `successful` ones (never,
// when negative).
template <typename Run>
CapturedRun run_failing_allocation(Run&& run, std::vector<std::string> args, int banner_lines,
                                   long successful) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  auto contents = [](std::FILE* file) {
    std::string bytes;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      bytes.push_back(static_cast<char>(c));
    }
    return bytes;
  };
  CapturedRun result;
  fail_allocation_after(successful);
  result.status = run(std::move(args), Streams{in, out, err});
  stop_failing_allocations();
  result.out = contents(out);
  result.messages = contents(err);
  for (int line = 0; line < banner_lines; ++line) {
    result.messages.erase(0, result.messages.find('\n') + 1);
  }
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  return result;
}

// The runs of a sweep over every allocation of a run: the failed runs, the
// n-th with the allocation after n successful ones failing, and the first
// run that did not fail (exit status other than 1), which found no
// allocation left to fail.
struct AllocationSweep {
  std::vector<CapturedRun> failed;
  CapturedRun completed;
};

// Calls `attempt(n)`, which returns run_failing_allocation(..., n), for n =
// 0, 1, 2 ... until a run does not fail.
template <typename Attempt>
AllocationSweep sweep_failing_allocations(Attempt&& attempt) {
  AllocationSweep sweep;
  for (long n = 0;; ++n) {
    CapturedRun result = attempt(n);
    if (result.status != 1) {
      sweep.completed = std::move(result);
      return sweep;
    }
    sweep.failed.push_back(std::move(result));
  }
}

}  // namespace common

#endif  // COMMON_FAILING_ALLOCATION_FOR_TEST_H_
