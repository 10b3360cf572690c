#ifndef LINKPORT_CONVERT_H_
#define LINKPORT_CONVERT_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/input_format.h"

namespace linkport {

// Reads the whole netlist `in` in the given format (kDetect: the format that
// the input's signature shows, format_detect.h) and writes the same nets
// as a native netlist to `out`, one logical line per net in physical lines of
// at most 80 characters (netlist_writer.h). This is the whole conversion: the
// driver runs it on the input file, and a fuzz target can run it on bytes in
// memory with an in-memory Output.
//
// Warnings about the input that do not stop the conversion (a pin that a
// FutureNet pin list leaves without a number, a pin on two nets) go to
// `warnings`, each flushed as soon as it is written; a failure to write one
// does not stop the conversion.
//
// Memory stays bounded by the longest input line, except for a FutureNet pin
// list, which is held whole as pins until its end (its nets are spread over
// the file), and for the readers of net_assembly.h, whose memory grows with
// the distinct pins; the cost is linear in the input. Those readers may
// assemble a large input's nets on several threads (threaded_assembly.h),
// with the same result.
//
// Throws common::Failure with "syntax error at line N\n" on malformed input,
// with undetected_format_message() before anything is read when kDetect finds
// no signature, with "error during write\n" as soon as `out` reports a
// failed write, and with "error during read\n" when `in` could not be read
// to its end: a read error is never taken for the end of the input, and it
// outranks the syntax error that the input cut short by it may have caused.
// What was written before a failure stays in `out`. May throw
// std::bad_alloc. Does not flush `out`: that is the caller's.
void convert(InputFormat format, common::ByteSource& in, common::Output& out,
             common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_CONVERT_H_
