#include "common/disk_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace common {

void install_disk_error_handler() {
#ifdef _WIN32
  // A missing drive, a write-protected disk or an unreadable sector makes
  // the call fail, without the system's dialog asking the operator.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
#endif
}

}  // namespace common
