#ifndef COMMON_INPUT_FILE_H_
#define COMMON_INPUT_FILE_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/file_handle.h"

namespace common {

// Opens the file `name` for reading, in binary. Returns no file (nullptr)
// when it cannot be opened, and also when `name` is a directory: a directory
// is not an input file, on any platform, and reading one would only fail.
FileHandle open_input_file(const std::string& name);

// Whether the open stream `file` reads a directory, as a standard input
// redirected from one does.
bool is_directory(std::FILE* file);

// The bytes from the read position of `file` to its end where it is a
// regular file; 0 for anything else (a pipe, a terminal, a device, a
// directory), whose size says nothing about what a reading will give: a
// directory may claim 2^63 - 1 bytes and a disk its whole capacity.
std::uint64_t bytes_left_in_regular_file(std::FILE* file);

}  // namespace common

#endif  // COMMON_INPUT_FILE_H_
