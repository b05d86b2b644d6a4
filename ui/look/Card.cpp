/*
 * Draws a rounded panel with an optional outline, accent stripe and header, and tells its user
 * where content may go. The panel and stripe are painted beneath the children, the header above
 * them. getContentBounds and paintOverChildren each work out the same insets (1 for the outline, 3
 * for the stripe, 18 for the header), so a change to one must be made in the other.
 */
#include "Card.h"
#include "ColourTheme.h"

namespace quornote
{
Card::Card()
{
    setOpaque (false);
    // Neither the card nor its children take clicks; they go to whatever lies behind.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

void Card::updateHeader()
{
    hasHeader = glyph.isNotEmpty() || title.isNotEmpty();
    // The size is the same but the content area may have changed, so resized is called directly to
    // let an override lay out its content again.
    resized();
    repaint();
}

void Card::setTitle (const juce::String& newTitle)
{
    if (newTitle == title)
        return;
    title = newTitle;
    updateHeader();
}

void Card::setGlyph (const juce::String& newGlyph)
{
    if (newGlyph == glyph)
        return;
    glyph = newGlyph;
    updateHeader();
}

void Card::setAccentColour (juce::Colour colour)
{
    if (colour == accentColour)
        return;
    accentColour = colour;
    repaint();
}

void Card::setOutlined()
{
    outlined = true;
    repaint();
}

void Card::hideStripe()
{
    if (! showStripe)
        return;
    showStripe = false;
    resized();
    repaint();
}

void Card::setFonts (FontSet newFonts)
{
    fonts = std::move (newFonts);
    repaint();
}

juce::Rectangle<int> Card::getContentBounds() const
{
    auto r = getLocalBounds();
    if (outlined)
        r = { 1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2) };
    if (showStripe)
        r.removeFromLeft (juce::jmin (r.getWidth(), 3));
    if (hasHeader)
        r.removeFromTop (juce::jmin (r.getHeight(), 18));

    // With outline, stripe and header, a 200 x 100 card goes from 1, 1, 198 x 98 to 4, 19, 195 x
    // 80, and the padding of 6 leaves 10, 25, 183 x 68.
    return { r.getX() + 6, r.getY() + 6, juce::jmax (0, r.getWidth() - 12), juce::jmax (0, r.getHeight() - 12) };
}

void Card::resized()
{
    repaint();
}

void Card::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();

    g.setColour (findColour (QuorColourId::surface));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 8.0f);

    if (outlined)
    {
        g.setColour (findColour (QuorColourId::outline));
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, W - 1.0f), juce::jmax (0.0f, H - 1.0f), 8.0f, 1.0f);
    }

    // The stripe stops 8 pixels short of the top and bottom to stay clear of the rounded corners,
    // so a card 16 high or less has none.
    if (showStripe && H > 16.0f)
    {
        const float x0 = outlined ? 1.0f : 0.0f;
        g.setColour (accentColour);
        g.fillRect (juce::Rectangle<float> (x0, 8.0f, 3.0f, H - 16.0f));
        g.setColour (scaleChannels (accentColour, 20.0f / 29.0f));
        g.fillRect (juce::Rectangle<float> (x0 + 3.0f, 8.0f, 1.0f, H - 16.0f));
    }
}

void Card::paintOverChildren (juce::Graphics& g)
{
    // Until setFonts supplies a regular typeface no header is drawn, though getContentBounds
    // already keeps its space free.
    if (! hasHeader || fonts.regular == nullptr)
        return;

    const auto light = lightenTowardsWhite (accentColour, 20.0f / 23.0f);
    int x0 = outlined ? 1 : 0;
    const int y0 = outlined ? 1 : 0;
    int w = outlined ? getWidth() - 2 : getWidth();
    if (showStripe)
    {
        const int stripe = juce::jmin (juce::jmax (0, w), 3);
        w -= stripe;
        x0 += stripe;
    }
    w = juce::jmax (0, w);
    const int hh = juce::jmax (0, juce::jmin (18, getHeight() - y0));
    if (! g.clipRegionIntersects ({ 0, 0, getWidth(), y0 + hh }))
        return;   // a frame of a child below the header lays out no title
    int room = juce::jmax (0, w - 16);
    int tx = x0 + 8;

    if (glyph.isNotEmpty())
    {
        const int chip = juce::jmin (room, 24);
        room -= chip;
        // The box stays 24 wide even when less room is left, and is then centred on that room.
        const auto box = juce::Rectangle<float> ((float) (x0 + 8 + (chip - 24) / 2), (float) (y0 + (hh - 14) / 2), 24.0f, 14.0f);
        g.setColour (atAlphaByte (accentColour, 115));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (accentColour);
        g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 23.0f, 13.0f, 4.0f, 1.0f);
        g.setColour (light);
        g.setFont (makeSpacedFont (makeUiFont (fonts.bold, 10.0f)));
        g.drawText (glyph, box, juce::Justification::centred, false);

        const int gap = juce::jmin (room, 8);
        room -= gap;
        tx = x0 + chip + gap + 8;
    }

    if (title.isNotEmpty())
    {
        const auto font = makeSpacedFont (makeUiFont (fonts.bold, 14.0f));
        g.setFont (font);
        g.setColour (light);
        g.drawFittedText (title, juce::Rectangle<int> (tx, y0, room, hh), juce::Justification::centredLeft, 1);

        const int t = (int) font.getStringWidthFloat (title);
        const int xs = tx + t + 8;
        // The rule runs from 8 pixels after the title to 8 before the right edge, and is left out
        // when shorter than 8. A title too wide for its room puts xs past xe, so it gets none.
        const int xe = x0 + (w > 16 ? w - 8 : 8);
        if (xe - xs >= 8)
        {
            g.setColour (atAlphaByte (light, 64));
            g.drawHorizontalLine (y0 + hh / 2, (float) xs, (float) xe);
        }
    }
}
} // namespace quornote
