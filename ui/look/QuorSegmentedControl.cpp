/*
 * A row of equally wide segments of which one is selected, worked by mouse or keyboard. Labels sit
 * in `segments`, and `enabled` holds one bit per segment, packed into 32-bit words that
 * setSegments() sizes and resets. Mouse and keys both look for an enabled target first and then go
 * through setSelectedIndex(), which stores the choice, repaints and calls onChange.
 */
#include "QuorSegmentedControl.h"
#include "ColourTheme.h"
#include "QuorLookAndFeel.h"
#include "QuorModalShell.h"

namespace quornote
{
QuorSegmentedControl::QuorSegmentedControl()
{
    setWantsKeyboardFocus (true);
    // A click changes the segment without taking the keyboard focus from the component that has
    // it.
    setMouseClickGrabsKeyboardFocus (false);
}

// Enables all segments again, so setSegmentEnabled() has to be called after this, not before. The
// word count rounds up: 33 labels need 64 / 32 = 2 words. The selection is clamped into range, and
// onChange is not called.
void QuorSegmentedControl::setSegments (juce::StringArray labels, int selected)
{
    segments = std::move (labels);
    enabled.assign ((size_t) (segments.size() + 31) / 32, 0xFFFFFFFFu);
    selectedIndex = juce::jlimit (0, juce::jmax (0, segments.size() - 1), selected);
    repaint();
}

bool QuorSegmentedControl::isSegmentEnabled (int index) const
{
    if (index < 0 || (size_t) index / 32 >= enabled.size())
        return true;   // a segment without a bit counts as enabled

    // Segment 37 is bit 5 of word 1.
    return (enabled[(size_t) index / 32] >> (index % 32)) & 1u;
}

// Leaves the selection alone, so a segment can be disabled while it is selected. An index beyond
// the stored words is ignored.
void QuorSegmentedControl::setSegmentEnabled (int index, bool shouldBeEnabled)
{
    if (index < 0 || (size_t) index / 32 >= enabled.size())
        return;

    auto& word = enabled[(size_t) index / 32];
    const auto bit = 1u << (index % 32);
    word = shouldBeEnabled ? (word | bit) : (word & ~bit);
    repaint();
}

// Takes the index as given: mouseDown() and keyPressed() check range and enabled state before
// calling. The new index is stored before onChange runs, so the callback already reads the new
// state.
void QuorSegmentedControl::setSelectedIndex (int index)
{
    if (index == selectedIndex)
        return;

    selectedIndex = index;
    repaint();
    if (onChange)
        onChange (index);
}

void QuorSegmentedControl::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 8.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (0.5f, 0.5f, W - 1.0f, H - 1.0f, 8.0f, 1.0f);

    const int n = segments.size();
    if (n > 0)
    {
        // The width stays fractional, so rounding does not add up across the segments.
        const float s = W / (float) n;
        g.setFont (font);

        for (int i = 0; i < n; ++i)
        {
            if (i == selectedIndex)
            {
                g.setColour (selectedFillColour);
                g.fillRoundedRectangle ((float) i * s + 2.0f, 2.0f, s - 4.0f, H - 4.0f, 6.0f);
                g.setColour (selectedTextColour);
            }
            else
            {
                g.setColour (isSegmentEnabled (i) ? textColour : atAlphaByte (textColour, 89));
            }

            g.drawText (segments[i], juce::Rectangle<int> (juce::roundToInt ((float) i * s + 2.0f), 2,
                                                           juce::roundToInt (s - 4.0f), juce::roundToInt (H - 4.0f)),
                        juce::Justification::centred, false);
        }
    }

    // The focus ring takes its colour from QuorLookAndFeel and is left out under another look and
    // feel.
    if (hasKeyboardFocus (false))
        if (auto* quor = dynamic_cast<QuorLookAndFeel*> (&getLookAndFeel()))
        {
            g.setColour (quor->findColour (QuorColourId::accent));
            g.drawRoundedRectangle (1.5f, 1.5f, W - 3.0f, H - 3.0f, 6.5f, 2.0f);
        }
}

void QuorSegmentedControl::mouseDown (const juce::MouseEvent& e)
{
    const int n = segments.size();
    if (n <= 0 || getWidth() <= 0)
        return;

    // With 3 segments in 300 pixels, x = 150 gives 150 / 100 = 1. The clamp keeps an x on or past
    // an edge within the segments.
    const int index = juce::jlimit (0, n - 1, (int) ((float) e.x / ((float) getWidth() / (float) n)));
    if (index != selectedIndex && isSegmentEnabled (index))
        setSelectedIndex (index);
}

// Searches for the nearest enabled segment in the key's direction, or from the matching end for
// Home and End, without wrapping. With segment 1 disabled, right from 0 lands on 2.
bool QuorSegmentedControl::keyPressed (const juce::KeyPress& key)
{
    const int n = segments.size();
    if (n <= 0 || ! hasNoModifier (key))
        return false;

    const int code = key.getKeyCode();
    int found = -1;

    if (code == juce::KeyPress::homeKey)
    {
        for (int i = 0; i < n && found < 0; ++i)
            if (isSegmentEnabled (i)) found = i;
    }
    else if (code == juce::KeyPress::endKey)
    {
        for (int i = n - 1; i >= 0 && found < 0; --i)
            if (isSegmentEnabled (i)) found = i;
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
    {
        for (int i = selectedIndex - 1; i >= 0 && found < 0; --i)
            if (isSegmentEnabled (i)) found = i;
    }
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
    {
        for (int i = selectedIndex + 1; i < n && found < 0; ++i)
            if (isSegmentEnabled (i)) found = i;
    }
    else
    {
        return false;
    }

    if (found >= 0)
        setSelectedIndex (found);
    // The key counts as handled even when no segment was found, so an arrow pressed at the end of
    // the row does not reach another component.
    return true;
}
} // namespace quornote
