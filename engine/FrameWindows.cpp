#include "engine/FrameWindows.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define QUOR_FRAME_WINDOWS 1
#endif

namespace engine
{

namespace
{
    /** One position's value, as the voice's general reader works it out (channel c of channels). */
    template <bool nearest, int channels>
    inline float frameAt (const float* data, std::int64_t lastIndex, double position, int c) noexcept
    {
        const auto i0 = (std::int64_t) std::clamp (position, 0.0, (double) lastIndex);
        const float f0 = data[i0 * channels + c];
        if constexpr (nearest)
            return f0;
        const float f1 = data[std::min<std::int64_t> (i0 + 1, lastIndex) * channels + c];
        const auto fraction = (float) (position - (double) i0);
        return f0 + (f1 - f0) * fraction;
    }

    template <bool nearest, int channels>
    void readFrameByFrame (const float* data, std::int64_t lastIndex, const double* positions, float* left, float* right,
                           int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            left[i] = frameAt<nearest, channels> (data, lastIndex, positions[i], 0);
            if constexpr (channels == 2)
                right[i] = frameAt<nearest, channels> (data, lastIndex, positions[i], 1);
        }
    }

#if QUOR_FRAME_WINDOWS
    /** One side's sixteen values from a window of 32 floats: the floats at offsets, interpolated
        towards those a frame (channels floats) further on. */
    template <bool nearest, int channels>
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 pickSide (__m512 low, __m512 high, __m512i offsets, __m512 fractions) noexcept
    {
        const __m512 f0 = _mm512_permutex2var_ps (low, offsets, high);
        if constexpr (nearest)
            return f0;
        const __m512 f1 = _mm512_permutex2var_ps (low, _mm512_add_epi32 (offsets, _mm512_set1_epi32 (channels)), high);
        return _mm512_add_ps (f0, _mm512_mul_ps (_mm512_sub_ps (f1, f0), fractions));
    }

    /** Sixteen positions' values fetched frame by frame with gathers, clamped as frameAt does:
        for groups whose frames lie too far apart (or too near the sample's end) for a window. */
    template <bool nearest, int channels>
    __attribute__ ((target ("arch=x86-64-v4"))) inline void readGathered (const float* data, std::int64_t lastIndex, const double* positions,
                                                                         float* left, float* right) noexcept
    {
        const __m512d last = _mm512_set1_pd ((double) lastIndex);
        const __m512d positionsA = _mm512_loadu_pd (positions), positionsB = _mm512_loadu_pd (positions + 8);
        const __m256i indicesA = _mm512_cvttpd_epi32 (_mm512_min_pd (_mm512_max_pd (positionsA, _mm512_setzero_pd()), last));
        const __m256i indicesB = _mm512_cvttpd_epi32 (_mm512_min_pd (_mm512_max_pd (positionsB, _mm512_setzero_pd()), last));
        const __m512i frames = _mm512_inserti64x4 (_mm512_castsi256_si512 (indicesA), indicesB, 1);
        const __m512i nextFrames = _mm512_min_epi32 (_mm512_add_epi32 (frames, _mm512_set1_epi32 (1)), _mm512_set1_epi32 ((int) lastIndex));
        __m512 fractions = _mm512_setzero_ps();
        if constexpr (! nearest)
        {
            const __m256 fractionsA = _mm512_cvtpd_ps (_mm512_sub_pd (positionsA, _mm512_cvtepi32_pd (indicesA)));
            const __m256 fractionsB = _mm512_cvtpd_ps (_mm512_sub_pd (positionsB, _mm512_cvtepi32_pd (indicesB)));
            fractions = _mm512_insertf32x8 (_mm512_castps256_ps512 (fractionsA), fractionsB, 1);
        }
        const __m512i offsets = channels == 2 ? _mm512_add_epi32 (frames, frames) : frames;
        const __m512i nextOffsets = channels == 2 ? _mm512_add_epi32 (nextFrames, nextFrames) : nextFrames;
        for (int c = 0; c < channels; ++c)
        {
            const __m512i side = _mm512_set1_epi32 (c);
            const __m512 f0 = _mm512_i32gather_ps (_mm512_add_epi32 (offsets, side), data, 4);
            __m512 value = f0;
            if constexpr (! nearest)
            {
                const __m512 f1 = _mm512_i32gather_ps (_mm512_add_epi32 (nextOffsets, side), data, 4);
                value = _mm512_add_ps (f0, _mm512_mul_ps (_mm512_sub_ps (f1, f0), fractions));
            }
            _mm512_storeu_ps (c == 0 ? left : right, value);
        }
    }

    // No fused multiply-adds here (-ffp-contract=off): each lane rounds as the scalar form does.
    template <bool nearest, int channels>
    __attribute__ ((target ("arch=x86-64-v4"))) void readInWindows (const float* data, std::int64_t lastIndex, const double* positions,
                                                                   float* left, float* right, int count) noexcept
    {
        // A window is 32 floats: the frames of a group lie within its first (32 - reach) / channels.
        constexpr int reach = nearest ? channels : 2 * channels;
        const std::int64_t lastFloat = (lastIndex + 1) * channels - 1;
        const __m512i spread = _mm512_set1_epi32 ((32 - reach) / channels);
        const bool gathers = lastFloat < 2147483647;   // the gathers' float indices fit 32 bits
        if (count < 16)
        {
            readFrameByFrame<nearest, channels> (data, lastIndex, positions, left, right, count);
            return;
        }
        for (int group = 0; group < count; group += 16)
        {
            // A count that is no multiple of sixteen ends on a group that overlaps the one before:
            // those values come out the same again.
            const int i = std::min (group, count - 16);
            const __m512d positionsA = _mm512_loadu_pd (positions + i), positionsB = _mm512_loadu_pd (positions + i + 8);
            const __m256i indicesA = _mm512_cvttpd_epi32 (positionsA), indicesB = _mm512_cvttpd_epi32 (positionsB);
            const std::int64_t base = std::min (_mm256_extract_epi32 (indicesA, 0), _mm256_extract_epi32 (indicesB, 7));
            const __m512i frames = _mm512_sub_epi32 (_mm512_inserti64x4 (_mm512_castsi256_si512 (indicesA), indicesB, 1),
                                                     _mm512_set1_epi32 ((int) base));
            // Frames before the base (positions out of order) turn into large unsigned values.
            const bool fits = _mm512_cmpgt_epu32_mask (frames, spread) == 0;
            if (base < 0 || ! fits || base * channels + 31 > lastFloat)
            {
                if (gathers)
                    readGathered<nearest, channels> (data, lastIndex, positions + i, left + i, right + i);
                else
                    readFrameByFrame<nearest, channels> (data, lastIndex, positions + i, left + i, right + i, 16);
                continue;
            }

            __m512 fractions = _mm512_setzero_ps();
            if constexpr (! nearest)
            {
                const __m256 fractionsA = _mm512_cvtpd_ps (_mm512_sub_pd (positionsA, _mm512_cvtepi32_pd (indicesA)));
                const __m256 fractionsB = _mm512_cvtpd_ps (_mm512_sub_pd (positionsB, _mm512_cvtepi32_pd (indicesB)));
                fractions = _mm512_insertf32x8 (_mm512_castps256_ps512 (fractionsA), fractionsB, 1);
            }
            const float* const window = data + base * channels;
            const __m512 low = _mm512_loadu_ps (window), high = _mm512_loadu_ps (window + 16);
            const __m512i offsets = channels == 2 ? _mm512_add_epi32 (frames, frames) : frames;
            _mm512_storeu_ps (left + i, pickSide<nearest, channels> (low, high, offsets, fractions));
            if constexpr (channels == 2)
                _mm512_storeu_ps (right + i, pickSide<nearest, channels> (low, high, _mm512_add_epi32 (offsets, _mm512_set1_epi32 (1)), fractions));
        }
    }

    bool processorHasWindows() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl")
            && __builtin_cpu_supports ("avx512bw");
    }

    // Chosen while the program starts, so that the audio thread only reads it.
    const bool windows = processorHasWindows();
#else
    constexpr bool windows = false;

    template <bool nearest, int channels>
    void readInWindows (const float* data, std::int64_t lastIndex, const double* positions, float* left, float* right,
                        int count) noexcept
    {
        readFrameByFrame<nearest, channels> (data, lastIndex, positions, left, right, count);
    }
#endif

    template <int channels>
    void readFrames (bool nearest, const float* data, std::int64_t lastIndex, const double* positions,
                     float* left, float* right, int count) noexcept
    {
        if (! windows)
            nearest ? readFrameByFrame<true, channels> (data, lastIndex, positions, left, right, count)
                    : readFrameByFrame<false, channels> (data, lastIndex, positions, left, right, count);
        else
            nearest ? readInWindows<true, channels> (data, lastIndex, positions, left, right, count)
                    : readInWindows<false, channels> (data, lastIndex, positions, left, right, count);
    }
}

bool hasFrameWindows() noexcept
{
    return windows;
}

double frameWindowsReach (int channels) noexcept
{
    // Sixteen positions whose steps stay below this lie within one window.
    return channels == 2 ? 14.0 / 16.0 : 30.0 / 16.0;
}

void readMonoFrames (bool nearest, const float* data, std::int64_t lastIndex, const double* positions,
                     float* values, int count) noexcept
{
    readFrames<1> (nearest, data, lastIndex, positions, values, values, count);   // one side only
}

void readStereoFrames (bool nearest, const float* data, std::int64_t lastIndex, const double* positions,
                       float* left, float* right, int count) noexcept
{
    readFrames<2> (nearest, data, lastIndex, positions, left, right, count);
}

} // namespace engine
