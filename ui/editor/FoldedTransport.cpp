/*
 * Turns the folded transport header into something the mouse can work: a painted play button, and
 * a layer over the tempo and loop readouts. The layer keeps its own `tempo`, which a drag, a typed
 * entry or the wheel changes, and reports out through callbacks: previews while a drag moves, a
 * commit for the final value, and an end notice after a drag, a typed entry or a loop click.
 * Press, drag and release share the drag fields, while `typing` makes sure that an entry is
 * committed once. The owner has to supply the two areas, `tempo` and `tempoEditable`.
 */
#include "FoldedTransport.h"

#include "ui/look/ColourTheme.h"
#include "ui/panels/QuorNoteTransportStrip.h"

#include <cmath>

namespace quornote
{
namespace
{
// Dragging, typing and the wheel all pass through this limit, so a callback gets no tempo outside
// 20 to 999.
double clampTempo (double bpm) { return juce::jlimit (20.0, 999.0, bpm); }
} // namespace

//============================================================================== play button
QuorNoteFoldedPlay::QuorNoteFoldedPlay()
{
    setMouseClickGrabsKeyboardFocus (false);
}

void QuorNoteFoldedPlay::mouseEnter (const juce::MouseEvent&) { repaint(); }
void QuorNoteFoldedPlay::mouseExit (const juce::MouseEvent&)  { repaint(); }

void QuorNoteFoldedPlay::mouseUp (const juce::MouseEvent& e)
{
    // A press dragged off the button and released elsewhere is taken back: no toggle.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
    if (onMouseUp)
        onMouseUp();
}

juce::MouseCursor QuorNoteFoldedPlay::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void QuorNoteFoldedPlay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    if (playing)
    {
        g.setColour (juce::Colour (0x29e0a030));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }

    // The margin is 26% of the width on all four sides, so a taller button stretches the icon but
    // keeps its margins. At 20 x 30, x and y are 5.2, the icon is 9.6 wide and 30 - 10.4 = 19.6
    // high.
    const float x = 0.26f * w, y = 0.26f * w;
    const float iw = juce::jmax (0.48f * w, 0.0f);
    const float ih = juce::jmax (h - 0.52f * w, 0.0f);

    if (playing)
        g.setColour (juce::Colour (0xffe0a030));
    else
        g.setColour (juce::Colour (isMouseOver() ? 0xff84bfec : 0xff5aa9e6));

    if (playing)
    {
        const float inset = 0.06f * iw;
        g.fillRoundedRectangle (x + inset, y + inset, juce::jmax (0.0f, iw - 0.12f * iw),
                                juce::jmax (0.0f, ih - 0.12f * iw), 1.5f);
    }
    else
    {
        juce::Path triangle;
        triangle.addTriangle (x, y, x, y + ih, x + iw, y + ih / 2.0f);
        g.fillPath (triangle);
    }
}

//============================================================================== tempo and loop zones
QuorNoteFoldedControls::QuorNoteFoldedControls()
{
    setMouseClickGrabsKeyboardFocus (false);

    tempoEditor.setMultiLine (false);
    tempoEditor.setJustification (juce::Justification::centred);
    tempoEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffe0a030));
    tempoEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffe0a030));
    tempoEditor.onReturnKey = [this] { commitTypedTempo(); };
    tempoEditor.onFocusLost = [this]
    {
        if (typing)
            commitTypedTempo();
    };
    tempoEditor.onEscapeKey = [this]
    {
        // Cleared before the box is hidden, so the focus loss that hiding causes finds nothing to
        // commit and the old tempo stays.
        typing = false;
        tempoEditor.setVisible (false);
        if (onInteractionEnd)
            onInteractionEnd();
    };
    addChildComponent (tempoEditor);
}

// An open text box counts as well, so it still takes clicks if `tempoArea` is changed while
// someone is typing.
bool QuorNoteFoldedControls::hitTest (int x, int y)
{
    return tempoArea.contains (x, y) || loopArea.contains (x, y)
        || (tempoEditor.isVisible() && tempoEditor.getBounds().contains (x, y));
}

void QuorNoteFoldedControls::commitTypedTempo()
{
    if (! typing)
        return;

    // Cleared first: hiding the box loses its focus, and that notice must commit nothing.
    typing = false;
    const auto text = tempoEditor.getText().trim();
    tempoEditor.setVisible (false);

    // Empty text or "0" commits nothing and leaves `tempo` alone, while "5" is taken and raised to
    // 20.
    const double typed = text.getDoubleValue();
    if (text.isNotEmpty() && typed > 0.0 && std::isfinite (typed))
    {
        tempo = clampTempo (typed);
        if (onTempoCommit)
            onTempoCommit (tempo);
    }

    if (onInteractionEnd)
        onInteractionEnd();
}

void QuorNoteFoldedControls::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (loopArea.contains (p))
    {
        if (onLoopClicked)
            onLoopClicked();
        if (onInteractionEnd)
            onInteractionEnd();
        return;
    }

    if (tempoArea.contains (p) && tempoEditable)
    {
        dragging = true;
        moved = false;
        dragStartY = p.y;
        dragStartTempo = tempo;
    }
}

void QuorNoteFoldedControls::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Up is positive, and the tempo is worked out from the press rather than from the last move,
    // so rounding can't pile up. From 120, 10 pixels up give 125, or 121 with Shift. Once past 2
    // pixels, `moved` stays set even if the pointer comes back.
    const int d = dragStartY - e.y;
    if (std::abs (d) > 2)
        moved = true;
    tempo = clampTempo (dragStartTempo + d * (e.mods.isShiftDown() ? 0.1 : 0.5));
    if (onTempoPreview)
        onTempoPreview (tempo);
}

void QuorNoteFoldedControls::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    // A plain click has not set `moved`, so it ends the interaction without committing.
    if (moved && onTempoCommit)
        onTempoCommit (tempo);
    if (onInteractionEnd)
        onInteractionEnd();
}

void QuorNoteFoldedControls::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! tempoArea.contains (e.getPosition()) || ! tempoEditable)
        return;

    typing = true;
    tempoEditor.setInputRestrictions (6, "0123456789.");
    tempoEditor.setColour (juce::TextEditor::backgroundColourId, findColour (QuorColourId::background));
    tempoEditor.setColour (juce::TextEditor::textColourId, findColour (QuorColourId::text));

    tempoEditor.setText (QuorNoteTransportStrip::formatValue (tempo, false), juce::dontSendNotification);
    tempoEditor.setBounds (tempoArea);
    tempoEditor.setVisible (true);
    tempoEditor.grabKeyboardFocus();
    tempoEditor.selectAll();
}

void QuorNoteFoldedControls::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! tempoArea.contains (e.getPosition()) || ! tempoEditable || e.mods.isCtrlDown())
    {
        Component::mouseWheelMove (e, wheel);   // on to the parent, in its coordinates
        return;
    }

    // A turn over the field being typed in sets what was typed first and steps from it.
    commitTypedTempo();
    // Just the sign of the wheel movement counts: one event is one step, from 120 to 121, or to
    // 120.1 with Shift.
    const double step = e.mods.isShiftDown() ? 0.1 : 1.0;
    tempo = clampTempo (tempo + (wheel.deltaY >= 0.0f ? step : -step));
    if (onTempoCommit)
        onTempoCommit (tempo);
}

juce::MouseCursor QuorNoteFoldedControls::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    if (loopArea.contains (p))
        return juce::MouseCursor::PointingHandCursor;
    if (tempoArea.contains (p) && tempoEditable)
        return juce::MouseCursor::UpDownResizeCursor;
    return juce::MouseCursor::NormalCursor;
}

juce::String QuorNoteFoldedControls::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String QuorNoteFoldedControls::tooltipAt (juce::Point<int> p) const
{
    if (loopArea.contains (p))
        return "Loop -- click to cycle: Off, loop the current Pattern, and loop the whole Song. Set a loop range "
               "(right-click a sequence slot) and a Points step joins the cycle to loop just that range.";
    if (tempoArea.contains (p))
        return tempoEditable ? "Tempo in beats per minute. Drag up/down, scroll, or double-click to type. Saved with the song."
                             : "Tempo (beats per minute) -- follows your DAW's transport, so set it in the host.";
    return {};
}
} // namespace quornote
