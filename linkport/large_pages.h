#ifndef LINKPORT_LARGE_PAGES_H_
#define LINKPORT_LARGE_PAGES_H_

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#ifdef MADV_HUGEPAGE
#define LINKPORT_LARGE_PAGES 1
#endif
#endif

namespace linkport {

// An allocator for the arrays that grow with the pins of a netlist. A block
// of 2 MiB or more is aligned to 2 MiB and, on Linux, marked for transparent
// large pages: the system then makes its memory 2 MiB at a time instead of
// 4 KiB, and the page faults of a table of many megabytes, which otherwise
// cost more than filling it, nearly vanish. Smaller blocks, and every block
// on other systems, come from the ordinary allocator. The mark is only a
// hint; without it all works the same.
template <typename T>
class LargePageAllocator {
 public:
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T) - kLargePage) {
      throw std::bad_alloc();
    }
    const std::size_t bytes = count * sizeof(T);
#ifdef LINKPORT_LARGE_PAGES
    if (is_large(bytes)) {
      void* block = std::aligned_alloc(kLargePage, rounded(bytes));
      if (block == nullptr) throw std::bad_alloc();
      (void)madvise(block, rounded(bytes), MADV_HUGEPAGE);
      return static_cast<T*>(block);
    }
#endif
    return static_cast<T*>(::operator new(bytes));
  }

  void deallocate(T* block, std::size_t count) {
#ifdef LINKPORT_LARGE_PAGES
    if (is_large(count * sizeof(T))) {
      std::free(block);
      return;
    }
#endif
    (void)count;
    ::operator delete(block);
  }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const LargePageAllocator<U>&) const {
    return false;
  }

 private:
  static constexpr std::size_t kLargePage = std::size_t{1} << 21;
  static bool is_large(std::size_t bytes) { return bytes >= kLargePage; }
  static std::size_t rounded(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
  }
};

// A vector whose memory grows with the pins.
template <typename T>
using PinVector = std::vector<T, LargePageAllocator<T>>;

// Makes room in `vector` for `count` more elements, where the memory can be
// had: only a hint, so that the vector is not copied as it grows.
template <typename T>
void reserve_hint(PinVector<T>& vector, std::size_t count) {
  try {
    vector.reserve(vector.size() + count);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

}  // namespace linkport

#endif  // LINKPORT_LARGE_PAGES_H_
