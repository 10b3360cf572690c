#ifndef COMMON_MAIN_SUPPORT_H_
#define COMMON_MAIN_SUPPORT_H_

#include <string>
#include <vector>

namespace common {

// Puts the standard streams into binary mode where the platform has another
// one, so that the programs alone decide every byte they read and write.
void use_binary_standard_streams();

// The argument vector as texts.
std::vector<std::string> arguments(int argc, char** argv);

// Closes standard output at the end of a run that ended with `status`. When
// the close fails after a run that had not failed already, writes
// `message` to standard error and returns 1; otherwise returns `status`.
int close_standard_output(int status, const char* message);

}  // namespace common

#endif  // COMMON_MAIN_SUPPORT_H_
