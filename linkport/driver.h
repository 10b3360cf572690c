#ifndef LINKPORT_DRIVER_H_
#define LINKPORT_DRIVER_H_

#include <string>
#include <vector>

#include "common/program_run.h"

namespace linkport {

// Runs the converter once, as the program would with the argument vector
// `args` (the program name first). Standard input is io.in, the netlist goes
// to io.out unless -o names a file, and the banner and every message go to
// io.err. Returns the exit status. Both output streams are flushed, not closed.
//
// The run: the banner. A lone --version or --help as the one argument
// prints "linkport VERSION" or the help text to io.out, status 0
// (common/standard_options.h). Otherwise the defaults file (defaults_file.h)
// gives the default input format; the options, wherever they stand, are
// acted on in order:
//   -?      the usage text (on io.out, the console, with CR LF line ends) and
//           status 0 at once;
//   a format letter (input_format.h: -f -h -s -i -k -t -g -p -d -e, and -a
//           to tell the format from the input's start) chooses the reader,
//           the later option winning;
//   -oFILE  the netlist goes to FILE, created at once; a FILE that is the
//           same regular file as the input file (also through another path
//           or a link) is refused before it is touched;
//   other   "warning: '-X' unknown option", and the run goes on.
// The first remaining argument is the input file (further ones are ignored);
// without one, the usage text and status 0. Without -o, an io.out that is
// the same regular file as the input is refused as -o would be, before
// anything is written. A directory is no input file that can be opened. Then
// the one conversion (convert.h), whose warnings go to io.err ("warning:
// line N: pin of COMP on net NET has no number, left out", "warning: line N:
// pin COMP PIN is on nets A and B, kept on the first"); "warning: nothing
// written to output file" when a -o file stayed empty.
//
// Status 0 when the conversion finished or the usage text was written; 1
// after every failure, whose one message goes to io.err: "can't create output
// file", "can't create output file: it is the input file", "can't open input
// file", "syntax error at line N", "can't tell the input format: use -f,
// -h, -s, -i, -k, -t, -g, -p, -d or -e", "error during read", "error during write"
// (also when the final flush or close of the output fails), "out of memory",
// and "no memory available for defaults file data" (on the console, between
// CR LF pairs). The run keeps no state outside this call, so it may be called
// many times in one process.
int run(std::vector<std::string> args, const common::Streams& io);

}  // namespace linkport

#endif  // LINKPORT_DRIVER_H_
