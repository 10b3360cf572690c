#ifndef LINKPORT_PROTEL_READER_H_
#define LINKPORT_PROTEL_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Reads a Protel netlist, in its first layout or in Protel II's, line by line
// from `in`, and writes its nets through `writer`. Blocks of lines:
//   [                     a component: every line up to "]" is passed over
//   ]
//   (                     a net:
//   NET NAME              its name (trimmed; may be empty)
//   COMPONENT-PIN ...     one line per pin: the first field, cut at its last
//                         "-"; Protel II's further fields (the part's own
//                         pin name, the pin's type) are passed over
//   )
// The bracket lines are compared after their blanks are trimmed. Lines
// outside blocks (Protel II's "PROTEL NETLIST 2.0" header) and lines without
// fields inside a net are passed over.
//
// Syntax errors (the line at fault): a pin line whose first field holds no
// "-" (so also "(" or "[" inside a net, which a net left open would run
// into); a bracket line as a net's name; an input that ends inside a block
// (its last line).
// The texts are cleaned and checked, and the nets written, by the rules of
// net_assembly.h; its warnings go to `warnings`.
void read_protel(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_PROTEL_READER_H_
