// Fuzz target for the converter. The first byte chooses the input format;
// the rest is the netlist. Every input must end either in a complete
// conversion or in one of the converter's own failures, and every physical
// line that the converter writes must fit in 80 columns (81 where a blank
// guards a final backslash, see netlist_writer.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/byte_source.h"
#include "common/output.h"
#include "common/program_run.h"
#include "linkport/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr linkport::InputFormat kFormats[] = {
      linkport::InputFormat::kFutureNet, linkport::InputFormat::kDunmar,
      linkport::InputFormat::kSchema};
  linkport::InputFormat format = kFormats[data[0] % 3];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  common::ByteSource in(text);
  common::Output out;
  common::Output warnings;
  try {
    linkport::convert(format, in, out, warnings);
  } catch (const common::Failure&) {
    // A syntax error: what was written so far must still obey the layout.
  }
  std::string_view written = out.memory();
  while (!written.empty()) {
    std::size_t end = written.find('\n');
    std::string_view line = written.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool guarded = line.size() >= 2 && line.substr(line.size() - 2) == "\\ ";
    if (line.size() > (guarded ? 81u : 80u)) {
      std::fprintf(stderr, "an output line is longer than 80 columns\n");
      std::abort();
    }
    if (end == std::string_view::npos) break;
    written.remove_prefix(end + 1);
  }
  return 0;
}
