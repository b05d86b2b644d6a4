/*
 * Measures how much the spectrum grows from one analysis frame to the next and picks the peaks of
 * that curve as onsets. detectOnsets() builds the curve from windowed FFTs, smooths it, scales it
 * by a high percentile, then keeps local maxima that rise above their surroundings and lie far
 * enough apart. Times are counted in hops until the very end, where they become sample frames. No
 * state outlives a call.
 */
#include "engine/OnsetDetection.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
    constexpr int fftOrder = 10;
    // Frames of 1024 samples start every 512, so neighbours overlap by half. The 512 bins leave
    // out the one at half the sample rate.
    constexpr int frameSize = 1 << fftOrder;
    constexpr int hop = 512;
    constexpr int bins = 512;
    constexpr double silenceRms = 3.16e-4;
    constexpr double longestSeconds = longestOnsetSeconds;
    constexpr std::size_t mostOnsets = 63;
}

int secondsToHops (double seconds, double sampleRate)
{
    // At 44100 Hz, 0.03 s is 2.58 hops and becomes 3, and 0.1 s becomes 9. The floor of 1 keeps
    // the search windows and the gap from vanishing.
    return std::max (1, (int) std::round (sampleRate * seconds / (double) hop));
}

bool compareOnsetStrength (const OnsetCandidate& a, const OnsetCandidate& b) noexcept
{
    return a.second > b.second;
}

void smoothOnsetCurve (std::vector<float>& curve)
{
    if (curve.size() < 3)
        return;

    constexpr float b0 = 0.1599879f, b1 = 0.31997576f, b2 = 0.1599879f, a1 = 0.23484048f;

    const auto pass = [&] (auto begin, auto end)
    {
        // Each pass starts from zero history, as if silence lay beyond the end it starts from.
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f;
        for (auto it = begin; it != end; ++it)
        {
            const float x = *it;
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1;
            x2 = x1;
            x1 = x;
            y1 = y;
            *it = y;
        }
    };

    // Forward then backward, so the peaks stay where the flux put them.
    pass (curve.begin(), curve.end());
    pass (curve.rbegin(), curve.rend());
}

float onsetThresholdForSensitivity (float sensitivity) noexcept
{
    // Clamping would let a NaN through, so it is replaced first. A sensitivity of 0.8 gives a
    // threshold of 0.1.
    if (! std::isfinite (sensitivity))
        sensitivity = 0.5f;
    return 0.5f * (1.0f - std::clamp (sensitivity, 0.0f, 1.0f));
}

std::vector<std::int64_t> detectOnsets (const float* samples, std::int64_t frameCount, double sampleRate,
                                        float threshold, double minimumGap)
{
    std::vector<std::int64_t> output;

    // The rate test is written negated so that a NaN fails it too, and it stands before the
    // division that uses the rate.
    if (samples == nullptr || frameCount <= 0 || ! (sampleRate > 0.0)
        || (double) frameCount / sampleRate > longestSeconds || frameCount < frameSize)
        return output;

    // Counts whole frames only: 44100 samples give 43076 / 512 + 1 = 85. At least four are needed,
    // which takes 2560 samples.
    const auto numFrames = (std::size_t) ((frameCount - frameSize) / hop + 1);
    if (numFrames <= 3)
        return output;

    std::vector<float> window (frameSize);
    // A Hann window: it fades each frame to zero at both ends, so the cut edges do not smear
    // energy across the bins.
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = 0.5f * (1.0f - std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (frameSize - 1)));

    juce::dsp::FFT fft (fftOrder);
    // The in-place transform needs twice the frame size as working space.
    std::vector<float> buffer ((size_t) frameSize * 2);
    std::vector<float> previous (bins, 0.0f), current (bins, 0.0f);
    std::vector<float> flux (numFrames, 0.0f);

    for (std::size_t m = 0; m < numFrames; ++m)
    {
        const float* frame = samples + m * hop;

        double energy = 0.0;
        for (int i = 0; i < frameSize; ++i)
            energy += (double) frame[i] * (double) frame[i];

        // A silent frame resets the reference, so the first audible frame after it counts as a hit.
        if (std::sqrt (energy / frameSize) < silenceRms)
        {
            std::fill (previous.begin(), previous.end(), 0.0f);
            std::fill (current.begin(), current.end(), 0.0f);
            continue;
        }

        for (int i = 0; i < frameSize; ++i)
            buffer[(size_t) i] = frame[i] * window[(size_t) i];
        std::fill (buffer.begin() + frameSize, buffer.end(), 0.0f);
        fft.performFrequencyOnlyForwardTransform (buffer.data(), true);

        // The logarithm compresses loud bins, so a hit in a quiet range still counts beside a
        // strong one.
        for (int k = 0; k < bins; ++k)
            current[(size_t) k] = std::log1p (buffer[(size_t) k]);

        // The first frame has nothing to be compared with and keeps a flux of 0.
        if (m > 0)
        {
            float sum = 0.0f;
            // Only growth is summed; a decaying sound therefore does not register as a hit.
            for (int k = 0; k < bins; ++k)
                sum += std::max (0.0f, current[(size_t) k] - previous[(size_t) k]);
            flux[m] = sum;
        }

        std::swap (previous, current);
    }

    smoothOnsetCurve (flux);

    {
        auto sorted = flux;
        // Scaling by the 99th percentile keeps a few extreme peaks from flattening the rest. With
        // 250 frames the rank is 247, so the two values ranked above it are capped at 1.
        const auto rank = std::min ((std::size_t) std::floor (0.99 * (double) numFrames), numFrames - 1);
        std::nth_element (sorted.begin(), sorted.begin() + (std::ptrdiff_t) rank, sorted.end());
        const float p = sorted[rank];
        // A curve with practically no rises has no onsets, and dividing by its percentile would
        // blow up noise or divide by zero.
        if (! (p > 1.0e-9f))
            return output;
        for (auto& v : flux)
            v = std::min (1.0f, v / p);
    }

    const auto before = (std::int64_t) secondsToHops (0.03, sampleRate);
    const auto around = (std::int64_t) secondsToHops (0.1, sampleRate);
    const auto gap = (std::int64_t) secondsToHops (minimumGap, sampleRate);
    const auto last = (std::int64_t) numFrames - 1;

    std::vector<OnsetCandidate> onsets;
    // Far enough back that the first candidate passes the gap test: at j = 1 the distance is gap +
    // 2.
    std::int64_t lastAccepted = -gap - 1;

    for (std::int64_t j = 1; j < last; ++j)
    {
        const float v = flux[(size_t) j];
        // The smoothing can swing slightly below zero, and such points are not peaks.
        if (! (v > 0.0f))
            continue;

        bool isMaximum = true;
        // Looks further back than ahead, just one hop forward. An equal neighbour does not
        // disqualify a point, so on a plateau the gap test decides.
        for (auto k = std::max<std::int64_t> (0, j - before); k <= std::min (j + 1, last) && isMaximum; ++k)
            isMaximum = ! (flux[(size_t) k] > v);
        if (! isMaximum)
            continue;

        const auto from = std::max<std::int64_t> (0, j - around);
        const auto to = std::min (j + around, last);
        double sum = 0.0;
        for (auto k = from; k <= to; ++k)
            sum += flux[(size_t) k];
        // The mean includes the peak itself, and its divisor shrinks with the window at either
        // end. With a mean of 0.2 and a threshold of 0.25, a peak needs 0.45.
        if ((double) v < sum / (double) (to - from + 1) + (double) threshold)
            continue;

        // The earlier of two close hits is the slice point, even when the later one is louder.
        if (j - lastAccepted < gap)
            continue;

        onsets.emplace_back (j, v);
        lastAccepted = j;
    }

    if (onsets.size() > mostOnsets)
    {
        // Picks the strongest by flux; the later sort compares the hop index first and so restores
        // time order.
        std::partial_sort (onsets.begin(), onsets.begin() + (std::ptrdiff_t) mostOnsets, onsets.end(), compareOnsetStrength);
        onsets.resize (mostOnsets);
        std::sort (onsets.begin(), onsets.end());
    }

    for (const auto& onset : onsets)
        output.push_back (onset.first * hop);

    // At 44100 Hz the limit is 1102 frames: a first onset at hop 2 (1024) stands alone, one at hop
    // 3 (1536) gets a 0 before it. A sound with flux but no accepted onset yields a single 0.
    if (output.empty() || output.front() > (std::int64_t) std::floor (sampleRate * 0.025))
        output.insert (output.begin(), 0);

    return output;
}

} // namespace engine
