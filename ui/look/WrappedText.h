// Text laid out in lines at a width, where a word longer than the line (a file's path, a name
// without spaces) is broken too: the framework's layout only breaks at spaces and lets such a
// word run on past the edge. Measuring and drawing both lay the text out here, at the one width.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quornote
{
/** `text` with a line break put into every word wider than `width` in `font`: after the last
    '/' or '\' that still fits on the line, else after the last character that does. Words that
    fit, spaces and line breaks stay as they are. */
juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width);

/** `text` laid out at `width` in one font and colour, long words broken (breakLongWords). */
juce::TextLayout layOutWrapped (const juce::String& text, const juce::Font& font, juce::Colour colour, float width,
                                juce::Justification justification = juce::Justification::topLeft);

/** The height `text` takes laid out at `width`, rounded up: what layOutWrapped draws. */
int wrappedTextHeight (const juce::String& text, const juce::Font& font, float width);
} // namespace quornote
