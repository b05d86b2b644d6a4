// Small shared painters and finders: a right-aligned row of coloured text pieces with an
// optional dot (status rows), the width of a line of text, and the call-out box a component is
// shown in.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace quornote
{
/** One paint's worth of coloured text pieces, filled by the caller. */
struct ColouredTextRun
{
    bool showSwatch = false;
    juce::Colour swatchColour;
    std::vector<std::pair<juce::String, juce::Colour>> segments;
    int swatchGap = 7;
    int segmentGap = 12;
    int swatchSize = 6;
};

/** The width the run needs in the font: swatch and its gap, segments and the gaps between them. */
int measureColouredTextRun (const ColouredTextRun& run, const juce::Font& font);

/** Draws the run right-aligned in the rectangle (clipped on the right when it is too wide) and
    returns the width it needs; 0, drawing nothing, for a rectangle under 1 pixel wide. */
int drawColouredTextRun (const ColouredTextRun& run, juce::Graphics& g, juce::Rectangle<int> area, const juce::Font& font);

/** A text's width as one line of glyphs in the font: the union of the glyph boxes, rounded.
    The steps panel and the quick-help modals lay their texts out with it. */
int measureTextWidth (const juce::Font& font, const juce::String& text);

/** The nearest call-out box among the component's parents, or null. */
juce::CallOutBox* findOpenCallOutBox (juce::Component* component);
} // namespace quornote
