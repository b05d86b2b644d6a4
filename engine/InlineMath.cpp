#include "engine/InlineMath.h"

#include <algorithm>

namespace engine::inlinemath
{

namespace
{
    /** values[k] = whole (values[k]): where the in-line form covers every value, all of them by
        the branch-free covered form (so that the loop vectorises), else value by value. */
    template <bool (*covers) (float), float (*covered) (float), float (*whole) (float)>
    [[gnu::always_inline]] inline void applyInLine (float* values, int count) noexcept
    {
        int outside = 0;   // counted rather than and-ed, so that the loop vectorises
        for (int k = 0; k < count; ++k)
            outside += covers (values[k]) ? 0 : 1;
        if (outside == 0)
        {
            for (int k = 0; k < count; ++k)
                values[k] = covered (values[k]);
        }
        else
        {
            for (int k = 0; k < count; ++k)
                values[k] = whole (values[k]);
        }
    }

    void exp2Library (float* values, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            values[k] = std::exp2 (values[k]);
    }

    void sinLibrary (float* values, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            values[k] = std::sin (values[k]);
    }

    void exp2Plain (float* values, int count) noexcept
    {
        applyInLine<exp2Covers, exp2Covered<false>, exp2<false>> (values, count);
    }

    void sinPlain (float* values, int count) noexcept
    {
        applyInLine<sinCovers, sinCovered<false>, sin<false>> (values, count);
    }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    constexpr bool canFuse = true;

    __attribute__ ((target ("avx2,fma"))) void exp2Fused256 (float* values, int count) noexcept
    {
        applyInLine<exp2Covers, exp2Covered<true>, exp2<true>> (values, count);
    }

    __attribute__ ((target ("avx2,fma"))) void sinFused256 (float* values, int count) noexcept
    {
        applyInLine<sinCovers, sinCovered<true>, sin<true>> (values, count);
    }

    // The same fused arithmetic eight doubles at a time: lane by lane the same operations, so
    // the same bits, at twice the width where the processor has 512-bit vectors.
    __attribute__ ((target ("arch=x86-64-v4,prefer-vector-width=512"))) void exp2Fused512 (float* values, int count) noexcept
    {
        applyInLine<exp2Covers, exp2Covered<true>, exp2<true>> (values, count);
    }

    __attribute__ ((target ("arch=x86-64-v4,prefer-vector-width=512"))) void sinFused512 (float* values, int count) noexcept
    {
        applyInLine<sinCovers, sinCovered<true>, sin<true>> (values, count);
    }

    bool processorFuses() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }

    bool processorHasWideVectors() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl")
            && __builtin_cpu_supports ("avx512bw") && processorFuses();
    }

    // Read once while the program starts (before the form is chosen and checked below).
    const bool wideVectors = processorHasWideVectors();

    void exp2Fused (float* values, int count) noexcept
    {
        wideVectors ? exp2Fused512 (values, count) : exp2Fused256 (values, count);
    }

    void sinFused (float* values, int count) noexcept
    {
        wideVectors ? sinFused512 (values, count) : sinFused256 (values, count);
    }
#else
    constexpr bool canFuse = false;
    void exp2Fused (float* values, int count) noexcept { exp2Plain (values, count); }
    void sinFused (float* values, int count) noexcept { sinPlain (values, count); }
    bool processorFuses() noexcept { return false; }
#endif

    /** Whether a form gives the library's results over a spread of inputs: every LFO's range
        (a sine's turn, a pitch factor's few octaves) finely, then the rest of the in-line range. */
    bool matchesLibrary (Form form) noexcept
    {
        constexpr int count = 64;
        float inputs[count], ours[count], library[count];
        for (int round = 0; round < 96; ++round)
        {
            for (int k = 0; k < count; ++k)
            {
                const int i = round * count + k;
                const float t = (float) i / (float) (96 * count);
                inputs[k] = round < 64 ? -8.0f + 16.0f * t + 1.0e-7f * (float) (k & 7)
                                       : (t - 0.5f) * 250.0f + (float) k * 0.001f;
            }

            for (int pass = 0; pass < 2; ++pass)
            {
                std::copy (inputs, inputs + count, ours);
                std::copy (inputs, inputs + count, library);
                if (pass == 0)
                {
                    exp2Block (form, ours, count);
                    exp2Library (library, count);
                }
                else
                {
                    sinBlock (form, ours, count);
                    sinLibrary (library, count);
                }
                for (int k = 0; k < count; ++k)
                    if (std::bit_cast<std::uint32_t> (ours[k]) != std::bit_cast<std::uint32_t> (library[k]))
                        return false;
            }
        }
        return true;
    }

    Form chooseForm() noexcept
    {
        if (canFuse && processorFuses() && matchesLibrary (Form::fused))
            return Form::fused;
        if (matchesLibrary (Form::plain))
            return Form::plain;
        return Form::library;
    }

    // Chosen while the program starts, so that the audio thread only reads it.
    const Form chosen = chooseForm();
}

Form chosenForm() noexcept
{
    return chosen;
}

namespace
{
    /** Runs the block through the form's function. */
    template <void (*fused) (float*, int), void (*plain) (float*, int), void (*library) (float*, int)>
    void inForm (Form form, float* values, int count) noexcept
    {
        switch (form)
        {
            case Form::fused:   fused (values, count); return;
            case Form::plain:   plain (values, count); return;
            case Form::library: break;
        }
        library (values, count);
    }
}

void exp2Block (Form form, float* values, int count) noexcept
{
    inForm<exp2Fused, exp2Plain, exp2Library> (form, values, count);
}

void sinBlock (Form form, float* values, int count) noexcept
{
    inForm<sinFused, sinPlain, sinLibrary> (form, values, count);
}

void exp2Block (float* values, int count) noexcept
{
    exp2Block (chosen, values, count);
}

void sinBlock (float* values, int count) noexcept
{
    sinBlock (chosen, values, count);
}

} // namespace engine::inlinemath
