// Step masks (one bit a step, step 0 in bit 0) and the rhythm generator's constant tables: the
// named Euclidean shapes, the grooves and the texts of the play modes. Pure functions, no state.
#pragma once

#include "model/RhythmState.h"

#include <cstdint>

namespace quornote
{
/** All 32 bits from 32 steps up, else the low `steps` bits (none for 0 or fewer). */
std::uint32_t fullStepMask (int steps) noexcept;

/** 1 below 1, 32 above 32. */
int clampStepCount (int steps) noexcept;

int countHits (std::uint32_t mask, int steps) noexcept;

/** The step wraps around the rhythm, so -1 is its last step; false for fewer than 1 step. */
bool isStepHit (std::uint32_t mask, int steps, int step) noexcept;

/** `hits` spread as evenly as they go over `steps`, the first step a hit. */
std::uint32_t euclideanMask (int hits, int steps) noexcept;

/** The hits of `mask` that `accents` accents spread over them the same even way pick out. */
std::uint32_t accentMask (int accents, std::uint32_t mask, int steps) noexcept;

/** A positive rotation delays the rhythm: a hit on step i moves to step i + rotation. */
std::uint32_t rotateMask (std::uint32_t mask, int steps, int rotation) noexcept;

/** The rests become hits and the hits rests. */
std::uint32_t invertMask (std::uint32_t mask, int steps) noexcept;

/** The hits and accents of a state, composed in the one order every consumer repeats:
    distribute, rotate, invert for gaps, then spread the accents over what is left. */
struct RhythmMasks
{
    std::uint32_t hits = 0;
    std::uint32_t accents = 0;
};
RhythmMasks composeRhythmMasks (const RhythmState& state) noexcept;

struct EuclidPreset
{
    const char* name;
    const char* group;
    std::int32_t hits;
    std::int32_t steps;
    std::int32_t rotation;
    std::int32_t reserved;
};

struct GroovePreset
{
    const char* name;
    const char* group;
    const char* description;
    RhythmState state;
};

/** The 23 named shapes in their binding order; writes the count when `count` is not null. */
const EuclidPreset* getEuclidPresets (int* count) noexcept;

/** The 19 grooves in their binding order; writes the count when `count` is not null. */
const GroovePreset* getGroovePresets (int* count) noexcept;

/** The groove that holds exactly this state, else the shape with its hits, steps and rotation,
    else empty. */
juce::String rhythmPresetName (const RhythmState& state);

/** The name of the scale, its index clamped into the table. */
juce::String scaleName (int scale);

/** What the PLAY dial shows: "1", "OCT" … "scl?"; "1" for a mode out of range. */
juce::String playModeName (int playMode);

/** The library's text of a play mode: "single", "OCT" …, "scl+ " and the scale name for the
    walks; empty for a mode out of range. */
juce::String playModeLibraryText (int playMode, int scale);
} // namespace quornote
