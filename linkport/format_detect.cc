#include "linkport/format_detect.h"

#include "linkport/line_fields.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

// FutureNet: a first line that begins with the NETLIST or PINLIST header
// (futurenet_reader.h); the headerless layout has no signature.
bool futurenet_header(const InputStart& start) {
  return !start.lines.empty() &&
         (starts_with(start.lines[0], "NETLIST,") || starts_with(start.lines[0], "PINLIST,"));
}

// KiCad: the first expression opens with the word export, after white space
// only: "(export (version D)".
bool kicad_export(const InputStart& start) {
  std::string_view text = start.bytes;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                             text[i] == '\n')) {
    ++i;
  }
  text.remove_prefix(i);
  if (!starts_with(text, "(export")) return false;
  if (text.size() == 7) return true;
  const char after = text[7];
  return after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '(' ||
         after == ')';
}

// An IPC-D-356 comment or parameter record: C or P in column 1 and blanks in
// columns 2 and 3, as far as the line goes.
bool is_ipc_header_record(std::string_view line) {
  if (line.empty() || (line[0] != 'C' && line[0] != 'P')) return false;
  for (std::size_t column = 1; column < 3 && column < line.size(); ++column) {
    if (line[column] != ' ') return false;
  }
  return true;
}

// An IPC-D-356 test record, through-hole (317) or surface (327), that is
// laid out in the format's columns: columns 18 to 20 blank, and in column 27
// the "-" between reference designator and pin, or a blank where the record
// has no pin (a via).
bool is_ipc_test_record(std::string_view line) {
  if (line.size() < 31) return false;
  if (!starts_with(line, "317") && !starts_with(line, "327")) return false;
  if (line.compare(17, 3, "   ") != 0) return false;
  return line[26] == '-' || line[26] == ' ';
}

// A line of blanks only, or an empty one.
bool is_blank_line(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// IPC-D-356: comment and parameter records first, at least one (blank lines
// among them aside), and after them a test record in its columns.
bool ipc_d356_records(const InputStart& start) {
  std::size_t i = 0;
  std::size_t headers = 0;
  for (; i < start.lines.size(); ++i) {
    if (is_ipc_header_record(start.lines[i])) {
      ++headers;
    } else if (!is_blank_line(start.lines[i])) {
      break;
    }
  }
  return headers > 0 && i < start.lines.size() && is_ipc_test_record(start.lines[i]);
}

// tEDAx: the header "tEDAx v1", the fields of the first line that is neither
// empty nor a comment ("#" first), after any indentation.
bool tedax_header(const InputStart& start) {
  for (const std::string_view line : start.lines) {
    FieldCursor fields(line);
    std::string_view first, second;
    if (!fields.next(first) || first[0] == '#') continue;
    return first == "tEDAx" && fields.next(second) && second == "v1";
  }
  return false;
}

// Protel: Protel II's header "PROTEL NETLIST" on the first line, or a first
// line that is exactly the "[" of a component or the "(" of a net, as the
// first layout begins.
bool protel_start(const InputStart& start) {
  if (start.lines.empty()) return false;
  const std::string_view first = start.lines[0];
  return starts_with(first, "PROTEL NETLIST") || first == "[" || first == "(";
}

// PADS: the header "!PADS-" that begins the first line
// ("!PADS-POWERPCB-V3.0-MILS!").
bool pads_header(const InputStart& start) {
  return !start.lines.empty() && starts_with(start.lines[0], "!PADS-");
}

// Telesis: a line "$PACKAGES" among the first lines, where only comment
// lines in parentheses stand before it (writers put one or more there).
bool telesis_packages(const InputStart& start) {
  for (std::string_view line : start.lines) {
    if (line == "$PACKAGES") return true;
    if (line.empty() || line[0] != '(' || line.back() != ')') return false;
  }
  return false;
}

}  // namespace

const std::vector<Signature>& signatures() {
  static const std::vector<Signature> kSignatures = {
      {InputFormat::kFutureNet, &futurenet_header},
      {InputFormat::kKicad, &kicad_export},
      {InputFormat::kIpcD356, &ipc_d356_records},
      {InputFormat::kTedax, &tedax_header},
      {InputFormat::kProtel, &protel_start},
      {InputFormat::kPads, &pads_header},
      {InputFormat::kTelesis, &telesis_packages},
  };
  return kSignatures;
}

std::optional<InputFormat> detect_format(common::ByteSource& in) {
  in.look_ahead(InputStart::kBytes);
  const char* first = reinterpret_cast<const char*>(in.buffered());
  std::size_t size = static_cast<std::size_t>(in.buffered_end() - in.buffered());
  // Fewer bytes than asked for: the input ends within the window.
  const bool whole = size < InputStart::kBytes;
  if (size > InputStart::kBytes) size = InputStart::kBytes;

  InputStart start;
  start.bytes = std::string_view(first, size);
  // A Ctrl-Z that ends the input is no part of its text.
  if (whole && !start.bytes.empty() && start.bytes.back() == 26) start.bytes.remove_suffix(1);
  std::string_view rest = start.bytes;
  while (!rest.empty() && start.lines.size() < InputStart::kLines) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos && !whole) break;
    std::string_view line = rest.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    start.lines.push_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }

  for (const Signature& signature : signatures()) {
    if (signature.matches(start)) return signature.format;
  }
  return std::nullopt;
}

std::string undetected_format_message() {
  return "can't tell the input format: use " + format_letters_listed() + "\n";
}

}  // namespace linkport
