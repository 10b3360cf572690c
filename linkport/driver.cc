#include "linkport/driver.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/byte_source.h"
#include "common/disk_error.h"
#include "common/file_handle.h"
#include "common/input_file.h"
#include "common/output_file.h"
#include "common/program_run.h"
#include "common/same_file.h"
#include "common/standard_options.h"
#include "linkport/convert.h"
#include "linkport/defaults_file.h"
#include "linkport/failures.h"
#include "linkport/input_format.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

constexpr std::string_view kBanner =
    "linkport - trACELOOM netlist converter v1.4r1\n"
    "Converts schematic netlists into native netlists.\n";

constexpr common::ProgramText kProgram = {
    "linkport",
    "usage: linkport [FORMAT-OPTION] [-oFILE] INPUT-FILE\n"
    "Converts a netlist that a schematic program wrote into a native netlist.\n"
    "  -f         read a FutureNet (DASH-1,2,3,4) netlist\n"
    "  -h         read an old DuNMAR netlist\n"
    "  -s         read a Schema (I&II) netlist\n"
    "  -i         read an IPC-D-356 or IPC-D-356A netlist\n"
    "  -k         read a KiCad netlist (.net)\n"
    "  -t         read a tEDAx netlist\n"
    "  -g         read a gEDA/PCB netlist\n"
    "  -p         read a Protel or Protel II netlist\n"
    "  -d         read a PADS ASCII netlist\n"
    "  -e         read a Telesis netlist\n"
    "  -a         tell the format from the file's first lines and read it (the\n"
    "             formats that -a knows are listed in linkport(1))\n"
    "  -oFILE     write the netlist to FILE instead of standard output\n"
    "  -?         print the short option list and exit\n"
    "Options may stand anywhere; the last format option counts. Without one,\n"
    "the net_format setting of the defaults file (the file VORLEKDEF names,\n"
    "else vorlek.def) chooses the layout, and Schema is the built-in default.\n"
    "  --help     print this help and exit (as the only argument)\n"
    "  --version  print the version and exit (as the only argument)\n"
    "Exit status: 0 after a conversion, 1 after a failure. The manual page is\n"
    "linkport(1).\n",
    kWriteErrorMessage,
};

// The usage text carries its own CR LF line ends, on every platform.
constexpr std::string_view kUsage =
    "usage: linkport [-?] [-f] [-h] [-s] [-oofile] ifile\r\n"
    "    -?      print this option list and exit\r\n"
    "    -f      convert FutureNet (DASH-1,2,3,4) netlists\r\n"
    "    -h      convert old DuNMAR netlists\r\n"
    "    -s      convert Schema (I&II) netlists\r\n"
    "    -oofile put output on 'ofile'\r\n"
    "     ifile  take input from 'ifile'\r\n";

// The usage text is the whole product of such a run: when it cannot be
// written, the run has failed.
int show_usage(std::FILE* console) {
  if (!common::write_now(console, kUsage)) write_error();
  return 0;
}

constexpr std::string_view kDefaultsOutOfMemory =
    "\r\nno memory available for defaults file data\r\n";

InputFormat format_from_defaults(const Defaults& defaults) {
  switch (defaults.net_format.c_str()[0]) {
    case 'f':
      return InputFormat::kFutureNet;
    case 'h':
      return InputFormat::kDunmar;
    default:
      return InputFormat::kSchema;
  }
}

// The input file is the first argument after the program name that is not an
// option; it is known before any option is acted on, so that -o can refuse
// to overwrite it.
std::optional<std::string> input_file_name(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].c_str()[0] != '-') return args[i];
  }
  return std::nullopt;
}

[[noreturn]] void output_is_input() {
  throw common::Failure("can't create output file: it is the input file\n");
}

common::FileHandle create_output(const char* name, const std::optional<std::string>& input_name) {
  if (input_name && common::same_file(name, *input_name)) output_is_input();
  common::FileHandle file(std::fopen(name, "wb"));
  if (file == nullptr) throw common::Failure("can't create output file\n");
  return file;
}

int convert_files(std::vector<std::string>& args, const common::Streams& io) {
  if (common::answer_version_or_help(args, kProgram, io.out)) return 0;
  Defaults defaults;
  try {
    read_defaults_file(defaults);
  } catch (const std::bad_alloc&) {
    common::write_now(io.out, kDefaultsOutOfMemory);
    return 1;
  }
  InputFormat format = format_from_defaults(defaults);

  const std::optional<std::string> input_name = input_file_name(args);
  common::FileHandle output_file;  // none: the netlist goes to io.out
  OptionScanner options(args, "-");
  while (std::optional<std::string> option = options.take_option()) {
    const char letter = option->c_str()[0];
    switch (letter) {
      case '?':
        return show_usage(io.out);
      case 'o':
      case 'O':
        output_file = create_output(option->c_str() + 1, input_name);
        break;
      default: {
        if (const std::optional<InputFormat> chosen = format_of_letter(letter)) {
          format = *chosen;
          break;
        }
        // A lone "-" names the zero byte that ends its text.
        std::string warning = "warning: '-";
        warning += letter;
        warning += "' unknown option\n";
        common::write_now(io.err, warning);
        break;
      }
    }
  }
  if (args.size() < 2) {
    return show_usage(io.out);
  }

  // Standard output appended to the input file (">> in.dnm") would feed
  // the conversion its own output until the disk is full.
  if (output_file == nullptr && common::same_file(args[1], io.out)) output_is_input();
  common::FileHandle input = common::open_input_file(args[1]);
  if (input == nullptr) throw common::Failure("can't open input file\n");
  common::ByteSource in(input.get());
  common::OutputFile output(std::move(output_file), io.out);
  common::Output warnings(io.err);
  convert(format, in, output.out(), warnings);
  if (output.owns_file() && output.out().bytes_written() == 0) {
    common::write_now(io.err, "warning: nothing written to output file\n");
  }
  input.reset();
  if (!output.close()) write_error();
  return 0;
}

}  // namespace

int run(std::vector<std::string> args, const common::Streams& io) {
  common::write_now(io.err, kBanner);
  common::install_disk_error_handler();
  return common::run_guarded(io.err, "out of memory\n", [&] { return convert_files(args, io); });
}

}  // namespace linkport
