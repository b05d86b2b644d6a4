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

// Code written for 512-bit vectors by hand: x86-64-v4, and GCC also told to use the full width for
// what it vectorises there itself. Clang 14 takes no vector width in a target attribute (and
// refuses the whole attribute for it), so its build gets the processor without the preference.
#if defined(__clang__)
 #define QUOR_TARGET_WIDE __attribute__ ((target ("arch=x86-64-v4")))
#else
 #define QUOR_TARGET_WIDE __attribute__ ((target ("arch=x86-64-v4,prefer-vector-width=512")))
#endif

namespace engine
{
// What the processor offers to code written for one width by hand. Each user asks once while
// the program starts and keeps the answer in a constant, so that the audio thread only reads it.

/** AVX2 with fused multiply-add. */
inline bool processorHasAvx2Fma() noexcept
{
   #if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
   #else
    return false;
   #endif
}

/** The AVX-512 of x86-64-v4: foundation, double and quad words, vector lengths, bytes and words. */
inline bool processorHasAvx512() noexcept
{
   #if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl")
        && __builtin_cpu_supports ("avx512bw");
   #else
    return false;
   #endif
}
} // namespace engine
