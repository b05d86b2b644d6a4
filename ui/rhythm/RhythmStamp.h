// What a STAMP writes: the cells of one lane from the cursor row to the end of the pattern, and
// the report shown after it. Built without the editor, which only performs the result.
#pragma once

#include "edits/PatternCommands.h"
#include "model/RhythmState.h"

namespace quornote
{
/** Where the stamp starts and what it writes with. */
struct RhythmStampTarget
{
    int pattern = -1;
    int cursorRow = 0;
    int cursorTrack = 0;
    int cursorLane = 0;
    int instrumentNumber = 1;   // one-based
};

struct RhythmStampPlan
{
    bool valid = false;         // false: the pattern cannot take a stamp; nothing is written
    int pattern = -1;
    int firstRow = 0, lastRow = -1, column = 0;
    int track = 0, lane = 0;
    int written = 0;
    commands::CellBlock cells;  // one cell a row, firstRow .. lastRow
    juce::String report;        // "wrote 5 notes, track 2 (repeated to fill)"
};

/** The rhythm written down the target's lane: hits get a note, the instrument and a volume,
    every other row of the stretch becomes empty. The state is expected sanitised. */
RhythmStampPlan planRhythmStamp (const core::Song& song, const RhythmStampTarget& target, const RhythmState& state);
} // namespace quornote
