#ifndef COMMON_MAIN_SUPPORT_H_
#define COMMON_MAIN_SUPPORT_H_

#include <string>
#include <vector>

namespace common {

// Call first in main, before anything is opened. A program started with
// one of its standard descriptors 0 to 2 closed would otherwise give that
// number to the first file it opens, and then read that file as standard
// input, or write its output or its messages into it. Each closed one is
// taken by the null device opened the wrong way round (standard input for
// writing, standard output and error for reading), so that every use of the
// closed stream fails: a read of standard input is a read error, a write to
// standard output a write error. Returns false when the null device cannot
// be opened; the run must not go on then.
bool occupy_closed_standard_descriptors();

// Puts standard input and output into binary mode where the platform has
// another one, so that the programs alone decide every byte they read and
// write there. Standard error stays a text stream: on Windows its messages
// end with the platform's CR LF, as the report and the netlist do.
void use_binary_standard_streams();

// The argument vector as texts.
std::vector<std::string> arguments(int argc, char** argv);

// Closes standard output at the end of a run that ended with `status`. When
// the close fails after a run that had not failed already, writes
// `message` to standard error and returns 1; otherwise returns `status`.
int close_standard_output(int status, const char* message);

}  // namespace common

#endif  // COMMON_MAIN_SUPPORT_H_
