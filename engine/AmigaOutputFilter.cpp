#include "engine/AmigaOutputFilter.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine
{

namespace { constexpr double pi = 3.141592653589793; }

OnePole onePoleCoefficients (double sampleRate, double cutoff) noexcept
{
    if (cutoff >= sampleRate / 2.0)
        cutoff = sampleRate / 2.0 - 1.0;

    const double pole = std::exp (-2.0 * pi * cutoff / sampleRate);
    return { (float) (1.0 - pole), (float) pole };
}

void AmigaOutputFilter::prepare (double newSampleRate, std::uint8_t newModel) noexcept
{
    a500LowPass = newModel == 1 ? 1 : 0;

    const auto lp = onePoleCoefficients (newSampleRate, 4420.971);
    lowPassGain = lp.gain;
    lowPassPole = lp.pole;

    const auto hp = onePoleCoefficients (newSampleRate, newModel == 2 ? 5.319 : 5.128);
    highPassGain = hp.gain;
    highPassPole = hp.pole;

    // Second-order bilinear low-pass of the LED filter (Q about 0.66).
    double fc = 3090.533;
    if (newSampleRate / 2.0 <= fc)
        fc = newSampleRate / 2.0 - 1.0;
    const double k = 1.0 / std::tan (pi * fc / newSampleRate);
    const double c = k * 1.5146351622552918;
    const double n = 1.0 / (c + 1.0 + k * k);
    ledB0 = (float) n;
    ledB1 = (float) (2.0 * n);
    ledA1 = (float) (2.0 * (1.0 - k * k) * n);
    ledA2 = (float) ((1.0 - c + k * k) * n);

    computeBlockForms();
    sides[0] = sides[1] = Side {};
    sampleRate = newSampleRate;
    model = newModel;
}

template <bool lowPass, bool led>
void AmigaOutputFilter::processSide (Side& side, float* samples, int count) const noexcept
{
    auto s = side;
    for (int i = 0; i < count; ++i)
    {
        float x = samples[i];
        s.highPass = highPassPole * s.highPass + highPassGain * x;
        x -= s.highPass;

        if constexpr (lowPass)
        {
            s.lowPass = lowPassGain * x + lowPassPole * s.lowPass;
            x = s.lowPass;
        }

        if constexpr (led)
        {
            const float y = ledB1 * s.x1 + ledB0 * x + ledB0 * s.x2 - ledA1 * s.y1 - ledA2 * s.y2;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        samples[i] = x;
    }
    side = s;
}

template <bool lowPass, bool led>
void AmigaOutputFilter::processBoth (float* left, float* right, int count) noexcept
{
    // Each side's stages feed back on their last output, so one side alone waits on every
    // multiply and add in turn; the two sides side by side fill those waits with each other's
    // work. Lane by lane the arithmetic is the one-side loop's own.
    auto a = sides[0];
    auto b = sides[1];
    for (int i = 0; i < count; ++i)
    {
        float xa = left[i], xb = right[i];
        a.highPass = highPassPole * a.highPass + highPassGain * xa;
        b.highPass = highPassPole * b.highPass + highPassGain * xb;
        xa -= a.highPass;
        xb -= b.highPass;

        if constexpr (lowPass)
        {
            a.lowPass = lowPassGain * xa + lowPassPole * a.lowPass;
            b.lowPass = lowPassGain * xb + lowPassPole * b.lowPass;
            xa = a.lowPass;
            xb = b.lowPass;
        }

        if constexpr (led)
        {
            const float ya = ledB1 * a.x1 + ledB0 * xa + ledB0 * a.x2 - ledA1 * a.y1 - ledA2 * a.y2;
            const float yb = ledB1 * b.x1 + ledB0 * xb + ledB0 * b.x2 - ledA1 * b.y1 - ledA2 * b.y2;
            a.x2 = a.x1;
            b.x2 = b.x1;
            a.x1 = xa;
            b.x1 = xb;
            a.y2 = a.y1;
            b.y2 = b.y1;
            a.y1 = ya;
            b.y1 = yb;
            xa = ya;
            xb = yb;
        }
        left[i] = xa;
        right[i] = xb;
    }
    sides[0] = a;
    sides[1] = b;
}

void AmigaOutputFilter::processSerial (float* left, float* right, int count) noexcept
{
    if (left != nullptr && right != nullptr)
    {
        if (a500LowPass)
            ledOn ? processBoth<true, true> (left, right, count) : processBoth<true, false> (left, right, count);
        else
            ledOn ? processBoth<false, true> (left, right, count) : processBoth<false, false> (left, right, count);
    }
    else
    {
        float* const buffers[2] = { left, right };
        for (int c = 0; c < 2; ++c)
        {
            if (buffers[c] == nullptr)
                continue;
            if (a500LowPass)
                ledOn ? processSide<true, true> (sides[c], buffers[c], count) : processSide<true, false> (sides[c], buffers[c], count);
            else
                ledOn ? processSide<false, true> (sides[c], buffers[c], count) : processSide<false, false> (sides[c], buffers[c], count);
        }
    }
}

namespace
{
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    // The block form. Each block's sums over its inputs wait on no earlier block; only the
    // state terms, added last, do: a few multiply-adds a block where the serial form waits on
    // several operations a sample.
    template <int w> struct Lanes;

    /** A side's state, each value in every lane. */
    template <typename Vector>
    struct VectorState
    {
        Vector highPass, lowPass, x1, x2, y1, y2;
    };

    template <> struct Lanes<8>
    {
        using Vector = float __attribute__ ((vector_size (32)));
        using Unaligned = float __attribute__ ((vector_size (32), aligned (4)));
        using Indices = std::int32_t __attribute__ ((vector_size (32)));
        using State = VectorState<Vector>;
        // Each lane from one, two, four lanes before it (the first lanes from zero).
        static constexpr Indices shifts[3] = { { 8, 0, 1, 2, 3, 4, 5, 6 }, { 8, 8, 0, 1, 2, 3, 4, 5 }, { 8, 8, 8, 8, 0, 1, 2, 3 } };
    };

    template <> struct Lanes<16>
    {
        using Vector = float __attribute__ ((vector_size (64)));
        using Unaligned = float __attribute__ ((vector_size (64), aligned (4)));
        using Indices = std::int32_t __attribute__ ((vector_size (64)));
        using State = VectorState<Vector>;
        static constexpr Indices shifts[4] = { { 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 },
                                               { 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 },
                                               { 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },
                                               { 16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7 } };
    };

    template <int w>
    [[gnu::always_inline]] inline const typename Lanes<w>::Unaligned& at (const float* p) noexcept
    {
        return *reinterpret_cast<const typename Lanes<w>::Unaligned*> (p);
    }

    /** The sums over a block's inputs, each times its column, for the output and for the state
        at the end. Partial sums keep the chains of additions short. */
    template <int w>
    [[gnu::always_inline]] inline void sumInputs (const float* inputs, const AmigaOutputFilter::BlockForm& form,
                                                  typename Lanes<w>::Vector& out, typename Lanes<w>::Vector& end) noexcept
    {
        typename Lanes<w>::Vector outs[4], ends[2];
        #pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            outs[j] = inputs[j] * at<w> (form.inputs[j]);
        #pragma GCC unroll 2
        for (int j = 0; j < 2; ++j)
            ends[j] = inputs[j] * at<w> (form.endInputs[j]);
        #pragma GCC unroll 16
        for (int j = 4; j < w; ++j)
            outs[j % 4] += inputs[j] * at<w> (form.inputs[j]);
        #pragma GCC unroll 16
        for (int j = 2; j < w; ++j)
            ends[j % 2] += inputs[j] * at<w> (form.endInputs[j]);
        out = (outs[0] + outs[1]) + (outs[2] + outs[3]);
        end = ends[0] + ends[1];
    }

    /** A one-pole stage over a block: each lane takes in the lanes one, then two, then four
        (then eight) before it, each times the pole to that power; the previous block's last
        value comes in last. */
    template <int w>
    [[gnu::always_inline]] inline void onePole (typename Lanes<w>::Vector& z, typename Lanes<w>::Vector& state,
                                                const AmigaOutputFilter::OnePoleBlock& stage) noexcept
    {
        using Vector = typename Lanes<w>::Vector;
        z *= stage.steps[0];
        #pragma GCC unroll 4
        for (int i = 0; i < (w == 8 ? 3 : 4); ++i)
            z += stage.steps[i + 1] * __builtin_shuffle (z, Vector {}, Lanes<w>::shifts[i]);
        z += state * at<w> (stage.state);
        z += state;
        state = __builtin_shuffle (z, typename Lanes<w>::Indices {} + (w - 1));
    }

    /** Without the LED filter: the one-poles in turn. */
    template <int w, bool lowPass>
    [[gnu::always_inline]] inline void filterBlock (const AmigaOutputFilter::OnePoleBlock& highPass,
                                                    const AmigaOutputFilter::OnePoleBlock& lowPassStage,
                                                    typename Lanes<w>::State& s, float* samples) noexcept
    {
        using Vector = typename Lanes<w>::Vector;
        const Vector x = at<w> (samples);
        Vector removed = x;
        onePole<w> (removed, s.highPass, highPass);
        Vector y = x - removed;
        if constexpr (lowPass)
            onePole<w> (y, s.lowPass, lowPassStage);
        std::memcpy (samples, &y, sizeof y);
    }

    /** With the LED filter, all stages as one sum. */
    template <int w, bool lowPass>
    [[gnu::always_inline]] inline void filterBlock (const AmigaOutputFilter::BlockForm& form, typename Lanes<w>::State& s,
                                                    float* samples) noexcept
    {
        using Vector = typename Lanes<w>::Vector;
        using Indices = typename Lanes<w>::Indices;

        Vector y, end;
        sumInputs<w> (samples, form, y, end);

        y += s.highPass * at<w> (form.states[0]);
        end += s.highPass * at<w> (form.endStates[0]);
        end += s.highPass;
        if constexpr (lowPass)
        {
            y += s.lowPass * at<w> (form.states[1]);
            end += s.lowPass * at<w> (form.endStates[1]);
        }
        y += (s.x1 * at<w> (form.states[2]) + s.x2 * at<w> (form.states[3]))
           + (s.y1 * at<w> (form.states[4]) + s.y2 * at<w> (form.states[5]));

        s.highPass = __builtin_shuffle (end, Indices {});
        if constexpr (lowPass)
            s.lowPass = __builtin_shuffle (end, Indices {} + 1);
        s.x1 = __builtin_shuffle (end, Indices {} + 2);
        s.x2 = __builtin_shuffle (end, Indices {} + 3);
        s.y1 = __builtin_shuffle (y, Indices {} + (w - 1));
        s.y2 = __builtin_shuffle (y, Indices {} + (w - 2));
        std::memcpy (samples, &y, sizeof y);
    }

    /** Filters whole blocks of both sides, left and right in turn so that each fills the
        other's waits. */
    template <int w, bool lowPass, bool led>
    [[gnu::always_inline]] inline void filterBlocks (const AmigaOutputFilter::Blocks& form, AmigaOutputFilter::Side* sides,
                                                     float* left, float* right, int blocks) noexcept
    {
        using Vector = typename Lanes<w>::Vector;
        typename Lanes<w>::State states[2];
        for (int c = 0; c < 2; ++c)
        {
            const auto& side = sides[c];
            states[c] = { Vector {} + side.highPass, Vector {} + side.lowPass, Vector {} + side.x1,
                          Vector {} + side.x2, Vector {} + side.y1, Vector {} + side.y2 };
        }

        for (int b = 0; b < blocks; ++b)
        {
            if constexpr (led)
            {
                filterBlock<w, lowPass> (form.led, states[0], left + b * w);
                filterBlock<w, lowPass> (form.led, states[1], right + b * w);
            }
            else
            {
                filterBlock<w, lowPass> (form.highPass, form.lowPass, states[0], left + b * w);
                filterBlock<w, lowPass> (form.highPass, form.lowPass, states[1], right + b * w);
            }
        }

        for (int c = 0; c < 2; ++c)
        {
            const auto& s = states[c];
            sides[c] = { s.lowPass[0], s.highPass[0], s.x1[0], s.x2[0], s.y1[0], s.y2[0] };
        }
    }

    template <int w>
    [[gnu::always_inline]] inline void filterBlocksFor (bool lowPass, bool led, const AmigaOutputFilter::Blocks& form,
                                                        AmigaOutputFilter::Side* sides, float* left, float* right, int blocks) noexcept
    {
        if (lowPass)
            led ? filterBlocks<w, true, true> (form, sides, left, right, blocks) : filterBlocks<w, true, false> (form, sides, left, right, blocks);
        else
            led ? filterBlocks<w, false, true> (form, sides, left, right, blocks) : filterBlocks<w, false, false> (form, sides, left, right, blocks);
    }

    __attribute__ ((target ("avx2,fma"))) void filterBlocks8 (bool lowPass, bool led, const AmigaOutputFilter::Blocks& form,
                                                              AmigaOutputFilter::Side* sides, float* left, float* right, int blocks) noexcept
    {
        filterBlocksFor<8> (lowPass, led, form, sides, left, right, blocks);
    }

    QUOR_TARGET_WIDE void filterBlocks16 (bool lowPass, bool led, const AmigaOutputFilter::Blocks& form,
                                          AmigaOutputFilter::Side* sides, float* left, float* right, int blocks) noexcept
    {
        filterBlocksFor<16> (lowPass, led, form, sides, left, right, blocks);
    }

    /** Samples a block holds on this processor, 0 where it has no fused multiply-add. Read
        while the program starts, so that the audio thread only reads it. */
    const int widest = ! processorHasAvx2Fma() ? 0 : processorHasAvx512() ? 16 : 8;
#else
    constexpr int widest = 0;
#endif

    /** The serial form's stages with the LED filter, in double precision, from which the block
        form's sums are found. */
    struct ExactSide
    {
        double highPass = 0.0, lowPass = 0.0, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        double step (const AmigaOutputFilter& f, double x) noexcept
        {
            highPass = (double) f.highPassPole * highPass + (double) f.highPassGain * x;
            x -= highPass;
            if (f.a500LowPass != 0)
            {
                lowPass = (double) f.lowPassGain * x + (double) f.lowPassPole * lowPass;
                x = lowPass;
            }
            const double y = (double) f.ledB1 * x1 + (double) f.ledB0 * x + (double) f.ledB0 * x2
                           - (double) f.ledA1 * y1 - (double) f.ledA2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
}

void AmigaOutputFilter::computeBlockForms() noexcept
{
    // From the coefficients as the serial form rounds them, so that both forms are the one
    // filter and differ only in how their sums round.
    const auto onePole = [] (float gain, float pole, OnePoleBlock& stage)
    {
        stage.steps[0] = gain;
        double power = (double) pole;
        for (int i = 1; i < 5; ++i, power *= power)
            stage.steps[i] = (float) power;
        power = 1.0;
        for (auto& value : stage.state)
            value = (float) ((power *= (double) pole) - 1.0);   // the state itself is added apart
    };
    onePole (highPassGain, highPassPole, blocks.highPass);
    onePole (lowPassGain, lowPassPole, blocks.lowPass);

    const int w = std::max (blockLanes, 1);
    auto& form = blocks.led;
    form = BlockForm {};
    const auto run = [&] (ExactSide side, int input, float* out, float* end)
    {
        const double highPassBefore = side.highPass;
        for (int k = 0; k < w; ++k)
            out[k] = (float) side.step (*this, k == input ? 1.0 : 0.0);
        // What the high-pass state adds to the state at the end is kept as its difference
        // from the state itself, added apart: its pole to the block's length, close to 1,
        // would otherwise round by as much as the block changes the state.
        const double ends[4] = { side.highPass, side.lowPass, side.x1, side.x2 };
        if (end != nullptr)
            for (int i = 0; i < 4; ++i)
                end[i] = (float) (ends[i] - highPassBefore);
    };
    for (int j = 0; j < w; ++j)
        run (ExactSide {}, j, form.inputs[j], form.endInputs[j]);

    double ExactSide::* const members[6] = { &ExactSide::highPass, &ExactSide::lowPass, &ExactSide::x1,
                                             &ExactSide::x2, &ExactSide::y1, &ExactSide::y2 };
    for (int s = 0; s < 6; ++s)
    {
        ExactSide side;
        side.*members[s] = 1.0;
        run (side, -1, form.states[s], s < 2 ? form.endStates[s] : nullptr);
    }
}

int AmigaOutputFilter::widestBlock() noexcept
{
    return widest;
}

void AmigaOutputFilter::setBlockLanes (int lanes) noexcept
{
    blockLanes = lanes >= 16 && widest >= 16 ? 16 : lanes >= 8 && widest >= 8 ? 8 : 0;
    computeBlockForms();
}

void AmigaOutputFilter::process (float* left, float* right, int count) noexcept
{
    if (! exactArithmetic && blockLanes > 0 && left != nullptr && right != nullptr && count >= blockLanes)
    {
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
        if (blockLanes == 16)
            filterBlocks16 (a500LowPass != 0, ledOn != 0, blocks, sides, left, right, count / blockLanes);
        else
            filterBlocks8 (a500LowPass != 0, ledOn != 0, blocks, sides, left, right, count / blockLanes);
        const int done = count / blockLanes * blockLanes;
        processSerial (left + done, right + done, count - done);
#endif
    }
    else
    {
        processSerial (left, right, count);
    }

    // One non-finite input would otherwise stay in the feedback and silence every later block.
    for (auto& side : sides)
        if (! std::isfinite (side.highPass + side.lowPass + side.x1 + side.x2 + side.y1 + side.y2))
            side = Side {};
}

} // namespace engine
