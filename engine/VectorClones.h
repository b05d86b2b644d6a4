// Marks a function whose loops the compiler builds three times, for plain SSE2, for AVX2 and for
// AVX-512 (x86-64-v4), the processor taking the widest it has: the same arithmetic lane by lane.
// A file whose marked code adds products is built without fused multiply-adds (-ffp-contract=off,
// see CMakeLists.txt), so that the wider builds give the same bits.
#pragma once

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #define QUOR_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
#else
 #define QUOR_VECTOR_CLONES
#endif
