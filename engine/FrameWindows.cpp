#include "engine/FrameWindows.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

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
    /** The fractions of sixteen positions (two vectors of eight) past their frames, as floats. */
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 fractionsPast (__m512d positionsA, __m512d positionsB, __m256i indicesA,
                                                                             __m256i indicesB) noexcept
    {
        const __m256 fractionsA = _mm512_cvtpd_ps (_mm512_sub_pd (positionsA, _mm512_cvtepi32_pd (indicesA)));
        const __m256 fractionsB = _mm512_cvtpd_ps (_mm512_sub_pd (positionsB, _mm512_cvtepi32_pd (indicesB)));
        return _mm512_insertf32x8 (_mm512_castps256_ps512 (fractionsA), fractionsB, 1);
    }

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
            fractions = fractionsPast (positionsA, positionsB, indicesA, indicesB);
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

    /** The floats at offsets (below 64) of a window of 64 in four vectors. */
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 pickWide (__m512 a, __m512 b, __m512 c, __m512 d, __m512i offsets) noexcept
    {
        const __mmask16 upper = _mm512_test_epi32_mask (offsets, _mm512_set1_epi32 (32));
        return _mm512_mask_blend_ps (upper, _mm512_permutex2var_ps (a, offsets, b), _mm512_permutex2var_ps (c, offsets, d));
    }

    /** Sixteen values of a one-channel sample from a window of 64 floats: the floats at offsets
        (below 64), interpolated towards the next. */
    template <bool nearest>
    __attribute__ ((target ("arch=x86-64-v4"))) inline void readWideWindow (const float* window, const double* positions, __m256i indicesA,
                                                                            __m256i indicesB, __m512i offsets, float* values) noexcept
    {
        const __m512 a = _mm512_loadu_ps (window), b = _mm512_loadu_ps (window + 16);
        const __m512 c = _mm512_loadu_ps (window + 32), d = _mm512_loadu_ps (window + 48);
        const __m512 f0 = pickWide (a, b, c, d, offsets);
        if constexpr (nearest)
        {
            _mm512_storeu_ps (values, f0);
            return;
        }
        const __m512 f1 = pickWide (a, b, c, d, _mm512_add_epi32 (offsets, _mm512_set1_epi32 (1)));
        const __m512d positionsA = _mm512_loadu_pd (positions), positionsB = _mm512_loadu_pd (positions + 8);
        const __m512 fractions = fractionsPast (positionsA, positionsB, indicesA, indicesB);
        _mm512_storeu_ps (values, _mm512_add_ps (f0, _mm512_mul_ps (_mm512_sub_ps (f1, f0), fractions)));
    }

    /** Four frames of a two-channel sample, each with the one after it: l0 r0 l1 r1 a frame. */
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 fourFramePairs (const float* data, const std::int32_t* frames) noexcept
    {
        __m512 v = _mm512_castps128_ps512 (_mm_loadu_ps (data + 2 * (std::int64_t) frames[0]));
        v = _mm512_insertf32x4 (v, _mm_loadu_ps (data + 2 * (std::int64_t) frames[1]), 1);
        v = _mm512_insertf32x4 (v, _mm_loadu_ps (data + 2 * (std::int64_t) frames[2]), 2);
        return _mm512_insertf32x4 (v, _mm_loadu_ps (data + 2 * (std::int64_t) frames[3]), 3);
    }

    /** Sixteen positions' values of a two-channel sample, each frame with the one after it in
        one 16-byte load, for groups whose frames lie too far apart for a window: every frame
        index and the next must lie within the sample (0 <= index < lastIndex). */
    __attribute__ ((target ("arch=x86-64-v4"))) inline void readFramePairs (const float* data, const double* positions, __m256i indicesA,
                                                                           __m256i indicesB, float* left, float* right) noexcept
    {
        alignas (64) std::int32_t frames[16];
        _mm256_store_si256 ((__m256i*) frames, indicesA);
        _mm256_store_si256 ((__m256i*) (frames + 8), indicesB);
        const __m512 a = fourFramePairs (data, frames), b = fourFramePairs (data, frames + 4);
        const __m512 c = fourFramePairs (data, frames + 8), d = fourFramePairs (data, frames + 12);
        // The first frame's sides of eight positions (left in the lower half, right in the upper),
        // then the next frame's.
        const __m512i firsts = _mm512_setr_epi32 (0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29);
        const __m512i nexts = _mm512_setr_epi32 (2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31);
        const __m512 firstsLow = _mm512_permutex2var_ps (a, firsts, b), nextsLow = _mm512_permutex2var_ps (a, nexts, b);
        const __m512 firstsHigh = _mm512_permutex2var_ps (c, firsts, d), nextsHigh = _mm512_permutex2var_ps (c, nexts, d);
        const __m512 l0 = _mm512_shuffle_f32x4 (firstsLow, firstsHigh, 0x44), r0 = _mm512_shuffle_f32x4 (firstsLow, firstsHigh, 0xee);
        const __m512 l1 = _mm512_shuffle_f32x4 (nextsLow, nextsHigh, 0x44), r1 = _mm512_shuffle_f32x4 (nextsLow, nextsHigh, 0xee);

        const __m512d positionsA = _mm512_loadu_pd (positions), positionsB = _mm512_loadu_pd (positions + 8);
        const __m512 fractions = fractionsPast (positionsA, positionsB, indicesA, indicesB);
        _mm512_storeu_ps (left, _mm512_add_ps (l0, _mm512_mul_ps (_mm512_sub_ps (l1, l0), fractions)));
        _mm512_storeu_ps (right, _mm512_add_ps (r0, _mm512_mul_ps (_mm512_sub_ps (r1, r0), fractions)));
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
                if constexpr (channels == 1)
                {
                    // Frames up to twice as far apart: a window of 64 floats, picked from its
                    // halves.
                    if (base >= 0 && _mm512_cmpgt_epu32_mask (frames, _mm512_set1_epi32 (64 - reach)) == 0 && base + 63 <= lastFloat)
                    {
                        readWideWindow<nearest> (data + base, positions + i, indicesA, indicesB, frames, left + i);
                        continue;
                    }
                }
                if constexpr (channels == 2 && ! nearest)
                {
                    const __m512i all = _mm512_inserti64x4 (_mm512_castsi256_si512 (indicesA), indicesB, 1);
                    const __m512i below = _mm512_set1_epi32 ((int) std::min<std::int64_t> (lastIndex, 2147483647));
                    if (gathers && _mm512_cmplt_epi32_mask (all, _mm512_setzero_si512()) == 0
                        && _mm512_cmpge_epi32_mask (all, below) == 0)
                    {
                        readFramePairs (data, positions + i, indicesA, indicesB, left + i, right + i);
                        continue;
                    }
                }
                if (gathers)
                    readGathered<nearest, channels> (data, lastIndex, positions + i, left + i, right + i);
                else
                    readFrameByFrame<nearest, channels> (data, lastIndex, positions + i, left + i, right + i, 16);
                continue;
            }

            __m512 fractions = _mm512_setzero_ps();
            if constexpr (! nearest)
            {
                fractions = fractionsPast (positionsA, positionsB, indicesA, indicesB);
            }
            const float* const window = data + base * channels;
            const __m512 low = _mm512_loadu_ps (window), high = _mm512_loadu_ps (window + 16);
            const __m512i offsets = channels == 2 ? _mm512_add_epi32 (frames, frames) : frames;
            _mm512_storeu_ps (left + i, pickSide<nearest, channels> (low, high, offsets, fractions));
            if constexpr (channels == 2)
                _mm512_storeu_ps (right + i, pickSide<nearest, channels> (low, high, _mm512_add_epi32 (offsets, _mm512_set1_epi32 (1)), fractions));
        }
    }

    /** Adds gain * frame * pan to one side's sixteen samples. */
    __attribute__ ((target ("arch=x86-64-v4"))) inline void addScaled (float* out, __m512 scaled, __m512 pan) noexcept
    {
        if (out != nullptr)
            _mm512_storeu_ps (out, _mm512_add_ps (_mm512_loadu_ps (out), _mm512_mul_ps (scaled, pan)));
    }

    /** Eight positions start + lanes * steps, as the reader's positions are worked out (the
        product is exact). */
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512d monoPositions (__m512d start, __m512d lanes, __m512d steps) noexcept
    {
        return _mm512_add_pd (start, _mm512_mul_pd (lanes, steps));
    }

    /** Sixteen values of a one-channel sample at positions (two vectors of eight) whose frames
        lie within 0 .. lastIndex: the frame at each, interpolated towards the next (clamped to
        lastIndex) unless nearest. From the window of 32 floats at the lower of the first and the
        last frame, where they all lie within it, else gathered. */
    template <bool nearest>
    __attribute__ ((target ("arch=x86-64-v4"))) inline __m512 monoValues (const float* data, std::int64_t lastIndex, const __m512d* positions,
                                                                          const __m256i* indices) noexcept
    {
        constexpr int reach = nearest ? 1 : 2;
        const __m512i all = _mm512_inserti64x4 (_mm512_castsi256_si512 (indices[0]), indices[1], 1);
        const std::int64_t base = std::min (_mm256_extract_epi32 (indices[0], 0), _mm256_extract_epi32 (indices[1], 7));
        const __m512i frames = _mm512_sub_epi32 (all, _mm512_set1_epi32 ((int) base));
        const __m512 fractions = nearest ? _mm512_setzero_ps() : fractionsPast (positions[0], positions[1], indices[0], indices[1]);
        if (base + 31 <= lastIndex && _mm512_cmpgt_epu32_mask (frames, _mm512_set1_epi32 (32 - reach)) == 0)
            return pickSide<nearest, 1> (_mm512_loadu_ps (data + base), _mm512_loadu_ps (data + base + 16), frames, fractions);
        const __m512 f0 = _mm512_i32gather_ps (all, data, 4);
        if constexpr (nearest)
            return f0;
        const __m512i next = _mm512_min_epi32 (_mm512_add_epi32 (all, _mm512_set1_epi32 (1)), _mm512_set1_epi32 ((int) lastIndex));
        const __m512 f1 = _mm512_i32gather_ps (next, data, 4);
        return _mm512_add_ps (f0, _mm512_mul_ps (_mm512_sub_ps (f1, f0), fractions));
    }

    /** Adds gain * frame * pan to each side's sixteen samples at an offset. */
    struct MixFrames
    {
        __m512 gains, pansLeft, pansRight;
        float* left;
        float* right;

        __attribute__ ((target ("arch=x86-64-v4"))) void operator() (int k, __m512 values) const noexcept
        {
            const __m512 scaled = _mm512_mul_ps (gains, values);
            addScaled (left == nullptr ? nullptr : left + k, scaled, pansLeft);
            addScaled (right == nullptr ? nullptr : right + k, scaled, pansRight);
        }
    };

    /** Stores sixteen frames at an offset. */
    struct StoreFrames
    {
        float* values;

        __attribute__ ((target ("arch=x86-64-v4"))) void operator() (int k, __m512 frames) const noexcept
        {
            _mm512_storeu_ps (values + k, frames);
        }
    };

    /** The values of a one-channel sample at the positions pos + k * step (as monoValues reads
        them; each within 0 .. lastIndex, and so the next frame too unless nearest), sixteen at a
        time, handed to use with their offset k. Returns the samples handed: count without its
        remainder after groups of sixteen. */
    template <bool nearest, typename Use>
    __attribute__ ((target ("arch=x86-64-v4"))) inline int monoWide (const float* data, std::int64_t lastIndex, double pos,
                                                                     double step, int count, const Use& use) noexcept
    {
        constexpr int reach = nearest ? 1 : 2;
        const __m512d start = _mm512_set1_pd (pos), steps = _mm512_set1_pd (step), eight = _mm512_set1_pd (8.0);
        __m512d lanes[4];
        lanes[0] = _mm512_setr_pd (0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
        for (int i = 1; i < 4; ++i)
            lanes[i] = _mm512_add_pd (lanes[i - 1], eight);
        const __m512d thirtyTwo = _mm512_set1_pd (32.0);

        // Steps below a frame keep 32 positions' frames (and the next) within one window of 32
        // floats; longer ones take sixteen at a time, each from its own window.
        int k = 0;
        for (; std::abs (step) <= 30.0 / 31.0 && k + 32 <= count; k += 32)
        {
            __m512d positions[4];
            __m256i indices[4];
            for (int i = 0; i < 4; ++i)
            {
                positions[i] = monoPositions (start, lanes[i], steps);
                indices[i] = _mm512_cvttpd_epi32 (positions[i]);
                lanes[i] = _mm512_add_pd (lanes[i], thirtyTwo);
            }
            const std::int64_t base = std::min (_mm256_extract_epi32 (indices[0], 0), _mm256_extract_epi32 (indices[3], 7));
            const __m512i low = _mm512_sub_epi32 (_mm512_inserti64x4 (_mm512_castsi256_si512 (indices[0]), indices[1], 1),
                                                  _mm512_set1_epi32 ((int) base));
            const __m512i high = _mm512_sub_epi32 (_mm512_inserti64x4 (_mm512_castsi256_si512 (indices[2]), indices[3], 1),
                                                   _mm512_set1_epi32 ((int) base));
            const __m512i spread = _mm512_set1_epi32 (32 - reach);
            if (base + 31 <= lastIndex && (_mm512_cmpgt_epu32_mask (low, spread) | _mm512_cmpgt_epu32_mask (high, spread)) == 0)
            {
                const __m512 windowLow = _mm512_loadu_ps (data + base), windowHigh = _mm512_loadu_ps (data + base + 16);
                const __m512 fractionsLow = nearest ? _mm512_setzero_ps() : fractionsPast (positions[0], positions[1], indices[0], indices[1]);
                const __m512 fractionsHigh = nearest ? _mm512_setzero_ps() : fractionsPast (positions[2], positions[3], indices[2], indices[3]);
                use (k, pickSide<nearest, 1> (windowLow, windowHigh, low, fractionsLow));
                use (k + 16, pickSide<nearest, 1> (windowLow, windowHigh, high, fractionsHigh));
            }
            else
            {
                use (k, monoValues<nearest> (data, lastIndex, positions, indices));
                use (k + 16, monoValues<nearest> (data, lastIndex, positions + 2, indices + 2));
            }
        }
        for (; k + 16 <= count; k += 16)
        {
            const __m512d positions[2] { monoPositions (start, lanes[0], steps), monoPositions (start, lanes[1], steps) };
            const __m256i indices[2] { _mm512_cvttpd_epi32 (positions[0]), _mm512_cvttpd_epi32 (positions[1]) };
            use (k, monoValues<nearest> (data, lastIndex, positions, indices));
            lanes[0] = _mm512_add_pd (lanes[0], _mm512_set1_pd (16.0));
            lanes[1] = _mm512_add_pd (lanes[1], _mm512_set1_pd (16.0));
        }
        return k;
    }

    template <bool nearest>
    __attribute__ ((target ("arch=x86-64-v4"))) void mixMonoWide (const float* data, std::int64_t lastIndex, double pos, double step,
                                                                 int count, float gain, float panLeft, float panRight,
                                                                 float* left, float* right) noexcept
    {
        const MixFrames mix { _mm512_set1_ps (gain), _mm512_set1_ps (panLeft), _mm512_set1_ps (panRight), left, right };
        monoWide<nearest> (data, lastIndex, pos, step, count, mix);
    }

    template <bool nearest>
    __attribute__ ((target ("arch=x86-64-v4"))) void readMonoWide (const float* data, std::int64_t lastIndex, double pos, double step,
                                                                  int count, float* values) noexcept
    {
        const int done = monoWide<nearest> (data, lastIndex, pos, step, count, StoreFrames { values });
        if (done < count)
        {
            // The last sixteen again, overlapping the group before: those values come out the
            // same again.
            const __m512d first = _mm512_set1_pd ((double) (count - 16));
            const __m512d lanesA = _mm512_add_pd (first, _mm512_setr_pd (0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0));
            const __m512d lanesB = _mm512_add_pd (lanesA, _mm512_set1_pd (8.0));
            const __m512d start = _mm512_set1_pd (pos), steps = _mm512_set1_pd (step);
            const __m512d positions[2] { monoPositions (start, lanesA, steps), monoPositions (start, lanesB, steps) };
            const __m256i indices[2] { _mm512_cvttpd_epi32 (positions[0]), _mm512_cvttpd_epi32 (positions[1]) };
            _mm512_storeu_ps (values + count - 16, monoValues<nearest> (data, lastIndex, positions, indices));
        }
    }

    __attribute__ ((target ("arch=x86-64-v4"))) bool runningPositionsWide (double pos, double direction, const double* steps, double reach,
                                                                          int count, double* positions, double& end) noexcept
    {
        const auto exponent = std::bit_cast<std::uint64_t> (pos) >> 52;   // pos is positive: no sign bit
        if (! (pos > 0.0) || ! (pos < 2147483648.0) || exponent <= 52)
            return false;
        const double low = std::bit_cast<double> (exponent << 52), high = 2.0 * low;
        const double lastPlace = std::bit_cast<double> ((exponent - 52) << 52);
        // Each position lies within reach of pos, give or take half a last place a step.
        const double margin = reach * 1.0e-12 + 256.0 * lastPlace;
        if (! (reach < 0.5 * low) || ! (pos - reach - margin > low) || ! (pos + reach + margin < high))
            return false;

        // Steps in last places are below 2^51: adding and taking away 1.5 * 2^52 rounds them to
        // whole ones as the sums would (to nearest, half-way cases refused below).
        const __m512d scale = _mm512_set1_pd (direction / lastPlace), whole = _mm512_set1_pd (0x1.8p52);
        const __m512d half = _mm512_set1_pd (0.5), start = _mm512_set1_pd (pos), place = _mm512_set1_pd (lastPlace);
        const __m512i zero = _mm512_setzero_si512(), last = _mm512_set1_epi64 (7);
        __m512d before = _mm512_setzero_pd();   // the multiples of the groups before
        __mmask8 halfway = 0;
        for (int k = 0; k < count; k += 8)
        {
            const __mmask8 lanes = count - k >= 8 ? (__mmask8) 0xff : (__mmask8) ((1u << (count - k)) - 1u);
            // Masked loads and stores only at the end: they would wait for the steps just stored.
            const __m512d given = lanes == 0xff ? _mm512_loadu_pd (steps + k) : _mm512_maskz_loadu_pd (lanes, steps + k);
            const __m512d units = _mm512_mul_pd (given, scale);
            const __m512d multiples = _mm512_sub_pd (_mm512_add_pd (units, whole), whole);
            halfway |= _mm512_cmp_pd_mask (_mm512_abs_pd (_mm512_sub_pd (units, multiples)), half, _CMP_EQ_OQ);
            // Running totals within the group (whole numbers below 2^53: exact in any order).
            __m512d totals = multiples;
            totals = _mm512_add_pd (totals, _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (totals), zero, 7)));
            totals = _mm512_add_pd (totals, _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (totals), zero, 6)));
            totals = _mm512_add_pd (totals, _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (totals), zero, 4)));
            const __m512d preceding = _mm512_add_pd (before, _mm512_sub_pd (totals, multiples));
            const __m512d group = _mm512_add_pd (start, _mm512_mul_pd (preceding, place));
            if (lanes == 0xff)
                _mm512_storeu_pd (positions + k, group);
            else
                _mm512_mask_storeu_pd (positions + k, lanes, group);
            before = _mm512_add_pd (before, _mm512_permutexvar_pd (last, totals));
        }
        if (halfway != 0)
            return false;
        end = pos + _mm512_cvtsd_f64 (before) * lastPlace;
        return true;
    }

    // Chosen while the program starts, so that the audio thread only reads it.
    const bool windows = processorHasAvx512();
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

double frameWindowsReach (int channels, bool nearest) noexcept
{
    if (channels == 2 && ! nearest)
        return std::numeric_limits<double>::infinity();
    // Sixteen positions whose steps stay below this lie within one window (of 64 floats for
    // one channel).
    return channels == 2 ? 14.0 / 16.0 : 60.0 / 16.0;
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

bool readMonoFramesAt (bool nearest, const float* data, std::int64_t lastIndex, double pos, double step, int count, float* values) noexcept
{
    if (! windows || count < 16)
        return false;
#if QUOR_FRAME_WINDOWS
    nearest ? readMonoWide<true> (data, lastIndex, pos, step, count, values)
            : readMonoWide<false> (data, lastIndex, pos, step, count, values);
#endif
    return true;
}

bool mixMonoFrames (bool nearest, const float* data, std::int64_t lastIndex, double pos, double step, int count, float gain,
                    float panLeft, float panRight, float* left, float* right, float& lastValue) noexcept
{
    if (! windows || count < 1)
        return false;
#if QUOR_FRAME_WINDOWS
    nearest ? mixMonoWide<true> (data, lastIndex, pos, step, count, gain, panLeft, panRight, left, right)
            : mixMonoWide<false> (data, lastIndex, pos, step, count, gain, panLeft, panRight, left, right);
#endif
    const auto valueAt = [&] (int k)
    {
        const double position = pos + (double) k * step;
        return nearest ? data[(std::int64_t) position] : frameAt<false, 1> (data, lastIndex, position, 0);
    };
    // The samples after the last whole group of sixteen, one by one.
    for (int k = count / 16 * 16; k < count; ++k)
    {
        const float scaled = gain * valueAt (k);
        if (left != nullptr)
            left[k] += scaled * panLeft;
        if (right != nullptr)
            right[k] += scaled * panRight;
    }
    lastValue = valueAt (count - 1);
    return true;
}

bool runningPositions (double pos, double direction, const double* steps, double reach, int count,
                       double* positions, double& end) noexcept
{
#if QUOR_FRAME_WINDOWS
    return windows && count > 0 && runningPositionsWide (pos, direction, steps, reach, count, positions, end);
#else
    return false;
#endif
}

} // namespace engine
