// The one table of note names that every view writing a note as text reads, and the sampler's
// note-name rule over it. The pattern grid builds its own rule over the same table.
#pragma once

#include <array>
#include <juce_core/juce_core.h>

namespace quornote
{
/** The name of each pitch class, C first: two characters, "-" where no sharp is written. */
inline constexpr std::array<const char*, 12> noteNameTable { "C-", "C#", "D-", "D#", "E-", "F-",
                                                            "F#", "G-", "G#", "A-", "A#", "B-" };

/** A MIDI note as the sampler shows it: pitch class and note / 12, so 60 is "C-5" and 127 is
    "G-10"; a note outside 0..127 is "--". */
inline juce::String noteName (int note)
{
    if (note < 0 || note > 127)
        return "--";
    return juce::String (noteNameTable[(size_t) (note % 12)]) + juce::String (note / 12);
}
} // namespace quornote
