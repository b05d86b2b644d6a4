// The float-to-integer steps of the export's integer writers, one sample and many at a time: the
// wider processors take vector paths that give the same bits as the one-sample step.
#pragma once

#include <climits>
#include <juce_core/juce_core.h>

namespace engine
{
/** The framework's float-to-integer step for its integer writers, one sample: at or below -1 the
    lowest value, at or above 1 the highest, else the sample times INT_MAX rounded to nearest with
    ties to even. A NaN gives 0, as the framework's rounding gives for the NaN arithmetic makes. */
inline int floatToWriterInt (float sample) noexcept
{
    const double s = sample;
    return s <= -1.0 ? INT_MIN : s >= 1.0 ? INT_MAX : s == s ? juce::roundToInt ((double) INT_MAX * s) : 0;
}

/** The framework's integers for a run of samples, as floatToWriterInt gives them one by one. */
void floatsToWriterInts (const float* source, int* dest, int count) noexcept;

/** 16-bit file samples for one or two channels (right is ignored for one), interleaved as a WAV
    file holds them: as many frames as the processor's vector paths take, from the start. Returns
    how many frames it wrote; the caller puts the rest with floatToWriterInt (the top half of each
    integer is the file's sample). */
int floatsToPcm16 (const float* left, const float* right, int channels, char* dest, int count) noexcept;
} // namespace engine
