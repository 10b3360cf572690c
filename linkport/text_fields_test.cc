/*
 * Tests the line readers, field splitters, blank handling, bounded comparison and option scanner
 * declared in text_fields.h. Two functions are judged by a sibling rather than by fixed answers:
 * the view reader must yield the lines of the copying reader, and split_plain_fields the fields of
 * split_fields. split_fields itself is held to tables of expected fields and terminators. The
 * helpers copy what the functions hand out into owning strings, so that results can still be
 * compared once the buffers have changed or gone.
 */
#include "linkport/text_fields.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"

#include <gtest/gtest.h>

namespace linkport {
namespace {

// Every line of `in`, read by read_text_line_view.
std::vector<std::string> lines_by_view(common::ByteSource& in) {
  // Each view is copied into an owning string before the next read, so the comparison does not
  // depend on how long a view stays valid.
  std::vector<std::string> lines;
  std::string spare;
  std::string_view line;
  while (read_text_line_view(in, spare, line)) lines.emplace_back(line);
  // At the end of input the reader must return false and also leave an empty view; a stale last
  // line fails here.
  EXPECT_TRUE(line.empty());
  return lines;
}

// Gives the reference answer for lines_by_view, so both must drain their source until the reader
// returns false.
std::vector<std::string> lines_by_copy(common::ByteSource& in) {
  std::vector<std::string> lines;
  std::string line;
  while (read_text_line(in, line)) lines.push_back(line);
  return lines;
}

TEST(ReadTextLineViewTest, ReadsTheLinesThatReadTextLineReads) {
  using namespace std::string_literals;
  // The rows give no expected lines, since agreement of the two readers is what counts. The s
  // suffix keeps the bytes after the embedded zero; a plain literal would become a string that
  // ends there.
  const std::string cases[] = {
      "",
      "\n",
      "one\ntwo\n",
      "no line end",
      "dos\r\nends\r\n",
      "lone\rcarriage return\r",
      "cut at\0 the zero byte\nnext\n"s,
      "ctrl-z inside\x1a\nand last\x1a",
      "\x1a",
      "last line\r\n\x1a",
  };
  for (const std::string& text : cases) {
    // Each reader gets a source of its own, because reading to the end uses a source up.
    common::ByteSource by_view(text);
    common::ByteSource by_copy(text);
    EXPECT_EQ(lines_by_view(by_view), lines_by_copy(by_copy)) << "input: " << text;
  }
}

TEST(ReadTextLineViewTest, ReadsLinesAcrossTheEdgesOfAFileBuffer) {
  // Lines of every length up to 700, with LF and CR LF ends, run over
  // several buffer refills, so some of them straddle a buffer's edge.
  std::string text;
  // i % 700 gives lengths 0 to 699, and every third line ends in CR LF. For i = 27 that is 27
  // letters 'b' and CR LF; for i = 28, 28 letters 'c' and a bare LF.
  for (int i = 0; text.size() < 5'000'000; ++i) {
    text.append(static_cast<std::size_t>(i % 700), static_cast<char>('a' + i % 26));
    text += i % 3 == 0 ? "\r\n" : "\n";
  }
  // The text ends in a carriage return with no line feed after it, so the end of the file is
  // tested too.
  text += "last\r";
  std::FILE* first = std::tmpfile();
  std::FILE* second = std::tmpfile();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (std::FILE* file : {first, second}) {
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    // A stream that was written must be repositioned before it is read; this also goes back to the
    // first byte.
    std::rewind(file);
  }
  common::ByteSource by_view(first);
  common::ByteSource by_copy(second);
  EXPECT_EQ(lines_by_view(by_view), lines_by_copy(by_copy));
  std::fclose(first);
  std::fclose(second);
}

// Owned copies of one split_fields result, independent of the buffer that was split.
struct Split {
  std::vector<std::string> fields;
  std::string terminators;  // one per field, '0' for none
};

// Takes the text by value because split_fields works on a writable buffer, and the fields are read
// back as C strings inside it.
Split split(std::string text, int max_fields, const char* separators) {
  // A limit of 0 still gets one element, and a limit of -1 must not reach the vector, where it
  // would turn into a huge size.
  std::vector<char*> starts(max_fields > 0 ? max_fields : 1);
  std::string ends(starts.size(), '\0');
  int count = split_fields(text.data(), starts.data(), ends.data(), max_fields, separators);
  Split result;
  for (int i = 0; i < count; ++i) {
    result.fields.emplace_back(starts[i]);
    // A zero byte is shown as '0', because the expected terminators are C strings and would end at
    // a real zero.
    result.terminators.push_back(ends[i] == '\0' ? '0' : ends[i]);
  }
  return result;
}

// In "x 'y z',w" the x is ended by white space ('0'), the quoted field by the comma and w by the
// end of the text, hence "0,0". A trailing comma opens no further field, while '' does count as an
// empty one.
TEST(SplitFieldsTest, CommaSeparatedFieldsFollowTheQuotingAndSeparatorRules) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
    const char* terminators;
  } cases[] = {
      {"a,b", {"a", "b"}, ",0"},
      {"a , b", {"a", "b"}, ",0"},
      {"a ,b", {"a", "b"}, ",0"},
      {"a,,b", {"a", "", "b"}, ",,0"},
      {"a, ,b", {"a", "", "b"}, ",,0"},
      {",a", {"", "a"}, ",0"},
      {"a,", {"a"}, ","},
      {"a, \n", {"a"}, ","},
      {"x 'y z',w", {"x", "y z", "w"}, "0,0"},
      {"ab'c,d'e", {"abc,de"}, "0"},
      {"a '' b", {"a", "", "b"}, "000"},
      {"a 'b c", {"a", "b c"}, "00"},
      {"x \"y 'z\",w", {"x", "y 'z", "w"}, "0,0"},
      {"", {}, ""},
      {" \t\r\n\v\f", {}, ""},
      {"PIN,x,x,U1,x,3\n", {"PIN", "x", "x", "U1", "x", "3"}, ",,,,,0"},
      {"\x80,\xff", {"\x80", "\xff"}, ",0"},  // high bytes are not white space
  };
  for (const Case& c : cases) {
    // The limit of 20 exceeds the fields of any row, so it cuts nothing off here.
    Split got = split(c.text, 20, ",");
    EXPECT_EQ(got.fields, c.fields) << "text: " << c.text;
    EXPECT_EQ(got.terminators, c.terminators) << "text: " << c.text;
  }
}

// With an empty separator list the comma is an ordinary character, so "a,b" stays one field.
TEST(SplitFieldsTest, WithoutSeparatorsWhiteSpaceDividesAndTheLineEndIsDropped) {
  EXPECT_EQ(split("  SIG  'LONG NAME'\t x\n", 6, "").fields,
            (std::vector<std::string>{"SIG", "LONG NAME", "x"}));
  EXPECT_EQ(split("a,b c", 6, "").fields, (std::vector<std::string>{"a,b", "c"}));
}

TEST(SplitFieldsTest, StopsAtMaxFieldsAndIgnoresTheRest) {
  // The fields beyond the third are dropped, not joined to it: "c" comes back without ",d e".
  Split got = split("a b c,d e", 3, ",");
  EXPECT_EQ(got.fields, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(split("a b", 0, "").fields, std::vector<std::string>{});
  EXPECT_EQ(split("a b", -1, "").fields, std::vector<std::string>{});
}

TEST(SplitFieldsTest, ASeparatorThatIsAQuoteOrWhiteSpaceActsAsThat) {
  // A quote character among the separators separates.
  EXPECT_EQ(split("a'b'c", 6, "'").fields, (std::vector<std::string>{"a", "b", "c"}));
  // White space among the separators is white space: no empty fields.
  Split got = split("a  b", 6, " ");
  EXPECT_EQ(got.fields, (std::vector<std::string>{"a", "b"}));
}

TEST(SplitFieldsTest, AcceptsAbsentArrays) {
  // With both arrays null the fields are still counted, so a caller can ask for the number alone.
  std::string text = "a,b,c";
  EXPECT_EQ(split_fields(text.data(), nullptr, nullptr, 6, ","), 3);
}

TEST(SplitPlainFieldsTest, FindsWhatSplitFieldsFindsOrRefusesTheLine) {
  // A row with plain set must give the fields of split_fields; any other row must be refused.
  // Quotes, tabs and carriage returns cause refusal even where spaces are allowed.
  struct Case {
    const char* text;
    const char* separators;
    bool spaces_allowed;
    bool plain;  // split_plain_fields takes the line
  };
  const Case cases[] = {
      {"", ",", false, true},
      {",", ",", false, true},
      {"a,", ",", false, true},
      {"a,,b", ",", false, true},
      {"a,,", ",", false, true},
      {",,,,,,,,,,", ",", false, true},
      {"PIN,,GND,1-1,5,23,7,extra,more", ",", false, true},
      {"a,b", ",", true, true},
      {"a , b", ",", true, true},
      {" a ,, b , ", ",", true, true},
      {"a  ,  ,b", ",", true, true},
      {"N 1 PIN I 16 U65836", "", true, true},
      {"  N   1 PIN I 16 U65836 tail words  ", "", true, true},
      {"a b", ",", false, false},
      {"a\tb", "", true, false},
      {"a'b,c'", ",", true, false},
      {"a\"b", "", true, false},
      {"a\rb", ",", true, false},
  };
  for (const Case& c : cases) {
    // The limits fall below and above the field counts of the rows, so cut-off lines are compared
    // too. The largest, 7, must not exceed the size of views.
    for (int max_fields : {1, 3, 6, 7}) {
      const FieldSeparators separators(c.separators);
      std::string_view views[7];
      // The value -1 is no possible count, so it shows below that a refused line leaves count
      // untouched.
      int count = -1;
      const bool plain =
          split_plain_fields(c.text, views, count, max_fields, separators, c.spaces_allowed);
      EXPECT_EQ(plain, c.plain) << c.text;
      if (!plain) {
        EXPECT_EQ(count, -1) << c.text;
        continue;
      }
      const Split expected = split(c.text, max_fields, c.separators);
      EXPECT_EQ(std::vector<std::string>(views, views + count), expected.fields)
          << c.text << " at most " << max_fields;
    }
  }
}

TEST(TrimBlanksTest, RemovesOnlyLeadingAndTrailingBlanks) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {" \t ", ""},
      {"  a b\t", "a b"},
      {"a", "a"},
      {"\na\n", "\na\n"},  // line feeds are not blanks
      {"\t\x80 ", "\x80"},
  };
  for (Case& c : cases) {
    // Trimming changes the bytes but not the string's own size, so the result is read through
    // c_str() up to its terminator. The copy keeps the original for the message.
    std::string text = c.text;
    trim_blanks(text.data());
    EXPECT_EQ(std::string(text.c_str()), c.expected) << "text: '" << c.text << "'";
  }
}

TEST(BlanksToUnderscoresTest, TurnsOnlySpacesAndTabs) {
  std::string text = " a\tb\nc\rd ";
  blanks_to_underscores(text.data());
  EXPECT_EQ(text, "_a_b\nc\rd_");
}

TEST(CleanFieldTest, TrimsTheBlanksAroundAndUnderscoresThoseInside) {
  const auto clean = [](std::string text) {
    const std::string_view cleaned = clean_field(text.data());
    // The result must start where the buffer starts, so leading blanks have to be removed by
    // moving the text forward, not by returning a later start.
    EXPECT_EQ(cleaned.data(), text.data());  // in place
    return std::string(cleaned);
  };
  EXPECT_EQ(clean(""), "");
  EXPECT_EQ(clean(" \t "), "");
  EXPECT_EQ(clean(" \tU 1\t "), "U_1");
  // Each inner blank gives one underscore: space, tab, space become three, not one.
  EXPECT_EQ(clean("DATA \t BUS"), "DATA___BUS");
  EXPECT_EQ(clean("\rA B\n"), "\rA_B\n");  // other white space stays
}

TEST(CompareNocaseTest, ComparesBoundedTextsWithoutRegardToCase) {
  struct Case {
    const char* first;
    const char* second;
    std::size_t n;
    // Only the sign of the result is promised, so -1, 0 and 1 stand for less, equal and greater. A
    // bound of 9 on shorter texts checks that the comparison stops at the terminator.
    int sign;
  } cases[] = {
      {"abc", "xyz", 0, 0},      {"-f", "-", 1, 0},      {"ABC", "abc", 3, 0},
      {"abc", "abd", 2, 0},      {"abc", "abd", 3, -1},  {"abd", "ABC", 9, 1},
      {"ab", "ab", 9, 0},        {"ab", "abc", 9, -1},   {"", "-", 1, -1},
      {"\xc1", "\xe1", 1, -1},  // high bytes are not folded; they count as negative
      {"\x80", "a", 1, -1},
  };
  for (const Case& c : cases) {
    int result = compare_nocase(c.first, c.second, c.n);
    int sign = (result > 0) - (result < 0);
    EXPECT_EQ(sign, c.sign) << c.first << " vs " << c.second << " over " << c.n;
  }
}

TEST(OptionScannerTest, TakesOptionsInOrderWhereverTheyStand) {
  // The scanner removes what it takes from this very vector, so what is left are the program name
  // and the plain arguments. A lone "-" is an option with empty text.
  std::vector<std::string> args = {"linkport", "-f", "in.fn", "-Oout.net", "-", "more", "-s"};
  OptionScanner scanner(args, "-");
  std::vector<std::string> options;
  while (std::optional<std::string> option = scanner.take_option()) options.push_back(*option);
  EXPECT_EQ(options, (std::vector<std::string>{"f", "Oout.net", "", "s"}));
  EXPECT_EQ(args, (std::vector<std::string>{"linkport", "in.fn", "more"}));
  EXPECT_FALSE(scanner.take_option());
}

TEST(OptionScannerTest, ComparesThePrefixWithoutRegardToCase) {
  // "/OPT=1" matches in spite of its case and yields what follows the prefix. "/o" and "/" are
  // shorter than the prefix and stay.
  std::vector<std::string> args = {"prog", "x", "/OPT=1", "/o", "/"};
  OptionScanner scanner(args, "/opt");
  EXPECT_EQ(scanner.take_option(), "=1");
  EXPECT_EQ(scanner.take_option(), std::nullopt);
  EXPECT_EQ(args, (std::vector<std::string>{"prog", "x", "/o", "/"}));
}

}  // namespace
}  // namespace linkport
