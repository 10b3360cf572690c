#include "linkdiff/driver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failing_allocation_for_test.h"
#include "tests/test_support.h"

namespace linkdiff {
namespace {

using Result = common::CapturedRun;

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::write_file(dir_ / "test.net",
                             "U1 1 U2 3 CLK\nU1 2 U2 4 DATA\nU1 7 U2 7 U3 7 GND\n"
                             "U1 14 U2 14 VCC\nU4 1 U4 2 SPARE\nU3 1 R1 2 RST\nU3 2 R1 1\n");
    test_support::write_file(dir_ / "ref.net",
                             "U2 3 U1 1 CLOCK\nU1 2 U2 4 U3 4 DATA\nU1 7 U2 7 GND\n"
                             "U3 7 U1 14 U2 14 VCC\nU5 1 U5 2\nU3 1 R1 2 U3 2 R1 1 RESET\n");
  }

  // Runs the comparer on the worked example pair with `options` in front,
  // failing the allocation after `allocations` successful ones (never, when
  // negative).
  Result run_example(long allocations, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"linkdiff"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(dir_ / "test.net");
    args.push_back(dir_ / "ref.net");
    return common::run_failing_allocation(run, args, 3, allocations);
  }

  test_support::ScratchDir dir_{"linkdiff_driver_test"};
};

TEST_F(DriverTest, ExhaustedMemoryAnywhereEndsTheRunWithItsMessage) {
  const Result complete = run_example(-1);
  ASSERT_EQ(complete.status, 2);
  ASSERT_EQ(complete.messages, "");
  const common::AllocationSweep sweep =
      common::sweep_failing_allocations([this](long n) { return run_example(n); });
  EXPECT_EQ(sweep.completed.status, complete.status);
  EXPECT_EQ(sweep.completed.out, complete.out);
  for (std::size_t failing = 0; failing < sweep.failed.size(); ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    const Result& result = sweep.failed[failing];
    EXPECT_EQ(result.messages, "linkdiff: out of memory\n");
    // What the report holds by then is a beginning of the complete report.
    EXPECT_EQ(complete.out.compare(0, result.out.size(), result.out), 0);
  }
  EXPECT_GT(sweep.failed.size(), 10u) << "the run should allocate on the way";
}

TEST_F(DriverTest, ExhaustedMemoryAnywhereLeavesTheJsonReportUnwritten) {
  const Result complete = run_example(-1, {"-j"});
  ASSERT_EQ(complete.status, 2);
  ASSERT_EQ(complete.out.rfind("{", 0), 0u);
  const common::AllocationSweep sweep =
      common::sweep_failing_allocations([this](long n) { return run_example(n, {"-j"}); });
  EXPECT_EQ(sweep.completed.out, complete.out);
  for (std::size_t failing = 0; failing < sweep.failed.size(); ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    EXPECT_EQ(sweep.failed[failing].messages, "linkdiff: out of memory\n");
    EXPECT_EQ(sweep.failed[failing].out, "");
  }
  EXPECT_GT(sweep.failed.size(), 10u) << "the run should allocate on the way";
}

}  // namespace
}  // namespace linkdiff
