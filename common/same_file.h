#ifndef COMMON_SAME_FILE_H_
#define COMMON_SAME_FILE_H_

#include <cstdio>
#include <string>

namespace common {

// True when both names lead to one existing file (the same device and
// inode), also through another path or a link. False when either does not
// exist or cannot be examined.
bool same_file(const std::string& a, const std::string& b);

// True when `name` leads to the file that the open stream `stream` reads or
// writes. False where that cannot be told.
bool same_file(const std::string& name, std::FILE* stream);

}  // namespace common

#endif  // COMMON_SAME_FILE_H_
