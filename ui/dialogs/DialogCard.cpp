/*
 * Paints a dialog's dimmed backdrop, shadow, card and outline from back to front, and builds the
 * title font; neither function keeps state.
 */
#include "DialogCard.h"

#include "ui/look/ColourTheme.h"

namespace quornote
{
void paintBackdropAndCard (juce::Graphics& g, const juce::Component& dialog, juce::Rectangle<int> card, juce::Colour accent,
                           const DialogCardStyle& style)
{
    g.fillAll (juce::Colour (0x8C000000));

    const auto cardF = card.toFloat();
    juce::Path cardPath;
    cardPath.addRoundedRectangle (cardF, style.corner);
    juce::DropShadow (juce::Colour (0x99000000), style.shadowRadius, { 0, style.shadowOffset }).drawForPath (g, cardPath);

    g.setColour (dialog.findColour (QuorColourId::surface));
    g.fillPath (cardPath);

    g.setColour (atAlphaByte (accent, style.outlineAlpha));
    // The half-pixel inset keeps the stroke's centre line inside the card; jmax stops a card under
    // 1 px from getting a negative size.
    g.drawRoundedRectangle (cardF.getX() + 0.5f, cardF.getY() + 0.5f, juce::jmax (0.0f, cardF.getWidth() - 1.0f),
                            juce::jmax (0.0f, cardF.getHeight() - 1.0f), style.corner, 1.4f);
}

juce::Font makeDialogTitleFont (const FontSet& fonts)
{
    auto font = makeUiFont (fonts.bold, 14.0f);
    font.setExtraKerningFactor (0.06f);
    // This replaces the height that came with 14.0f.
    font.setHeight (18.0f);
    return font;
}
} // namespace quornote
