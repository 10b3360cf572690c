// Runs the whole-program case files of tests/cases (their format is in
// tests/cases/README.md). Every case becomes two tests: one runs the built
// program in a fresh work directory, the other calls the program's run
// function in-process with the same work directory, arguments, environment
// and input, and both must give exactly the expected bytes and status.
//
// Usage: case_runner [--windows [--launcher PATH]] --program linkdiff=PATH
//                    --program linkport=PATH FILE.case...
//
// With --windows the programs are Windows executables, started through the
// launcher (such as Wine's wine64) when one is given: only the program runs are
// registered, every line feed of an expected text that does not follow a
// carriage return stands for CR LF, and the cases marked "not on windows"
// are skipped with their reason.
//
// Every case of the comparer that ends in a report or a failure has a JSON
// twin as well (has_json_twin): the same run in-process with -j, whose
// document must hold the entries of the case's text report, and which must
// write nothing to the report stream where the case fails. Every one whose
// text report is complete has a twin with -l (has_no_limit_twin), which must
// give exactly what the case expects.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/program_run.h"
#include "common/version.h"
#include "fuzz/report_model.h"
#include "linkdiff/driver.h"
#include "linkport/driver.h"
#include "tests/test_support.h"

namespace {

// What each program writes to standard error before anything else.
struct ProgramInfo {
  // Includes the line feed; strip_banner turns it into CR LF for Windows runs before comparing.
  std::string first_banner_line;
  // strip_banner removes this many lines but compares just the first one.
  int banner_lines;  // the first line included
  // Called by run_in_process with the same argument list that the built program would get, the
  // name in front included.
  std::function<int(std::vector<std::string>, const common::Streams&)> run;
};

// Serves also as the list of known names: parse_case_file rejects a command whose first word is
// not a key here, so later lookups with at() succeed.
const std::map<std::string, ProgramInfo>& programs() {
  static const std::map<std::string, ProgramInfo> table = {
      {"linkdiff",
       {"linkdiff - trACELOOM network comparer v1.4 r1\n", 3, linkdiff::run}},
      {"linkport",
       {"linkport - trACELOOM netlist converter v1.4r1\n", 2, linkport::run}},
  };
  return table;
}

// Filled by main from the --program options before any test is registered. main also checks that
// each case's program has an entry, which run_program relies on.
std::map<std::string, std::string>& program_paths() {
  static std::map<std::string, std::string> paths;
  return paths;
}

// How the programs under test are run: natively, or as Windows executables.
struct Platform {
  // Must be set before a case file is parsed, because expected_line_ends already consults it
  // during parsing.
  bool windows = false;
  std::string launcher;  // put before the program's path when not empty
};

Platform& platform() {
  static Platform value;
  return value;
}

// One case as parsed. It is not changed after parse_case_file returns, and both tests made from it
// hold their own copy.
struct Case {
  std::string file;
  // Counted from 1, for messages and for the source position given to GoogleTest.
  int line = 0;  // of the ### line
  std::string title;
  std::vector<std::string> args;  // args[0] is the program
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::pair<std::string, std::string>> links;  // name, target
  // When set, standard output is not captured; the case checks it through a file section instead.
  std::optional<std::string> stdout_path;  // in the work directory unless absolute
  bool stdout_append = false;
  std::optional<std::string> stdin_path;  // absolute
  // Indexed by descriptor number, the same order that closed_stream and Command use.
  bool closed[3] = {false, false, false};  // standard input, output, error
  std::optional<std::string> not_on_windows;  // the reason
  std::vector<std::pair<std::string, std::string>> inputs;  // name, bytes
  std::optional<std::string> stdin_bytes;
  // The version and the line ends of the platform are already filled in, so check compares it as
  // it is.
  std::string expected_stdout;
  std::string expected_stderr;
  bool stderr_with_banner = false;
  // Kept as written in the case file. Line ends are converted only in check, which first has to
  // tell the part that came from an input file.
  std::vector<std::pair<std::string, std::string>> expected_files;
  std::vector<std::string> absent_files;
  // The parser demands a status section, so this -1 does not survive parsing unless the case
  // itself asks for it.
  int expected_status = -1;
};

// main catches the exception, prints the message and exits with 2 before any test has run.
[[noreturn]] void bad_case(const std::string& file, int line, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The trailing space belongs to the marker. Section content cannot contain a line that starts like
// this, as it would end the section.
bool is_marker(const std::string& line) {
  return starts_with(line, "<<< ") || starts_with(line, ">>> ") || starts_with(line, "### ");
}

// Quotes may start inside a word and join what they enclose to it: a'b c'd is the one word "ab
// cd", and '' alone is an empty word. Only the space divides words, and a backslash has no special
// meaning.
std::vector<std::string> split_words(const std::string& text, const std::string& file, int line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    // Trailing spaces lead here and must not add an empty word.
    if (i == text.size()) break;
    std::string word;
    while (i < text.size() && text[i] != ' ') {
      if (text[i] == '\'') {
        std::size_t close = text.find('\'', i + 1);
        if (close == std::string::npos) bad_case(file, line, "unclosed quote");
        word += text.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        word += text[i++];
      }
    }
    words.push_back(word);
  }
  return words;
}

// The -1 for any other character is how unescape recognises a sequence that it has to leave alone.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns \xHH into one byte: \x41 gives 4 * 16 + 1 = 65, the letter A. Incomplete or malformed
// sequences stay as they are. Output is not scanned again, so \x5cx41 yields a backslash followed
// by x41.
std::string unescape(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        hex_digit(text[i + 2]) >= 0 && hex_digit(text[i + 3]) >= 0) {
      bytes.push_back(static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3])));
      // Together with the loop's own step this passes the four characters of the sequence.
      i += 3;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

// @VERSION@ in an expected text stands for the project's version.
std::string expand_version(std::string text) {
  const std::string token = "@VERSION@";
  // The search resumes at the start of the inserted version, so the version itself must not
  // contain the token.
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    text.replace(at, token.size(), LINK_VERSION);
  }
  return text;
}

// A Windows program ends its lines with CR LF, apart from texts that carry
// their own carriage returns.
std::string expected_line_ends(const std::string& text) {
  if (!platform().windows) return text;
  std::string result;
  // "a\nb\r\n" becomes "a\r\nb\r\n": the first line feed gains a carriage return, the second
  // already has one. A line feed at the very start has no predecessor and gains one too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += '\r';
    result += text[i];
  }
  return result;
}

// Walks the lines with one index i through three stages per case: title and command, then
// directives up to the first marker, then sections up to the next ### line. Each stage leaves i on
// the first line it did not use, and the next one starts there.
std::vector<Case> parse_case_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::vector<Case> cases;
  // Whatever precedes the first ### line is skipped, so a file can open with free text.
  std::size_t i = 0;
  while (i < lines.size() && !starts_with(lines[i], "### ")) ++i;
  while (i < lines.size()) {
    Case c;
    c.file = path;
    c.line = static_cast<int>(i + 1);
    c.title = lines[i].substr(4);
    // Lines between the title and the command are skipped as description, but a marker found first
    // means that the command is missing.
    ++i;
    while (i < lines.size() && !starts_with(lines[i], "$ ") && !is_marker(lines[i])) ++i;
    if (i == lines.size() || !starts_with(lines[i], "$ ")) bad_case(path, c.line, "no command line");
    c.args = split_words(lines[i].substr(2), path, static_cast<int>(i + 1));
    // Checked here so that programs().at() cannot fail once the tests run.
    if (c.args.empty() || programs().count(c.args[0]) == 0) {
      bad_case(path, static_cast<int>(i + 1), "unknown program");
    }
    ++i;
    for (; i < lines.size() && !is_marker(lines[i]); ++i) {
      const std::string& line = lines[i];
      int number = static_cast<int>(i + 1);
      if (starts_with(line, "env ")) {
        // The first equals sign divides, so a value may contain more: "env A=b=c" sets A to "b=c".
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) bad_case(path, number, "env needs NAME=VALUE");
        c.env.emplace_back(line.substr(4, eq - 4), line.substr(eq + 1));
      } else if (starts_with(line, "link ")) {
        std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) bad_case(path, number, "link needs NAME -> TARGET");
        c.links.emplace_back(line.substr(5, arrow - 5), line.substr(arrow + 4));
      } else if (starts_with(line, "stdout > ")) {
        c.stdout_path = line.substr(9);
      } else if (starts_with(line, "stdout >> ")) {
        // The test for "stdout > " above cannot catch this form, since it needs a space where the
        // second > stands.
        c.stdout_path = line.substr(10);
        c.stdout_append = true;
      } else if (starts_with(line, "stdin < ")) {
        c.stdin_path = line.substr(8);
      } else if (line == "close stdin" || line == "close stdout" || line == "close stderr") {
        c.closed[line == "close stdin" ? 0 : line == "close stdout" ? 1 : 2] = true;
      } else if (starts_with(line, "not on windows: ")) {
        c.not_on_windows = line.substr(16);
      } else if (!line.empty()) {
        bad_case(path, number, "unknown directive: " + line);
      }
    }
    // Tracked apart from expected_status, whose initial -1 could also be a value given by the
    // case.
    bool have_status = false;
    while (i < lines.size() && !starts_with(lines[i], "### ")) {
      std::string header = lines[i];
      int number = static_cast<int>(i + 1);
      ++i;
      // The status section closes a case: what follows it up to the next ### line is skipped, so
      // expectations must stand before it.
      if (starts_with(header, ">>> status ")) {
        c.expected_status = std::atoi(header.c_str() + 11);
        have_status = true;
        while (i < lines.size() && !starts_with(lines[i], "### ")) ++i;
        break;
      }
      bool escaped = false;
      const char* kEscaped = " escaped";
      // The suffix is cut off before the header is interpreted, so "<<< in.txt escaped" names the
      // file in.txt and only switches on unescape for its content.
      if (header.size() > std::strlen(kEscaped) &&
          header.compare(header.size() - std::strlen(kEscaped), std::string::npos, kEscaped) == 0) {
        escaped = true;
        header.resize(header.size() - std::strlen(kEscaped));
      }
      std::string content;
      while (i < lines.size() && !is_marker(lines[i])) {
        // Takes back the line feed of the line before, so content can end without one. It is
        // recognised before unescaping and therefore works in escaped sections too.
        if (lines[i] == "\\ no line end") {
          if (!content.empty() && content.back() == '\n') content.pop_back();
        } else {
          // std::getline removed the line feed, so each line gets it back. Blank lines ahead of
          // the next marker count as content.
          content += (escaped ? unescape(lines[i]) : lines[i]) + "\n";
        }
        ++i;
      }
      if (starts_with(header, "<<< ")) {
        std::string name = header.substr(4);
        if (name == "-") {
          // Directives come before sections, so a redirection is already known here; the given
          // bytes would otherwise never be read.
          if (c.stdin_path) bad_case(path, number, "stdin is redirected");
          c.stdin_bytes = content;
        } else {
          c.inputs.emplace_back(name, content);
        }
      } else if (header == ">>> stdout") {
        // Nothing is captured from a redirected or closed output, so an expected text could not be
        // compared with anything.
        if (c.stdout_path || c.closed[1]) bad_case(path, number, "stdout is redirected or closed");
        c.expected_stdout = expected_line_ends(expand_version(content));
      } else if (header == ">>> stderr") {
        if (c.closed[2]) bad_case(path, number, "stderr is closed");
        c.expected_stderr = expected_line_ends(content);
      } else if (header == ">>> stderr with banner") {
        if (c.closed[2]) bad_case(path, number, "stderr is closed");
        c.expected_stderr = expected_line_ends(content);
        c.stderr_with_banner = true;
      } else if (starts_with(header, ">>> file ")) {
        // No version or line-end conversion here: check needs the raw bytes to compare them with
        // the inputs.
        c.expected_files.emplace_back(header.substr(9), content);
      } else if (starts_with(header, ">>> no file ")) {
        c.absent_files.push_back(header.substr(12));
      } else {
        bad_case(path, number, "unknown section: " + header);
      }
    }
    if (!have_status) bad_case(path, c.line, "no >>> status line");
    cases.push_back(std::move(c));
  }
  return cases;
}

// A fresh folder for one run: `work` is the case's current directory, the
// files of the standard streams lie beside it.
struct Scratch {
  // Must stay the first member: the initializers of work and err use root, and members are
  // initialized in order of declaration.
  test_support::ScratchDir root{"case"};
  std::string work = root / "work";
  std::string err = root / "stderr";
  Scratch() {
    if (::mkdir(work.c_str(), 0777) != 0) throw std::runtime_error("cannot make " + work);
  }
  // Without a redirection this is the file that prepare fills with the case's input bytes.
  std::string in(const Case& c) const { return c.stdin_path.value_or(root / "stdin"); }
  // Where standard output goes: the case's file, or the captured stream.
  std::string out(const Case& c) const {
    // Callers that want the captured text must first make sure that the case does not redirect its
    // output, as collect does.
    if (!c.stdout_path) return root / "stdout";
    if (c.stdout_path->front() == '/') return *c.stdout_path;
    return work + "/" + *c.stdout_path;
  }
};

// Has to run before either kind of run, which expects the input files, the links and the stdin
// file in place.
void prepare(const Case& c, const Scratch& scratch) {
  for (const auto& [name, bytes] : c.inputs) test_support::write_file(scratch.work + "/" + name, bytes);
  for (const auto& [name, target] : c.links) {
    // A target is stored as text and resolved from the folder that holds the link, and it need not
    // exist. The call fails if the name is already taken, for example by an input file.
    if (::symlink(target.c_str(), (scratch.work + "/" + name).c_str()) != 0) {
      throw std::runtime_error("symlink failed");
    }
  }
  // Written even when the case gives no input, so that opening it succeeds and the program sees an
  // immediate end of file.
  test_support::write_file(scratch.root / "stdin", c.stdin_bytes.value_or(""));
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// What the run left in the files of its standard output and error.
Result collect(const Case& c, const Scratch& scratch, int status) {
  Result result;
  result.status = status;
  // For a redirected or closed stream the text stays empty, which matches the expectation, as the
  // parser allows no stdout section for such a case.
  if (!c.stdout_path && !c.closed[1]) result.out = test_support::read_file(scratch.out(c));
  if (!c.closed[2]) result.err = test_support::read_file(scratch.err);
  return result;
}

// A closed standard stream in an in-process run: what the program's main
// makes of a closed descriptor, the null device opened the wrong way round.
std::FILE* closed_stream(int fd) { return std::fopen("/dev/null", fd == 0 ? "wb" : "rb"); }

// Runs the built program as a child process. Directory, environment and streams are given to the
// command, so the runner's own stay as they are.
Result run_program(const Case& c, const Scratch& scratch) {
  test_support::Command command;
  command.args = c.args;
  // The case names the program; the child needs the path given on the command line. The launcher
  // goes in front afterwards, so this index must be used first.
  command.args[0] = program_paths().at(c.args[0]);
  if (!platform().launcher.empty()) {  // launcher PATH ARGS...
    command.args.insert(command.args.begin(), platform().launcher);
  }
  command.dir = scratch.work;
  // A value inherited from the runner's surroundings must not influence a case; one that sets the
  // variable itself adds it in the next step.
  command.env = test_support::environment_without("VORLEKDEF");
  for (const auto& [name, value] : c.env) command.env.push_back(name + "=" + value);
  command.in = scratch.in(c);
  command.out = scratch.out(c);
  command.err = scratch.err;
  command.append_out = c.stdout_append;
  for (int fd = 0; fd < 3; ++fd) command.closed[fd] = c.closed[fd];
  return collect(c, scratch, test_support::run(command));
}

// Sets the case's environment for an in-process run and puts the old one
// back afterwards.
class ScopedEnvironment {
 public:
  // Each variable is saved before it is changed, so the destructor can undo the changes one by
  // one.
  explicit ScopedEnvironment(const Case& c) {
    save("VORLEKDEF");
    ::unsetenv("VORLEKDEF");
    for (const auto& [name, value] : c.env) {
      save(name);
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    // Goes backwards because a name can be saved twice. If VORLEKDEF was "x" outside and the case
    // sets it, the list holds "x" and then unset; undoing in reverse unsets it first and ends with
    // "x".
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  // Copies the value, since the pointer from getenv may not survive a later setenv. An unset
  // variable is stored as nullopt to tell it from an empty one.
  void save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Calls the program's run function inside the runner. Working directory and environment belong to
// the whole process, so they are changed around the call and put back for the tests that follow.
Result run_in_process(const Case& c, const Scratch& scratch) {
  // The streams are opened before the directory changes, so their paths are resolved from the
  // runner's own directory.
  std::FILE* in = c.closed[0] ? closed_stream(0) : std::fopen(scratch.in(c).c_str(), "rb");
  std::FILE* out = c.closed[1] ? closed_stream(1)
                               : std::fopen(scratch.out(c).c_str(), c.stdout_append ? "ab" : "wb");
  std::FILE* err = c.closed[2] ? closed_stream(2) : std::fopen(scratch.err.c_str(), "wb");
  if (in == nullptr || out == nullptr || err == nullptr) throw std::runtime_error("cannot open streams");
  char old_dir[4096];
  if (::getcwd(old_dir, sizeof old_dir) == nullptr) throw std::runtime_error("getcwd failed");
  if (::chdir(scratch.work.c_str()) != 0) throw std::runtime_error("chdir failed");
  int status = -1;
  {
    // Lives just for this block, so the old environment is back before the directory is restored
    // and the results are collected.
    ScopedEnvironment environment(c);
    status = programs().at(c.args[0]).run(c.args, {in, out, err});
  }
  if (::chdir(old_dir) != 0) throw std::runtime_error("chdir back failed");
  // Closing flushes what is still buffered; collect reads the files by name and would miss that
  // text otherwise.
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  return collect(c, scratch, status);
}

// Takes the banner off `err`, checking its fixed first line.
std::string strip_banner(const std::string& program, const std::string& err) {
  const ProgramInfo& info = programs().at(program);
  // The banner in the table has a bare line feed, while a Windows program writes CR LF.
  const std::string first_line = expected_line_ends(info.first_banner_line);
  EXPECT_EQ(err.substr(0, first_line.size()), first_line)
      << "standard error does not begin with the banner";
  // Lines are counted by their line feeds, which works for both kinds of line end, as a carriage
  // return stands before the line feed. If the text has fewer lines than the banner, nothing is
  // left to compare.
  std::size_t pos = 0;
  for (int line = 0; line < info.banner_lines; ++line) {
    std::size_t end = err.find('\n', pos);
    if (end == std::string::npos) return "";
    pos = end + 1;
  }
  return err.substr(pos);
}

void check(const Case& c, const Scratch& scratch, const Result& result) {
  // The banner stays when the case spells it out in its expected text. It is also not looked for
  // on a closed standard error, where nothing was captured and the check of its first line would
  // fail.
  std::string err = c.stderr_with_banner || c.closed[2] ? result.err
                                                       : strip_banner(c.args[0], result.err);
  EXPECT_EQ(result.out, c.expected_stdout) << "standard output";
  EXPECT_EQ(err, c.expected_stderr) << "standard error";
  EXPECT_EQ(result.status, c.expected_status) << "exit status";
  for (const auto& [name, bytes] : c.expected_files) {
    std::string path = scratch.work + "/" + name;
    EXPECT_TRUE(test_support::file_exists(path)) << name << " should exist";
    // What the case put into one of its input files keeps its bytes; only
    // what the program writes after it has the program's line ends.
    std::size_t given_part = 0;
    // If an input log holds "a\n" and the expected file is "a\nb\n", given_part is 2, and on
    // Windows "a\nb\r\n" is expected. If the file does not begin with the input's bytes,
    // given_part stays 0 and the whole text is converted.
    for (const auto& [input_name, input_bytes] : c.inputs) {
      if (input_name == name && bytes.compare(0, input_bytes.size(), input_bytes) == 0) {
        given_part = input_bytes.size();
      }
    }
    EXPECT_EQ(test_support::read_file(path),
              bytes.substr(0, given_part) + expected_line_ends(bytes.substr(given_part)))
        << "content of " << name;
  }
  for (const std::string& name : c.absent_files) {
    EXPECT_FALSE(test_support::file_exists(scratch.work + "/" + name)) << name << " should not exist";
  }
}

// Whether a run through a launcher ended in the launcher's loader failing.
bool emulator_failed(const Result& result) {
  return !platform().launcher.empty() && result.status == 127 &&
         result.err.find("Inconsistency detected by ld.so") != std::string::npos;
}

class CaseTest : public ::testing::Test {
 public:
  CaseTest(Case c, bool in_process) : case_(std::move(c)), in_process_(in_process) {}
  void TestBody() override {
    SCOPED_TRACE(case_.file + ":" + std::to_string(case_.line) + ": " + case_.title);
    if (platform().windows && case_.not_on_windows) GTEST_SKIP() << *case_.not_on_windows;
    auto scratch = std::make_unique<Scratch>();
    prepare(case_, *scratch);
    Result result = in_process_ ? run_in_process(case_, *scratch) : run_program(case_, *scratch);
    // Wine's own loader now and then fails an assertion as the emulated
    // program exits, after the program has done its work (status 127,
    // "Inconsistency detected by ld.so" on standard error). Such a run says
    // nothing of the program: it runs once more, from a fresh folder.
    if (!in_process_ && emulator_failed(result)) {
      scratch = std::make_unique<Scratch>();
      prepare(case_, *scratch);
      result = run_program(case_, *scratch);
    }
    check(case_, *scratch, result);
  }

 private:
  Case case_;
  bool in_process_;
};

// The options that a case's command line begins with, in order.
std::vector<std::string> leading_options(const Case& c) {
  std::vector<std::string> options;
  for (std::size_t i = 1; i < c.args.size() && c.args[i].c_str()[0] == '-'; ++i) {
    options.push_back(c.args[i]);
  }
  return options;
}

// Whether a case's leading options hold a long option (--help, --version)
// or one of the option letters `letters` (each in either case).
bool has_option(const Case& c, std::string_view letters) {
  for (const std::string& option : leading_options(c)) {
    if (option.rfind("--", 0) == 0) return true;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(option[1])));
    if (letters.find(letter) != std::string_view::npos) return true;
  }
  return false;
}

// The file that a comparer's case sends its report to with -o (the last one
// given), or "" for standard output.
std::string report_file_of(const Case& c) {
  std::string name;
  for (const std::string& option : leading_options(c)) {
    if (option[1] == 'o' || option[1] == 'O') name = option.substr(2);
  }
  return name;
}

// The text report that the case expects, when it expects one where the JSON
// twin's document can be read too.
std::optional<std::string> expected_report(const Case& c) {
  const std::string file = report_file_of(c);
  if (file.empty()) return c.expected_stdout;
  for (const auto& [name, bytes] : c.expected_files) {
    if (name == file) return bytes;
  }
  return std::nullopt;
}

// Whether a comparer's case has a JSON twin: the same run with -j in front
// of its options. --help and --version answer only alone, and a case that
// asks for JSON itself or whose standard output is not captured is left out.
bool has_json_twin(const Case& c) {
  if (c.args[0] != "linkdiff" || c.stdout_path || c.closed[1] || has_option(c, "j")) return false;
  return c.expected_status == 1 || expected_report(c).has_value();
}

// The JSON twin of a case, in-process: the same messages and status; after
// a failure nothing on the report stream; otherwise a document that reads
// back to the entries of the case's text report.
class JsonTwinTest : public ::testing::Test {
 public:
  explicit JsonTwinTest(Case c) : case_(std::move(c)) {}
  void TestBody() override {
    SCOPED_TRACE(case_.file + ":" + std::to_string(case_.line) + ": " + case_.title + " (with -j)");
    Case twin = case_;
    twin.args.insert(twin.args.begin() + 1, "-j");
    Scratch scratch;
    prepare(twin, scratch);
    const std::string file = report_file_of(case_);
    const std::string file_path = scratch.work + "/" + file;
    // What the report stream holds before the run: an -o file may be an
    // input, which the run must refuse to touch.
    const std::string before = file.empty() ? "" : test_support::read_file(file_path);
    const Result result = run_in_process(twin, scratch);
    const std::string err = twin.stderr_with_banner || twin.closed[2]
                                ? result.err
                                : strip_banner(twin.args[0], result.err);
    EXPECT_EQ(err, case_.expected_stderr) << "standard error";
    EXPECT_EQ(result.status, case_.expected_status) << "exit status";
    const std::string json = file.empty() ? result.out : test_support::read_file(file_path);
    if (!file.empty()) {
      EXPECT_EQ(result.out, "") << "standard output beside -o";
    }
    if (case_.expected_status == 1) {
      EXPECT_EQ(json, before) << "a failed run wrote to the report stream";
      return;
    }
    std::string error;
    const std::optional<fuzz::ReportEntries> text =
        fuzz::read_text_report(*expected_report(case_), &error);
    ASSERT_TRUE(text.has_value()) << "the case's text report: " << error;
    const std::optional<fuzz::ReportEntries> document = fuzz::read_json_report(json, &error);
    ASSERT_TRUE(document.has_value()) << error << "\n" << json;
    EXPECT_EQ(fuzz::difference(*text, *document), "") << json;
  }

 private:
  Case case_;
};

// Whether a comparer's case has a twin with -l: a text report that the run
// completes, which -l must leave as it is, byte for byte, with the same
// messages and status.
bool has_no_limit_twin(const Case& c) {
  if (c.args[0] != "linkdiff" || (c.expected_status != 0 && c.expected_status != 2)) return false;
  return !has_option(c, "jl");
}

// The case run in-process with -l in front of its options, against the
// case's own expectations.
class NoLimitTwinTest : public ::testing::Test {
 public:
  explicit NoLimitTwinTest(Case c) : case_(std::move(c)) {
    case_.args.insert(case_.args.begin() + 1, "-l");
  }
  void TestBody() override {
    SCOPED_TRACE(case_.file + ":" + std::to_string(case_.line) + ": " + case_.title + " (with -l)");
    Scratch scratch;
    prepare(case_, scratch);
    check(case_, scratch, run_in_process(case_, scratch));
  }

 private:
  Case case_;
};

std::string test_name(const Case& c, int index) {
  // The index keeps names distinct when titles repeat, and its digit stops the trimming of
  // underscores below. Case 3 titled "Two files, -q" becomes 3_Two_files_q.
  std::string name = std::to_string(index) + "_";
  for (char ch : c.title) {
    // The cast matters for bytes above 127, which may be negative as char and are then no valid
    // argument for isalnum.
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += ch;
    } else if (name.back() != '_') {
      name += '_';
    }
    if (name.size() > 60) break;
  }
  while (name.back() == '_') name.pop_back();
  return name;
}

// Builds the name from the last folder and the file: tests/cases/linkport/basic.case gives
// linkport_basic. A path with fewer than two slashes is used whole.
std::string suite_name(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t parent = slash == std::string::npos ? std::string::npos : path.find_last_of('/', slash - 1);
  std::string name = path.substr(parent == std::string::npos ? 0 : parent + 1);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".case") == 0) name.resize(name.size() - 5);
  // Dots are replaced as well, so the one that main adds before "program" or "library" is the only
  // dot in a suite name.
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--windows") {
      platform().windows = true;
    } else if (arg == "--launcher" && i + 1 < argc) {
      platform().launcher = argv[++i];
    } else if (arg == "--program" && i + 1 < argc) {
      std::string spec = argv[++i];
      std::size_t eq = spec.find('=');
      if (eq == std::string::npos) {
        std::cerr << "case_runner: --program needs NAME=PATH\n";
        return 2;
      }
      // The program runs in the case's work directory: keep its path absolute.
      std::string path = spec.substr(eq + 1);
      if (char* absolute = ::realpath(path.c_str(), nullptr)) {
        path = absolute;
        std::free(absolute);
      }
      program_paths()[spec.substr(0, eq)] = path;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << "usage: case_runner --program NAME=PATH... FILE.case...\n";
    return 2;
  }
  try {
    for (const std::string& file : files) {
      std::vector<Case> cases = parse_case_file(file);
      if (cases.empty()) throw std::runtime_error(file + ": no cases");
      std::string suite = suite_name(file);
      for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        if (program_paths().count(c.args[0]) == 0) {
          throw std::runtime_error("no --program given for " + c.args[0]);
        }
        std::string name = test_name(c, static_cast<int>(n + 1));
        for (bool in_process : {false, true}) {
          if (in_process && platform().windows) continue;  // the runner is no Windows program
          ::testing::RegisterTest((suite + (in_process ? ".library" : ".program")).c_str(),
                                  name.c_str(), nullptr, nullptr, c.file.c_str(), c.line,
                                  [c, in_process]() -> ::testing::Test* {
                                    return new CaseTest(c, in_process);
                                  });
        }
        if (!platform().windows && has_json_twin(c)) {
          ::testing::RegisterTest((suite + ".json_twin").c_str(), name.c_str(), nullptr, nullptr,
                                  c.file.c_str(), c.line,
                                  [c]() -> ::testing::Test* { return new JsonTwinTest(c); });
        }
        if (!platform().windows && has_no_limit_twin(c)) {
          ::testing::RegisterTest((suite + ".no_limit_twin").c_str(), name.c_str(), nullptr,
                                  nullptr, c.file.c_str(), c.line,
                                  [c]() -> ::testing::Test* { return new NoLimitTwinTest(c); });
        }
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "case_runner: " << error.what() << "\n";
    return 2;
  }
  return RUN_ALL_TESTS();
}
