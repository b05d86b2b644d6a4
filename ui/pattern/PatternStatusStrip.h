// The texts and places of the grid's status strip and bubbles, as functions of the state they show,
// so that they are tested without painting. Used by the grid's painters.
#pragma once

#include "model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

/** The strip's reading of the effect under the cursor. */
struct EffectReadout
{
    juce::String label;          // "Effect:" or "Fx2:"
    juce::String value;          // letter and two hex digits, or "--"
    bool valueDimmed = true;     // no effect, or a parameter above what the effect uses
    juce::String clampText;      // "-> 7F" when clamped, else empty
    int separatorX = 118;        // 170 when clamped
    juce::String description;    // the effect in words, with "   (max 7F)" where it has a smaller top
};

/** The readout of the first effect (sub-columns below 8) or the second. */
EffectReadout makeEffectReadout (const core::NoteColumn& cell, int subColumn);

/** Opacity of the status pill by the message's age: 1 to 1399 ms, then down to 0 at 2100. */
float statusPillOpacity (std::uint32_t ageMs) noexcept;

/** "Q:--" when recording is not quantized, else "Q:" and the lines. */
juce::String quantizeBoxText (int recordQuantize);

/** The word a clipboard message names its scope with, and the colour id it is drawn in. */
juce::String statusScopeWord (int scope);
int statusScopeColourId (int scope) noexcept;

/** How much of a pattern a clipboard operation took or wrote. */
enum class ClipboardExtent { cell, block, track, pattern };

/** Where a track's lanes lie in a pattern's rows: its first note column and how many of its lanes
    are shown (a block that reaches the last shown lane takes the whole track). */
struct TrackColumns { int first = 0, shownLanes = 1; };

/** The extent of the block of rows firstRow..lastRow and note columns firstColumn..lastColumn in a
    pattern that plays `rows` rows, its tracks' columns given in order: one cell, every row of one
    track or of all of them (a whole pattern), else a block. */
ClipboardExtent clipboardExtentOf (int firstRow, int lastRow, int firstColumn, int lastColumn, int rows,
                                   const std::vector<TrackColumns>& tracks);

/** The word a clipboard message ends with: what it took, and of a scope other than whole cells,
    which part of them. A single cell keeps its scope's word ("cell", "note", "volume", "FX");
    more names the extent: "block", "track", "pattern", "track notes", "pattern FX". */
juce::String clipboardStatusWord (int scope, ClipboardExtent extent);

/** Text width as the union of the glyph boxes. */
float measureGlyphWidth (const juce::Font& font, const juce::String& text);

/** A chord bubble's top: a pending chord's row y moved below its row near the top, then held within
    the grid; a live chord's y is only held within it. */
int chordBubbleY (int y, bool pending, int laneStripHeight, int height) noexcept;
/** A chord bubble's left: the track's x held between 48 and the right edge less the bubble. */
int chordBubbleX (int trackX, int bubbleWidth, int width) noexcept;
