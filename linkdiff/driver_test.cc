#include "linkdiff/driver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

// Allocation through new fails once `allocations_left` counts down to 0; a
// negative count never fails. Every form of new and delete is replaced, so
// that all of them meet in malloc and free.
namespace {
long allocations_left = -1;

void* allocate(std::size_t size) {
  if (allocations_left == 0) throw std::bad_alloc();
  if (allocations_left > 0) --allocations_left;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace linkdiff {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string report;
  std::string messages;  // standard error after the banner
};

std::string contents(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<char>(c));
  return bytes;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("linkdiff_driver_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "test.net") << "U1 1 U2 3 CLK\nU1 2 U2 4 DATA\nU1 7 U2 7 U3 7 GND\n"
                                        "U1 14 U2 14 VCC\nU4 1 U4 2 SPARE\nU3 1 R1 2 RST\nU3 2 R1 1\n";
    std::ofstream(dir_ / "ref.net") << "U2 3 U1 1 CLOCK\nU1 2 U2 4 U3 4 DATA\nU1 7 U2 7 GND\n"
                                       "U3 7 U1 14 U2 14 VCC\nU5 1 U5 2\nU3 1 R1 2 U3 2 R1 1 RESET\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the comparer on the worked example pair, failing the allocation
  // after `allocations` successful ones (never, when negative).
  Result run_example(long allocations) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const std::vector<std::string> args = {"linkdiff", (dir_ / "test.net").string(),
                                           (dir_ / "ref.net").string()};
    Result result;
    {
      std::vector<std::string> copy = args;  // allocated before the count starts
      allocations_left = allocations;
      result.status = run(std::move(copy), {in, out, err});
      allocations_left = -1;
    }
    result.report = contents(out);
    std::string messages = contents(err);
    for (int line = 0; line < 3; ++line) messages.erase(0, messages.find('\n') + 1);
    result.messages = messages;
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    return result;
  }

  fs::path dir_;
};

TEST_F(DriverTest, ExhaustedMemoryAnywhereEndsTheRunWithItsMessage) {
  const Result complete = run_example(-1);
  ASSERT_EQ(complete.status, 2);
  ASSERT_EQ(complete.messages, "");
  long failing = 0;
  for (;; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    const Result result = run_example(failing);
    if (result.status != 1) {
      // No allocation was left to fail: the run is the complete one.
      EXPECT_EQ(result.status, complete.status);
      EXPECT_EQ(result.report, complete.report);
      break;
    }
    EXPECT_EQ(result.messages, "linkdiff: out of memory\n");
    // What the report holds by then is a beginning of the complete report.
    EXPECT_EQ(complete.report.compare(0, result.report.size(), result.report), 0);
  }
  EXPECT_GT(failing, 10) << "the run should allocate on the way";
}

}  // namespace
}  // namespace linkdiff
