// How the capture buffer is cut into takes: the silence that separates two takes. Shared by the
// editor's take list, the transport's take-open light and the grid's capture.
#pragma once

#include <cmath>
#include <cstdint>

namespace quornote
{
/** The silence, in samples, after which the next captured note starts a new take: the larger of
    a fifth of a second and `beats` beats at `bpm` (120 when not above 0; beats below 1 count as
    1), each truncated to whole samples. A rate that is not a positive number gives 0. */
inline std::uint64_t captureSplitGapSamples (double sampleRate, double bpm, int beats)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0;
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        bpm = 120.0;

    // Kept below 2^63 so that an absurd rate or tempo cannot overflow the conversion.
    const auto samples = [] (double v) { return (std::uint64_t) (v < 9.0e18 ? v : 9.0e18); };
    const auto fifth = samples (sampleRate * 0.2);
    const auto span = samples (sampleRate * 60.0 / bpm * (double) (beats < 1 ? 1 : beats));
    return fifth > span ? fifth : span;
}
} // namespace quornote
