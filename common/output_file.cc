#include "common/output_file.h"

#include <utility>

namespace common {

OutputFile::OutputFile(FileHandle file, std::FILE* otherwise)
    : file_(std::move(file)), out_(file_ != nullptr ? file_.get() : otherwise) {}

OutputFile::~OutputFile() {
  if (!closed_) out_.flush();  // the file handle then closes an own file
}

bool OutputFile::close() {
  closed_ = true;
  bool written = out_.flush();
  if (file_ != nullptr && std::fclose(file_.release()) != 0) written = false;
  return written;
}

}  // namespace common
