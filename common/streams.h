#ifndef COMMON_STREAMS_H_
#define COMMON_STREAMS_H_

#include <cstdio>

namespace common {

// The three standard streams of one run of a program. main passes the
// process's own; tests and fuzz targets pass files of their own, so that a
// whole run can be observed in-process.
struct Streams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

}  // namespace common

#endif  // COMMON_STREAMS_H_
