#ifndef COMMON_SAME_FILE_H_
#define COMMON_SAME_FILE_H_

#include <cstdio>
#include <string>

namespace common {

// These tests keep an output from destroying an input, so they look at
// regular files only: a device such as the null device, a pipe or a terminal
// may be input and output at once without harm, and is never "the same
// file".

// True when both names lead to one existing regular file (the same device
// and inode; on Windows the same volume serial number and file index), also
// through another path or a link. False when either does not exist, cannot
// be examined or is not a regular file.
bool same_file(const std::string& a, const std::string& b);

// True when `name` leads to the regular file that the open stream `stream`
// reads or writes. False where that cannot be told.
bool same_file(const std::string& name, std::FILE* stream);

}  // namespace common

#endif  // COMMON_SAME_FILE_H_
