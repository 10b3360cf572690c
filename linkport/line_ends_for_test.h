#ifndef LINKPORT_LINE_ENDS_FOR_TEST_H_
#define LINKPORT_LINE_ENDS_FOR_TEST_H_

#include <string>

#include "common/output.h"

namespace linkport {

// The converter's output with each common::kLineEnd shown as "\n", so that
// tests can state the expected text the same way on every platform.
inline std::string with_line_feeds(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, common::kLineEnd.size(), common::kLineEnd) == 0) {
      shown += '\n';
      i += common::kLineEnd.size();
    } else {
      shown += text[i++];
    }
  }
  return shown;
}

}  // namespace linkport

#endif  // LINKPORT_LINE_ENDS_FOR_TEST_H_
