/*
 * One countdown, shared by the whole process, decides whether a replaced operator new succeeds:
 * the tests set it, allocate() spends it, and the deletes leave it alone.
 */
#include "common/failing_allocation_for_test.h"

#include <cstdlib>
#include <new>

namespace {

long allocations_left = -1;

void* allocate(std::size_t size) {
  // Zero is never counted down, so the failure lasts until the count is set again: from 2 it goes
  // 1, 0, and the third call throws.
  if (allocations_left == 0) throw std::bad_alloc();
  if (allocations_left > 0) --allocations_left;
  // malloc(0) may return null, which would pass for exhausted memory.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace common {

void fail_allocation_after(long successful) { allocations_left = successful; }

void stop_failing_allocations() { allocations_left = -1; }

}  // namespace common

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program.
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
