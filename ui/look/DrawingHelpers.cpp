/*
 * Measures text and paints rows of coloured pieces. Drawing takes its total from the measuring
 * function, so a caller can reserve space first and get the same width back.
 */
#include "DrawingHelpers.h"

#include <cmath>

namespace quornote
{
int measureTextWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Rectangle<float> bounds;
    bool any = false;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        const juce::Rectangle<float> box (glyph.getLeft(), glyph.getBaselineY() - font.getAscent(),
                                          glyph.getRight() - glyph.getLeft(), font.getHeight());
        if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
            continue;
        // The first box replaces the empty start value, so the union covers glyph boxes only.
        bounds = any ? bounds.getUnion (box) : box;
        any = true;
    }
    return any ? juce::roundToInt (bounds.getWidth()) : 0;
}

int measureColouredTextRun (const ColouredTextRun& run, const juce::Font& font)
{
    int total = 0;
    // Each piece is rounded up by itself: widths 20.2 and 30.5 with the default gap need 21 + 12 +
    // 31 = 64, and the swatch adds 13.
    for (const auto& [text, colour] : run.segments)
        total += (int) std::ceil (font.getStringWidthFloat (text));
    // Without this check, size() - 1 would wrap around for an empty run.
    if (! run.segments.empty())
        total += run.segmentGap * (int) (run.segments.size() - 1);
    if (run.showSwatch)
        total += run.swatchSize + run.swatchGap;
    return total;
}

int drawColouredTextRun (const ColouredTextRun& run, juce::Graphics& g, juce::Rectangle<int> area, const juce::Font& font)
{
    if (area.getWidth() < 1)
        return 0;

    std::vector<int> widths;
    // Must round as measureColouredTextRun does, or the pieces would not end at the right edge.
    for (const auto& [text, colour] : run.segments)
        widths.push_back ((int) std::ceil (font.getStringWidthFloat (text)));
    const int total = measureColouredTextRun (run, font);

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);

    // A run of 77 in an area from 10 to 110 starts at 33; one of 130 starts at 10 and loses its
    // end to the clip.
    int x = juce::jmax (area.getX(), area.getRight() - total);

    if (run.showSwatch)
    {
        const int top = area.getY() + area.getHeight() / 2 - run.swatchSize / 2;
        g.setColour (run.swatchColour);
        g.fillEllipse ((float) x, (float) top, (float) run.swatchSize, (float) run.swatchSize);
        x += run.swatchSize + run.swatchGap;
    }

    g.setFont (font);
    for (size_t i = 0; i < run.segments.size(); ++i)
    {
        g.setColour (run.segments[i].second);
        // The 2 extra pixels give the text some slack; x advances without them, so the gaps stay
        // as measured.
        g.drawText (run.segments[i].first, juce::Rectangle<int> (x, area.getY(), widths[i] + 2, area.getHeight()),
                    juce::Justification::centredLeft, false);
        x += widths[i] + run.segmentGap;
    }

    return total;
}

juce::CallOutBox* findOpenCallOutBox (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // The search starts at the parent, so a call-out box passed in does not find itself.
    return component->findParentComponentOfClass<juce::CallOutBox>();
}
} // namespace quornote
