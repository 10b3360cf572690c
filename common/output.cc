/*
 * Moves collected bytes to the stream once a write finds too little room, or appends them to a
 * string when there is no stream.
 */
#include "common/output.h"

namespace common {

Output::Output(std::FILE* file)
    : file_(file), block_(new char[kCapacity]), next_(block_.get()), limit_(block_.get() + kCapacity) {}

// In memory no write fits the (empty) room, yet its pointers are valid.
Output::Output() {
  static char no_room;
  next_ = limit_ = &no_room;
}

void Output::write_slowly(std::string_view bytes) {
  written_ += bytes.size();
  if (file_ == nullptr) {
    buffer_.append(bytes);
    return;
  }
  // Earlier bytes must go out first to keep the order; the emptied block then holds anything up to
  // kCapacity.
  drain();
  if (bytes.size() <= kCapacity) {
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
  } else if (!failed_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
  }
}

void Output::drain() {
  const auto used = static_cast<std::size_t>(next_ - block_.get());
  if (!failed_ && used != 0 && std::fwrite(block_.get(), 1, used, file_) != used) failed_ = true;
  // Emptied even after a failure, so that later writes still find room.
  next_ = block_.get();
}

bool Output::flush() {
  if (file_ == nullptr) return !failed_;
  drain();
  if (!failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace common
