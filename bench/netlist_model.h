#ifndef BENCH_NETLIST_MODEL_H_
#define BENCH_NETLIST_MODEL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/prng.h"
#include "common/output.h"

namespace bench {

// How a component numbers its pins: 1, 2, 3, ... or a ball grid (A1, A2, ...,
// B1, ...; the letters I, O, Q, S, X and Z are not used, as on real parts).
enum class PinStyle { kNumbered, kGrid };

struct Component {
  std::string name;
  std::uint32_t pin_count = 0;
  PinStyle style = PinStyle::kNumbered;
};

// One (component, pin) pair: the component's index in the board's table and
// the pin's index, 0 to pin_count - 1.
struct Pair {
  std::uint32_t component = 0;
  std::uint32_t pin = 0;
};

// One logical line of a netlist file: the pairs in the order written, then
// the name, left out when empty.
struct Net {
  std::string name;
  std::vector<Pair> pairs;
};

// The nets of one file, one per line, in file order.
using Netlist = std::vector<Net>;

// A test file and a reference file over one table of components.
struct Board {
  std::vector<Component> components;
  Netlist test;
  Netlist ref;
};

// The text of pin `pin` of `component`.
std::string pin_label(const Component& component, std::uint32_t pin);

// Lays out one logical line of a native netlist at a time. With wrap_column
// 0 a net is one physical line however long; otherwise the line is continued
// (a blank, a backslash, the line end and two blanks) before a pair or the
// name would pass that column.
class NativeLineWriter {
 public:
  NativeLineWriter(common::Output& out, std::string_view line_end, int wrap_column)
      : out_(out), line_end_(line_end), wrap_column_(wrap_column) {}

  void pair(std::string_view component, std::string_view pin);
  // Ends the logical line with `name`, which may be empty.
  void end(std::string_view name);

 private:
  void continue_line_if(std::size_t width);

  common::Output& out_;
  std::string_view line_end_;
  int wrap_column_;
  std::size_t column_ = 0;
  bool line_has_pairs_ = false;
};

struct NativeStyle {
  std::string_view line_end = "\n";
  int wrap_column = 0;
};

// Writes `nets` as a native netlist, one logical line per net.
void write_native(const std::vector<Component>& components, const Netlist& nets,
                  const NativeStyle& style, common::Output& out);

// The same, as the text of a file in memory.
std::string native_text(const std::vector<Component>& components, const Netlist& nets,
                        const NativeStyle& style);

// Writes `nets` to the file `path`; throws common::Failure when the file
// cannot be created or written.
void write_native_file(const std::vector<Component>& components, const Netlist& nets,
                       const NativeStyle& style, const std::string& path);

// Splits `total` pins into net sizes proportional to `weights`, none below
// `least`; throws common::Failure when `total` is too small for that.
std::vector<std::size_t> sizes_from_weights(std::size_t total, const std::vector<double>& weights,
                                            std::size_t least);

// Weights for the nets of a board: the given shares of all pins for the
// power nets first, then `count` - shares.size() signal nets sharing the rest,
// most of them small and a few up to twenty times their size.
std::vector<double> board_net_weights(const std::vector<double>& shares, std::size_t count,
                                      Prng& rng);

// Opens `path` for writing in binary; throws common::Failure when it cannot.
std::FILE* create_file(const std::string& path);

// Flushes `out` and closes `file`; throws common::Failure naming `path` when
// either fails.
void finish_file(common::Output& out, std::FILE* file, const std::string& path);

}  // namespace bench

#endif  // BENCH_NETLIST_MODEL_H_
