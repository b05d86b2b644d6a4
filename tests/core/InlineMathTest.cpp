// The in-line exp2f and sinf that vibrato uses must give the C library's results bit for bit:
// a pitch that differed in a last bit would move every later position of the note. Checked
// densely over the inputs the LFOs produce and more thinly over the rest of the in-line range.
#include "engine/InlineMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace inline_math_test
{
namespace
{

using engine::inlinemath::Form;

/** Runs every stride-th float from 0 up to limit (both signs) through the chosen form and the
    library; returns the number of results that differ in any bit. */
template <typename Block, typename Library>
int countDifferences (float limit, std::uint32_t stride, Block&& block, Library&& library)
{
    int differences = 0;
    constexpr int batch = 256;
    float inputs[batch], ours[batch];
    const auto top = std::bit_cast<std::uint32_t> (limit);
    int n = 0;
    const auto flush = [&]
    {
        std::copy (inputs, inputs + n, ours);
        block (ours, n);
        for (int k = 0; k < n; ++k)
            if (std::bit_cast<std::uint32_t> (ours[k]) != std::bit_cast<std::uint32_t> (library (inputs[k])))
                ADD_FAILURE() << "input " << std::hexfloat << inputs[k] << ": " << ours[k] << " in line, "
                              << library (inputs[k]) << " from the library" << (++differences, "");
        n = 0;
    };
    for (std::uint64_t bits = 0; bits <= top && differences < 10; bits += stride)
    {
        inputs[n++] = std::bit_cast<float> ((std::uint32_t) bits);
        inputs[n++] = -std::bit_cast<float> ((std::uint32_t) bits);
        if (n == batch)
            flush();
    }
    flush();
    return differences;
}

void exp2Chosen (float* values, int count) { engine::inlinemath::exp2Block (values, count); }
void sinChosen (float* values, int count) { engine::inlinemath::sinBlock (values, count); }
float exp2Library (float x) { return std::exp2 (x); }
float sinLibrary (float x) { return std::sin (x); }

} // namespace

TEST (InlineMath, TheInLineFormsServeWhereTheLibraryIsGlibc)
{
#if defined(__GLIBC__) && defined(__x86_64__)
    EXPECT_NE (engine::inlinemath::chosenForm(), Form::library);
#else
    GTEST_SKIP() << "the in-line forms follow glibc's exp2f and sinf";
#endif
}

TEST (InlineMath, PitchFactorsMatchTheLibrary)
{
    // Vibrato's exponents (a few semitones, over 12) densely; the whole in-line range (below 128)
    // and beyond it (the library's own) more thinly.
    EXPECT_EQ (countDifferences (8.0f, 61, exp2Chosen, exp2Library), 0);
    EXPECT_EQ (countDifferences (200.0f, 4099, exp2Chosen, exp2Library), 0);
}

TEST (InlineMath, LfoSinesMatchTheLibrary)
{
    // A turn of the LFO's phase densely (inputs 0..2 pi), the rest of the in-line range (below
    // 120) and beyond it more thinly.
    EXPECT_EQ (countDifferences (6.3f, 61, sinChosen, sinLibrary), 0);
    EXPECT_EQ (countDifferences (200.0f, 4099, sinChosen, sinLibrary), 0);
}

TEST (InlineMath, TheFusedFormMatchesTheLibraryWhereTheProcessorFuses)
{
    // The form with fused multiply-adds (the widest this processor has) must pass on its own: a
    // mismatch would only show as the slower plain form being chosen at start-up.
#if defined(__GLIBC__) && defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (! __builtin_cpu_supports ("avx2") || ! __builtin_cpu_supports ("fma"))
        GTEST_SKIP() << "no fused multiply-adds on this processor";
    const auto exp2Fused = [] (float* values, int count) { engine::inlinemath::exp2Block (Form::fused, values, count); };
    const auto sinFused = [] (float* values, int count) { engine::inlinemath::sinBlock (Form::fused, values, count); };
    EXPECT_EQ (countDifferences (8.0f, 61, exp2Fused, exp2Library), 0);
    EXPECT_EQ (countDifferences (200.0f, 4099, exp2Fused, exp2Library), 0);
    EXPECT_EQ (countDifferences (6.3f, 61, sinFused, sinLibrary), 0);
    EXPECT_EQ (countDifferences (200.0f, 4099, sinFused, sinLibrary), 0);
    EXPECT_EQ (engine::inlinemath::chosenForm(), Form::fused);
#else
    GTEST_SKIP() << "the in-line forms follow glibc's exp2f and sinf";
#endif
}

TEST (InlineMath, EdgeValuesMatchTheLibrary)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const float edges[] = { 0.0f, -0.0f, 0x1p-149f, 0x1p-12f, 0x1.fffffep-13f, 0.75f, 0x1.7ffffep-1f, 127.99999f, 128.0f,
                            -149.5f, -150.0f, 119.99999f, 120.0f, infinity, -infinity, 3.14159274f, 1.57079637f, 6.28318548f };
    for (float x : edges)
    {
        float e = x, s = x;
        engine::inlinemath::exp2Block (&e, 1);
        engine::inlinemath::sinBlock (&s, 1);
        EXPECT_EQ (std::bit_cast<std::uint32_t> (e), std::bit_cast<std::uint32_t> (std::exp2 (x))) << x;
        EXPECT_EQ (std::bit_cast<std::uint32_t> (s), std::bit_cast<std::uint32_t> (std::sin (x))) << x;
    }
    float nan = std::numeric_limits<float>::quiet_NaN();
    engine::inlinemath::exp2Block (&nan, 1);
    EXPECT_TRUE (std::isnan (nan));
}
} // namespace inline_math_test
