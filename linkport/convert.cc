#include "linkport/convert.h"

#include <exception>
#include <optional>

#include "common/program_run.h"
#include "linkport/dunmar_reader.h"
#include "linkport/failures.h"
#include "linkport/format_detect.h"
#include "linkport/futurenet_reader.h"
#include "linkport/geda_reader.h"
#include "linkport/ipc_d356_reader.h"
#include "linkport/kicad_reader.h"
#include "linkport/netlist_writer.h"
#include "linkport/pads_reader.h"
#include "linkport/protel_reader.h"
#include "linkport/schema_reader.h"
#include "linkport/tedax_reader.h"
#include "linkport/telesis_reader.h"

namespace linkport {

namespace {

// Runs a reader whose nets wrap their names after one blank and which may
// warn.
void read_with_one_blank(void (*read)(common::ByteSource&, NetlistWriter&, common::Output&),
                         common::ByteSource& in, common::Output& out, common::Output& warnings) {
  NetlistWriter writer(out, NameWrap::kOneBlank);
  try {
    read(in, writer, warnings);
  } catch (...) {
    if (writer.earlier_failure()) std::rethrow_exception(writer.earlier_failure());
    throw;
  }
  if (writer.earlier_failure()) std::rethrow_exception(writer.earlier_failure());
}

void read_netlist(InputFormat format, common::ByteSource& in, common::Output& out,
                  common::Output& warnings) {
  switch (format) {
    case InputFormat::kFutureNet:
      return read_with_one_blank(&read_futurenet, in, out, warnings);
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
    case InputFormat::kIpcD356:
      return read_with_one_blank(&read_ipc_d356, in, out, warnings);
    case InputFormat::kKicad:
      return read_with_one_blank(&read_kicad, in, out, warnings);
    case InputFormat::kTedax:
      return read_with_one_blank(&read_tedax, in, out, warnings);
    case InputFormat::kGeda:
      return read_with_one_blank(&read_geda, in, out, warnings);
    case InputFormat::kProtel:
      return read_with_one_blank(&read_protel, in, out, warnings);
    case InputFormat::kPads:
      return read_with_one_blank(&read_pads, in, out, warnings);
    case InputFormat::kTelesis:
      return read_with_one_blank(&read_telesis, in, out, warnings);
    case InputFormat::kDetect: {
      const std::optional<InputFormat> detected = detect_format(in);
      if (!detected) throw common::Failure(undetected_format_message());
      read_netlist(*detected, in, out, warnings);
      return;
    }
  }
}

}  // namespace

void convert(InputFormat format, common::ByteSource& in, common::Output& out,
             common::Output& warnings) {
  try {
    read_netlist(format, in, out, warnings);
  } catch (const common::Failure&) {
    // A failed read ended the input for the reader, so the read failure came
    // first, whatever the reader met after it (such as the syntax error of
    // an input cut short): it is the fault to report.
    if (in.read_failed()) read_error();
    throw;
  }
  if (in.read_failed()) read_error();
}

}  // namespace linkport
