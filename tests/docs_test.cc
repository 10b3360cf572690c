// Keeps what the documents show true to the programs.
//
// - Every shell session in README.md runs: an indented block whose first line
//   begins with "$ ". Its lines beginning with "$ " are commands, the lines
//   after each command what the terminal shows (standard output and standard
//   error as the program writes them). A session starts in a fresh folder
//   that stands for the source folder: it holds a copy of examples/ and the
//   built programs where the release build puts them
//   (build/release/linkdiff/linkdiff, build/release/linkport/linkport). It
//   knows these commands: export PATH=DIRS ($PWD and $PATH in DIRS stand for
//   the current folder and the PATH before), cd FOLDER, linkdiff ARGS and
//   linkport ARGS (found through the PATH, which starts without them, so a
//   session must say how they get on it; words are divided by blanks) and
//   echo $?.
// - README's side-by-side listing of test.net and ref.net, and the three
//   blocks of linkdiff.1's EXAMPLE section (test.net, ref.net, the report),
//   show the files in examples/ and the report that linkdiff writes for them.
// - Every format option of linkport stands in its --help text, in README's
//   table of options and in linkport.1's synopsis and OPTIONS.
// - The JSON Schema of the comparer's -j report names the members that the
//   report has, in the order in which it writes them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/json.h"
#include "linkport/input_format.h"
#include "tests/test_support.h"

#ifndef LINKDIFF_PATH
#define LINKDIFF_PATH ""
#endif
#ifndef LINKPORT_PATH
#define LINKPORT_PATH ""
#endif
#ifndef SOURCE_DIR
#define SOURCE_DIR ""
#endif

namespace {

namespace fs = std::filesystem;
using test_support::read_file;

const std::string kSourceDir = SOURCE_DIR;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// An indented block of README.md, without its indent, every line ended by a
// line feed.
struct Block {
  int line;  // in README.md, from 1
  std::string text;
};

// The indented blocks of a Markdown text: runs of lines indented by four
// blanks after a blank line, blank lines inside them included.
std::vector<Block> indented_blocks(const std::vector<std::string>& lines) {
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!starts_with(lines[i], "    ") || (i > 0 && !lines[i - 1].empty())) continue;
    Block block{static_cast<int>(i + 1), ""};
    std::size_t end = i;
    for (std::size_t j = i; j < lines.size(); ++j) {
      if (starts_with(lines[j], "    ")) {
        end = j + 1;
      } else if (!lines[j].empty()) {
        break;
      }
    }
    for (; i < end; ++i) block.text += (lines[i].empty() ? "" : lines[i].substr(4)) + "\n";
    blocks.push_back(block);
  }
  return blocks;
}

// A fresh folder holding a copy of examples/ and, where the release build
// puts them, links to the built programs.
class ExampleCopy {
 public:
  ExampleCopy() {
    fs::copy(kSourceDir + "/examples", scratch_ / "examples", fs::copy_options::recursive);
    for (const std::string program : {"linkdiff", "linkport"}) {
      const fs::path folder = fs::path(scratch_.path()) / "build/release" / program;
      fs::create_directories(folder);
      fs::create_symlink(program == "linkdiff" ? LINKDIFF_PATH : LINKPORT_PATH, folder / program);
    }
  }
  const std::string& root() const { return scratch_.path(); }
  std::string examples() const { return scratch_ / "examples"; }
  std::string terminal() const { return scratch_ / "terminal"; }

 private:
  test_support::ScratchDir scratch_{"docs"};
};

// Runs a built program in `dir` without a defaults file, its standard output
// to `out` and its standard error to `err` (the same file for both shows them
// as a terminal does, in the order written). Returns the status.
int run_program(const std::string& path, const std::vector<std::string>& args,
                const std::string& dir, const std::string& out, const std::string& err) {
  test_support::Command command;
  command.args = {path};
  command.args.insert(command.args.end(), args.begin(), args.end());
  command.dir = dir;
  command.env = test_support::environment_without("VORLEKDEF");
  command.out = out;
  command.err = err;
  return test_support::run(command);
}

// `text` with $PWD and $PATH replaced by `dir` and `path`.
std::string expand(std::string text, const std::string& dir, const std::string& path) {
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"$PWD", dir}, {"$PATH", path}}) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

// The program `name` in the first folder of the PATH `path` that holds it,
// or "".
std::string find_on_path(const std::string& name, const std::string& path) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string candidate = path.substr(start, end - start) + "/" + name;
    if (end > start && fs::exists(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

// Runs the commands of a session and returns what a terminal would show:
// each command after "$ ", then its output.
std::string replay(const std::string& session) {
  ExampleCopy copy;
  std::string dir = copy.root();
  std::string path = "/usr/bin:/bin";  // the system's, without the programs
  std::string shown;
  int status = 0;
  for (const std::string& line : lines_of(session)) {
    if (!starts_with(line, "$ ")) continue;
    shown += line + "\n";
    std::vector<std::string> words;
    for (std::size_t i = 2; i < line.size();) {
      std::size_t end = line.find(' ', i);
      if (end == std::string::npos) end = line.size();
      if (end > i) words.push_back(line.substr(i, end - i));
      i = end + 1;
    }
    for (const std::string& word : words) {
      if (word.find_first_of("'\"<>|;&*`") != std::string::npos && word != "$?") {
        ADD_FAILURE() << "the session runner knows no quotes or shell operators: " << line;
        return shown;
      }
    }
    if (words.size() == 2 && words[0] == "export" && starts_with(words[1], "PATH=")) {
      path = expand(words[1].substr(5), dir, path);
    } else if (words.size() == 2 && words[0] == "cd") {
      dir += "/" + words[1];
      EXPECT_TRUE(fs::is_directory(dir)) << line;
    } else if (words.size() == 2 && words[0] == "echo" && words[1] == "$?") {
      shown += std::to_string(status) + "\n";
    } else if (!words.empty() && (words[0] == "linkdiff" || words[0] == "linkport")) {
      const std::string program = find_on_path(words[0], path);
      if (program.empty()) {
        ADD_FAILURE() << words[0] << " is not on the PATH (" << path << "): " << line;
        return shown;
      }
      status = run_program(program, {words.begin() + 1, words.end()}, dir, copy.terminal(),
                           copy.terminal());
      shown += read_file(copy.terminal());
    } else {
      ADD_FAILURE() << "the session runner does not know this command: " << line;
      return shown;
    }
  }
  return shown;
}

TEST(ReadmeTest, EveryShellSessionShowsWhatTheProgramsDo) {
  const std::vector<Block> blocks = indented_blocks(lines_of(read_file(kSourceDir + "/README.md")));
  int sessions = 0;
  for (const Block& block : blocks) {
    if (!starts_with(block.text, "$ ")) continue;
    ++sessions;
    SCOPED_TRACE("the session at README.md:" + std::to_string(block.line));
    EXPECT_EQ(replay(block.text), block.text);
  }
  EXPECT_GT(sessions, 0) << "README.md shows no shell session: has its layout changed?";
}

TEST(ReadmeTest, TheListingShowsTheExampleFiles) {
  const std::vector<Block> blocks = indented_blocks(lines_of(read_file(kSourceDir + "/README.md")));
  bool found = false;
  for (const Block& block : blocks) {
    if (!starts_with(block.text, "test.net:")) continue;
    found = true;
    const std::vector<std::string> lines = lines_of(block.text);
    const std::size_t column = lines[0].find("ref.net:");
    ASSERT_NE(column, std::string::npos) << "README.md:" << block.line;
    std::string test;
    std::string reference;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::string left = lines[i].substr(0, column);
      std::string right = lines[i].size() > column ? lines[i].substr(column) : "";
      while (!left.empty() && left.back() == ' ') left.pop_back();
      if (!left.empty()) test += left + "\n";
      if (!right.empty()) reference += right + "\n";
    }
    EXPECT_EQ(test, read_file(kSourceDir + "/examples/test.net")) << "README.md:" << block.line;
    EXPECT_EQ(reference, read_file(kSourceDir + "/examples/ref.net")) << "README.md:" << block.line;
  }
  EXPECT_TRUE(found) << "README.md lists test.net and ref.net no longer: has its layout changed?";
}

// The lines between .nf and .fi in the EXAMPLE section of a manual page,
// with the roff escapes for '-' and '\' undone.
std::vector<std::string> example_blocks(const std::string& page) {
  std::vector<std::string> blocks;
  bool in_example = false;
  bool in_block = false;
  for (const std::string& line : lines_of(page)) {
    if (starts_with(line, ".SH")) {
      in_example = line == ".SH EXAMPLE" || line == ".SH EXAMPLES";
    } else if (in_example && line == ".nf") {
      in_block = true;
      blocks.emplace_back();
    } else if (line == ".fi") {
      in_block = false;
    } else if (in_block && !starts_with(line, ".")) {
      std::string text;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '-' || line[i + 1] == '\\')) ++i;
        text += line[i];
      }
      blocks.back() += text + "\n";
    }
  }
  return blocks;
}

TEST(ManPageTest, TheComparersExampleShowsTheExampleFilesAndTheirReport) {
  const std::vector<std::string> blocks = example_blocks(read_file(kSourceDir + "/man/linkdiff.1"));
  ASSERT_EQ(blocks.size(), 3u) << "linkdiff.1's EXAMPLE should show test.net, ref.net, the report";
  EXPECT_EQ(blocks[0], read_file(kSourceDir + "/examples/test.net"));
  EXPECT_EQ(blocks[1], read_file(kSourceDir + "/examples/ref.net"));
  ExampleCopy copy;
  EXPECT_EQ(run_program(LINKDIFF_PATH, {"test.net", "ref.net"}, copy.examples(), copy.terminal(),
                        "/dev/null"),
            2);
  EXPECT_EQ(blocks[2], read_file(copy.terminal()));
}

TEST(OptionListTest, EveryFormatOptionIsDocumented) {
  ExampleCopy copy;
  ASSERT_EQ(run_program(LINKPORT_PATH, {"--help"}, copy.examples(), copy.terminal(), "/dev/null"),
            0);
  const std::string help = read_file(copy.terminal());
  const std::string readme = read_file(kSourceDir + "/README.md");
  const std::string page = read_file(kSourceDir + "/man/linkport.1");
  const std::size_t options = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(options, std::string::npos) << "linkport.1 has no OPTIONS section";
  const std::string synopsis = page.substr(0, page.find("\n.SH DESCRIPTION\n"));
  const std::string described = page.substr(options, page.find("\n.SH ", options + 1) - options);
  for (const linkport::FormatOption& option : linkport::kFormatOptions) {
    const std::string letter(1, option.letter);
    EXPECT_NE(help.find("\n  -" + letter + " "), std::string::npos) << "--help lacks -" << letter;
    EXPECT_NE(readme.find("\n| `-" + letter + "` |"), std::string::npos)
        << "README's option table lacks -" << letter;
    EXPECT_NE(synopsis.find("\n.RB [ \\-" + letter + " ]\n"), std::string::npos)
        << "linkport.1's synopsis lacks -" << letter;
    EXPECT_NE(described.find("\n.B \\-" + letter + "\n"), std::string::npos)
        << "linkport.1's OPTIONS lack -" << letter;
  }
}

// The member names of an object of the schema: those that `required` lists.
std::vector<std::string> required_of(const fuzz::JsonValue& object) {
  std::vector<std::string> names;
  if (const fuzz::JsonValue* required = object.member("required")) {
    for (const fuzz::JsonValue& name : required->items) names.push_back(name.text);
  }
  return names;
}

std::vector<std::string> member_names(const fuzz::JsonValue& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.members) names.push_back(name);
  return names;
}

TEST(SchemaTest, TheSchemaNamesTheReportsMembersInTheirOrder) {
  std::string error;
  const std::optional<fuzz::JsonValue> schema =
      fuzz::parse_json(read_file(kSourceDir + "/docs/linkdiff-report.schema.json"), &error);
  ASSERT_TRUE(schema.has_value()) << error;
  ExampleCopy copy;
  EXPECT_EQ(run_program(LINKDIFF_PATH, {"-j", "test.net", "ref.net"}, copy.examples(),
                        copy.terminal(), "/dev/null"),
            2);
  const std::optional<fuzz::JsonValue> report = fuzz::parse_json(read_file(copy.terminal()), &error);
  ASSERT_TRUE(report.has_value()) << error;
  EXPECT_EQ(required_of(*schema), member_names(*report));
  const fuzz::JsonValue* properties = schema->member("properties");
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(member_names(*properties), member_names(*report));
  for (const char* object : {"options", "counts"}) {
    const fuzz::JsonValue* property = properties->member(object);
    ASSERT_NE(property, nullptr) << object;
    EXPECT_EQ(required_of(*property), member_names(*report->member(object))) << object;
  }
}

}  // namespace
