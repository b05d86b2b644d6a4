// Finds the hits inside a loop (spectral-flux onsets) so that the sampler can cut it into
// slices. A pure function of its input; the editor's slice detection calls it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace engine
{

/** Slice positions in frames, ascending, at most 64: up to 63 onsets and a leading 0 when the
    first onset lies more than 25 ms into the sound. Empty when the sound cannot be analysed
    (under 1024 frames, over 30 seconds, no rate, or silence).
    @param threshold    how far a peak of the normalised flux must rise above its local mean
    @param minimumGap   least distance between two onsets, in seconds */
std::vector<std::int64_t> detectOnsets (const float* samples, std::int64_t frameCount, double sampleRate,
                                        float threshold, double minimumGap);

/** The threshold the slice sensitivity (0..1) asks for: 0.5 (only the clearest hits) at 0 down to
    0 (every local peak) at 1, so more sensitivity gives more, shorter slices. */
float onsetThresholdForSensitivity (float sensitivity) noexcept;

/** The longest sound analysed, in seconds: a longer one gives no slices. */
constexpr double longestOnsetSeconds = 30.0;

/** Least distance between two slices whatever the sensitivity, in seconds: a 32nd note at 150 BPM. */
constexpr double minimumSliceGapSeconds = 0.05;

/** The zero-phase low-pass applied to the flux curve (in place). */
void smoothOnsetCurve (std::vector<float>& curve);

/** An accepted onset: analysis frame (hop) index and normalised flux. */
using OnsetCandidate = std::pair<std::int64_t, float>;

/** True when a is the stronger onset: the order in which the strongest are kept. */
bool compareOnsetStrength (const OnsetCandidate& a, const OnsetCandidate& b) noexcept;

/** A time turned into a count of 512-frame hops, at least 1. */
int secondsToHops (double seconds, double sampleRate);

} // namespace engine
