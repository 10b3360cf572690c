#ifndef LINKPORT_TELESIS_READER_H_
#define LINKPORT_TELESIS_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Reads a Telesis netlist, line by line from `in`, and writes its nets
// through `writer`. A line whose first character other than a blank is "$",
// and which holds no ";", begins a section; its keyword is compared in
// either case:
//   $NETS        the section of nets;
//   $END         ends the file: what follows is passed over;
//   any other    ($PACKAGES, $A_PROPERTIES and the rest) a section that is
//                passed over, as is everything before the first section
//                (writers put a comment line there).
// In $NETS a net begins with a line
//   NAME; COMPONENT.PIN COMPONENT.PIN ...
// whose name, before the ";", is trimmed and may stand in single or double
// quotes (then it may hold ";"). Its pins are divided by blanks or commas and
// cut at their last "."; a line that ends in "," goes on with the pins of the
// next line. Lines without fields are passed over.
//
// Syntax errors (the line at fault): a line in $NETS that begins a net but
// has no ";" after its name, or a quote that is not closed; a pin field
// without "."; an input without $END (its last line).
// The texts are cleaned and checked, and the nets written, by the rules of
// net_assembly.h; its warnings go to `warnings`.
void read_telesis(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_TELESIS_READER_H_
