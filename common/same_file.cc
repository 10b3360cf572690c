#include "common/same_file.h"

#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace common {

bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  bool same = std::filesystem::equivalent(a, b, error);
  return !error && same && std::filesystem::is_regular_file(a, error) && !error;
}

bool same_file(const std::string& name, std::FILE* stream) {
#ifdef _WIN32
  (void)name;
  (void)stream;
  return false;
#else
  struct stat named {};
  struct stat opened {};
  if (stream == nullptr || ::stat(name.c_str(), &named) != 0 ||
      ::fstat(::fileno(stream), &opened) != 0) {
    return false;
  }
  return S_ISREG(opened.st_mode) && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
#endif
}

}  // namespace common
