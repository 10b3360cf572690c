#ifndef LINKDIFF_LARGE_TABLE_H_
#define LINKDIFF_LARGE_TABLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace linkdiff {

// Allocates `bytes` of memory for a table that is read in random order: from
// 2 MiB on, aligned to 2 MiB and, where the system offers it, asked to be
// backed by large pages, so that reads far apart do not each miss the
// processor's address cache. Never returns null: throws std::bad_alloc.
// Free with std::free.
void* allocate_table_memory(std::size_t bytes);

// A fixed number of trivially copyable values in such memory.
template <typename T>
class LargeTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeTable() = default;
  LargeTable(std::size_t size, const T& value)
      : values_(static_cast<T*>(allocate_table_memory(size * sizeof(T)))), size_(size) {
    std::uninitialized_fill(values_.get(), values_.get() + size, value);
  }

  T& operator[](std::size_t i) { return values_.get()[i]; }
  const T& operator[](std::size_t i) const { return values_.get()[i]; }
  std::size_t size() const { return size_; }

  void swap(LargeTable& other) {
    values_.swap(other.values_);
    std::swap(size_, other.size_);
  }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> values_;
  std::size_t size_ = 0;
};

}  // namespace linkdiff

#endif  // LINKDIFF_LARGE_TABLE_H_
