#ifndef COMMON_FAILURE_H_
#define COMMON_FAILURE_H_

#include <string>
#include <utility>

namespace common {

// A failure that ends a run. It is thrown where the failure is found and
// caught only by the program's run function, which writes `message` (already
// complete, line end included) to standard error and returns exit status 1.
// No module ends the process itself.
struct Failure {
  explicit Failure(std::string text) : message(std::move(text)) {}
  std::string message;
};

}  // namespace common

#endif  // COMMON_FAILURE_H_
