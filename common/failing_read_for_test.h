#ifndef COMMON_FAILING_READ_FOR_TEST_H_
#define COMMON_FAILING_READ_FOR_TEST_H_

#include <cstdio>
#include <string>

#ifdef __GLIBC__
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/types.h>
#endif

namespace common {

// For tests of read errors: a stdio stream that gives `bytes` and then fails
// every read (EIO), as a damaged disk would. file() is nullptr where the
// platform cannot make such a stream; tests skip there.
class ReadThenFail {
 public:
  explicit ReadThenFail(std::string bytes) : bytes_(std::move(bytes)) {
#ifdef __GLIBC__
    file_ = ::fopencookie(this, "rb", {read, nullptr, nullptr, nullptr});
#endif
  }
  ~ReadThenFail() {
    if (file_ != nullptr) std::fclose(file_);
  }
  ReadThenFail(const ReadThenFail&) = delete;
  ReadThenFail& operator=(const ReadThenFail&) = delete;

  std::FILE* file() const { return file_; }

 private:
#ifdef __GLIBC__
  static ssize_t read(void* cookie, char* buffer, std::size_t size) {
    auto* self = static_cast<ReadThenFail*>(cookie);
    if (self->taken_ == self->bytes_.size()) {
      errno = EIO;
      return -1;
    }
    std::size_t count = std::min(size, self->bytes_.size() - self->taken_);
    std::memcpy(buffer, self->bytes_.data() + self->taken_, count);
    self->taken_ += count;
    return static_cast<ssize_t>(count);
  }
#endif

  std::string bytes_;
  std::size_t taken_ = 0;
  std::FILE* file_ = nullptr;
};

}  // namespace common

#endif  // COMMON_FAILING_READ_FOR_TEST_H_
