#include "linkdiff/comparer.h"

#include "common/program_run.h"
#include "linkdiff/connection_store.h"
#include "linkdiff/difference_report.h"
#include "linkdiff/json_report.h"
#include "linkdiff/net_comparison.h"

namespace linkdiff {

std::uint64_t compare_netlists(const NetlistInput& test, const NetlistInput& reference,
                               const ReaderSettings& settings, common::Output& out,
                               const ComparisonOptions& options) {
  ConnectionStore store(options.no_net_limit ? kNoNetLimit : kNetLimit);
  std::uint64_t bytes = 0;
  for (const NetlistInput* input : {&test, &reference}) {
    if (input->bytes != nullptr) bytes += input->bytes->size_hint();
  }
  store.expect_input_bytes(bytes);
  load_netlist(test, kTestSide, settings, store);
  load_netlist(reference, kReferenceSide, settings, store);
  remove_equal_nets(store);

  TextReport text(out, store);
  JsonReport json(out, store, {!settings.keep_case, settings.all_net_names, options.no_net_limit});
  DifferenceReport& report =
      options.format == ReportFormat::kJson ? static_cast<DifferenceReport&>(json) : text;
  report.begin(test.name, reference.name);
  report.begin_section(Section::kMissingNetworks);
  remove_one_sided_nets(store, kReferenceSide, report);
  report.begin_section(Section::kExtraNetworks);
  remove_one_sided_nets(store, kTestSide, report);
  add_single_pin_nets(store, kReferenceSide);
  add_single_pin_nets(store, kTestSide);
  report.begin_section(Section::kOpens);
  join_nets(store, kReferenceSide, report);
  report.begin_section(Section::kShorts);
  join_nets(store, kTestSide, report);
  remove_equal_nets(store);

  if (!store.side_is_empty(kTestSide) || !store.side_is_empty(kReferenceSide)) {
    report.end_incomplete();
    throw common::Failure("linkdiff: internal error\n");
  }
  report.end();
  return report.entries();
}

}  // namespace linkdiff
