/*
 * Holds one on/off state, flips it on a mouse press or sets it from code, and paints track and
 * knob from that state with the look and feel's colours.
 */
#include "DocToggleSwitch.h"
#include "ColourTheme.h"

namespace quornote
{
DocToggleSwitch::DocToggleSwitch()
{
    setOpaque (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void DocToggleSwitch::setOn (bool on, bool notify)
{
    // An unchanged state neither repaints nor notifies.
    if (on == isOn)
        return;

    isOn = on;
    repaint();

    if (notify && onToggle)
        onToggle (isOn);
}

void DocToggleSwitch::mouseDown (const juce::MouseEvent&)
{
    // The state flips on the press, before the callback, so a handler that reads isOn sees the new
    // value.
    isOn = ! isOn;
    repaint();

    if (onToggle)
        onToggle (isOn);
}

juce::MouseCursor DocToggleSwitch::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void DocToggleSwitch::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float corner = H / 2.0f;

    g.setColour (isOn ? atAlphaByte (findColour (QuorColourId::accent), 217)
                      : atAlphaByte (findColour (QuorColourId::panel), 140));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, corner);

    g.setColour (atAlpha (findColour (QuorColourId::outline), isOn ? 0.4f : 0.55f));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, W - 1.0f), juce::jmax (0.0f, H - 1.0f), corner, 1.0f);

    // The knob keeps 3 pixels clear all round: at 36 by 20 it is 14 wide and starts at x = 19 when
    // on, 3 when off.
    const float k = H - 6.0f;
    if (k > 0.0f)
    {
        g.setColour (isOn ? juce::Colours::white.withAlpha ((juce::uint8) 242)
                          : atAlphaByte (findColour (QuorColourId::text), 166));
        g.fillEllipse (isOn ? W - k - 3.0f : 3.0f, 3.0f, k, k);
    }
}
} // namespace quornote
