// Fuzz target for the converter. The first byte chooses the input format
// (its low four bits, modulo the number of format options, number a row of
// linkport's kFormatOptions: FutureNet, DuNMAR, Schema, -a, IPC-D-356,
// KiCad, ...) and, for the comparisons below, the comparer's options (its
// high four bits: bit 0 -c, bit 1 -n); the rest is the netlist T.
//
// Every input must end either in a complete conversion or in one of the
// converter's own failures, and every physical line that the converter writes
// must fit in 80 columns (81 where a blank guards a final backslash, or a
// backslash and a carriage return, see netlist_writer.h). Besides, the
// converter must keep what it promises:
//   - T saved with CR LF line ends and a final Ctrl-Z converts to the same
//     bytes, with the same warnings, and fails in the same way, as T;
//   - a reader that keeps each pin on one net gives the same on a crew of
//     threads (the high bits' bits 2 and 3 choose 1 to 4 placers) as on one;
//     so does one that can be read in chunks, read in chunks of 7 or 61
//     bytes (bit 1) on 1 or 2 chunk readers (bit 0);
//   - a DuNMAR netlist that is also a native netlist with the same tokens
//     (see same_tokens_as_native) holds the same nets as its conversion: the
//     comparer finds nothing between the two;
//   - what a reader that keeps each pin on one net writes (with -a too, when
//     it tells such a format) loads in the comparer without an error: no
//     pair twice, no token too long; compared with itself it lists nothing.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "common/byte_source.h"
#include "common/output.h"
#include "common/program_run.h"
#include "fuzz/properties.h"
#include "linkdiff/netlist_reader.h"
#include "linkport/convert.h"
#include "linkport/format_detect.h"
#include "linkport/input_format.h"
#include "linkport/threaded_assembly.h"

namespace {

struct Conversion {
  bool failed = false;
  std::string message;
  std::string output;
  std::string warnings;

  bool operator==(const Conversion& other) const {
    return failed == other.failed && message == other.message && output == other.output &&
           warnings == other.warnings;
  }
};

Conversion convert(linkport::InputFormat format, std::string_view text) {
  common::ByteSource in(text);
  common::Output out;
  common::Output warnings;
  Conversion conversion;
  try {
    linkport::convert(format, in, out, warnings);
  } catch (const common::Failure& failure) {
    // A syntax error: what was written so far must still obey the layout.
    conversion.failed = true;
    conversion.message = failure.message;
  }
  conversion.output = out.memory();
  conversion.warnings = warnings.memory();
  return conversion;
}

void check_layout(std::string_view written) {
  while (!written.empty()) {
    std::size_t end = written.find('\n');
    std::string_view line = written.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool guarded = false;  // a blank guards a final backslash, or backslash and CR
    if (!line.empty() && line.back() == ' ') {
      std::string_view body = line.substr(0, line.size() - 1);
      if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
      guarded = !body.empty() && body.back() == '\\';
    }
    if (line.size() > (guarded ? 81u : 80u)) {
      fuzz::finding("an output line is longer than 80 columns");
    }
    if (end == std::string_view::npos) break;
    written.remove_prefix(end + 1);
  }
}

// True when the comparer reads the DuNMAR netlist `text` into the same
// tokens, line by line, as the DuNMAR reader does. The two split tokens at
// the same blanks, tabs and line ends, but the comparer joins a line that
// ends in a backslash to the next, and skips the bytes 0 to 31 and 127
// where they stand alone (a token of them alone is no token to it).
bool same_tokens_as_native(std::string_view text) {
  const std::string bytes = fuzz::read_as_dos_text(text);
  bool token_is_visible = true;  // the current token holds a byte the comparer keeps
  bool in_token = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_token && !token_is_visible) return false;
      in_token = false;
      continue;
    }
    if (c == '\\' && i + 1 < bytes.size() && bytes[i + 1] == '\n') return false;
    if (!in_token) {
      in_token = true;
      token_is_visible = false;
    }
    if (c >= 33 && c != 127) token_is_visible = true;
  }
  return !in_token || token_is_visible;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t kFormatCount = std::size(linkport::kFormatOptions);
  const linkport::InputFormat format = linkport::kFormatOptions[(data[0] & 15) % kFormatCount].format;
  const unsigned options = data[0] >> 4;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const linkport::ThreadedAssemblyForTest one_thread(0, 0);
  const Conversion plain = convert(format, text);
  check_layout(plain.output);

  if (!(convert(format, fuzz::with_dos_line_ends(text)) == plain)) {
    fuzz::finding("CR LF line ends or a final Ctrl-Z change the conversion");
  }

  if (format == linkport::InputFormat::kDunmar && !plain.failed && same_tokens_as_native(text)) {
    linkdiff::ReaderSettings settings;
    settings.keep_case = (options & 1) == 0;
    settings.all_net_names = (options & 2) != 0;
    const fuzz::Comparison comparison = fuzz::compare(text, plain.output, settings);
    // A failure that names the test file: T is no valid native netlist
    // (a pair repeated, a pair on line 2000 or later, a token too long).
    if (!comparison.test_file_failed() && !fuzz::lists_nothing(comparison)) {
      fuzz::finding("a DuNMAR netlist that is a native one differs from its conversion");
    }
  }

  linkport::InputFormat reader = format;
  if (format == linkport::InputFormat::kDetect) {
    common::ByteSource in(text);
    reader = linkport::detect_format(in).value_or(linkport::InputFormat::kDetect);
  }
  if (linkport::keeps_pins_once(reader)) {
    const linkport::ThreadedAssemblyForTest crew(0, 1 + ((options >> 2) & 3), 1 + (options & 1),
                                                 (options & 2) != 0 ? 7 : 61);
    if (!(convert(format, text) == plain)) {
      fuzz::finding("a crew of threads changes the conversion");
    }
  }
  if (!plain.failed && linkport::keeps_pins_once(reader)) {
    // Upper-casing (-c) may join two pins that differ in case; the comparer
    // reads the output as it stands.
    linkdiff::ReaderSettings settings;
    settings.all_net_names = (options & 2) != 0;
    const fuzz::Comparison comparison = fuzz::compare(plain.output, plain.output, settings);
    if (comparison.failed || !fuzz::lists_nothing(comparison)) {
      fuzz::finding("a reader that keeps each pin once wrote what the comparer cannot load");
    }
  }
  return 0;
}
