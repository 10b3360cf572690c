#include "linkport/driver.h"

namespace linkport {
int run(std::vector<std::string>, const common::Streams&) { return 1; }
}  // namespace linkport
