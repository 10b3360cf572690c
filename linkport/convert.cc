#include "linkport/convert.h"

#include "linkport/dunmar_reader.h"
#include "linkport/futurenet_reader.h"
#include "linkport/netlist_writer.h"
#include "linkport/schema_reader.h"

namespace linkport {

void convert(InputFormat format, common::ByteSource& in, common::Output& out) {
  switch (format) {
    case InputFormat::kFutureNet: {
      NetlistWriter writer(out, NameWrap::kOneBlank);
      read_futurenet(in, writer);
      return;
    }
    case InputFormat::kDunmar: {
      NetlistWriter writer(out, NameWrap::kTwoBlanks);
      read_dunmar(in, writer);
      return;
    }
    case InputFormat::kSchema: {
      NetlistWriter writer(out, NameWrap::kOneBlank);
      read_schema(in, writer);
      return;
    }
  }
}

}  // namespace linkport
