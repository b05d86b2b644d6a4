// The rhythm generator's complete setting (hits, steps, rotation, accents, note and how it
// moves), its text form in the state tree and the scale table. Plain value; the processor stores it.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace quornote
{

struct ScaleDefinition
{
    const char* name;
    const char* group;
    std::int32_t count;
    std::array<std::int32_t, 13> intervals;
};

/** The 16 scales the scale play modes walk, shared with the scale picker. */
const std::array<ScaleDefinition, 16>& getScaleDefinitions() noexcept;

struct RhythmState
{
    std::int32_t hits = 5;
    std::int32_t steps = 16;
    std::int32_t rotation = 0;
    std::int32_t accents = 2;
    std::int32_t baseNote = 60;
    std::int32_t playMode = 0;
    std::int32_t scale = 0;
    std::int32_t octaves = 2;
    bool gaps = false;

    /** Brings every field into its limits. */
    void sanitise() noexcept;

    bool isScaleNoteMode() const noexcept { return playMode >= 9 && playMode <= 12; }

    /** Semitones above baseNote that hit k (from 0) plays. */
    int noteOffsetForHit (int k) const noexcept;

    /** Nine comma-separated integers; the gaps flag stands seventh. */
    juce::String toText() const;

    /** Reads the text form leniently (missing pieces keep their defaults) and sanitises. */
    static RhythmState fromText (const juce::String& text);

    bool operator== (const RhythmState&) const = default;
};

} // namespace quornote
