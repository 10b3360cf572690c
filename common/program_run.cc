#include "common/program_run.h"

namespace common {

bool write_now(std::FILE* stream, std::string_view text) {
  bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

}  // namespace common
