#ifndef LINKPORT_FUTURENET_READER_H_
#define LINKPORT_FUTURENET_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Converts a FutureNet netlist, read line by line from `in`, into native nets
// written through `writer` (which wraps names with NameWrap::kOneBlank). The
// first line chooses the layout:
//   - "PINLIST," with '2' as its ninth character: the pin-list form, one
//     block per component listing the net of each of its pins, read by
//     read_pinlist() (pinlist_reader.h), which writes its warnings to
//     `warnings`; any other ninth character is a syntax error at line 1;
//   - "NETLIST," with '2' as its ninth character: the NETLIST-2 form, signals
//     in "(SIG,A,B,..." blocks closed by ")", beside "(DRAWING" and "(SYM"
//     blocks; the name is A_B; pins are "PIN,x,x,COMPONENT,x,PIN";
//   - "NETLIST," with '4': the NETLIST-4 form, "SIG,A,x,x,B" followed by its
//     pin lines; the name is A_B;
//   - anything else: the headerless form, in which the first line is already
//     data, fields are divided by white space, "SIG NAME" begins a signal,
//     "x x PIN x PIN COMPONENT" is a pin line and DWG lines are passed over.
// In the two NETLIST forms blanks and tabs inside a line become "_" before
// the line is cut at its commas. Each line is cut into at most six fields,
// quotes keeping blanks. Pins of a signal without a name, and pins before the
// first signal, are dropped; every other line is passed over.
//
// Syntax errors (thrown through syntax_error()):
//   - an empty input (line 1), a NETLIST header whose ninth character is
//     neither '2' nor '4' (line 1), a NETLIST or PINLIST header with no line
//     after it (line 2);
//   - a name longer than 78 characters, or a component or pin that is empty or
//     longer than 12 (the signal or pin line);
//   - NETLIST-2: a ")" with no signal, drawing or symbol open; a pin line of a
//     named signal that ")" has already closed; a "(SIG" line while a named
//     signal is still open (the nets would run together); an input that ends
//     while a named signal is open (its last line).
void read_futurenet(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_FUTURENET_READER_H_
