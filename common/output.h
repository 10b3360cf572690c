#ifndef COMMON_OUTPUT_H_
#define COMMON_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace common {

// The line end that the programs write: the platform's own.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// A buffered output channel to a stdio stream, or into memory when no stream
// is given. Bytes are collected in a large buffer and handed to the stream
// when the buffer is full and at flush(). The channel remembers the first
// failure: once a hand-over fails, failed() stays true and later bytes are
// dropped.
class Output {
 public:
  // Writes to `file`, which is not owned.
  explicit Output(std::FILE* file);
  // Collects everything in memory; see memory().
  Output();

  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view bytes) {
    if (bytes.size() <= static_cast<std::size_t>(limit_ - next_)) {
      // An empty view may hold no pointer, which memcpy must not be given.
      if (!bytes.empty()) std::memcpy(next_, bytes.data(), bytes.size());
      next_ += bytes.size();
      written_ += bytes.size();
      return;
    }
    write_slowly(bytes);
  }
  void put(char c) {
    if (next_ != limit_) {
      *next_++ = c;
      ++written_;
      return;
    }
    write_slowly(std::string_view(&c, 1));
  }

  // Hands everything buffered to the stream and flushes the stream. Returns
  // false when this or any earlier hand-over failed.
  bool flush();

  bool failed() const { return failed_; }

  // How many bytes were given to write() and put() so far.
  std::uint64_t bytes_written() const { return written_; }

  // Everything written, for an output in memory.
  const std::string& memory() const { return buffer_; }
  // Hands over everything written so far, for an output in memory, which
  // then holds nothing.
  std::string take_memory() { return std::exchange(buffer_, std::string()); }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  void write_slowly(std::string_view bytes);
  void drain();

  std::FILE* file_ = nullptr;
  std::string buffer_;             // in memory: everything written
  std::unique_ptr<char[]> block_;  // to a stream: kCapacity bytes, not cleared
  // The free room of block_; none in memory, so that every write takes
  // write_slowly.
  char* next_;
  char* limit_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

}  // namespace common

#endif  // COMMON_OUTPUT_H_
