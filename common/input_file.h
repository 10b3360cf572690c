#ifndef COMMON_INPUT_FILE_H_
#define COMMON_INPUT_FILE_H_

#include <string>

#include "common/file_handle.h"

namespace common {

// Opens the file `name` for reading, in binary. Returns no file (nullptr)
// when it cannot be opened, and also when `name` is a directory: a directory
// is not an input file, on any platform, and reading one would only fail.
FileHandle open_input_file(const std::string& name);

}  // namespace common

#endif  // COMMON_INPUT_FILE_H_
