// Fuzz target for the comparer. The first byte chooses the options (bit 0:
// -c, bit 1: -n), the next two (little-endian) how many of the remaining
// bytes are the test netlist; the reference netlist is the rest. Every input must end either in a complete report or
// in one of the comparer's own failures; a complete report must have its four
// sections in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/byte_source.h"
#include "common/output.h"
#include "common/program_run.h"
#include "linkdiff/comparer.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken report: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  linkdiff::ReaderSettings settings;
  settings.keep_case = (data[0] & 1) == 0;
  settings.all_net_names = (data[0] & 2) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  std::size_t cut = std::min<std::size_t>(rest.size(), data[1] | data[2] << 8);
  common::ByteSource test_bytes(rest.substr(0, cut));
  common::ByteSource reference_bytes(rest.substr(cut));
  common::Output report;
  std::uint64_t entries = 0;
  try {
    entries = linkdiff::compare_netlists({"test.net", &test_bytes}, {"ref.net", &reference_bytes},
                                         settings, report);
  } catch (const common::Failure&) {
    return 0;
  }
  const std::string& text = report.memory();
  std::size_t missing = text.find("\nMissing networks:\n");
  std::size_t extra = text.find("\nExtra networks:\n");
  std::size_t opens = text.find("\nMissing connections (opens):\n");
  std::size_t shorts = text.find("\nExtra connections (shorts):\n");
  require(text.rfind("Test file:  test.net\nRef. file:  ref.net\n\n", 0) == 0, "header");
  require(missing != std::string::npos && missing < extra && extra < opens && opens < shorts &&
              shorts != std::string::npos,
          "sections out of order");
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  require(lines == 7 + entries, "entry count");
  return 0;
}
