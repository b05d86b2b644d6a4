#include "engine/InlineMath.h"
#include "engine/VectorClones.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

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
    // the same bits, at twice the width where the processor has 512-bit vectors. Written out
    // rather than left to the compiler, for what it would not find: the table read by permutes
    // instead of one load a lane, and of the sine's two polynomials only the one its quadrants
    // need where eight values share their quadrants' parity (as an LFO's do most of a turn).

    /** Whether every value of a block lies where the in-line form covers it. */
    template <bool (*covers) (float)>
    [[gnu::always_inline]] inline bool coversAll (const float* values, int count) noexcept
    {
        int outside = 0;   // counted rather than and-ed, so that the loop vectorises
        for (int k = 0; k < count; ++k)
            outside += covers (values[k]) ? 0 : 1;
        return outside == 0;
    }

    #define QUOR_WIDE QUOR_TARGET_WIDE

    QUOR_WIDE inline __m512d exp2Eight (__m256 x, const __m512d* table) noexcept
    {
        const __m512d shift = _mm512_set1_pd (0x1.8p+52 / 32.0);
        const __m512d xd = _mm512_cvtps_pd (x);
        __m512d kd = _mm512_add_pd (xd, shift);
        const __m512i ki = _mm512_castpd_si512 (kd);
        kd = _mm512_sub_pd (kd, shift);
        const __m512d r = _mm512_sub_pd (xd, kd);

        const __m512d lower = _mm512_permutex2var_pd (table[0], ki, table[1]), upper = _mm512_permutex2var_pd (table[2], ki, table[3]);
        const __m512d entry = _mm512_mask_blend_pd (_mm512_test_epi64_mask (ki, _mm512_set1_epi64 (16)), lower, upper);
        const __m512d s = _mm512_castsi512_pd (_mm512_add_epi64 (_mm512_castpd_si512 (entry), _mm512_slli_epi64 (ki, 47)));
        const __m512d z = _mm512_fmadd_pd (_mm512_set1_pd (0x1.c6af84b912394p-5), r, _mm512_set1_pd (0x1.ebfce50fac4f3p-3));
        const __m512d r2 = _mm512_mul_pd (r, r);
        __m512d y = _mm512_fmadd_pd (_mm512_set1_pd (0x1.62e42ff0c52d6p-1), r, _mm512_set1_pd (1.0));
        y = _mm512_fmadd_pd (z, r2, y);
        return _mm512_mul_pd (y, s);
    }

    QUOR_WIDE void exp2Fused512 (float* values, int count) noexcept
    {
        if (! coversAll<exp2Covers> (values, count))
        {
            for (int k = 0; k < count; ++k)
                values[k] = exp2<true> (values[k]);
            return;
        }
        __m512d table[4];
        for (int t = 0; t < 4; ++t)
            table[t] = _mm512_castsi512_pd (_mm512_loadu_si512 (exp2Table + 8 * t));
        int k = 0;
        for (; k + 8 <= count; k += 8)
            _mm256_storeu_ps (values + k, _mm512_cvtpd_ps (exp2Eight (_mm256_loadu_ps (values + k), table)));
        for (; k < count; ++k)
            values[k] = exp2Covered<true> (values[k]);
    }

    QUOR_WIDE inline __m256 sinEight (__m256 y) noexcept
    {
        const auto& t = sinePolynomials;
        const __m256i top = _mm256_and_si256 (_mm256_srli_epi32 (_mm256_castps_si256 (y), 20), _mm256_set1_epi32 (0x7ff));
        const __m512d x = _mm512_cvtps_pd (y);
        const __m512d r = _mm512_mul_pd (x, _mm512_set1_pd (0x1.45f306dc9c883p+23));
        const __m256i reduces = _mm256_cmpgt_epi32 (top, _mm256_set1_epi32 (0x3f4 - 1));
        const __m256i n = _mm256_and_si256 (_mm256_srai_epi32 (_mm256_add_epi32 (_mm512_cvttpd_epi32 (r), _mm256_set1_epi32 (0x800000)), 24),
                                            reduces);
        const __m512d reduced = _mm512_fmadd_pd (_mm512_xor_pd (_mm512_cvtepi32_pd (n), _mm512_set1_pd (-0.0)),
                                                 _mm512_set1_pd (0x1.921fb54442d18p0), x);
        const __m512d x2 = _mm512_mul_pd (reduced, reduced);
        const __mmask8 odd = _mm256_test_epi32_mask (n, _mm256_set1_epi32 (1));

        __m512d sine = _mm512_setzero_pd(), cosine = _mm512_setzero_pd();
        if (odd != 0xff)
        {
            const __m512d x3 = _mm512_mul_pd (reduced, x2);
            const __m512d s1 = _mm512_fmadd_pd (x2, _mm512_set1_pd (t.s3), _mm512_set1_pd (t.s2));
            const __m512d x7 = _mm512_mul_pd (x3, x2);
            sine = _mm512_fmadd_pd (x7, s1, _mm512_fmadd_pd (x3, _mm512_set1_pd (t.s1), reduced));
        }
        if (odd != 0)
        {
            const __m512d x4 = _mm512_mul_pd (x2, x2);
            const __m512d c2 = _mm512_fmadd_pd (x2, _mm512_set1_pd (t.c4), _mm512_set1_pd (t.c3));
            const __m512d c1 = _mm512_fmadd_pd (x2, _mm512_set1_pd (t.c1), _mm512_set1_pd (t.c0));
            const __m512d x6 = _mm512_mul_pd (x4, x2);
            cosine = _mm512_fmadd_pd (x6, c2, _mm512_fmadd_pd (x4, _mm512_set1_pd (t.c2), c1));
        }
        const __m512i chosen = _mm512_castpd_si512 (_mm512_mask_blend_pd (odd, sine, cosine));
        const __m512i sign = _mm512_slli_epi64 (_mm512_cvtepi32_epi64 (_mm256_and_si256 (n, _mm256_set1_epi32 (2))), 62);
        const __m256 result = _mm512_cvtpd_ps (_mm512_castsi512_pd (_mm512_xor_si512 (chosen, sign)));
        const __mmask8 tiny = _mm256_cmpgt_epi32_mask (_mm256_set1_epi32 (0x398), top);
        return _mm256_mask_blend_ps (tiny, result, y);
    }

    QUOR_WIDE void sinFused512 (float* values, int count) noexcept
    {
        if (! coversAll<sinCovers> (values, count))
        {
            for (int k = 0; k < count; ++k)
                values[k] = sin<true> (values[k]);
            return;
        }
        int k = 0;
        for (; k + 8 <= count; k += 8)
            _mm256_storeu_ps (values + k, sinEight (_mm256_loadu_ps (values + k)));
        for (; k < count; ++k)
            values[k] = sinCovered<true> (values[k]);
    }

    #undef QUOR_WIDE

    // Read once while the program starts (before the form is chosen and checked below).
    const bool wideVectors = processorHasAvx512() && processorHasAvx2Fma();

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
        if (canFuse && processorHasAvx2Fma() && matchesLibrary (Form::fused))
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
