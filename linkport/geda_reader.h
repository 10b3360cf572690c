#ifndef LINKPORT_GEDA_READER_H_
#define LINKPORT_GEDA_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Reads a gEDA/PCB netlist, line by line from `in`, and writes its nets
// through `writer`. One net a logical line:
//   NET [STYLE] COMPONENT-PIN COMPONENT-PIN ... [\]
// Fields are divided by blanks and tabs. A line whose last character other
// than a blank is a backslash goes on on the next line, the backslash counting
// as a blank. The first field is the net's name; a second field without "-"
// is the net's routing style and is passed over; every further field is a
// pin, cut at its last "-" (reference designators may hold "-", pins seldom
// do). Lines without fields are passed over.
//
// Syntax error (the line where the field stands): a pin field without "-".
// The texts are cleaned and checked, and the nets written, by the rules of
// net_assembly.h; its warnings go to `warnings`.
void read_geda(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_GEDA_READER_H_
