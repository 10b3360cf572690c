#include "common/standard_options.h"

#include "common/program_run.h"
#include "common/output.h"
#include "common/version.h"

namespace common {

bool answer_version_or_help(const std::vector<std::string>& args, const ProgramText& program,
                            std::FILE* out) {
  if (args.size() != 2 || (args[1] != "--version" && args[1] != "--help")) return false;
  std::string text;
  if (args[1] == "--version") {
    text.append(program.name).append(" ").append(LINK_VERSION).append("\n");
  } else {
    text = program.help;
  }
  Output answer(out);
  for (char c : text) {
    if (c == '\n') {
      answer.write(kLineEnd);
    } else {
      answer.put(c);
    }
  }
  if (!answer.flush()) throw Failure(std::string(program.write_failure));
  return true;
}

}  // namespace common
