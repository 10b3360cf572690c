#ifndef LINKPORT_PADS_READER_H_
#define LINKPORT_PADS_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Reads a PADS ASCII netlist, line by line from `in`, and writes its nets
// through `writer`. A line whose first character other than a blank is "*"
// is a keyword line; its keyword is the text after the "*" up to the next
// "*", blank or the end of the line, in either case ("*SIGNAL*",
// "*signal*", "*SIGNAL"). Keywords:
//   NET          begins the section of nets;
//   SIGNAL, SIG  in that section, begins a net: its name is the next field of
//                the line, and fields after the name (the net's options) are
//                passed over; its pins are the fields COMPONENT.PIN of the
//                lines that follow, up to the next keyword, each cut at its
//                last ".";
//   REMARK       a comment;
//   END          ends the file: what follows is passed over;
//   any other    (PART and the rest) begins a section that is passed over,
//                as is everything before the first keyword (the
//                "!PADS-POWERPCB-V3.0-MILS!" header).
//
// Syntax errors (the line at fault): a SIGNAL line without a name; a pin
// field without "."; a line of fields in the NET section before its first
// SIGNAL; an input without END (its last line).
// The texts are cleaned and checked, and the nets written, by the rules of
// net_assembly.h; its warnings go to `warnings`.
void read_pads(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_PADS_READER_H_
