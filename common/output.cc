#include "common/output.h"

namespace common {

Output::Output(std::FILE* file) : file_(file) { buffer_.reserve(kCapacity); }

Output::Output() = default;

void Output::drain() {
  if (!failed_ && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    failed_ = true;
  }
  buffer_.clear();
}

bool Output::flush() {
  if (file_ == nullptr) return !failed_;
  drain();
  if (!failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace common
