#include "common/same_file.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#endif

namespace common {

#ifdef _WIN32

namespace {

// A file on Windows is told by its volume's serial number and its index on
// that volume, as GetFileInformationByHandle gives them.
struct FileId {
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
  bool operator==(const FileId& other) const {
    return volume == other.volume && index_high == other.index_high &&
           index_low == other.index_low;
  }
};

// Only a regular file has an id: a file on disk that is not a folder.
bool id_of_handle(HANDLE handle, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// Opens the file for no access at all, only to ask which file it is (a
// folder needs FILE_FLAG_BACKUP_SEMANTICS), and leaves it as it was.
bool id_of_name(const std::string& name, FileId& id) {
  HANDLE handle = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = id_of_handle(handle, id);
  CloseHandle(handle);
  return known;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  FileId id_a{};
  FileId id_b{};
  return id_of_name(a, id_a) && id_of_name(b, id_b) && id_a == id_b;
}

bool same_file(const std::string& name, std::FILE* stream) {
  FileId named{};
  FileId opened{};
  return stream != nullptr && id_of_name(name, named) &&
         id_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), opened) &&
         named == opened;
}

#else

bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  bool same = std::filesystem::equivalent(a, b, error);
  return !error && same && std::filesystem::is_regular_file(a, error) && !error;
}

bool same_file(const std::string& name, std::FILE* stream) {
  struct stat named {};
  struct stat opened {};
  if (stream == nullptr || ::stat(name.c_str(), &named) != 0 ||
      ::fstat(::fileno(stream), &opened) != 0) {
    return false;
  }
  return S_ISREG(opened.st_mode) && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

#endif

}  // namespace common
