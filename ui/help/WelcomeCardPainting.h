// Colour and text helpers shared by the welcome card's and its carousel's painting. Used only by
// WelcomeCard.cpp and WelcomeCarousel.cpp.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote::welcome
{
/** Lifts a colour towards white: each channel becomes 255 - (255 - c) / (1 + amount). */
inline juce::Colour lifted (juce::Colour c, float amount)
{
    const auto lift = [amount] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

inline juce::Colour alphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

/** Text wrapped by word at a width with extra line spacing; the caller draws it and reads its height. */
inline juce::TextLayout wrappedText (const juce::String& text, juce::Font font, juce::Colour colour, float spacing, float width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::topLeft);
    s.setLineSpacing (spacing);
    s.append (text, font, colour);
    juce::TextLayout layout;
    layout.createLayout (s, juce::jmax (1.0f, width));
    return layout;
}
} // namespace quornote::welcome
