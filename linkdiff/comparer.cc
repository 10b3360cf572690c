#include "linkdiff/comparer.h"

#include "common/program_run.h"
#include "linkdiff/connection_store.h"
#include "linkdiff/difference_report.h"
#include "linkdiff/net_comparison.h"

namespace linkdiff {

std::uint64_t compare_netlists(const NetlistInput& test, const NetlistInput& reference,
                               const ReaderSettings& settings, common::Output& out) {
  ConnectionStore store;
  std::uint64_t bytes = 0;
  for (const NetlistInput* input : {&test, &reference}) {
    if (input->bytes != nullptr) bytes += input->bytes->size_hint();
  }
  store.expect_input_bytes(bytes);
  load_netlist(test, kTestSide, settings, store);
  load_netlist(reference, kReferenceSide, settings, store);
  remove_equal_nets(store);

  DifferenceReport report(out, store);
  report.write_header(test.name, reference.name);
  report.write_heading("Missing networks:");
  remove_one_sided_nets(store, kReferenceSide, report);
  report.write_heading("Extra networks:");
  remove_one_sided_nets(store, kTestSide, report);
  add_single_pin_nets(store, kReferenceSide);
  add_single_pin_nets(store, kTestSide);
  report.write_heading("Missing connections (opens):");
  join_nets(store, kReferenceSide, report);
  report.write_heading("Extra connections (shorts):");
  join_nets(store, kTestSide, report);
  remove_equal_nets(store);

  if (!store.side_is_empty(kTestSide) || !store.side_is_empty(kReferenceSide)) {
    report.write_incomplete_notice();
    throw common::Failure("linkdiff: internal error\n");
  }
  return report.entries();
}

}  // namespace linkdiff
