#ifndef LINKPORT_SCHEMA_READER_H_
#define LINKPORT_SCHEMA_READER_H_

#include "common/byte_source.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Converts a Schema netlist, read line by line from `in`, into native nets
// written through `writer` (which wraps names with NameWrap::kOneBlank).
//
// Each net is a block of lines:
//   (                 exactly that, nothing else on the line
//   NET NAME          trimmed; inner blanks become "_"; may be empty
//   COMPONENT-PIN     one line per connection, split at the first "-"
//   )                 exactly that; the net's line ends with its name
// Lines outside blocks are passed over.
//
// Syntax errors (thrown through syntax_error() with the line at fault):
//   - ")" right after "(";
//   - a name longer than 78 characters;
//   - a line inside a block without "-" (an empty line too), or with a
//     component or pin that is empty or longer than 12 characters;
//   - "(" while a block is still open (the nets would run together), and an
//     input that ends inside a block (its last line).
void read_schema(common::ByteSource& in, NetlistWriter& writer);

}  // namespace linkport

#endif  // LINKPORT_SCHEMA_READER_H_
