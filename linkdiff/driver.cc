#include "linkdiff/driver.h"

#include <cstdint>
#include <cstdio>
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
#include "linkdiff/comparer.h"
#include "linkdiff/netlist_reader.h"

namespace linkdiff {

namespace {

constexpr std::string_view kBanner =
    "linkdiff - trACELOOM network comparer v1.4 r1\n"
    "Compares a test netlist with a reference netlist.\n"
    "\n";

constexpr common::ProgramText kProgram = {
    "linkdiff",
    "usage: linkdiff [-c] [-j] [-l] [-n] [-oFILE] TEST-FILE REFERENCE-FILE\n"
    "Compares TEST-FILE with REFERENCE-FILE, two native netlists, and reports\n"
    "the missing and extra networks, the opens and the shorts.\n"
    "  -c         compare names without regard to case\n"
    "  -j         write the report as one JSON document\n"
    "  -l         no limit on the number of nets (pairs past line 1999)\n"
    "  -n         record net names that contain '$' too\n"
    "  -oFILE     write the report to FILE instead of standard output\n"
    "Options come before the file names; a REFERENCE-FILE named - is read\n"
    "from standard input.\n"
    "  --help     print this help and exit (as the only argument)\n"
    "  --version  print the version and exit (as the only argument)\n"
    "Exit status: 0 when the netlists agree, 2 when the report lists a\n"
    "difference, 1 after a failure. The manual page is linkdiff(1).\n",
    kReportWriteError,
};

using File = common::FileHandle;

[[noreturn]] void report_write_error() {
  throw common::Failure(kReportWriteError);
}

// The report file must never be one of the inputs: opening it would empty
// that input before it is read.
bool is_input(const std::string& name, const std::vector<std::string>& args,
              std::size_t first_file, std::FILE* standard_input) {
  for (std::size_t i = first_file; i < args.size(); ++i) {
    if (args[i] == "-" ? common::same_file(name, standard_input) : common::same_file(name, args[i])) {
      return true;
    }
  }
  return false;
}

int compare_files(const std::vector<std::string>& args, const common::Streams& io) {
  if (common::answer_version_or_help(args, kProgram, io.out)) return 0;
  std::size_t first_file = 1;
  while (first_file < args.size() && args[first_file].c_str()[0] == '-') ++first_file;

  ReaderSettings settings;
  ComparisonOptions options;
  File report_file;  // none: the report goes to io.out
  for (std::size_t i = 1; i < first_file; ++i) {
    const std::string& arg = args[i];
    switch (arg.c_str()[1]) {
      case 'c':
      case 'C':
        settings.keep_case = false;
        break;
      case 'j':
      case 'J':
        options.format = ReportFormat::kJson;
        break;
      case 'l':
      case 'L':
        options.no_net_limit = true;
        break;
      case 'n':
      case 'N':
        settings.all_net_names = true;
        break;
      case 'o':
      case 'O': {
        const std::string name = arg.substr(2);
        if (is_input(name, args, first_file, io.in)) {
          throw common::Failure(name + ": cannot create: it is an input file\n");
        }
        report_file.reset();  // an earlier -o file stays empty
        report_file.reset(std::fopen(name.c_str(), "wb"));
        if (report_file == nullptr) throw common::Failure(name + ": cannot create\n");
        break;
      }
      default:
        throw common::Failure("linkdiff: bad option: " + arg + "\n");
    }
  }
  if (args.size() - first_file != 2) {
    throw common::Failure("usage: linkdiff <test file> <reference file>\n");
  }

  const std::string& test_name = args[first_file];
  const std::string& reference_name = args[first_file + 1];
  File test_file = common::open_input_file(test_name);
  File reference_file = reference_name == "-" ? nullptr : common::open_input_file(reference_name);
  // A standard input redirected from a directory cannot be opened either.
  std::FILE* reference_stream = reference_name != "-"       ? reference_file.get()
                                : common::is_directory(io.in) ? nullptr
                                                              : io.in;
  std::optional<common::ByteSource> test_bytes;
  std::optional<common::ByteSource> reference_bytes;
  if (test_file != nullptr) test_bytes.emplace(test_file.get(), kInputBufferSize);
  if (reference_stream != nullptr) reference_bytes.emplace(reference_stream, kInputBufferSize);

  common::OutputFile report(std::move(report_file), io.out);
  const std::uint64_t entries =
      compare_netlists({test_name, test_bytes ? &*test_bytes : nullptr},
                       {reference_name, reference_bytes ? &*reference_bytes : nullptr}, settings,
                       report.out(), options);
  if (!report.close()) report_write_error();
  return entries == 0 ? 0 : 2;
}

}  // namespace

int run(std::vector<std::string> args, const common::Streams& io) {
  common::write_now(io.err, kBanner);
  common::install_disk_error_handler();
  return common::run_guarded(io.err, "linkdiff: out of memory\n",
                             [&] { return compare_files(args, io); });
}

}  // namespace linkdiff
