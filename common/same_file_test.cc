#include "common/same_file.h"

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace common {
namespace {

namespace fs = std::filesystem;

class SameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "sub");
    test_support::write_file(dir_ / "a.net", "U1 1\n");
    test_support::write_file(dir_ / "b.net", "U1 1\n");
  }
  std::string path(const char* name) const { return dir_ / name; }
  test_support::ScratchDir dir_{"same_file_test"};
};

TEST_F(SameFileTest, TellsOneFileFromAnother) {
  EXPECT_TRUE(same_file(path("a.net"), path("a.net")));
  EXPECT_TRUE(same_file(path("a.net"), path("sub/../a.net")));
  EXPECT_FALSE(same_file(path("a.net"), path("b.net")));
  EXPECT_FALSE(same_file(path("a.net"), path("missing.net")));
  EXPECT_FALSE(same_file(path("missing.net"), path("missing.net")));
}

TEST_F(SameFileTest, SeesThroughLinks) {
  fs::create_symlink(path("a.net"), path("soft.net"));
  fs::create_hard_link(path("a.net"), path("hard.net"));
  EXPECT_TRUE(same_file(path("soft.net"), path("a.net")));
  EXPECT_TRUE(same_file(path("hard.net"), path("a.net")));
  EXPECT_FALSE(same_file(path("soft.net"), path("b.net")));
}

TEST_F(SameFileTest, ComparesANameWithAnOpenStream) {
  std::FILE* stream = std::fopen(path("a.net").c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(same_file(path("a.net"), stream));
  EXPECT_FALSE(same_file(path("b.net"), stream));
  EXPECT_FALSE(same_file(path("missing.net"), stream));
  std::fclose(stream);
}

TEST_F(SameFileTest, LooksAtRegularFilesOnly) {
  // A device or a directory can be input and output at once without harm.
  EXPECT_FALSE(same_file(path("sub"), path("sub")));
  std::FILE* null_device = std::fopen("/dev/null", "rb");
  if (null_device == nullptr) GTEST_SKIP() << "no /dev/null on this system";
  EXPECT_FALSE(same_file("/dev/null", "/dev/null"));
  EXPECT_FALSE(same_file("/dev/null", null_device));
  std::fclose(null_device);
}

}  // namespace
}  // namespace common
