#include "linkport/geda_reader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"
#include "linkport/threaded_assembly.h"

namespace linkport {

namespace {

// Reads the lines into `nets`. `fields_so_far` is how many fields the
// logical line has had so far, on earlier physical lines too; at the end of
// the input, where it is not 0, the last line went on into it.
template <typename Nets>
void read_lines(TrimmedLines& lines, Nets& nets, std::uint64_t& fields_so_far) {
  std::string_view line;
  while (lines.next(line)) {
    const bool goes_on = !line.empty() && line.back() == '\\';
    if (goes_on) line.remove_suffix(1);
    FieldCursor cursor(line);
    std::string_view field;
    while (cursor.next(field)) {
      const std::uint64_t index = fields_so_far++;
      if (index == 0) {
        nets.begin_net();
        nets.name_net(field, lines.number());
        continue;
      }
      std::string_view component;
      std::string_view pin;
      if (!split_at_last(field, '-', component, pin)) {
        if (index == 1) continue;  // the routing style
        syntax_error(lines.number());
      }
      nets.add_pin(component, pin, lines.number());
    }
    if (!goes_on && fields_so_far > 0) {
      nets.end_net();
      fields_so_far = 0;
    }
  }
}

// The state of a chunk's reading is how many fields its logical line has
// had, where 2 stands for 2 or more: the fields after the second are all
// read alike.
class GedaChunks final : public threaded::ChunkReader {
 public:
  threaded::ReadState assumed(std::string_view before) const override {
    const std::string_view line = threaded::last_line(before, false);
    return {!line.empty() && line.back() == '\\' ? 2u : 0u, {}};
  }
  void read(common::ByteSource& in, std::uint64_t lines_before, threaded::ChunkNets& nets,
            threaded::ReadState& state, bool last) const override {
    TrimmedLines lines(in, lines_before);
    read_lines(lines, nets, state.place);
    if (last && state.place > 0) nets.end_net();
    state.place = std::min<std::uint64_t>(state.place, 2);
  }
};

}  // namespace

void read_geda(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  if (read_block_nets_in_chunks(in, GedaChunks(), writer, warnings)) return;
  BlockNets nets(writer, warnings, in.size_hint());
  TrimmedLines lines(in);
  std::uint64_t fields_so_far = 0;
  read_lines(lines, nets, fields_so_far);
  if (fields_so_far > 0) nets.end_net();
}

}  // namespace linkport
