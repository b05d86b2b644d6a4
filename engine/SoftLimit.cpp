#include "engine/SoftLimit.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine
{

namespace { constexpr float knee = 0.8f; }

float softLimitSample (float x) noexcept
{
    constexpr float width = 0.95f - 0.8f;   // 0.14999998 in single precision, on purpose

    // Nothing that is not a number may reach the host: a broken signal becomes silence.
    if (! std::isfinite (x))
        return 0.0f;

    const float a = std::abs (x);
    if (a <= knee)
        return x;

    // In single precision the curve rounds onto 0.95 for loud input; keep it strictly below.
    constexpr float ceiling = 0.94999993f;
    const float limited = std::min (knee + width * std::tanh ((a - knee) / width), ceiling);
    return x < 0.0f ? -limited : limited;
}

namespace
{
    // Samples checked at a time, and within a group that has a sample outside the knee.
    constexpr int group = 256, part = 32;

    /** Whether each of count samples lies within the knee (a value that is not a number does
        not). The sizes are compared as the bits of the floats without their signs, which order
        as the sizes do, with every value that is not a number above infinity: one running
        largest value a lane, with no test a sample. */
    template <int count>
    inline bool withinKnee (const float* samples) noexcept
    {
        std::uint32_t largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max (largest, std::bit_cast<std::uint32_t> (samples[i]) & 0x7fffffffu);
        return largest <= std::bit_cast<std::uint32_t> (knee);
    }

    inline void limitOutsideKnee (float* samples, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (! (std::abs (samples[i]) <= knee))
                samples[i] = softLimitSample (samples[i]);
    }
}

QUOR_VECTOR_CLONES void softLimit (float* left, float* right, int count) noexcept
{
    // Most samples stay within the knee, where the curve changes nothing: each group of samples
    // is checked first, then each part of a group with a sample outside, and only a part with
    // one takes the curve, sample by sample, so that a loud passage costs the curve only where
    // it is loud.
    for (float* side : { left, right })
    {
        if (side == nullptr)
            continue;

        int start = 0;
        for (; start + group <= count; start += group)
        {
            float* const samples = side + start;
            if (withinKnee<group> (samples))
                continue;
            for (int at = 0; at < group; at += part)
                if (! withinKnee<part> (samples + at))
                    limitOutsideKnee (samples + at, part);
        }
        limitOutsideKnee (side + start, count - start);
    }
}

} // namespace engine
