#ifndef LINKDIFF_SSE2_H_
#define LINKDIFF_SSE2_H_

// Where SSE2 is there (always on x86-64), the comparer's reader and store
// use it: LINKDIFF_SSE2 is defined and the intrinsics are at hand. With
// LINKDIFF_PORTABLE_SCAN (the portable preset) the code that other
// processors run is built on x86 too, to test it.
#if defined(__SSE2__) && !defined(LINKDIFF_PORTABLE_SCAN)
#define LINKDIFF_SSE2 1
#include <emmintrin.h>
#endif

#endif  // LINKDIFF_SSE2_H_
