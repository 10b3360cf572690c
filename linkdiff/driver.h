#ifndef LINKDIFF_DRIVER_H_
#define LINKDIFF_DRIVER_H_

#include <string>
#include <vector>

#include "common/program_run.h"

namespace linkdiff {

// Runs the comparer once, as the program would with the argument vector
// `args` (the program name first). Standard input is io.in, the report goes
// to io.out unless -o names a file, and the banner and every message go to
// io.err. Returns the exit status. Both output streams are flushed, not closed.
//
// The run: the banner (three lines). A lone --version or --help as the one
// argument prints "linkdiff VERSION" or the help text to io.out, status 0
// (common/standard_options.h). Otherwise the options, which come first and end
// at the first argument that does not begin with '-'; only the letter after
// the '-' counts, in either case:
//   -c      compare without regard to case (a to z read as A to Z);
//   -j      write the report as one JSON document (json_report.h), and
//           only once the comparison is complete;
//   -l      no limit on nets: pairs on any logical line, single-pin nets of
//           any number, up to where the 32-bit net numbers end;
//   -n      record net names that contain '$' too;
//   -oFILE  the report goes to FILE, created at once; a FILE that is the
//           same regular file as one of the file arguments (also through
//           another path or a link; for "-", the file standard input reads)
//           is refused before it is touched; of a repeated -o the last wins,
//           the earlier files stay empty;
//   other   "linkdiff: bad option: ARG".
// Then exactly two file arguments must remain, the test file and the
// reference file ("-" reads standard input), else "usage: linkdiff <test
// file> <reference file>". Then the comparison (comparer.h); a file argument
// that names a directory cannot be opened ("FILE: cannot open file"), nor a
// "-" whose standard input reads a directory ("-: cannot open file"), and a
// failed read, of standard input too, is a syntax error at the line where
// reading stopped.
//
// Status 0 when the report is complete and lists no difference, 2 when it is
// complete and lists at least one; 1 after every failure, whose one message
// goes to io.err: those above, "FILE: cannot create", "FILE: cannot create:
// it is an input file", the failures of compare_netlists, "linkdiff: error
// writing report" (also when the final flush or the close of the -o file
// fails) and "linkdiff: out of memory". The run keeps no state outside this
// call, so it may be called many times in one process.
int run(std::vector<std::string> args, const common::Streams& io);

// The message of every failed write of the report, line end included: of
// the report itself, of the help and version texts, and of the final close
// of standard output.
inline constexpr char kReportWriteError[] = "linkdiff: error writing report\n";

}  // namespace linkdiff

#endif  // LINKDIFF_DRIVER_H_
