#ifndef LINKPORT_IPC_D356_READER_H_
#define LINKPORT_IPC_D356_READER_H_

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/netlist_writer.h"

namespace linkport {

// Converts an IPC-D-356 or IPC-D-356A netlist, the bare-board test netlist
// that board programs write for the board house, into native nets written
// through `writer`, by the rules of net_assembly.h.
//
// Records are lines read in fixed columns (numbered from 1); columns 1 to 3
// hold the record's code:
//   C..  a comment;
//   P..  a parameter; "P  NNAME<n> LONG NAME" says that the net field
//        NNAME<n> of the test records stands for LONG NAME (the rest of the
//        line, cleaned);
//   317  a through-hole test point, 327 a surface one: net name in columns
//        4 to 17, reference designator in 21 to 26, "-" in 27, pin in 28 to
//        31, each without its outer blanks. A record that ends before column
//        31 is a syntax error at its line. A net that is empty or "N/C" (a
//        pad on no net), a reference designator that is empty or "VIA", or
//        an empty pin gives nothing;
//   999  the end of the file: what follows is passed over.
// Every other record is passed over: the continuations of test records
// (017, 027), non-plated tooling holes (367), and the IPC-D-356A records for
// conductors (378, continued by 078), adjacency (379, continued by 079),
// board and panel outlines (389), and anything unknown.
//
// A net's records may stand anywhere in the file, so the nets are written
// once the file has been read: in the order in which their first pin comes,
// each with its pins in file order.
void read_ipc_d356(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings);

}  // namespace linkport

#endif  // LINKPORT_IPC_D356_READER_H_
