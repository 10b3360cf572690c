#ifndef FUZZ_PROPERTIES_H_
#define FUZZ_PROPERTIES_H_

// What the fuzz targets share: running a comparison on bytes in memory,
// telling whether its report lists nothing, the DOS form of a text, and
// reporting a finding.

#include <cstdint>
#include <string>
#include <string_view>

#include "linkdiff/netlist_reader.h"

namespace fuzz {

// Ends the run with a finding: names the property that `what` describes and
// aborts, which libFuzzer (and the replay program) report as a crash.
[[noreturn]] void finding(const char* what);

// The outcome of one comparison of `test` (named test.net) with `reference`
// (named ref.net).
struct Comparison {
  bool failed = false;
  std::string message;  // the failure's message, when failed
  std::string report;   // what was written to the report
  std::uint64_t entries = 0;

  bool operator==(const Comparison& other) const {
    return failed == other.failed && message == other.message && report == other.report &&
           entries == other.entries;
  }
  bool operator!=(const Comparison& other) const { return !(*this == other); }

  // True when the failure is one of the test file's load (its name heads the
  // message); the reference file is then not read at all.
  bool test_file_failed() const;
};

// Compares the two netlists. "linkdiff: internal error" is a finding: it
// means that the comparison passes left a net behind, which no input may
// cause. A complete report must have its header and four sections in order
// and one line per entry. The same comparison is made again with the report
// as JSON, which must fail alike and then write nothing, or else be a valid
// report document (fuzz/report_model.h) of the same entries.
// With `no_net_limit`, as option -l compares.
Comparison compare(std::string_view test, std::string_view reference,
                   const linkdiff::ReaderSettings& settings, bool no_net_limit = false);

// True when the comparison ended at the format's limit on nets: "too many
// networks" or "network table overflow".
bool ran_out_of_nets(const Comparison& comparison);

// True when the comparison completed and found the netlists equal: the
// header, the four headings with nothing under them, and status 0.
bool lists_nothing(const Comparison& comparison);

// `text` as a DOS editor would save it: a carriage return before every line
// feed that has none, and a Ctrl-Z after the last byte unless one is there.
// Read as DOS text, the result gives exactly the bytes that `text` gives.
std::string with_dos_line_ends(std::string_view text);

// The bytes that the programs' readers see of `text`: its DOS-text reading
// (common/byte_source.h).
std::string read_as_dos_text(std::string_view text);

}  // namespace fuzz

#endif  // FUZZ_PROPERTIES_H_
