#include "linkdiff/large_table.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace linkdiff {

void* allocate_table_memory(std::size_t bytes) {
  constexpr std::size_t kLargePage = std::size_t{1} << 21;
  const std::size_t alignment = bytes >= kLargePage ? kLargePage : 64;
  const std::size_t rounded = (std::max<std::size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
#ifdef _WIN32
  void* memory = std::malloc(rounded);  // the C library there has no aligned_alloc
#else
  void* memory = std::aligned_alloc(alignment, rounded);
#endif
  if (memory == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: without large pages the table works all the same.
  if (alignment == kLargePage) (void)madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

}  // namespace linkdiff
