/*
 * Checks the step at which a sample is read for a given note, tuning and pair of rates, first with
 * a table of cases and then with single semitone steps at a tighter tolerance.
 */
#include "model/Pitch.h"

#include <gtest/gtest.h>

namespace pitch_test
{
namespace
{

struct PitchCase
{
    const char* what;
    double sampleRate, outputRate;
    int note, root;
    bool keyTracking;
    // Offsets in semitones that are summed: 5 + 4 + 3 = 12 doubles the step.
    double fine, tune, extra;
    double expected;
};

// The step is sampleRate / outputRate × 2^(semitones / 12): 22050 / 44100 × 2^(12 / 12) = 1. A
// zero output rate must give 0 instead of a division by zero.
const PitchCase pitchCases[] = {
    { "root note at equal rates plays at its own speed", 44100, 44100, 60, 60, true, 0, 0, 0, 1.0 },
    { "an octave up doubles the step", 44100, 44100, 72, 60, true, 0, 0, 0, 2.0 },
    { "an octave down halves the step", 44100, 44100, 48, 60, true, 0, 0, 0, 0.5 },
    { "half-rate sample an octave up plays at step 1", 22050, 44100, 72, 60, true, 0, 0, 0, 1.0 },
    { "without key tracking the note is ignored", 22050, 44100, 72, 60, false, 0, 0, 0, 0.5 },
    { "fine tuning, tune and extra add up in semitones", 44100, 44100, 60, 60, true, 5.0, 4.0, 3.0, 2.0 },
    { "tune applies without key tracking", 44100, 44100, 30, 60, false, 0, -12.0, 0, 0.5 },
    { "output rate higher than the sample's", 48000, 96000, 60, 60, true, 0, 0, 0, 0.5 },
    { "a zero output rate gives no step", 44100, 0, 60, 60, true, 0, 0, 0, 0.0 },
};

} // namespace

TEST (Pitch, RatioFollowsNoteRootTuningAndRates)
{
    for (const auto& c : pitchCases)
        EXPECT_NEAR (core::pitchRatio (c.sampleRate, c.outputRate, c.note, c.root, c.keyTracking, c.fine, c.tune, c.extra),
                     c.expected, 1e-12)
            << c.what;
}

TEST (Pitch, SemitoneIsTwelfthRootOfTwo)
{
    EXPECT_NEAR (core::pitchRatio (44100, 44100, 61, 60, true, 0, 0, 0), std::exp2 (1.0 / 12.0), 1e-15);
    EXPECT_NEAR (core::pitchRatio (44100, 44100, 60, 60, true, 0.5, 0, 0), std::exp2 (0.5 / 12.0), 1e-15);
}
} // namespace pitch_test
