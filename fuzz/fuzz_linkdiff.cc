// Fuzz target for the comparer. The first byte chooses the options (bit 0:
// -c, bit 1: -n; bit 2: compare once more with every input read ahead on a
// second thread), the
// next two (little-endian) how many of the remaining bytes are the netlist
// X; the netlist Y is the rest.
//
// Any failure of the comparer may end a comparison except "internal error",
// which means that the passes left a net behind: that, and a complete report
// without its header and four sections in order, are findings (see
// properties.h). Besides, the comparer must keep what it promises:
//   - X compared with itself lists nothing, unless X itself cannot be read;
//     then that same failure ends the comparison;
//   - X compared with Y lists nothing exactly when Y compared with X does;
//   - X and Y saved with CR LF line ends and a final Ctrl-Z give the same
//     report, entry count and failure as X and Y;
//   - so do X and Y read ahead;
//   - every comparison made with the report as JSON fails as the text run
//     does, writing nothing, or gives a document that parses as JSON and
//     holds the text report's entries (properties.h);
//   - X and Y compared with -l give the same report, entry count and
//     failure as without it, unless that comparison ran out of nets; then
//     with -l it does not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/properties.h"
#include "linkdiff/netlist_reader.h"
#include "linkdiff/read_ahead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  linkdiff::ReaderSettings settings;
  settings.keep_case = (data[0] & 1) == 0;
  settings.all_net_names = (data[0] & 2) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  std::size_t cut = std::min<std::size_t>(rest.size(), data[1] | data[2] << 8);
  std::string_view x = rest.substr(0, cut);
  std::string_view y = rest.substr(cut);

  const fuzz::Comparison forward = fuzz::compare(x, y, settings);
  const fuzz::Comparison backward = fuzz::compare(y, x, settings);
  if (fuzz::lists_nothing(forward) != fuzz::lists_nothing(backward)) {
    fuzz::finding("X against Y lists nothing, but Y against X lists something, or the reverse");
  }

  // X is read first, so a failure that names the test file is X's own; any
  // other outcome means that X can be read.
  const fuzz::Comparison self = fuzz::compare(x, x, settings);
  if (forward.test_file_failed()) {
    if (self.message != forward.message) {
      fuzz::finding("X against itself does not fail as X against Y fails");
    }
  } else if (!fuzz::lists_nothing(self)) {
    fuzz::finding("X against itself lists something");
  }

  const fuzz::Comparison unlimited = fuzz::compare(x, y, settings, /*no_net_limit=*/true);
  if (fuzz::ran_out_of_nets(forward)) {
    if (fuzz::ran_out_of_nets(unlimited)) fuzz::finding("with -l the comparison runs out of nets");
  } else if (unlimited != forward) {
    fuzz::finding("-l changes a comparison that does not run out of nets without it");
  }

  const fuzz::Comparison dos =
      fuzz::compare(fuzz::with_dos_line_ends(x), fuzz::with_dos_line_ends(y), settings);
  if (dos != forward) fuzz::finding("CR LF line ends or a final Ctrl-Z change the result");

  if ((data[0] & 4) != 0) {
    linkdiff::set_read_ahead_size_for_test(0);
    const fuzz::Comparison ahead = fuzz::compare(x, y, settings);
    linkdiff::set_read_ahead_size_for_test(linkdiff::kReadAheadSize);
    if (ahead != forward) fuzz::finding("reading ahead changes the result");
  }
  return 0;
}
