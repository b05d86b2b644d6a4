#include "engine/AmigaOutputFilter.h"

#include <cmath>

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

void AmigaOutputFilter::process (float* left, float* right, int count) noexcept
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

    // One non-finite input would otherwise stay in the feedback and silence every later block.
    for (auto& side : sides)
        if (! std::isfinite (side.highPass + side.lowPass + side.x1 + side.x2 + side.y1 + side.y2))
            side = Side {};
}

} // namespace engine
