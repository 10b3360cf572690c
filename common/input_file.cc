#include "common/input_file.h"

#include <cstdio>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace common {

FileHandle open_input_file(const std::string& name) {
  FileHandle file(std::fopen(name.c_str(), "rb"));
#ifndef _WIN32
  // POSIX systems open a directory for reading; Windows already refuses to.
  struct stat info {};
  if (file != nullptr && ::fstat(::fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
    file.reset();
  }
#endif
  return file;
}

}  // namespace common
