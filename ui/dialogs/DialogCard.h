// The look shared by the dialogs that are plain components rather than modal-shell cards: the
// dimmed backdrop, the shadowed card with its accent outline, and the title face.
#pragma once

#include "ui/look/FontSet.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** How a dialog's backdrop and card are drawn: the export and settings dialogs use the defaults,
    the pickers and the import card a slightly tighter card. */
struct DialogCardStyle
{
    float corner = 11.0f;
    int shadowRadius = 20;
    int shadowOffset = 5;
    int outlineAlpha = 0x80;
};

/** The import card's and the effect picker's card. */
constexpr DialogCardStyle compactCardStyle { 10.0f, 18, 4, 0x8C };

/** Dims the whole component, then draws the card with its shadow, the surface colour and the
    accent outline. */
void paintBackdropAndCard (juce::Graphics&, const juce::Component&, juce::Rectangle<int> card, juce::Colour accent,
                           const DialogCardStyle& style = {});

/** The bold title face, spaced out and drawn 18 px high. */
juce::Font makeDialogTitleFont (const FontSet& fonts);
} // namespace quornote
