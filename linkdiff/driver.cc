#include "linkdiff/driver.h"

namespace linkdiff {
int run(std::vector<std::string>, const common::Streams&) { return 1; }
}  // namespace linkdiff
