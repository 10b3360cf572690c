#ifndef LINKPORT_DUNMAR_READER_H_
#define LINKPORT_DUNMAR_READER_H_

#include "common/byte_source.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Converts a DuNMAR netlist, read byte by byte from `in`, into native nets
// written through `writer` (which wraps names with NameWrap::kTwoBlanks).
//
// Every input line is one net: tokens divided by blanks and tabs, taken two
// at a time as (component, pin) pairs, and an odd last token is the net's
// name. A line of pairs without a name ends with a bare line end; a line of
// one token is a net with a name and no pairs; blank lines give nothing. Every
// byte other than blank, tab and line feed belongs to a token and is written
// as it is, a zero byte included. There are no keywords, headers or
// continuation lines.
//
// Syntax errors (thrown through syntax_error() with the physical line):
//   - a token of 79 or more characters where a component or name is read;
//   - a component or pin of 13 or more characters;
//   - an input that ends inside a token, or after a token and blanks, before
//     the line end of its last line.
void read_dunmar(common::ByteSource& in, NetlistWriter& writer);

}  // namespace linkport

#endif  // LINKPORT_DUNMAR_READER_H_
