#ifndef BENCH_PORT_INPUTS_H_
#define BENCH_PORT_INPUTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/output.h"

namespace bench {

// The input layouts of the converter benchmark.
enum class PortFormat {
  kFutureNetHeaderless,  // "fnh"
  kNetlist2,             // "fn2"
  kNetlist4,             // "fn4"
  kPinList,              // "nv2", the FutureNet pin list
  kDunmar,               // "dnm"
  kSchema,               // "sch"
  kIpcD356,              // "d356", one test record a pin
  kKicad,                // "kicad", the s-expression netlist
  kTedax,                // "tdx", tEDAx conn lines
  kGeda,                 // "geda", gEDA/PCB, one net a line
  kProtel,               // "prt", Protel II blocks
  kPads,                 // "asc", PADS ASCII *SIGNAL* nets
  kTelesis,              // "tel", Telesis $NETS
};

std::optional<PortFormat> port_format_named(std::string_view name);
// The format names, separated by blanks, for usage texts.
std::string_view port_format_names();
// The converter option that reads the format: "-f", "-h", "-s", "-i", "-k",
// "-t", "-g", "-p", "-d" or "-e".
std::string_view port_option(PortFormat format);

// One design of 1500 nets (a few large power nets, the rest signals of
// varied size) over components of 16 pins, written in `format` with about
// `bytes` bytes. Every pair stands once, every component and pin has at most
// 12 characters, every name at most 78, and every signal or block is closed.
// When `expected` is given, it receives the native netlist that converting
// the input must give: the same nets, pairs and names in the same order.
// The design is generated as it is written, in memory independent of the
// size, except for the expected netlist of the pin list, whose nets are
// spread over the whole input: it holds the pairs of one net at a time. The
// same arguments always give the same bytes.
//
// The pin list walks the design by component rather than by net: one
// symbol block per component with the net of each of its pins, in pin
// order; its expected netlist has the nets in the order in which they first
// appear, each with its pairs in file order.
void write_port_input(PortFormat format, std::uint64_t bytes, common::Output& input,
                      common::Output* expected);

}  // namespace bench

#endif  // BENCH_PORT_INPUTS_H_
