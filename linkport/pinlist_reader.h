#ifndef LINKPORT_PINLIST_READER_H_
#define LINKPORT_PINLIST_READER_H_

#include <string>

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Converts the FutureNet pin-list form, the layout that a "PINLIST,2" header
// announces, into native nets written through `writer`. The FutureNet reader
// (futurenet_reader.h) checks the header and reads the line after it; this
// reader takes over with that line, line 2, in `line`, and reads `in` to its
// end.
//
//   PINLIST,2
//   (DRAWING,NAME,1-1
//   (SYM,1
//   DATA,2,U100                   the symbol's component
//   PIN,,X_H,1-1,5,23,1           pin 1 of U100 is on net X_H
//   PIN,,GND,1-1,5,23,unknown     a pin without a number: left out
//   )
//   )
//   SIG,X_H,1-1,5,X_H             the nets once more: passed over
//   )
//
// Each line is trimmed, its inner blanks and tabs become "_", and it is cut
// at its commas into at most seven fields (numbered from 0; quotes keep
// commas). "(DRAWING" and "(SYM" open blocks; ")" closes the innermost open
// one, the symbol before the drawing, and is passed over when none is open.
// Inside a symbol, "DATA,2,NAME" names the component of the PIN lines after
// it. A PIN line of at least seven fields connects pin field 6 of that
// component to the net named by field 2; it is checked in this order:
//   - outside a symbol, or before the symbol's DATA,2: a syntax error;
//   - a net name that is empty or "#f" (a pin on no net): passed over;
//   - a net name over 78 characters: a syntax error;
//   - the pin number "unknown": the pin is left out, with the warning
//     "warning: line N: pin of COMPONENT on net NET has no number, left out"
//     written to `warnings` (and flushed) at once;
//   - a pin number that is empty or over 12 characters: a syntax error.
// An empty component name, or one over 12 characters, is a syntax error at
// its DATA,2 line. Every other line, the SIG lines included, is passed over.
//
// The nets are written once the whole input has been read: one native net
// per net name, in the order in which the names first appear in PIN lines,
// each with its pins in input order and its name last. A syntax error
// (thrown through syntax_error(), with the number of the line at fault), or
// an input that fails to read, therefore leaves the output empty. Memory
// grows with the number of pins kept; time is linear in the input.
void read_pinlist(common::ByteSource& in, std::string& line, NetlistWriter& writer,
                  common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_PINLIST_READER_H_
