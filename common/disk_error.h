#ifndef COMMON_DISK_ERROR_H_
#define COMMON_DISK_ERROR_H_

namespace common {

// Makes a device error (no disk in the drive, a write-protected disk, an
// unreadable sector, a device that is not ready) come back to the program as
// a failed file operation instead of a question to the operator. After this
// call every open, read, write and close that meets such an error fails at
// once and reports the failure to its caller, which then gives the program's
// own message and exit status.
//
// Call it once, right after the banner and before any file is opened. On
// POSIX systems device errors already come back from the failing call, so
// there is nothing to do; on Windows it turns off the system's error dialogs
// for the life of the process.
void install_disk_error_handler();

}  // namespace common

#endif  // COMMON_DISK_ERROR_H_
