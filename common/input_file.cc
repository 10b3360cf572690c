#include "common/input_file.h"

#include <sys/stat.h>

namespace common {

namespace {

#ifdef _WIN32
using FileStatus = struct _stati64;
bool status_of(std::FILE* file, FileStatus& status) {
  return _fstati64(_fileno(file), &status) == 0;
}
bool is_directory_mode(unsigned mode) { return (mode & _S_IFMT) == _S_IFDIR; }
bool is_regular_mode(unsigned mode) { return (mode & _S_IFMT) == _S_IFREG; }
#else
using FileStatus = struct stat;
bool status_of(std::FILE* file, FileStatus& status) {
  return ::fstat(::fileno(file), &status) == 0;
}
bool is_directory_mode(mode_t mode) { return S_ISDIR(mode); }
bool is_regular_mode(mode_t mode) { return S_ISREG(mode); }
#endif

}  // namespace

FileHandle open_input_file(const std::string& name) {
  FileHandle file(std::fopen(name.c_str(), "rb"));
  // POSIX systems open a directory for reading; Windows already refuses to.
  if (file != nullptr && is_directory(file.get())) file.reset();
  return file;
}

bool is_directory(std::FILE* file) {
  FileStatus status{};
  return file != nullptr && status_of(file, status) && is_directory_mode(status.st_mode);
}

std::uint64_t bytes_left_in_regular_file(std::FILE* file) {
  FileStatus status{};
  if (file == nullptr || !status_of(file, status) || !is_regular_mode(status.st_mode)) return 0;
  const long position = std::ftell(file);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (position < 0 || size <= static_cast<std::uint64_t>(position)) return 0;
  return size - static_cast<std::uint64_t>(position);
}

}  // namespace common
