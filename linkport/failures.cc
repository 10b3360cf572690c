#include "linkport/failures.h"

#include <string>

#include "common/program_run.h"

namespace linkport {

void syntax_error(std::uint64_t line) {
  throw common::Failure("syntax error at line " + std::to_string(line) + "\n");
}

void write_error() { throw common::Failure(kWriteErrorMessage); }

void read_error() { throw common::Failure("error during read\n"); }

}  // namespace linkport
