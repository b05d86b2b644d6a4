// The pitch rule that turns a mapped note into a playback speed (source frames per output frame).
// Free function, no state: the key-map layout, the sampler view and the engine's voices share it.
#pragma once

#include <cmath>
#include <cstdint>

namespace core
{

/** Playback step of a sample in source frames per output frame.

    A sample that tracks the key is transposed by (note - rootNote) semitones; one that does not
    plays every note of its region at its own pitch. fineTuning and tune are the sample's own
    corrections in semitones, extraSemitones the renderer's offset (0 for a plain note start).
    Computed in double precision; an output rate of 0 or less gives 0 rather than a division by zero. */
inline double pitchRatio (double sampleRate, double outputRate, int note, int rootNote, bool keyTracking,
                          double fineTuning, double tune, double extraSemitones) noexcept
{
    if (! (outputRate > 0.0))
        return 0.0;

    const double semitones = (keyTracking ? (double) (note - rootNote) : 0.0) + fineTuning + tune + extraSemitones;
    return (sampleRate / outputRate) * std::exp2 (semitones / 12.0);
}

} // namespace core
