#ifndef COMMON_BYTE_SOURCE_H_
#define COMMON_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

  // Reads `file` from its current position. The file is not owned: the
  // caller closes it after the last read.
  explicit ByteSource(std::FILE* file);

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

 private:
  static constexpr unsigned char kCtrlZ = 26;

  int get_slow();
  // Makes at least two bytes available at cur_, unless the input ends sooner.
  void fill();

  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
  const unsigned char* cur_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool at_end_ = false;  // nothing more can come from the file
  bool read_failed_ = false;
};

}  // namespace common

#endif  // COMMON_BYTE_SOURCE_H_
