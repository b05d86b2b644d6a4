// Turns one pattern into a Standard MIDI File (one track, notes per column, tempo and name
// meta events). Free functions with no state; the caller owns the pattern and the file.
#pragma once

#include "model/Song.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace formats
{

/** Options of one pattern conversion. */
struct MidiExportOptions
{
    std::int32_t ticksPerQuarter = 960;   // values below 2 count as 1
    std::int32_t defaultVelocity = 100;   // for notes whose cell has no volume
    std::int32_t fixedVelocity = -1;      // >= 0: every note gets it; -1: velocity from the cells
    bool writeTempo = true;
    bool writeTrackName = true;
};

/** The pattern's rows (up to its play length) as one MIDI track. Instruments 1..16 play on
    channels 1..16 (instrument 0 on the first, higher ones on the last); a note ends at the
    next note or key-off of its column, or at the pattern's end. */
juce::MidiFile buildPatternMidiFile (const core::Pattern& pattern, double bpm, int lpb, const MidiExportOptions& options);

/** Writes the pattern as a type 1 MIDI file through writeFileInPlace (FileProblems.h): the target
    is replaced only by a complete file. False when it cannot be written. */
bool writePatternMidiFile (const core::Pattern& pattern, double bpm, int lpb, const juce::File& target,
                           const MidiExportOptions& options);

} // namespace formats
