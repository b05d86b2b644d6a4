// Ready-made figures for the cell menu's Presets and Quick FX items: the context a preset starts from,
// the block of cells it writes, and the builders. Pure functions; the grid applies their patches.
#pragma once

#include "model/Song.h"

#include <cstdint>
#include <vector>

/** Where a preset starts, taken when its menu item is chosen. */
struct PresetContext
{
    std::int32_t row = 0;          // the clicked row
    std::int32_t column = 0;       // the clicked note column in the song's column space
    std::int32_t rowLimit = 0;     // the pattern's play length
    std::int32_t columnCount = 0;  // note columns in a row of the song
    std::int32_t instrument = 0;   // the grid's current instrument, 0..255
};

/** Whole cells, one note column wide, written over the grid from the origin down. */
struct PresetPatch
{
    std::int32_t originRow = 0;
    std::int32_t originColumn = 0;
    bool valid = false;
    std::vector<std::vector<core::NoteColumn>> cells;
};

/** The note every preset writes on its own (C-5 on the grid). */
constexpr std::uint8_t presetNote = 60;

std::vector<std::vector<core::NoteColumn>> makeEmptyCellRows (int count);
/** A hit every step-th row from the clicked row to the row limit; the other rows emptied. */
PresetPatch makeBeatPreset (const PresetContext&, int step);
/** Hits on offsets 4, 12, 20, ... from the clicked row to the row limit. */
PresetPatch makeBackbeatPreset (const PresetContext&);
PresetPatch makeFadePreset (const PresetContext&, int lines, bool fadeIn);
PresetPatch makePitchSlidePreset (const PresetContext&, int fromNote, int toNote, int lines);
PresetPatch makeSetVolumePreset (const PresetContext&, int value);
PresetPatch makeSetPanPreset (const PresetContext&, int value);
PresetPatch makeSetTempoPreset (const PresetContext&, int value);
/** One cell on the clicked row: a note with an arpeggio of the given parameter (0x37 minor, 0x47 major). */
PresetPatch makeChordPreset (const PresetContext&, int arpeggio);
/** B00 on the last played row, wherever the menu was opened. */
PresetPatch makeLoopPreset (const PresetContext&);
/** D00 on the clicked row. */
PresetPatch makeEndEarlyPreset (const PresetContext&);
