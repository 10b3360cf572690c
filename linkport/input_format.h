#ifndef LINKPORT_INPUT_FORMAT_H_
#define LINKPORT_INPUT_FORMAT_H_

#include <optional>
#include <string>

namespace linkport {

// The netlist layouts that the converter reads, and kDetect, which tells the
// layout from the input's first lines (format_detect.h).
enum class InputFormat {
  kFutureNet,  // headerless, NETLIST-2, NETLIST-4 or pin list (futurenet_reader.h)
  kDunmar,     // one net a line (dunmar_reader.h)
  kSchema,     // parenthesised blocks (schema_reader.h)
  kIpcD356,    // IPC-D-356 and IPC-D-356A test records (ipc_d356_reader.h)
  kKicad,      // KiCad s-expression netlist (kicad_reader.h)
  kDetect,     // whichever format the input's signature shows
  kTedax,      // tEDAx netlist blocks (tedax_reader.h)
  kGeda,       // gEDA/PCB, one net a line (geda_reader.h)
  kProtel,     // Protel and Protel II blocks (protel_reader.h)
  kPads,       // PADS ASCII *SIGNAL* nets (pads_reader.h)
  kTelesis,    // Telesis $NETS (telesis_reader.h)
};

// The command-line letter of each format, in the order in which messages
// list them (and in which the fuzz target numbers them). A format is chosen
// by its letter in either case. A new reader adds its row at the end (and its
// signature, if it has one, to format_detect.cc).
struct FormatOption {
  char letter;  // lower case
  InputFormat format;
  // The reader keeps each pin on one net (net_assembly.h), so that its
  // output never holds a pair twice.
  bool pins_once;
};
inline constexpr FormatOption kFormatOptions[] = {
    {'f', InputFormat::kFutureNet, false},
    {'h', InputFormat::kDunmar, false},
    {'s', InputFormat::kSchema, false},
    {'a', InputFormat::kDetect, false},
    {'i', InputFormat::kIpcD356, true},
    {'k', InputFormat::kKicad, true},
    {'t', InputFormat::kTedax, true},
    {'g', InputFormat::kGeda, true},
    {'p', InputFormat::kProtel, true},
    {'d', InputFormat::kPads, true},
    {'e', InputFormat::kTelesis, true},
};

// The format that option letter `letter` (either case) chooses, if any.
std::optional<InputFormat> format_of_letter(char letter);

// Whether the reader of `format` keeps each pin on one net (pins_once).
bool keeps_pins_once(InputFormat format);

// The letters of the formats that a user can name instead of kDetect, as a
// message lists them: "-f, -h, -s, -i, -k, -t, -g, -p, -d or -e".
std::string format_letters_listed();

}  // namespace linkport

#endif  // LINKPORT_INPUT_FORMAT_H_
