#ifndef COMMON_STANDARD_OPTIONS_H_
#define COMMON_STANDARD_OPTIONS_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// What a program says about itself.
struct ProgramText {
  std::string_view name;           // "linkdiff"
  std::string_view help;           // the --help text, lines ending in '\n'
  std::string_view write_failure;  // the program's message for a failed write
};

// Answers --version and --help, each only when it is the one argument after
// the program name; any other command line is left to the program's own
// rules. --version writes "NAME VERSION" (the project's version) and --help
// the help text to `out`, with the platform's line ends. Returns true when it
// answered: the run then ends with status 0. Throws common::Failure with
// `program.write_failure` when the answer cannot be written.
bool answer_version_or_help(const std::vector<std::string>& args, const ProgramText& program,
                            std::FILE* out);

}  // namespace common

#endif  // COMMON_STANDARD_OPTIONS_H_
