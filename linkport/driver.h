#ifndef LINKPORT_DRIVER_H_
#define LINKPORT_DRIVER_H_

#include <string>
#include <vector>

#include "common/streams.h"

namespace linkport {

// Runs the converter once, as the program would with the argument vector
// `args` (the program name first). Standard input is io.in, the netlist goes
// to io.out unless -o names a file, and the banner and every message go to
// io.err. Returns the exit status. Both output streams are flushed, not closed.
int run(std::vector<std::string> args, const common::Streams& io);

}  // namespace linkport

#endif  // LINKPORT_DRIVER_H_
