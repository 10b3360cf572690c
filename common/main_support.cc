#include "common/main_support.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace common {

void use_binary_standard_streams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

int close_standard_output(int status, const char* message) {
  if (std::fclose(stdout) != 0 && status != 1) {
    std::fputs(message, stderr);
    return 1;
  }
  return status;
}

}  // namespace common
