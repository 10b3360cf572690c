#ifndef LINKPORT_FAILURES_H_
#define LINKPORT_FAILURES_H_

#include <cstdint>

namespace linkport {

// The ways a conversion ends early. Each throws common::Failure, which
// unwinds to the driver; it writes the message to standard error and ends the
// run with status 1. What was written to the output before stays.

// The input is malformed at `line` (the first line is 1): "syntax error at
// line N".
[[noreturn]] void syntax_error(std::uint64_t line);

// The message of every failed write, line end included: of the netlist, of
// the usage and help texts, and of the final close of standard output.
inline constexpr char kWriteErrorMessage[] = "error during write\n";

// The output could not be written: kWriteErrorMessage.
[[noreturn]] void write_error();

// The input could not be read to its end: "error during read".
[[noreturn]] void read_error();

}  // namespace linkport

#endif  // LINKPORT_FAILURES_H_
