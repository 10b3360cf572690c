// gen_netlists: writes the inputs of the benchmarks and checks them.
//
//   gen_netlists diff SHAPE PINS TEST_FILE REF_FILE
//       a pair of native netlists of about PINS pairs per file for the
//       comparer; SHAPE is one of: board components bigparts joined absorbed
//       shuffled
//   gen_netlists port FORMAT BYTES INPUT_FILE [EXPECTED_FILE]
//       a converter input of about BYTES bytes, and the native netlist that
//       converting it must give; FORMAT is one of: fnh fn2 fn4 dnm sch
//   gen_netlists check [-l] FILE [REF_FILE]
//       checks one native netlist, or a test file and a reference file,
//       against the format's limits (with -l, as linkdiff -l has them: no
//       limit on nets) and prints what they hold; for a pair also what the
//       difference report must list
//
// PINS and BYTES take the suffixes k (1000), M (1000000) and G. The output is
// fixed by the arguments alone.

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "bench/diff_shapes.h"
#include "bench/netlist_check.h"
#include "bench/netlist_model.h"
#include "bench/port_inputs.h"
#include "common/output.h"
#include "common/program_run.h"

namespace {

using bench::FileStats;
using bench::PairStats;

void usage() {
  throw common::Failure(
      "usage: gen_netlists diff SHAPE PINS TEST_FILE REF_FILE\n"
      "       gen_netlists port FORMAT BYTES INPUT_FILE [EXPECTED_FILE]\n"
      "       gen_netlists check [-l] FILE [REF_FILE]\n"
      "shapes: " + std::string(bench::diff_shape_names()) + "\n" +
      "formats: " + std::string(bench::port_format_names()) + "\n");
}

std::uint64_t parse_count(const std::string& text) {
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    ++digits;
  }
  std::string suffix = text.substr(digits);
  std::uint64_t scale = suffix.empty() ? 1 : suffix == "k" ? 1000 : suffix == "M" ? 1000000
                                                                : suffix == "G" ? 1000000000 : 0;
  if (digits == 0 || digits > 12 || scale == 0) {
    throw common::Failure("gen_netlists: not a count: " + text + "\n");
  }
  return value * scale;
}

void print(const char* key, std::uint64_t value) {
  std::printf("%s: %llu\n", key, static_cast<unsigned long long>(value));
}

void print_file(const char* side, const FileStats& s) {
  std::string p = side;
  print((p + ".line_ends").c_str(), s.line_ends);
  print((p + ".nets").c_str(), s.nets);
  print((p + ".pairs").c_str(), s.pairs);
  print((p + ".components").c_str(), s.components);
  print((p + ".largest_net").c_str(), s.largest_net);
  print((p + ".largest_component").c_str(), s.largest_component);
  print((p + ".longest_token").c_str(), s.longest_token);
  print((p + ".longest_physical_line").c_str(), s.longest_physical_line);
}

void print_pair(const PairStats& r) {
  print_file("test", r.test);
  print_file("ref", r.ref);
  print("equal_nets", r.equal_nets);
  print("report.missing", r.missing);
  print("report.extra", r.extra);
  print("report.opens", r.opens);
  print("report.shorts", r.shorts);
  print("new_test_nets", r.new_test_nets);
  print("new_ref_nets", r.new_ref_nets);
  print("most_test_nets_on_a_ref_net", r.most_test_nets_on_a_ref_net);
  print("most_ref_nets_on_a_test_net", r.most_ref_nets_on_a_test_net);
  print("opens.renumbered_records", r.renumbered_records);
  print("opens.kept_records_walked", r.kept_records_walked);
}

void diff_command(const std::vector<std::string>& args) {
  if (args.size() != 5) usage();
  auto shape = bench::diff_shape_named(args[1]);
  if (!shape) usage();
  bench::Board board = bench::make_diff_board(*shape, parse_count(args[2]));
  bench::write_native_file(board.components, board.test, bench::test_style(*shape), args[3]);
  bench::write_native_file(board.components, board.ref, bench::ref_style(*shape), args[4]);
}

void port_command(const std::vector<std::string>& args) {
  if (args.size() != 4 && args.size() != 5) usage();
  auto format = bench::port_format_named(args[1]);
  if (!format) usage();
  std::uint64_t bytes = parse_count(args[2]);
  std::FILE* input_file = bench::create_file(args[3]);
  common::Output input(input_file);
  if (args.size() == 5) {
    std::FILE* expected_file = bench::create_file(args[4]);
    common::Output expected(expected_file);
    bench::write_port_input(*format, bytes, input, &expected);
    bench::finish_file(expected, expected_file, args[4]);
  } else {
    bench::write_port_input(*format, bytes, input, nullptr);
  }
  bench::finish_file(input, input_file, args[3]);
}

void check_command(std::vector<std::string> args) {
  const bool no_net_limit = args.size() > 1 && args[1] == "-l";
  if (no_net_limit) args.erase(args.begin() + 1);
  if (args.size() != 2 && args.size() != 3) usage();
  bench::NetlistChecker checker(no_net_limit);
  checker.load_file(0, args[1]);
  if (args.size() == 2) {
    print_file("file", checker.stats(0));
    return;
  }
  checker.load_file(1, args[2]);
  print_pair(checker.compare());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) usage();
    if (args[0] == "diff") {
      diff_command(args);
    } else if (args[0] == "port") {
      port_command(args);
    } else if (args[0] == "check") {
      check_command(args);
    } else {
      usage();
    }
  } catch (const common::Failure& failure) {
    std::fputs(failure.message.c_str(), stderr);
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("gen_netlists: out of memory\n", stderr);
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
