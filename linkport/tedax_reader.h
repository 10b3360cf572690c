#ifndef LINKPORT_TEDAX_READER_H_
#define LINKPORT_TEDAX_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Reads a tEDAx file, line by line from `in`, and writes the nets of
// its netlist blocks through `writer`.
//
// A line is a row of fields divided by blanks and tabs; leading blanks are
// indentation. A backslash makes the character after it part of the field
// ("R\ 0.5W" is one field); "\t", "\n" and "\r" stand for a tab, a line feed
// and a carriage return. A line whose first character is "#" is a comment.
// Blocks run from "begin TYPE VERSION ID" to "end TYPE". Only the blocks
// "begin netlist v1" are read, and in them only
//   conn NET COMPONENT PIN
// which puts the pin on the net of that name (a net is made where it is
// first named). Every other line of a netlist block (footprint, value,
// device, comptag, nettag and any other), every other block and everything
// outside blocks are passed over. Words are compared with their case.
//
// Syntax errors (the line at fault): a conn line without exactly three
// fields after "conn"; a "begin" inside a netlist block (blocks do not nest);
// an input that ends inside a netlist block (its last line).
// The nets are written at the end of the input, in the order in which they
// first keep a pin. The texts are cleaned and checked, and the nets written,
// by the rules of net_assembly.h; its warnings go to `warnings`.
void read_tedax(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_TEDAX_READER_H_
