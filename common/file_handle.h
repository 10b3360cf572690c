#ifndef COMMON_FILE_HANDLE_H_
#define COMMON_FILE_HANDLE_H_

#include <cstdio>
#include <memory>

namespace common {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// An open stdio file that is closed, without a look at the result, when the
// handle goes; call release() and fclose() to see the result of the close.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace common

#endif  // COMMON_FILE_HANDLE_H_
