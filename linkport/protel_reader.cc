#include "linkport/protel_reader.h"

#include <cstdint>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/line_fields.h"
#include "linkport/net_assembly.h"

namespace linkport {

void read_protel(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  BlockNets nets(writer, warnings, in.size_hint());
  enum class Place { kOutside, kComponent, kNetName, kNet };
  TrimmedLines lines(in);
  std::string_view line;
  Place place = Place::kOutside;
  while (lines.next(line)) {
    switch (place) {
      case Place::kOutside:
        if (line == "[") place = Place::kComponent;
        if (line == "(") place = Place::kNetName;
        break;
      case Place::kComponent:
        if (line == "]") place = Place::kOutside;
        break;
      case Place::kNetName:
        if (line == ")" || line == "(" || line == "[") {
          syntax_error(lines.number());
        }
        nets.begin_net();
        nets.name_net(line, lines.number());
        place = Place::kNet;
        break;
      case Place::kNet: {
        if (line == ")") {
          nets.end_net();
          place = Place::kOutside;
          break;
        }
        // A bracket line here holds no "-" either.
        FieldCursor cursor(line);
        std::string_view field;
        if (!cursor.next(field)) break;
        std::string_view component;
        std::string_view pin;
        if (!split_at_last(field, '-', component, pin)) syntax_error(lines.number());
        nets.add_pin(component, pin, lines.number());
        break;
      }
    }
  }
  if (place != Place::kOutside) syntax_error(lines.number());
}

}  // namespace linkport
