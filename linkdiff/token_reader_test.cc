#include "linkdiff/token_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text_hash.h"

namespace linkdiff {
namespace {

// Every token of `input` as "TEXT@LINE", then how the reader stopped.
std::string tokens_of(std::string_view input, bool keep_case = true) {
  common::ByteSource bytes(input);
  TokenReader reader(bytes, keep_case);
  std::string shown;
  for (;;) {
    switch (reader.next()) {
      case TokenReader::Result::kToken:
        shown += std::string(reader.text()) + "@" + std::to_string(reader.line()) + " ";
        continue;
      case TokenReader::Result::kEnd:
        return shown + "end@" + std::to_string(reader.line());
      case TokenReader::Result::kTooLong:
        return shown + "too long@" + std::to_string(reader.line());
    }
  }
}

struct Case {
  const char* what;
  std::string input;
  std::string expected;
};

// Each case also stands behind 1 to 70 blanks, which change nothing, so
// that its bytes meet every place in the reader's 64-byte blocks; and, unless
// its last byte is a backslash (which would then no longer vanish), in front
// of 100 blanks, so that the block scan takes it rather than the way for the
// last bytes of the input.
void check(const std::vector<Case>& cases, bool keep_case = true) {
  for (const Case& c : cases) {
    EXPECT_EQ(tokens_of(c.input, keep_case), c.expected) << c.what;
    const bool may_follow = c.input.empty() || c.input.back() != '\\';
    for (std::size_t blanks = 1; blanks <= 70; ++blanks) {
      const std::string moved = std::string(blanks, ' ') + c.input;
      EXPECT_EQ(tokens_of(moved, keep_case), c.expected) << c.what << ", after " << blanks;
      if (may_follow) {
        EXPECT_EQ(tokens_of(moved + std::string(100, ' '), keep_case), c.expected)
            << c.what << ", after " << blanks << " and before 100 blanks";
      }
    }
  }
}

TEST(TokenReaderTest, SortsBytesIntoTheirClasses) {
  check({
      {"blanks and tabs anywhere change nothing", " \tU1  3\t \n", "U1@1 3@1 end@2"},
      {"line feeds count logical lines, also empty ones", "A\n\n\nB\n", "A@1 B@4 end@5"},
      {"CR LF is one line end", "A\r\nB\r\n", "A@1 B@2 end@3"},
      {"a lone CR inside a token is dropped and joins the pieces", "A\rB", "AB@1 end@1"},
      {"a lone CR or form feed between tokens separates them", "A \r B \f C", "A@1 B@1 C@1 end@1"},
      {"control bytes and 127 inside a token are dropped", std::string("U\x01\x7f" "1\0x", 6),
       "U1x@1 end@1"},
      {"127 between tokens is skipped", "A \x7f B", "A@1 B@1 end@1"},
      {"bytes 128 to 255 are dropped but begin a token", "\x80 \xff\xfe U\xe9" "1",
       "@1 @1 U1@1 end@1"},
      {"every printable byte is stored", "!\"#$%&'()*+,-./~{|}", "!\"#$%&'()*+,-./~{|}@1 end@1"},
      {"an empty input has no token", "", "end@1"},
      {"a final Ctrl-Z is not part of the text", "A\n\x1a", "A@1 end@2"},
      {"runs of separators longer than a block count their line ends",
       "A" + std::string(70, ' ') + "\n\t\r\n" + std::string(67, '\n') + "\x01\x7f B \x1a C",
       "A@1 B@70 C@70 end@70"},
      {"tokens of 15 to 17 and of 63 to 65 bytes",
       "ABCDEFGHIJKLMNO ABCDEFGHIJKLMNOP\nABCDEFGHIJKLMNOPQ\r\n" + std::string(63, 'x') + " " +
           std::string(64, 'y') + "\t" + std::string(65, 'z') + "\n1",
       "ABCDEFGHIJKLMNO@1 ABCDEFGHIJKLMNOP@1 ABCDEFGHIJKLMNOPQ@2 " + std::string(63, 'x') + "@3 " +
           std::string(64, 'y') + "@3 " + std::string(65, 'z') + "@3 1@4 end@4"},
      {"a long token with a dropped byte past its first block",
       "ABCDEFGHIJKLMNOPQRS\x80TUVWXYZ\\" "1 2", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\1@1 2@1 end@1"},
  });
}

TEST(TokenReaderTest, BackslashBeforeALineEndJoinsThePhysicalLines) {
  check({
      {"between tokens: the logical line goes on", "A 1 \\\n  B 2\nC", "A@1 1@1 B@1 2@1 C@2 end@2"},
      {"inside a token: the pieces form one token", "AB\\\nCD 1\n", "ABCD@1 1@1 end@2"},
      {"with CR LF line ends too", "A\\\r\nB\r\n", "AB@1 end@2"},
      {"a continued line may itself be continued", "A\\\n\\\nB C", "AB@1 C@1 end@1"},
      {"a backslash then a blank is an ordinary token", "A \\ \nB", "A@1 \\@1 B@2 end@2"},
      {"a backslash inside a token stays", "A\\B C\\", "A\\B@1 C@1 end@1"},
      {"the byte after a lone backslash is read by the same rule", "A\\\\\nB",
       "A\\B@1 end@1"},
      {"a backslash before the end of the input vanishes", "U1 1 \\", "U1@1 1@1 end@1"},
      {"also right after a token", "U1 1\\", "U1@1 1@1 end@1"},
  });
}

TEST(TokenReaderTest, TheEndOfTheInputEndsATokenLikeALineEnd) {
  check({
      {"last line without a line feed loses nothing", "U1 1\nU2 2", "U1@1 1@1 U2@2 2@2 end@2"},
      {"a token of dropped bytes only", "A \x80", "A@1 @1 end@1"},
  });
}

TEST(TokenReaderTest, FoldsLettersOnlyWhenCaseIsNotKept) {
  check({{"letters a to z become upper case, nothing else changes", "u1 aZ9_{}\x80x", "U1@1 AZ9_{}X@1 end@1"},
         {"also in long tokens, next to the bytes around the letters",
          "`az{@AZ[abcdefghijklmnopqrstuvwxyz ab\\\ncd\x01" "ef xy\r\n" + std::string(40, 'q'),
          "`AZ{@AZ[ABCDEFGHIJKLMNOPQRSTUVWXYZ@1 ABCDEF@1 XY@1 " + std::string(40, 'Q') + "@2 end@2"}},
        false);
  check({{"kept as they stand by default", "u1 aZ", "u1@1 aZ@1 end@1"}});
}

TEST(TokenReaderTest, HashesEveryTokenAsItsText) {
  // Short tokens are hashed where they stand in the input, the rest once
  // stored: every length gives the hash of the stored text, also folded.
  for (const bool keep_case : {true, false}) {
    for (std::size_t length = 1; length <= 40; ++length) {
      std::string token;
      for (std::size_t i = 0; i < length; ++i) token += "aZ0_q~!x"[(i * 5 + length) % 8];
      std::string stored = token;
      if (!keep_case) std::transform(stored.begin(), stored.end(), stored.begin(), ::toupper);
      for (const std::string& input : {token, token + std::string(100, ' ')}) {
        common::ByteSource bytes(input);
        TokenReader reader(bytes, keep_case);
        ASSERT_EQ(reader.next(), TokenReader::Result::kToken);
        EXPECT_EQ(reader.text(), stored);
        EXPECT_EQ(reader.hash(), common::hash_text(stored, reader.key()))
            << stored << " of " << input.size() << " bytes";
      }
    }
  }
}

TEST(TokenReaderTest, StoresAtMost129Characters) {
  const std::string longest(129, 'x');
  check({
      {"129 characters are one token", longest + " 1", longest + "@1 1@1 end@1"},
      {"dropped bytes do not count", longest + "\x80\x01 1", longest + "@1 1@1 end@1"},
      {"a 130th stops the reader at its line", "A\n\nB " + longest + "y", "A@1 B@3 too long@3"},
  });
}

}  // namespace
}  // namespace linkdiff
