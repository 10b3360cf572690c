#include "common/large_table.h"

#include <algorithm>
#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace common {

TableMemory::TableMemory(std::size_t bytes) {
  constexpr std::size_t kLargePage = std::size_t{1} << 21;
  const std::size_t alignment = bytes >= kLargePage ? kLargePage : 64;
  const std::size_t rounded = (std::max<std::size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
  if (rounded < bytes || rounded + alignment < rounded) throw std::bad_alloc();
  // calloc takes a large block straight from the system, whose pages read
  // as zero and are only made when touched; the table is aligned inside it,
  // and the room before and after it is never touched.
  block_.reset(std::calloc(rounded + alignment, 1));
  if (block_ == nullptr) throw std::bad_alloc();
  const auto address = reinterpret_cast<std::uintptr_t>(block_.get());
  data_ = static_cast<unsigned char*>(block_.get()) + (alignment - address % alignment) % alignment;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: without large pages the table works all the same.
  if (alignment == kLargePage) (void)madvise(data_, rounded, MADV_HUGEPAGE);
#endif
}

}  // namespace common
