#ifndef TESTS_TEST_SUPPORT_H_
#define TESTS_TEST_SUPPORT_H_

#include <string>
#include <string_view>
#include <vector>

// What the whole-program tests share: scratch folders, files read and
// written as bytes, and runs of a built program in a child process with its
// streams in files. Failures to set any of this up throw std::runtime_error,
// so that a test never goes on with half a fixture.
namespace test_support {

// A fresh, empty folder under the test framework's temporary folder, removed
// with everything in it when the object goes.
class ScratchDir {
 public:
  // `prefix` begins the folder's name, to tell whose it is.
  explicit ScratchDir(std::string_view prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

// Creates or empties `path` and writes `bytes` to it.
void write_file(const std::string& path, std::string_view bytes);

// True when something (a file, a folder, a link, even a dangling one) has the
// name `path`.
bool file_exists(const std::string& path);

// This process's environment as NAME=VALUE texts, without `name`.
std::vector<std::string> environment_without(std::string_view name);

// One run of a program in a child process.
struct Command {
  std::vector<std::string> args;  // args[0] is the program's path
  std::string dir;                // the run's current directory
  std::vector<std::string> env;   // its whole environment, NAME=VALUE
  std::string in = "/dev/null";   // the file read as standard input
  // The files that receive standard output and standard error, created or
  // emptied. When both name the same file it receives both streams in the
  // order in which the program wrote them, as a terminal shows them.
  std::string out = "/dev/null";
  std::string err = "/dev/null";
  bool append_out = false;  // standard output is appended to `out`
  // Standard input, output, error: started closed, without the descriptor.
  bool closed[3] = {false, false, false};
};

// Runs `command` and waits for it. Returns its exit status, or 128 plus the
// number of the signal that ended it; 127 when the program could not be
// started.
int run(const Command& command);

}  // namespace test_support

#endif  // TESTS_TEST_SUPPORT_H_
