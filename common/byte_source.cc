#include "common/byte_source.h"

#include <cstring>

#include "common/input_file.h"

namespace common {

// The buffer is not cleared: each byte is read into it before it is looked
// at, and a small input touches only the pages it fills.
ByteSource::ByteSource(std::FILE* file, std::size_t buffer_size)
    : file_(file), buffer_(new unsigned char[buffer_size]), buffer_size_(buffer_size) {
  cur_ = end_ = buffer_.get();
  size_hint_ = bytes_left_in_regular_file(file);
}

ByteSource::ByteSource(std::string_view memory)
    : cur_(reinterpret_cast<const unsigned char*>(memory.data())),
      end_(cur_ + memory.size()),
      at_end_(true),
      size_hint_(memory.size()) {}

void ByteSource::look_ahead(std::size_t n) {
  if (n > buffer_size_) n = buffer_size_;
  while (!at_end_ && static_cast<std::size_t>(end_ - cur_) < n) {
    std::size_t left = static_cast<std::size_t>(end_ - cur_);
    unsigned char* base = buffer_.get();
    if (left > 0 && cur_ != base) std::memmove(base, cur_, left);
    std::size_t got = std::fread(base + left, 1, buffer_size_ - left, file_);
    cur_ = base;
    end_ = base + left + got;
    if (got == 0) {
      at_end_ = true;
      if (std::ferror(file_)) read_failed_ = true;
    }
  }
}

void ByteSource::fill() { look_ahead(2); }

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
  bool got_any = false;  // a byte of the line, or its line feed, was taken
  for (;;) {
    fill();
    if (cur_ == end_) return got_any;
    const void* found = std::memchr(cur_, '\n', static_cast<std::size_t>(end_ - cur_));
    if (found != nullptr) {
      const unsigned char* newline = static_cast<const unsigned char*>(found);
      const unsigned char* stop = newline;
      if (stop > cur_ && stop[-1] == '\r') --stop;  // CR LF reads as LF
      line.append(reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(stop - cur_));
      cur_ = newline + 1;
      return true;
    }
    if (at_end_) {
      // The last line has no line feed; a Ctrl-Z as the input's very last
      // byte is not part of it.
      const unsigned char* stop = end_;
      if (stop[-1] == kCtrlZ) --stop;
      if (stop == cur_ && !got_any) {
        cur_ = end_;
        return false;
      }
      line.append(reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(stop - cur_));
      cur_ = end_;
      return true;
    }
    // Keep the buffer's last byte back: it may be a CR whose LF comes with
    // the next read.
    line.append(reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(end_ - 1 - cur_));
    cur_ = end_ - 1;
    got_any = true;
  }
}

}  // namespace common
