#include "linkport/driver.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failing_allocation_for_test.h"
#include "tests/test_support.h"

namespace linkport {
namespace {

using Result = common::CapturedRun;

// A run with a defaults file (named by VORLEKDEF) that chooses DuNMAR, on a
// DuNMAR netlist of a few nets.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::write_file(dir_ / "maker.def", "colour=red size=3\n(net_format=h) junk\n");
    test_support::write_file(dir_ / "in.dnm", "U1 3 U2 7 CLK\nU1 1\nRESET\n\nU5 2 U6 2 U7 2 DATA\n");
    if (const char* old = std::getenv("VORLEKDEF")) saved_ = old;
    ::setenv("VORLEKDEF", (dir_ / "maker.def").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("VORLEKDEF", saved_->c_str(), 1);
    } else {
      ::unsetenv("VORLEKDEF");
    }
  }

  // Runs the converter, failing the allocation after `allocations`
  // successful ones (never, when negative).
  Result run_example(long allocations) {
    return common::run_failing_allocation(run, {"linkport", dir_ / "in.dnm"}, 2,
                                          allocations);
  }

  test_support::ScratchDir dir_{"linkport_driver_test"};
  std::optional<std::string> saved_;
};

TEST_F(DriverTest, ExhaustedMemoryAnywhereEndsTheRunWithItsMessage) {
  const Result complete = run_example(-1);
  ASSERT_EQ(complete.status, 0);
  ASSERT_EQ(complete.messages, "");
  ASSERT_EQ(complete.out, "U1 3  U2 7  CLK\nU1 1\n  RESET\nU5 2  U6 2  U7 2  DATA\n");
  const common::AllocationSweep sweep =
      common::sweep_failing_allocations([this](long n) { return run_example(n); });
  EXPECT_EQ(sweep.completed.status, complete.status);
  EXPECT_EQ(sweep.completed.out, complete.out);
  std::size_t in_defaults = 0;  // runs that failed while the defaults file was read
  for (std::size_t failing = 0; failing < sweep.failed.size(); ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    const Result& result = sweep.failed[failing];
    if (result.messages.empty()) {
      // The defaults file is read first, so these failures come first; the
      // message goes to standard output, the console, between CR LF pairs.
      EXPECT_EQ(in_defaults, failing);
      EXPECT_EQ(result.out, "\r\nno memory available for defaults file data\r\n");
      ++in_defaults;
      continue;
    }
    EXPECT_EQ(result.messages, "out of memory\n");
    // What the output holds by then is a beginning of the complete netlist.
    EXPECT_EQ(complete.out.compare(0, result.out.size(), result.out), 0);
  }
  EXPECT_GT(in_defaults, 0u) << "reading the defaults file should allocate";
  EXPECT_GT(sweep.failed.size() - in_defaults, 0u) << "the conversion should allocate on the way";
}

}  // namespace
}  // namespace linkport
