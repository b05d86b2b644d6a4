#include "engine/SoftLimit.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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
    constexpr int group = 16;

    /** Whether every one of group samples lies within the knee (a value that is not a number
        does not). */
    inline bool withinKnee (const float* samples) noexcept
    {
       #if defined(__SSE2__)
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)), limit = _mm_set1_ps (knee);
        __m128 outside = _mm_setzero_ps();
        for (int i = 0; i < group; i += 4)
            outside = _mm_or_ps (outside, _mm_cmpnle_ps (_mm_and_ps (_mm_loadu_ps (samples + i), magnitude), limit));
        return _mm_movemask_ps (outside) == 0;
       #else
        unsigned outside = 0;
        for (int i = 0; i < group; ++i)
            outside |= std::abs (samples[i]) <= knee ? 0u : 1u;
        return outside == 0;
       #endif
    }
}

void softLimit (float* left, float* right, int count) noexcept
{
    // Most samples stay within the knee, where the curve changes nothing: each group of samples
    // is checked first, and only a group with a sample outside takes the curve, sample by
    // sample, so that a loud passage costs the curve only where it is loud.
    for (float* side : { left, right })
    {
        if (side == nullptr)
            continue;

        for (int start = 0; start < count; start += group)
        {
            const int n = std::min (group, count - start);
            float* const samples = side + start;
            if (n == group && withinKnee (samples))
                continue;

            for (int i = 0; i < n; ++i)
                if (! (std::abs (samples[i]) <= knee))
                    samples[i] = softLimitSample (samples[i]);
        }
    }
}

} // namespace engine
