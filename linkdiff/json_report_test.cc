#include "linkdiff/json_report.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

struct Escaping {
  const char* what;
  std::string_view bytes;
  const char* json;
};

// File names are any bytes: what is valid UTF-8 stands as it is, and each
// byte of anything else becomes the character of its own value.
TEST(AppendJsonStringTest, EscapesWhatJsonNeedsAndEveryByteThatIsNotUtf8) {
  const Escaping cases[] = {
      {"plain", "board.net", "\"board.net\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control bytes", std::string_view("\n\t\x1f\0", 4), "\"\\u000a\\u0009\\u001f\\u0000\""},
      {"delete stands", "\x7f", "\"\x7f\""},
      {"two-byte UTF-8", "caf\xc3\xa9.net", "\"caf\xc3\xa9.net\""},
      {"three-byte UTF-8", "\xe2\x82\xac", "\"\xe2\x82\xac\""},
      {"four-byte UTF-8, the highest", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
      {"Latin-1 byte", "caf\xe9.net", "\"caf\\u00e9.net\""},
      {"lead byte cut short at the end", "a\xc3", "\"a\\u00c3\""},
      {"lead byte before ASCII", "\xe2x", "\"\\u00e2x\""},
      {"lone continuation byte", "\x80", "\"\\u0080\""},
      {"overlong slash", "\xc0\xaf", "\"\\u00c0\\u00af\""},
      {"overlong three-byte form", "\xe0\x80\xaf", "\"\\u00e0\\u0080\\u00af\""},
      {"surrogate", "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
      {"byte FF", "\xff", "\"\\u00ff\""},
  };
  for (const Escaping& c : cases) {
    std::string json = "x";
    linkdiff::append_json_string(json, c.bytes);
    EXPECT_EQ(json, std::string("x") + c.json) << c.what;
  }
}

}  // namespace
