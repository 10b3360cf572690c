#include "linkdiff/page_warmer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "common/failing_allocation_for_test.h"
#include "linkdiff/large_table.h"

namespace linkdiff {
namespace {

// The warmer only ever makes pages: whatever the memory holds, written
// before, while or after it works, stays as written.
TEST(PageWarmerTest, MemoryKeepsWhatIsWrittenWhileItIsWarmed) {
  constexpr std::size_t kBytes = std::size_t{16} << 20;
  TableMemory memory(kBytes);
  unsigned char* bytes = memory.data();
  for (std::size_t i = 0; i < kBytes; i += 4096) bytes[i + 1] = 0xab;
  {
    PageWarmer warmer;
    warmer.warm(bytes + 5, kBytes - 5);  // starts off a page boundary
    // More blocks than it queues: those that do not fit are left out.
    for (std::size_t at = 0; at < kBytes; at += 65536) warmer.warm(bytes + at, 65536);
    warmer.warm(bytes, 0);
    for (std::size_t i = 0; i < kBytes; i += 64) bytes[i] = static_cast<unsigned char>(i >> 6);
  }
  for (std::size_t i = 0; i < kBytes; ++i) {
    const unsigned char expected = i % 64 == 0     ? static_cast<unsigned char>(i >> 6)
                                   : i % 4096 == 1 ? 0xab
                                                   : 0;
    ASSERT_EQ(bytes[i], expected) << i;
  }
}

#ifdef __linux__
// The number of the pages of the `bytes` bytes at `start` (on a page
// boundary) that the system has made.
std::size_t pages_made(const unsigned char* start, std::size_t bytes) {
  std::vector<unsigned char> made(bytes / 4096);
  if (mincore(const_cast<unsigned char*>(start), bytes, made.data()) != 0) return SIZE_MAX;
  std::size_t count = 0;
  for (unsigned char page : made) count += page & 1;
  return count;
}

// A block of memory straight from the system, none of its pages made yet.
// (Memory from the allocator may be memory that an earlier test used.)
class FreshMemory {
 public:
  explicit FreshMemory(std::size_t bytes)
      : bytes_(bytes),
        data_(static_cast<unsigned char*>(
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
  ~FreshMemory() {
    if (data_ != MAP_FAILED) munmap(data_, bytes_);
  }
  FreshMemory(const FreshMemory&) = delete;
  FreshMemory& operator=(const FreshMemory&) = delete;

  unsigned char* data() const { return data_ == MAP_FAILED ? nullptr : data_; }

 private:
  std::size_t bytes_;
  unsigned char* data_;
};

TEST(PageWarmerTest, MakesThePagesOfABlockBeforeTheyAreTouched) {
  constexpr std::size_t kBytes = std::size_t{8} << 20;
  FreshMemory memory(kBytes);
  ASSERT_NE(memory.data(), nullptr);
  ASSERT_EQ(pages_made(memory.data(), kBytes), 0u);
#ifdef MADV_POPULATE_WRITE
  if (madvise(memory.data(), 4096, MADV_POPULATE_WRITE) != 0) {
    GTEST_SKIP() << "this kernel makes no pages ahead";
  }
#else
  GTEST_SKIP() << "this system makes no pages ahead";
#endif
  {
    PageWarmer warmer;
    warmer.warm(memory.data() + 4096, kBytes - 4096);
  }
  EXPECT_EQ(pages_made(memory.data(), kBytes), kBytes / 4096);
}

// Warming is a hint: without memory for its thread the warmer gives up,
// for good, and the pages are made when first touched.
TEST(PageWarmerTest, WithoutMemoryForItsThreadItGivesUp) {
  constexpr std::size_t kBytes = std::size_t{4} << 20;
  FreshMemory memory(kBytes);
  ASSERT_NE(memory.data(), nullptr);
  {
    PageWarmer warmer;
    common::fail_allocation_after(0);
    warmer.warm(memory.data(), kBytes);
    common::stop_failing_allocations();
    warmer.warm(memory.data(), kBytes);
  }
  EXPECT_EQ(pages_made(memory.data(), kBytes), 0u);
}
#endif

}  // namespace
}  // namespace linkdiff
