// The look shared by the dialogs that are plain components rather than modal-shell cards: the
// dimmed backdrop, the shadowed card with its accent outline, and the title face.
#pragma once

#include "ui/look/FontSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** Dims the whole component, then draws the card (corner 11) with its shadow, the surface colour
    and the accent outline at half alpha. */
void paintBackdropAndCard (juce::Graphics&, const juce::Component&, juce::Rectangle<int> card, juce::Colour accent);

/** The bold title face, spaced out and drawn 18 px high. */
juce::Font makeDialogTitleFont (const FontSet& fonts);
} // namespace quornote
