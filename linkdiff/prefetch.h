#ifndef LINKDIFF_PREFETCH_H_
#define LINKDIFF_PREFETCH_H_

namespace linkdiff {

// Tells the processor that `address` will be read soon. A prefetch never
// faults, so `address` may lie anywhere. On x86 an asm statement: GCC drops
// a __builtin_prefetch whose address comes from a load made under a
// condition, as that of a record named by a slot of the pair index is.
inline void prefetch(const void* address) {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace linkdiff

#endif  // LINKDIFF_PREFETCH_H_
