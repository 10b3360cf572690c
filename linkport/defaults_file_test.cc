/*
 * Checks how defaults text becomes settings, using bytes in memory and a stream that fails, and
 * how the environment chooses the file name. No defaults file is opened here.
 */
#include "linkport/defaults_file.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "common/failing_read_for_test.h"

namespace linkport {
namespace {

// Starts from fresh Defaults, so a result of "s" and false means that no assignment took effect.
Defaults read(std::string_view text) {
  common::ByteSource in(text);
  Defaults defaults;
  read_defaults(in, defaults);
  return defaults;
}

TEST(DefaultsFileTest, TakesTheLastAssignmentOfNetFormat) {
  using namespace std::string_view_literals;
  // The row with a zero byte is an sv literal because a plain string literal would lose everything
  // from that byte on when turned into a view.
  struct Case {
    std::string_view text;
    const char* net_format;
    bool parenthesised;
  } cases[] = {
      {"", "s", false},
      {"net_format=f\n", "f", false},
      {"net_format=h", "h", false},  // a last line without a line end counts whole
      {"net_format=F\n", "F", false},
      {"NET_FORMAT=f\n", "s", false},  // keys keep their case
      {"net_format = f\n", "s", false},
      {"net_format=f\nnet_format=\n", "f", false},  // an empty value changes nothing
      {"(net_format=f)\n", "f", true},
      {"(net_format=f\n", "f", true},
      {"net_format=f)\n", "f)", false},
      {"(net_format=)\n", "", true},
      {"net_format='f x'\n", "f x", false},
      {"'net_format=h'\n", "h", false},
      {"net_format=f net_format=h\n", "h", false},
      {"net_format=h\r\nnet_format=f\r\n\x1a", "f", false},
      {"colour=red net_format=a=b size=3 junk\n", "a=b", false},
      {"(net_format=f) net_format=h\n", "h", false},
      {"net_format=h (net_format=f)\n", "f", true},
      {"net_format=h\0 net_format=f\n"sv, "h", false},  // a zero byte ends its line's text
  };
  for (const Case& c : cases) {
    Defaults defaults = read(c.text);
    EXPECT_EQ(defaults.net_format, c.net_format) << "file: " << c.text;
    EXPECT_EQ(defaults.net_format_parenthesised, c.parenthesised) << "file: " << c.text;
  }
}

TEST(DefaultsFileTest, ReadsLinesOfAnyLengthWhole) {
  std::string text = std::string(300, ' ') + "net_format=h\n";
  EXPECT_EQ(read(text).net_format, "h");
  // Only the first 20 fields of a line count.
  std::string many;
  // Twenty "x" fields use up the 20 places, so net_format would be field 21 and the format stays
  // "s".
  for (int i = 0; i < 20; ++i) many += "x ";
  EXPECT_EQ(read(many + "net_format=h\n").net_format, "s");
}

TEST(DefaultsFileTest, AFileThatCannotBeReadToItsEndCountsAsNone) {
  common::ReadThenFail file("net_format=h\n");
  if (file.file() == nullptr) GTEST_SKIP() << "no failing stream here";
  common::ByteSource in(file.file());
  Defaults defaults;
  // Differs from the built-in "s" and from the "h" in the file, so the check tells untouched
  // settings from reset or half-read ones.
  defaults.net_format = "f";
  read_defaults(in, defaults);
  EXPECT_EQ(defaults.net_format, "f");
}

TEST(DefaultsFileTest, FileNameComesFromTheEnvironment) {
  const char* saved = std::getenv("VORLEKDEF");
  // Copied at once, as setenv and unsetenv may invalidate the text that getenv returned. Later
  // saved is only tested for null, to tell an unset variable from an empty one when restoring.
  std::string old = saved ? saved : "";
  ::unsetenv("VORLEKDEF");
  EXPECT_EQ(defaults_file_name(), "vorlek.def");
  ::setenv("VORLEKDEF", "", 1);
  EXPECT_EQ(defaults_file_name(), "");
  ::setenv("VORLEKDEF", "/etc/maker.def", 1);
  EXPECT_EQ(defaults_file_name(), "/etc/maker.def");
  if (saved) {
    ::setenv("VORLEKDEF", old.c_str(), 1);
  } else {
    ::unsetenv("VORLEKDEF");
  }
}

}  // namespace
}  // namespace linkport
