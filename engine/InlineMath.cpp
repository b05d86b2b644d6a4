#include "engine/InlineMath.h"

#include <algorithm>

namespace engine::inlinemath
{

namespace
{
    template <bool (*covers) (float)>
    [[gnu::always_inline]] inline bool allCovered (const float* values, int count) noexcept
    {
        int outside = 0;   // counted rather than and-ed, so that the loop vectorises
        for (int k = 0; k < count; ++k)
            outside += covers (values[k]) ? 0 : 1;
        return outside == 0;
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
        if (allCovered<exp2Covers> (values, count))
        {
            for (int k = 0; k < count; ++k)   // without branches, so that it vectorises
                values[k] = exp2Covered<false> (values[k]);
        }
        else
        {
            for (int k = 0; k < count; ++k)
                values[k] = exp2<false> (values[k]);
        }
    }

    void sinPlain (float* values, int count) noexcept
    {
        if (allCovered<sinCovers> (values, count))
        {
            for (int k = 0; k < count; ++k)   // without branches, so that it vectorises
                values[k] = sinCovered<false> (values[k]);
        }
        else
        {
            for (int k = 0; k < count; ++k)
                values[k] = sin<false> (values[k]);
        }
    }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    constexpr bool canFuse = true;

    __attribute__ ((target ("avx2,fma"))) void exp2Fused (float* values, int count) noexcept
    {
        if (allCovered<exp2Covers> (values, count))
        {
            for (int k = 0; k < count; ++k)   // without branches, so that it vectorises
                values[k] = exp2Covered<true> (values[k]);
        }
        else
        {
            for (int k = 0; k < count; ++k)
                values[k] = exp2<true> (values[k]);
        }
    }

    __attribute__ ((target ("avx2,fma"))) void sinFused (float* values, int count) noexcept
    {
        if (allCovered<sinCovers> (values, count))
        {
            for (int k = 0; k < count; ++k)   // without branches, so that it vectorises
                values[k] = sinCovered<true> (values[k]);
        }
        else
        {
            for (int k = 0; k < count; ++k)
                values[k] = sin<true> (values[k]);
        }
    }

    bool processorFuses() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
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

void exp2Block (Form form, float* values, int count) noexcept
{
    switch (form)
    {
        case Form::fused:   exp2Fused (values, count); return;
        case Form::plain:   exp2Plain (values, count); return;
        case Form::library: break;
    }
    exp2Library (values, count);
}

void sinBlock (Form form, float* values, int count) noexcept
{
    switch (form)
    {
        case Form::fused:   sinFused (values, count); return;
        case Form::plain:   sinPlain (values, count); return;
        case Form::library: break;
    }
    sinLibrary (values, count);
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
