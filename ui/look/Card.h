// The rounded surface the editor's sections sit on: fill, outline, accent stripe and an optional
// header with glyph chip and title. Owned by a foldable panel or the dock.
#pragma once

#include "FontSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class Card : public juce::Component
{
public:
    Card();

    void setTitle (const juce::String& newTitle);
    void setGlyph (const juce::String& newGlyph);
    void setAccentColour (juce::Colour colour);
    void setOutlined();
    void hideStripe();
    void setFonts (FontSet newFonts);

    /** The owner's area: inside the outline, right of the stripe, below the header, inset 6. */
    juce::Rectangle<int> getContentBounds() const;

    juce::Colour getAccentColour() const noexcept   { return accentColour; }
    bool isHeaderReserved() const noexcept          { return hasHeader; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void updateHeader();

    juce::Colour accentColour { 0xFF3A7FBF };
    juce::String glyph, title;
    bool showStripe = true;
    bool outlined = true;
    bool hasHeader = true;
    FontSet fonts;
};
} // namespace quornote
