#ifndef LINKDIFF_COMPARER_H_
#define LINKDIFF_COMPARER_H_

#include <cstdint>
#include <string_view>

#include "common/byte_source.h"
#include "common/output.h"
#include "linkdiff/difference_report.h"
#include "linkdiff/netlist_reader.h"

namespace linkdiff {

// The whole comparison of a test netlist with a reference netlist: loads the
// test file, then the reference file, runs the comparison passes
// (net_comparison.h) and writes the complete difference report to `report`,
// as text (difference_report.h) or as JSON (json_report.h). The driver runs
// it on the two files of the command line; tests and fuzz targets run it on
// bytes in memory with an in-memory Output.
//
// Returns the number of entries the report lists: 0 when the netlists hold
// the same nets.
//
// Throws common::Failure (message complete with its line end) when a file
// cannot be opened or read or breaks the format's rules (load_netlist in
// netlist_reader.h), when net numbers run out
// ("linkdiff: network table overflow", net_comparison.h), and when the
// passes leave a net behind ("linkdiff: internal error", after the report's
// text report's "Error report is incomplete." notice). May throw
// std::bad_alloc. Nothing is written to `report` before both files are
// loaded; of a text report, what was written before a failure stays there,
// and a JSON report is written whole once the comparison is complete, or not
// at all. Does not flush `report`: a failed write is the caller's to find.
// Keeps no state outside the call.
//
// Time and memory are linear in the size of the two inputs.
// What the comparison is asked for beyond the reader's settings.
struct ComparisonOptions {
  ReportFormat format = ReportFormat::kText;  // -j: kJson
  // -l: a pair may stand on any logical line and the single-pin nets take
  // any number, up to where the 32-bit net numbers end (kNoNetLimit); the
  // report is the same as without it wherever that run completes.
  bool no_net_limit = false;
};

std::uint64_t compare_netlists(const NetlistInput& test, const NetlistInput& reference,
                               const ReaderSettings& settings, common::Output& report,
                               const ComparisonOptions& options = {});

}  // namespace linkdiff

#endif  // LINKDIFF_COMPARER_H_
