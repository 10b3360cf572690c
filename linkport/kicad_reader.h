#ifndef LINKPORT_KICAD_READER_H_
#define LINKPORT_KICAD_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Converts a KiCad netlist, the s-expression file that KiCad's schematic
// editor exports (`(export (version D)` and `(export (version "E")`, in any
// layout of lines), into native nets written through `writer`, by the rules
// of net_assembly.h.
//
//   (export (version "E")
//     (design ...) (components ...) (libparts ...) (libraries ...)
//     (nets
//       (net (code "1") (name "GND")
//         (node (ref "U1") (pin "7") (pintype "power_in"))
//         (node (ref "U2") (pin "7")))))
//
// Expressions are "(", ")", strings in double quotes (a backslash takes the
// byte after it as it stands, so \" is a quote mark and \\ a backslash) and
// bare atoms, divided by white space. Only the (nets ...) lists of the first
// expression, which must begin "(export", are read; every other list is
// passed over whole, at any depth. In a (net ...) the fields come in any
// order: (name X) names the net; each (node ...) is one pin, its (ref X)
// and (pin X) in any order; (code ...), (pinfunction ...), (pintype ...)
// and anything unknown are passed over. A net whose name begins with
// "unconnected-(" is how KiCad marks a pin on no net: nothing is written for
// it. Each net is written when its expression closes.
//
// Syntax errors, at the line where they are found: a first expression that
// is not "(export", a ")" that closes nothing, a node without a ref or a pin
// (at the line where the node begins), a (name ...), (ref ...) or (pin ...)
// whose value is a list; at the last line, an input that ends inside an
// expression or a string.
void read_kicad(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_KICAD_READER_H_
