#ifndef COMMON_LARGE_TABLE_H_
#define COMMON_LARGE_TABLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace common {

// A block of `bytes` of memory for a table that is read in random order,
// every byte zero: from 2 MiB on, aligned to 2 MiB and, where the system
// offers it, asked to be backed by large pages, so that reads far apart do
// not each miss the processor's address cache. A large block comes from the
// system already zero and is not written here, so its pages cost nothing
// until they are first touched. Throws std::bad_alloc.
class TableMemory {
 public:
  TableMemory() = default;
  explicit TableMemory(std::size_t bytes);

  unsigned char* data() const { return data_; }

  void swap(TableMemory& other) {
    block_.swap(other.block_);
    std::swap(data_, other.data_);
  }

 private:
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<void, Free> block_;  // as allocated; data_ lies inside it
  unsigned char* data_ = nullptr;
};

// A fixed number of trivially copyable values in such memory, each of them
// all zero bytes at first: the type must take that as its empty value.
template <typename T>
class LargeTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeTable() = default;
  explicit LargeTable(std::size_t size) : memory_(size * sizeof(T)), size_(size) {}

  T& operator[](std::size_t i) { return values()[i]; }
  const T& operator[](std::size_t i) const { return values()[i]; }
  std::size_t size() const { return size_; }
  const T* data() const { return values(); }

  void swap(LargeTable& other) {
    memory_.swap(other.memory_);
    std::swap(size_, other.size_);
  }

 private:
  T* values() const { return reinterpret_cast<T*>(memory_.data()); }

  TableMemory memory_;
  std::size_t size_ = 0;
};

// A growing array of trivially copyable values in such memory: room that is
// reserved but not yet filled costs no memory, and a large array takes few
// page faults. Growing past the room copies the values. Throws
// std::bad_alloc.
template <typename T>
class LargeVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  std::size_t size() const { return size_; }
  const T* data() const { return values(); }
  T& operator[](std::size_t i) { return values()[i]; }
  const T& operator[](std::size_t i) const { return values()[i]; }

  void push_back(const T& value) {
    if (size_ == capacity_) reserve(capacity_ < 1024 ? 1024 : 2 * capacity_);
    values()[size_++] = value;
  }

  // Makes the size `size`, if it is larger than now: the values added are
  // all zero bytes.
  void grow_to(std::size_t size) {
    if (size <= size_) return;
    if (size > capacity_) reserve(std::max(size, 2 * capacity_));
    // Past size_ the memory has never been written.
    size_ = size;
  }

  // Makes room for `capacity` values in all.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    TableMemory memory(capacity * sizeof(T));
    if (size_ > 0) std::memcpy(memory.data(), memory_.data(), size_ * sizeof(T));
    memory_.swap(memory);
    capacity_ = capacity;
  }

 private:
  T* values() const { return reinterpret_cast<T*>(memory_.data()); }

  TableMemory memory_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace common

#endif  // COMMON_LARGE_TABLE_H_
