#ifndef COMMON_OUTPUT_FILE_H_
#define COMMON_OUTPUT_FILE_H_

#include <cstdio>

#include "common/file_handle.h"
#include "common/output.h"

namespace common {

// Where a run's output goes: the file that the run created for it (an -o
// option), which this object owns, or else a stream that stays open, such as
// standard output (main closes that one). Everything is written through
// out().
//
// close() ends the output and tells whether all of it arrived: every write,
// the final flush and, for an own file, the fclose. When the object goes
// without close(), as when a failure unwinds, what was written is still
// handed to the stream, so that it stays, and an own file is closed without
// a look at the result.
class OutputFile {
 public:
  // Writes to `file` when there is one, else to `otherwise`.
  OutputFile(FileHandle file, std::FILE* otherwise);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Output& out() { return out_; }

  // True when the output goes to a file of its own.
  bool owns_file() const { return file_ != nullptr; }

  // Flushes everything and closes an own file. Returns false when any write,
  // the flush or the close failed. Call it once, at the end of the run.
  bool close();

 private:
  FileHandle file_;
  Output out_;
  bool closed_ = false;
};

}  // namespace common

#endif  // COMMON_OUTPUT_FILE_H_
