// The texts and places of the grid's status strip and bubbles, as functions of the state they show,
// so that they are tested without painting. Used by the grid's painters.
#pragma once

#include "model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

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

/** Text width as the union of the glyph boxes. */
float measureGlyphWidth (const juce::Font& font, const juce::String& text);

/** A chord bubble's top: a pending chord's row y moved below its row near the top, then held within
    the grid; a live chord's y is only held within it. */
int chordBubbleY (int y, bool pending, int laneStripHeight, int height) noexcept;
/** A chord bubble's left: the track's x held between 48 and the right edge less the bubble. */
int chordBubbleX (int trackX, int bubbleWidth, int width) noexcept;
