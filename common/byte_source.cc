#include "common/byte_source.h"

#include <cstring>

namespace common {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}  // namespace

ByteSource::ByteSource(std::FILE* file) : file_(file), buffer_(kBufferSize) {
  cur_ = end_ = buffer_.data();
}

ByteSource::ByteSource(std::string_view memory)
    : cur_(reinterpret_cast<const unsigned char*>(memory.data())),
      end_(cur_ + memory.size()),
      at_end_(true) {}

void ByteSource::fill() {
  while (!at_end_ && end_ - cur_ < 2) {
    std::size_t left = static_cast<std::size_t>(end_ - cur_);
    unsigned char* base = buffer_.data();
    if (left > 0) std::memmove(base, cur_, left);
    std::size_t got = std::fread(base + left, 1, buffer_.size() - left, file_);
    cur_ = base;
    end_ = base + left + got;
    if (got == 0) {
      at_end_ = true;
      if (std::ferror(file_)) read_failed_ = true;
    }
  }
}

int ByteSource::get_slow() {
  fill();
  if (cur_ == end_) return kEnd;
  unsigned char c = *cur_++;
  if (c == '\r' && cur_ != end_ && *cur_ == '\n') {
    ++cur_;
    return '\n';
  }
  if (c == kCtrlZ && cur_ == end_ && at_end_) return kEnd;
  return c;
}

bool ByteSource::get_line(std::string& line) {
  line.clear();
  int c = get();
  if (c == kEnd) return false;
  while (c != kEnd && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = get();
  }
  return true;
}

}  // namespace common
