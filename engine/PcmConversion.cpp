#include "PcmConversion.h"

#include "engine/VectorClones.h"

#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define QUOR_WIDE_CONVERSION 1
#endif

namespace engine
{
namespace
{
#if QUOR_WIDE_CONVERSION
/** The same step eight samples at a time: cvtpd2dq rounds as the framework's magic-number
    rounding does (to nearest, ties to even), the clip and the NaN are masks. */
__attribute__ ((target ("avx2"))) inline __m128i toWriterInts (__m256d s) noexcept
{
    const __m256d scale = _mm256_set1_pd ((double) INT_MAX);
    const __m256d low = _mm256_cmp_pd (s, _mm256_set1_pd (-1.0), _CMP_LE_OQ);
    __m256d v = _mm256_blendv_pd (_mm256_mul_pd (s, scale), _mm256_set1_pd ((double) INT_MIN), low);
    v = _mm256_min_pd (v, scale);                                   // a NaN lane becomes the highest value here...
    v = _mm256_and_pd (v, _mm256_cmp_pd (s, s, _CMP_ORD_Q));        // ...and 0 here
    return _mm256_cvtpd_epi32 (v);
}

/** Eight samples as the integers the framework's writer turns into file samples. */
__attribute__ ((target ("avx2"))) inline __m256i writerInts8 (const float* source) noexcept
{
    return _mm256_set_m128i (toWriterInts (_mm256_cvtps_pd (_mm_loadu_ps (source + 4))),
                             toWriterInts (_mm256_cvtps_pd (_mm_loadu_ps (source))));
}

__attribute__ ((target ("avx2"))) int floatsToWriterIntsWide (const float* source, int* dest, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256 ((__m256i*) (dest + i), writerInts8 (source + i));
    return i;
}

// Chosen while the program starts.
const bool wideConversion = engine::processorHasAvx2Fma();
const bool widestConversion = engine::processorHasAvx512();
#endif
#if QUOR_WIDE_CONVERSION
/** Sixteen 16-bit file samples as the framework's writer makes them: the top halves of its
    integers. The clip and the NaN are taken on the floats, sixteen at a time: the framework gives
    INT_MIN at -1 and below where this gives -INT_MAX, which have the same top half, and the rest
    is the same product rounded the same way. */
__attribute__ ((target ("avx512f"))) inline __m512i pcm16Samples16 (const float* source) noexcept
{
    __m512 s = _mm512_loadu_ps (source);
    s = _mm512_maskz_mov_ps (_mm512_cmp_ps_mask (s, s, _CMP_ORD_Q), s);
    s = _mm512_min_ps (_mm512_max_ps (s, _mm512_set1_ps (-1.0f)), _mm512_set1_ps (1.0f));
    const __m512d scale = _mm512_set1_pd ((double) INT_MAX);
    const __m256i lo = _mm512_cvtpd_epi32 (_mm512_mul_pd (_mm512_cvtps_pd (_mm512_castps512_ps256 (s)), scale));
    const __m256i hi = _mm512_cvtpd_epi32 (_mm512_mul_pd (_mm512_cvtps_pd (_mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (s), 1))), scale));
    return _mm512_srai_epi32 (_mm512_inserti64x4 (_mm512_castsi256_si512 (lo), hi, 1), 16);
}

/** As floatsToPcm16Wide below, sixteen frames at a time. */
__attribute__ ((target ("avx512f,avx512bw"))) int floatsToPcm16Widest (const float* left, const float* right, int channels,
                                                                      char* dest, int count) noexcept
{
    int i = 0;
    if (channels == 2)
    {
        const __m512i pairs = _mm512_broadcast_i32x4 (_mm_setr_epi8 (0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
        for (; i + 16 <= count; i += 16)
        {
            const __m512i l = pcm16Samples16 (left + i);
            const __m512i r = pcm16Samples16 (right + i);
            _mm512_storeu_si512 (dest + 4 * i, _mm512_shuffle_epi8 (_mm512_packs_epi32 (l, r), pairs));
        }
    }
    else
    {
        const __m512i halves = _mm512_setr_epi64 (0, 2, 4, 6, 1, 3, 5, 7);
        for (; i + 16 <= count; i += 16)
        {
            const __m512i l = pcm16Samples16 (left + i);
            const __m512i packed = _mm512_permutexvar_epi64 (halves, _mm512_packs_epi32 (l, l));
            _mm256_storeu_si256 ((__m256i*) (dest + 2 * i), _mm512_castsi512_si256 (packed));
        }
    }
    return i;
}

/** As pcm16Samples16, eight at a time. */
__attribute__ ((target ("avx2"))) inline __m256i pcm16Samples8 (const float* source) noexcept
{
    __m256 s = _mm256_loadu_ps (source);
    s = _mm256_and_ps (s, _mm256_cmp_ps (s, s, _CMP_ORD_Q));
    s = _mm256_min_ps (_mm256_max_ps (s, _mm256_set1_ps (-1.0f)), _mm256_set1_ps (1.0f));
    const __m256d scale = _mm256_set1_pd ((double) INT_MAX);
    const __m128i lo = _mm256_cvtpd_epi32 (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (s)), scale));
    const __m128i hi = _mm256_cvtpd_epi32 (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (s, 1)), scale));
    return _mm256_srai_epi32 (_mm256_set_m128i (hi, lo), 16);
}

/** 16-bit file samples, eight frames at a time, interleaved as a WAV file holds them; returns how
    many frames it wrote. The top half of each integer is the file's sample, as the framework keeps it. */
__attribute__ ((target ("avx2"))) int floatsToPcm16Wide (const float* left, const float* right, int channels, char* dest,
                                                         int count) noexcept
{
    int i = 0;
    if (channels == 2)
    {
        // packs gives each 128-bit half four left then four right samples; the shuffle pairs them.
        const __m256i pairs = _mm256_setr_epi8 (0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                                0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
        for (; i + 8 <= count; i += 8)
        {
            const __m256i l = pcm16Samples8 (left + i);
            const __m256i r = pcm16Samples8 (right + i);
            _mm256_storeu_si256 ((__m256i*) (dest + 4 * i), _mm256_shuffle_epi8 (_mm256_packs_epi32 (l, r), pairs));
        }
    }
    else
    {
        for (; i + 8 <= count; i += 8)
        {
            const __m256i l = pcm16Samples8 (left + i);
            const __m256i packed = _mm256_permute4x64_epi64 (_mm256_packs_epi32 (l, l), 0x08);
            _mm_storeu_si128 ((__m128i*) (dest + 2 * i), _mm256_castsi256_si128 (packed));
        }
    }
    return i;
}
#endif
} // namespace

void floatsToWriterInts (const float* source, int* dest, int count) noexcept
{
    int i = 0;
   #if QUOR_WIDE_CONVERSION
    if (wideConversion)
        i = floatsToWriterIntsWide (source, dest, count);
   #endif
    for (; i < count; ++i)
        dest[i] = floatToWriterInt (source[i]);
}

int floatsToPcm16 (const float* left, const float* right, int channels, char* dest, int count) noexcept
{
    int i = 0;
   #if QUOR_WIDE_CONVERSION
    if (widestConversion)
        i = floatsToPcm16Widest (left, right, channels, dest, count);
    if (wideConversion)
        i += floatsToPcm16Wide (left + i, right + i, channels, dest + (size_t) (i * 2 * channels), count - i);
   #else
    juce::ignoreUnused (left, right, channels, dest, count);
   #endif
    return i;
}
} // namespace engine
