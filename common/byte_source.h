#ifndef COMMON_BYTE_SOURCE_H_
#define COMMON_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace common {

// The bytes of one input, a file or a block of memory, read as DOS text the
// same way on every platform:
//   - a carriage return directly before a line feed is dropped, so that a
//     CR LF line end reads as a single line feed;
//   - a Ctrl-Z byte (26) that is the very last byte of the input is dropped.
// Every other byte, a lone carriage return included, passes unchanged.
//
// A file is read in one pass through a large buffer; memory is read in place.
// A read error ends the input as if the file ended there, and read_failed()
// tells it apart from a real end.
class ByteSource {
 public:
  static constexpr int kEnd = -1;
  static constexpr std::size_t kBufferSize = 1 << 20;

  // Reads `file` from its current position, through a buffer of
  // `buffer_size` bytes (2 at least). The file is not owned: the caller
  // closes it after the last read.
  explicit ByteSource(std::FILE* file, std::size_t buffer_size = kBufferSize);

  // Reads the given bytes, which must outlive the source.
  explicit ByteSource(std::string_view memory);

  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte (0 to 255), or kEnd at the end of the input.
  int get() {
    // Fast path: an ordinary byte with at least one byte after it in the
    // buffer, so that neither text rule can apply to it.
    if (end_ - cur_ > 1 && *cur_ != '\r' && *cur_ != kCtrlZ) {
      return *cur_++;
    }
    return get_slow();
  }

  // Reads one line into `line`, without its line feed. Returns false, with
  // `line` empty, when the input is at its end. A last line without a line
  // feed is returned whole.
  bool get_line(std::string& line);

  // True when reading the file failed; the input then ended early.
  bool read_failed() const { return read_failed_; }

  // For scanners that look at many bytes at once: the bytes buffered from the
  // read position on, up to buffered_end(), as they are stored. In them a CR
  // LF is still two bytes and a final Ctrl-Z is still there, so a scanner may
  // step over raw bytes only where neither text rule would change what it
  // does with them, and takes get() for the rest. get() refills the buffer;
  // nothing else does. Empty before the first get() of a file.
  const unsigned char* buffered() const { return cur_; }
  const unsigned char* buffered_end() const { return end_; }
  // Moves the read position forward to `position`, which lies between
  // buffered() and buffered_end().
  void skip_to(const unsigned char* position) { cur_ = position; }
  // Reads ahead, without taking anything, until at least `n` bytes from the
  // read position on are buffered (fewer only where the input ends first, or
  // where `n` exceeds what the buffer holds), so that a caller can look at
  // the start of an input before any reader takes it.
  void look_ahead(std::size_t n);

  // The bytes left in the input, as far as that can be known ahead: for
  // memory, and for a regular file from the read position at the start on
  // (input_file.h); 0 for a pipe, a device or anything else.
  std::uint64_t size_hint() const { return size_hint_; }

 private:
  static constexpr unsigned char kCtrlZ = 26;

  int get_slow();
  // Makes at least two bytes available at cur_, unless the input ends sooner.
  void fill();

  std::FILE* file_ = nullptr;
  std::unique_ptr<unsigned char[]> buffer_;  // buffer_size_ bytes, not cleared
  std::size_t buffer_size_ = 0;
  const unsigned char* cur_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool at_end_ = false;  // nothing more can come from the file
  bool read_failed_ = false;
  std::uint64_t size_hint_ = 0;
};

}  // namespace common

#endif  // COMMON_BYTE_SOURCE_H_
