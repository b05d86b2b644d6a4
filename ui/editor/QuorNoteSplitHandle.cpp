/*
 * Paints a small centred grip bar that brightens under the mouse.
 */
#include "QuorNoteSplitHandle.h"
#include "ui/look/ColourTheme.h"

namespace quornote
{
QuorNoteSplitHandle::QuorNoteSplitHandle()
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // A press here leaves keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
}

float QuorNoteSplitHandle::gripAlpha() const
{
    return isMouseOverOrDragging() ? 0.95f : 0.5f;
}

void QuorNoteSplitHandle::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    g.setColour (atAlpha (findColour (QuorColourId::outline), gripAlpha()));
    // Offsets are half of 34 by 3, centring the bar; radius 1.5 rounds its ends fully.
    g.fillRoundedRectangle (centre.x - 17.0f, centre.y - 1.5f, 34.0f, 3.0f, 1.5f);
}
} // namespace quornote
