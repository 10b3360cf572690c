#include "linkport/geda_reader.h"

#include <cstdint>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"

namespace linkport {

void read_geda(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  BlockNets nets(writer, warnings, in.size_hint());
  TrimmedLines lines(in);
  std::string_view line;
  // How many fields the logical line has had so far, on earlier physical
  // lines too.
  int fields_so_far = 0;
  while (lines.next(line)) {
    const bool goes_on = !line.empty() && line.back() == '\\';
    if (goes_on) line.remove_suffix(1);
    FieldCursor cursor(line);
    std::string_view field;
    while (cursor.next(field)) {
      const int index = fields_so_far++;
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
  // The last line went on into the end of the input.
  if (fields_so_far > 0) nets.end_net();
}

}  // namespace linkport
