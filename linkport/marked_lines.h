#ifndef LINKPORT_MARKED_LINES_H_
#define LINKPORT_MARKED_LINES_H_

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/byte_source.h"
#include "common/output.h"
#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"
#include "linkport/netlist_writer.h"
#include "linkport/threaded_assembly.h"

namespace linkport {

// The reading of a line-based format whose file ends at an end marker
// (PADS's *END*, Telesis' $END): whatever follows the marker is not read,
// and an input that ends before it is a syntax error at its last line
// (line 1 where it has none). `Format` gives:
//   - kFirst and kEnded, where its lines stand at the start of the input and
//     after the marker;
//   - read_lines(lines, nets, place), which reads TrimmedLines into nets
//     from `place` on, leaving in `place` where they end (and returning at
//     kEnded);
//   - assumed(before), where the lines most likely stand after a chunk
//     `before` of the file, for reading in chunks (threaded_assembly.h).
template <typename Format>
class MarkedLines final : public threaded::ChunkReader {
 public:
  // Reads all of `in`, on a crew that reads in chunks where the input is
  // worth one.
  static void read(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
    if (read_block_nets_in_chunks(in, MarkedLines(), writer, warnings)) return;
    BlockNets nets(writer, warnings, in.size_hint());
    TrimmedLines lines(in);
    std::uint64_t place = Format::kFirst;
    Format::read_lines(lines, nets, place);
    read_end(lines, place);
  }

  threaded::ReadState first() const override { return {Format::kFirst, {}}; }
  threaded::ReadState assumed(std::string_view before) const override {
    return {Format::assumed(before), {}};
  }
  bool ends(const threaded::ReadState& state) const override {
    return state.place == Format::kEnded;
  }
  void read(common::ByteSource& in, std::uint64_t lines_before, threaded::ChunkNets& nets,
            threaded::ReadState& state, bool last) const override {
    TrimmedLines lines(in, lines_before);
    if (state.place != Format::kEnded) Format::read_lines(lines, nets, state.place);
    if (last) read_end(lines, state.place);
  }

 private:
  static void read_end(const TrimmedLines& lines, std::uint64_t place) {
    if (place != Format::kEnded) syntax_error(std::max<std::uint64_t>(lines.number(), 1));
  }
};

}  // namespace linkport

#endif  // LINKPORT_MARKED_LINES_H_
