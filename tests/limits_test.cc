// The comparer under the limits that a user's shell may set (ulimit): a
// small stack, little address space. A run either completes as without the
// limit or ends with its one message and status 1; it never dies of a
// signal.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

// Sanitizers reserve far more address space than any limit here allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `linkdiff OPTIONS test.net ref.net` in `dir` under the shell's
// `ulimit LIMIT`, such as "-s 128".
Outcome run_limited(const test_support::ScratchDir& dir, const std::string& limit,
                    const std::string& options = "") {
  test_support::Command command;
  command.args = {"/bin/sh", "-c",
                  "ulimit " + limit + " && exec \"$0\" " + options + " test.net ref.net",
                  LINKDIFF_PATH};
  command.dir = dir.path();
  command.env = test_support::environment_without("VORLEKDEF");
  command.out = dir / "stdout.txt";
  command.err = dir / "stderr.txt";
  Outcome outcome;
  outcome.status = test_support::run(command);
  outcome.out = test_support::read_file(command.out);
  outcome.err = test_support::read_file(command.err);
  return outcome;
}

constexpr const char* kBanner =
    "linkdiff - trACELOOM network comparer v1.4 r1\n"
    "Compares a test netlist with a reference netlist.\n"
    "\n";

// The report of a test file with the one net NET against a reference that
// has none.
constexpr const char* kOneExtraNet =
    "Test file:  test.net\n"
    "Ref. file:  ref.net\n"
    "\n"
    "Missing networks:\n"
    "Extra networks:\n"
    "  NET\n"
    "Missing connections (opens):\n"
    "Extra connections (shorts):\n";

TEST(LimitsTest, ASmallStackIsEnough) {
  test_support::ScratchDir dir("linkdiff_limits");
  test_support::write_file(dir / "test.net", "A 1 B 2 NET\n");
  test_support::write_file(dir / "ref.net", "");
  for (const char* kib : {"128", "160"}) {
    const Outcome outcome = run_limited(dir, std::string("-s ") + kib);
    EXPECT_EQ(outcome.status, 2) << kib << " KiB of stack";
    EXPECT_EQ(outcome.out, kOneExtraNet) << kib << " KiB of stack";
    EXPECT_EQ(outcome.err, kBanner) << kib << " KiB of stack";
  }
}

// The size of an input says little about its pairs: a reference of 512 MiB
// of NUL bytes, a hole of a sparse file, holds none, and the comparison
// needs no more address space than for a reference that is empty; also
// with -l, whose tables of nets take room ahead for the lines that a file
// of that size might hold.
TEST(LimitsTest, WhatARunNeedsFollowsThePairsNotTheSizeOfTheInput) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' own reservations exceed every limit here";
  test_support::ScratchDir dir("linkdiff_limits");
  test_support::write_file(dir / "test.net", "A 1 B 2 NET\n");
  test_support::write_file(dir / "ref.net", "");
  std::filesystem::resize_file(dir / "ref.net", std::uintmax_t{512} << 20);
  for (const char* options : {"", "-l"}) {
    for (const char* kib : {"1048576", "98304"}) {
      const Outcome outcome = run_limited(dir, std::string("-v ") + kib, options);
      const std::string what = std::string(kib) + " KiB of address space " + options;
      EXPECT_EQ(outcome.status, 2) << what;
      EXPECT_EQ(outcome.out, kOneExtraNet) << what;
      EXPECT_EQ(outcome.err, kBanner) << what;
    }
  }
}

}  // namespace
