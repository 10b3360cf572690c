#ifndef LINKPORT_FORMAT_DETECT_H_
#define LINKPORT_FORMAT_DETECT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"
#include "linkport/input_format.h"

namespace linkport {

// The start of an input as the signatures see it: the first kBytes bytes
// (fewer when the input is shorter) and the first kLines lines among them.
// Lines are read as the readers read them: a CR LF ends a line as a line feed
// does, and a final Ctrl-Z is not part of the text; a line that the window
// cuts short is left out.
struct InputStart {
  static constexpr std::size_t kBytes = 64 * 1024;
  static constexpr std::size_t kLines = 64;

  // As stored (a CR LF is still two bytes here), without a final Ctrl-Z.
  std::string_view bytes;
  std::vector<std::string_view> lines;
};

// One format's signature: a test on the start of an input that no input of
// another format passes. The headerless FutureNet layout, DuNMAR, Schema
// and gEDA/PCB have none, and so are never told.
struct Signature {
  InputFormat format;
  bool (*matches)(const InputStart& start);
};

// Every signature, tried in this order; the first that matches tells the
// format. A new reader with a signature adds its row here (format_detect.cc).
const std::vector<Signature>& signatures();

// Looks at the start of `in` (ByteSource::look_ahead) without taking any of
// it, and returns the format whose signature matches, or nothing.
std::optional<InputFormat> detect_format(common::ByteSource& in);

// The message of an input that no signature matches: "can't tell the input
// format: use -f, -h, ..." with every format letter (format_letters_listed())
// and a line end.
std::string undetected_format_message();

}  // namespace linkport

#endif  // LINKPORT_FORMAT_DETECT_H_
