#include "common/disk_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace common {

void install_disk_error_handler() {
#ifdef _WIN32
  SetErrorMode(SEM_FAILCRITICALERRORS);
#endif
}

}  // namespace common
