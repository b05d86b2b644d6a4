/*
 * Draws a row of tabs and turns a click into a choice. The labels and ids arrays run in parallel,
 * so a tab's index gives both its text and its id. Painting the labels and finding the tab under
 * the pointer both go through tabBounds, so the lit area and the clickable area agree. A click
 * updates currentId first and then calls onTabSelected.
 */
#include "QuorNoteModeTabs.h"

#include "ui/look/ColourTheme.h"

namespace quornote
{
QuorNoteModeTabs::QuorNoteModeTabs()
{
    setMouseClickGrabsKeyboardFocus (false);
    setTooltip ("Rhythm tools\nBuild a rhythm two ways -- both edit the same pattern.\n\n"
                "STEPS:  a click-to-build step grid; place notes by clicking.\n"
                "EUCLID:  spread hits evenly over steps into instant grooves.");
}

void QuorNoteModeTabs::setCurrentTab (int id)
{
    if (! ids.contains (id) || id == currentId)
        return;
    currentId = id;
    repaint();
}

void QuorNoteModeTabs::setFonts (const FontSet& f)
{
    fonts = f;
    repaint();
}

juce::Rectangle<int> QuorNoteModeTabs::tabBounds (int index) const
{
    // At least 1, so that empty labels do not divide by zero. Two tabs over 101 pixels have a span
    // of 50: tab 0 covers 0 to 49, tab 1 starts at 50 and is 51 wide.
    const int n = juce::jmax (1, labels.size());
    const int span = getWidth() / n;
    const int x = index * span;
    const int width = index == n - 1 ? getWidth() - x : span;
    return { x, 0, width, getHeight() };
}

int QuorNoteModeTabs::tabAt (juce::Point<int> position) const
{
    if (position.y < 0 || position.y >= getHeight())
        return -1;
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto tab = tabBounds (i);
        if (position.x >= tab.getX() && position.x < tab.getRight())
            return i;
    }
    return -1;
}

void QuorNoteModeTabs::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const int index = tabAt (e.getPosition());
    if (index < 0)
        return;

    const int id = index < ids.size() ? ids[index] : 0;
    setCurrentTab (id);
    // Runs even when the clicked tab was already current: setCurrentTab returns early then, but
    // the click is still reported.
    if (onTabSelected)
        onTabSelected (id);
}

juce::MouseCursor QuorNoteModeTabs::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void QuorNoteModeTabs::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Rectangle<float> frame (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1));

    g.setColour (findColour (QuorColourId::surface));
    g.fillRoundedRectangle (frame, 4.0f);

    g.setFont (makeSpacedFont (makeUiFont (fonts.medium, 11.0f)));
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto tab = tabBounds (i);
        const bool current = i < ids.size() && ids[i] == currentId;
        if (current)
        {
            g.setColour (juce::Colour (0x29E0A030));
            g.fillRoundedRectangle ((float) tab.getX() + 1.0f, 1.0f, (float) juce::jmax (0, tab.getWidth() - 2),
                                    (float) juce::jmax (0, h - 2), 3.0f);
            g.setColour (juce::Colour (amber));
        }
        else
        {
            g.setColour (findColour (QuorColourId::textDim));
        }
        g.drawText (labels[i], tab, juce::Justification::centred, false);
    }

    const auto outline = findColour (QuorColourId::outline);
    g.setColour (outline);
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);

    const int n = juce::jmax (1, labels.size());
    // Uses the same floor division as tabBounds, so a divider sits on the left edge of tab i. The
    // height test keeps h - 2 positive.
    if (h - 1 > 1)
        for (int i = 1; i < n; ++i)
            g.fillRect (i * (w / n), 1, 1, h - 2);
}
} // namespace quornote
