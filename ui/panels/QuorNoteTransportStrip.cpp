/*
 * Arranges a one-row transport strip, stores the state its owner feeds in and turns mouse presses
 * into callbacks. Each resize picks one of three layout modes, computes rectangles for it and
 * copies them into members, which hit testing and repainting then read. The setters store state
 * without calling back; a click on play, record, metronome, follow or loop only asks, and the
 * owner answers through a setter. Tempo works the other way: drag, wheel, typing and tapping
 * change its value here and then report it through one onChange. While a drag or an edit is open,
 * tempo updates from outside are held off.
 */
#include "QuorNoteTransportStrip.h"

#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{
namespace
{
// Extra width needed before a roomier layout is taken up, so a strip dragged back and forth around
// a limit does not flicker between two layouts.
constexpr int hysteresis = 24;
// The tap button's 44 pixels and the gap of 6 beside it, as laid out below.
constexpr int tapRoom = 50;

// Least width for the layout with all the wide controls except tap. At height 30 it is 582; after
// the margins and the other pieces, the position readout, served last, still gets 81 of its 96
// pixels. A change to the wide sizes in layoutTransportStrip has to be carried over to this sum.
int layoutBase (int height) { return 2 * juce::jmax (height, 22) + 522; }

/** Hands out widths from what is left of the strip: each piece gets its size or what remains. */
struct WidthBudget
{
    int remaining;
    // With 40 left, a nominal 128 yields 40 and every later piece gets 0, so widths shrink to
    // nothing instead of going negative.
    int take (int nominal)
    {
        const int w = juce::jlimit (0, remaining, nominal);
        remaining -= w;
        return w;
    }
};
} // namespace

//============================================================================== layout
int transportStripLayoutMode (int width, int height, bool standalone, int currentMode)
{
    const int base = layoutBase (height);
    const int extra = standalone ? tapRoom : 0;
    // Mode 0 has room for everything, 1 drops tap, 2 is the narrow layout. Outside standalone the
    // extra is 0, so the target steps straight from 0 to 2.
    const int target = width >= base + extra ? 0 : (width < base ? 2 : 1);

    // A higher number is a tighter layout and is taken at once, because the present one no longer
    // fits.
    if (target >= currentMode)
        return target;

    // Growing waits for the margin: at height 30 a strip in mode 2 stays there from 582 to 605 and
    // changes at 606.
    const int threshold = target == 0 ? base + extra : base;
    return width >= threshold + hysteresis ? target : currentMode;
}

// Depends on its arguments alone. The order of the take calls decides which piece loses first on a
// short strip: the left group and the tempo are served before the right group, and the position
// gets what remains. Pieces the mode leaves out keep their default rectangles.
TransportStripGeometry layoutTransportStrip (int width, int height, bool standalone, int layoutMode)
{
    TransportStripGeometry g;
    g.layoutMode = layoutMode;

    const bool narrow = layoutMode == 2;
    const int y = 3;
    const int r = juce::jmax (height - 6, 0);
    WidthBudget budget { juce::jmax (width - 6, 0) };

    int x = 3;
    const auto place = [&] (int nominal)
    {
        const juce::Rectangle<int> rect (x, y, budget.take (nominal), r);
        x = rect.getRight();
        return rect;
    };
    const auto gap = [&] (int nominal) { x += budget.take (nominal); };

    g.play = place (24);
    gap (6);
    g.record = place (24);
    gap (2);
    g.recordOptions = place (13);
    gap (8);
    g.capture = place (narrow ? 36 : 128);
    const int menuStart = narrow ? 22 : 114;
    // The menu part is the last 14 pixels of the capture button and lies inside its rectangle, so
    // controlAt has to test it first. If capture is squeezed to menuStart or less, this part has
    // width 0.
    g.captureMenu = { g.capture.getX() + menuStart, y, juce::jmax (0, g.capture.getWidth() - menuStart), r };
    gap (8);
    g.spaceSwitch = place (48);
    gap (10);
    const int leftEnd = x;

    // Tempo sits at the right edge but is paid for before the controls to its left, so they cannot
    // use up its share.
    const int tempoWidth = budget.take (78);
    g.tempo = { width - 3 - tempoWidth, y, tempoWidth, r };

    int right = g.tempo.getX();
    // Works from the tempo field towards the left, with the gap on the right of each piece. In a
    // standalone strip 700 wide, tempo starts at 619 and tap runs from 569 to 613, 6 short of it.
    const auto placeLeftwards = [&] (int gapWidth, int nominal)
    {
        const int gw = budget.take (gapWidth);
        const int cw = budget.take (nominal);
        right -= gw + cw;
        return juce::Rectangle<int> (right, y, cw, r);
    };

    if (layoutMode == 0 && standalone)
        g.tap = placeLeftwards (6, 44);
    if (! narrow)
    {
        g.follow = placeLeftwards (6, juce::jmax (r, 16));
        g.metronome = placeLeftwards (6, juce::jmax (r, 16));
        g.loop = placeLeftwards (8, 70);
    }
    else
    {
        g.more = placeLeftwards (8, 46);
    }

    // The position is the first to give way. The narrow layout fits whole from 377 pixels; at 340
    // the position is down to 15 while the other pieces still have their full size.
    budget.take (8);
    g.position = { leftEnd, y, budget.take (narrow ? 52 : 96), r };
    return g;
}

//============================================================================== construction
QuorNoteTransportStrip::QuorNoteTransportStrip()
{
    setMouseClickGrabsKeyboardFocus (false);

    // Every tempo change made in the strip is reported through here. onTempoChange is looked up at
    // the moment of the call, so the owner may set or replace it after construction.
    tempoItem.onChange = [this] (double bpm)
    {
        if (onTempoChange)
            onTempoChange (bpm);
    };

    // tapTempo falls back to this same clock if the function is emptied.
    tapClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    valueEditor.setMultiLine (false);
    valueEditor.setJustification (juce::Justification::centred);
    valueEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffe0a030));
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffe0a030));
    valueEditor.onReturnKey = [this] { commitValueEdit(); };
    valueEditor.onEscapeKey = [this] { cancelValueEdit(); };
    // Return and Escape clear editItem before they hide the box, so the loss of focus that follows
    // finds null and does nothing. Losing focus in another way, such as to a different component,
    // still finds the item and commits the text.
    valueEditor.onFocusLost = [this]
    {
        if (editItem != nullptr)
            commitValueEdit();
    };
    addChildComponent (valueEditor);
}

QuorNoteTransportStrip::~QuorNoteTransportStrip() = default;

//============================================================================== setters
juce::Rectangle<int> QuorNoteTransportStrip::rectOf (TransportStripControl c) const
{
    switch (c)
    {
        case TransportStripControl::play:          return playRect;
        case TransportStripControl::record:        return recordRect;
        case TransportStripControl::recordOptions: return recordOptionsRect;
        case TransportStripControl::capture:       return captureRect;
        case TransportStripControl::captureMenu:   return captureMenuRect;
        case TransportStripControl::spaceMode:     return spaceSwitchRect;
        case TransportStripControl::loop:          return loopRect;
        case TransportStripControl::tap:           return tapRect;
        case TransportStripControl::metronome:     return metronomeRect;
        case TransportStripControl::follow:        return followRect;
        case TransportStripControl::more:          return moreRect;
        case TransportStripControl::none:          break;
    }
    return {};
}

void QuorNoteTransportStrip::repaintControl (TransportStripControl c)
{
    // Glows and outlines reach half a pixel past a control's rectangle.
    const auto area = rectOf (c);
    // A control the current layout leaves out has an empty rectangle, so there is nothing to
    // repaint.
    if (! area.isEmpty())
        repaint (area.expanded (2));
}

// As in many of the setters below, an unchanged value returns early, so an owner that polls can
// call this again and again without causing a repaint.
void QuorNoteTransportStrip::setPlaying (bool on)
{
    if (on == playing)
        return;
    playing = on;
    repaint();
}

void QuorNoteTransportStrip::setMetronome (bool on)
{
    if (on == metronomeOn)
        return;
    metronomeOn = on;
    repaintControl (TransportStripControl::metronome);
}

void QuorNoteTransportStrip::setFollowPlayback (bool on)
{
    if (on == followOn)
        return;
    followOn = on;
    repaintControl (TransportStripControl::follow);
}

void QuorNoteTransportStrip::setRecordArmed (bool on)
{
    if (on == recordArmed)
        return;
    recordArmed = on;
    repaintControl (TransportStripControl::record);
    repaintControl (TransportStripControl::recordOptions);
}

void QuorNoteTransportStrip::setRecordPoly (bool on)
{
    if (on == recordPoly)
        return;
    recordPoly = on;
    repaintControl (TransportStripControl::recordOptions);
}

void QuorNoteTransportStrip::setRecordQuantize (int lines)
{
    if (lines == recordQuantize)
        return;
    recordQuantize = lines;
    repaintControl (TransportStripControl::recordOptions);
}

void QuorNoteTransportStrip::setNoteRelease (bool endOnRelease)
{
    noteReleaseEnd = endOnRelease;
}

void QuorNoteTransportStrip::setCaptureEnabled (bool on)
{
    if (on == captureEnabled)
        return;
    captureEnabled = on;
    repaintControl (TransportStripControl::capture);
}

// A level that is not finite counts as 0. The step is measured from the stored level, not from the
// last one passed in, so a slow rise still gets through: from 0.50, 0.51 is dropped but 0.53 is
// taken.
void QuorNoteTransportStrip::setCaptureLevel (float level)
{
    level = juce::jlimit (0.0f, 1.0f, std::isfinite (level) ? level : 0.0f);
    if (std::abs (level - captureLevel) < 0.02f)
        return;
    captureLevel = level;
    repaintControl (TransportStripControl::capture);
}

void QuorNoteTransportStrip::setCaptureTakeCount (int count)
{
    count = juce::jmax (0, count);
    if (count == captureTakeCount)
        return;
    captureTakeCount = count;
    repaintControl (TransportStripControl::capture);
}

void QuorNoteTransportStrip::setCaptureTakeOpen (bool open)
{
    if (open == captureTakeOpen)
        return;
    captureTakeOpen = open;
    repaintControl (TransportStripControl::capture);
}

void QuorNoteTransportStrip::setProductName (const juce::String& name)
{
    productName = name;
}

void QuorNoteTransportStrip::setSpaceMode (int mode)
{
    if (mode == spaceMode)
        return;
    spaceMode = mode;
    repaintControl (TransportStripControl::spaceMode);
}

void QuorNoteTransportStrip::setLoopMode (int mode, const juce::String& rangeText)
{
    if (mode == loopMode && rangeText == loopRangeText)
        return;
    loopMode = mode;
    loopRangeText = rangeText;
    repaintControl (TransportStripControl::loop);
}

void QuorNoteTransportStrip::setPositionText (const juce::String& text)
{
    if (text == positionText)
        return;
    positionText = text;
    repaint (positionRect.expanded (1));
}

void QuorNoteTransportStrip::setElapsedText (const juce::String& text)
{
    if (text == elapsedText)
        return;
    elapsedText = text;
    repaint (positionRect.expanded (1));
}

// Takes the tempo from the owner without calling onChange, so a value from outside is not echoed
// back to where it came from.
void QuorNoteTransportStrip::setTempo (double bpm)
{
    // The user's drag or typing leads; the owner's poll catches up once it ends.
    if (dragItem != nullptr || editItem != nullptr || ! std::isfinite (bpm))
        return;
    // Differences too small to show are dropped: 120.005 after 120 causes no repaint.
    if (std::abs (bpm - tempoItem.value) < 0.01)
        return;
    tempoItem.value = bpm;
    repaint (tempoItem.bounds.expanded (1));
}

// The flag is kept in the tempo item's editable, so it also decides whether itemAt finds the tempo
// for dragging, the wheel and typing.
void QuorNoteTransportStrip::setStandalone (bool on)
{
    if (on == tempoItem.editable)
        return;
    tempoItem.editable = on;
    // Called by hand because the tap button comes or goes while the component's size stays the
    // same.
    resized();
    repaint();
}

void QuorNoteTransportStrip::setFonts (const FontSet& newFonts)
{
    fonts = newFonts;
    repaint();
}

//============================================================================== layout and hit testing
void QuorNoteTransportStrip::resized()
{
    // The old mode goes in and the new one comes out, which is what makes the hysteresis work. The
    // same width can therefore give two layouts, depending on whether the strip grew or shrank to
    // it.
    layoutMode = transportStripLayoutMode (getWidth(), getHeight(), isStandaloneStrip(), layoutMode);
    const auto g = layoutTransportStrip (getWidth(), getHeight(), isStandaloneStrip(), layoutMode);

    playRect = g.play;
    recordRect = g.record;
    recordOptionsRect = g.recordOptions;
    captureRect = g.capture;
    captureMenuRect = g.captureMenu;
    spaceSwitchRect = g.spaceSwitch;
    metronomeRect = g.metronome;
    followRect = g.follow;
    positionRect = g.position;
    loopRect = g.loop;
    tapRect = g.tap;
    moreRect = g.more;
    tempoItem.bounds = g.tempo;

    // An edit that is open when the strip changes size moves along with its field.
    if (editItem != nullptr)
        valueEditor.setBounds (editItem->bounds);
}

TransportStripControl QuorNoteTransportStrip::controlAt (juce::Point<int> p) const
{
    using C = TransportStripControl;
    if (playRect.contains (p))          return C::play;
    if (recordRect.contains (p))        return C::record;
    if (recordOptionsRect.contains (p)) return C::recordOptions;
    // Has to come before capture, whose rectangle contains this one; the other way round the menu
    // could not be reached.
    if (captureMenuRect.contains (p))   return C::captureMenu;
    if (captureRect.contains (p))       return C::capture;
    if (spaceSwitchRect.contains (p))   return C::spaceMode;

    if (layoutMode != 2)
    {
        if (metronomeRect.contains (p)) return C::metronome;
        if (followRect.contains (p))    return C::follow;
        if (loopRect.contains (p))      return C::loop;
    }

    if (isStandaloneStrip() && layoutMode == 0 && tapRect.contains (p))
        return C::tap;
    if (layoutMode == 2 && moreRect.contains (p))
        return C::more;
    // The tempo field is not a control: a point over it also gives none, and callers then ask
    // itemAt.
    return C::none;
}

// Gives 0 for the left half, 1 for the right and -1 outside the switch.
int QuorNoteTransportStrip::spaceHalfAt (juce::Point<int> p) const
{
    const auto& s = spaceSwitchRect;
    if (s.getWidth() <= 0 || ! s.contains (p))
        return -1;
    const int offset = juce::jlimit (0, s.getWidth() - 1, p.x - s.getX());
    // At width 48, offsets 0 to 23 give 0 and 24 to 47 give 1. At an odd width such as 47 the last
    // pixel would divide to 2, which the outer limit brings back to 1. The inner one keeps a width
    // of 1 from dividing by zero.
    return juce::jmin (1, offset / juce::jmax (1, s.getWidth() / 2));
}

// Null unless the strip is standalone, so elsewhere the tempo cannot be dragged, typed or turned
// by the wheel.
TransportStripItem* QuorNoteTransportStrip::itemAt (juce::Point<int> p)
{
    return tempoItem.editable && tempoItem.bounds.contains (p) ? &tempoItem : nullptr;
}

//============================================================================== mouse
void QuorNoteTransportStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto control = controlAt (e.getPosition());
    auto* item = itemAt (e.getPosition());
    const int half = control == TransportStripControl::spaceMode ? spaceHalfAt (e.getPosition()) : -1;

    // The half is compared as well, because crossing the middle of the space switch changes
    // neither control nor item.
    if (control == hoveredControl && item == hoveredItem && half == hoveredSpaceHalf)
        return;
    hoveredControl = control;
    hoveredItem = item;
    hoveredSpaceHalf = half;
    repaint();
}

void QuorNoteTransportStrip::mouseExit (const juce::MouseEvent&)
{
    if (hoveredControl == TransportStripControl::none && hoveredItem == nullptr && hoveredSpaceHalf == -1)
        return;
    hoveredControl = TransportStripControl::none;
    hoveredItem = nullptr;
    hoveredSpaceHalf = -1;
    repaint();
}

// Controls act on the press, not on the release. Only the tempo field starts something that
// mouseDrag and mouseUp carry on, through dragItem.
void QuorNoteTransportStrip::mouseDown (const juce::MouseEvent& e)
{
    using C = TransportStripControl;
    const auto p = e.getPosition();

    switch (controlAt (p))
    {
        case C::play:
            if (onPlayStop) onPlayStop();
            break;
        case C::record:
            if (onRecordArmToggle) onRecordArmToggle();
            break;
        case C::recordOptions:
            showRecordOptionsMenu();
            break;
        case C::capture:
            if (captureEnabled && onCaptureDrop)
                onCaptureDrop (0);
            break;
        case C::captureMenu:
            if (! captureEnabled)
                break;
            // A handler set by the owner replaces the built-in menu and gets the point to open at,
            // in screen coordinates.
            if (onCaptureMenu)
                onCaptureMenu (localPointToGlobal (captureMenuRect.getBottomLeft()));
            else
                showCaptureMenu();
            break;
        case C::spaceMode:
        {
            const int half = spaceHalfAt (p);
            // A press on the half already chosen does nothing.
            if (half >= 0 && half != spaceMode)
            {
                // Set before the callback, so an owner that answers with setSpaceMode for the same
                // half finds nothing to change.
                spaceMode = half;
                repaintControl (C::spaceMode);
                if (onSpaceModeChange)
                    onSpaceModeChange (half);
            }
            break;
        }
        case C::loop:
            if (onLoopClick) onLoopClick();
            break;
        case C::tap:
            tapTempo();
            break;
        case C::metronome:
            if (onMetronomeToggle) onMetronomeToggle();
            break;
        case C::follow:
            if (onFollowToggle) onFollowToggle();
            break;
        case C::more:
            showMoreMenu();
            break;
        case C::none:
            if (auto* item = itemAt (p))
            {
                dragItem = item;
                item->dragging = true;
                item->moved = false;
                // The whole drag is worked out from this value and point, not from the previous
                // event.
                item->dragStartValue = item->value;
                item->dragStartX = p.x;
                item->dragStartY = p.y;
            }
            break;
    }
}

void QuorNoteTransportStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragItem == nullptr)
        return;

    auto& item = *dragItem;
    // Right and up both raise the value: 10 right and 5 up count as 15, while 10 right and 10 down
    // cancel out.
    const int d = (e.x - item.dragStartX) + (item.dragStartY - e.y);
    // Once set, this stays set for the rest of the drag, even if the pointer comes back to where
    // it began.
    if (std::abs (d) > 2)
        item.moved = true;

    // The step applies to the full distance since the press, so pressing Shift midway rescales
    // what has been dragged so far.
    const double step = e.mods.isShiftDown() ? item.fineStep : item.dragStep;
    const double candidate = juce::jlimit (item.minimum, item.maximum, item.dragStartValue + d * step);
    if (std::abs (candidate - item.value) >= 0.001)
    {
        item.value = candidate;
        repaint (item.bounds.expanded (1));
    }
}

void QuorNoteTransportStrip::mouseUp (const juce::MouseEvent&)
{
    // Comes before the test of dragItem, because a press on tap starts no drag and would return
    // there with the flash still on.
    if (tapFlash)
    {
        tapFlash = false;
        repaintControl (TransportStripControl::tap);
    }

    if (dragItem == nullptr)
        return;

    auto& item = *dragItem;
    // Cleared before onChange runs, so that an owner calling setTempo from the callback is not
    // turned away as if the drag were still going on.
    dragItem = nullptr;
    item.dragging = false;
    if (! item.moved)
        return;

    if (item.integerOnly)
        item.value = std::round (item.value);
    // A drag is reported once, on release; until then only the value shown follows the pointer.
    if (item.onChange)
        item.onChange (item.value);
    repaint (item.bounds.expanded (1));
}

void QuorNoteTransportStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* item = itemAt (e.getPosition()))
        beginValueEdit (*item);
}

void QuorNoteTransportStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* item = itemAt (e.getPosition());
    // The wheel sets the tempo only with Alt held, so plain scrolling over the strip still reaches
    // the parent.
    if (item == nullptr || ! e.mods.isAltDown())
    {
        Component::mouseWheelMove (e, wheel);   // on to the parent, in its coordinates
        return;
    }

    // A turn over the field being typed in sets what was typed first and steps from it.
    if (editItem == item)
        commitValueEdit();
    const double step = e.mods.isShiftDown() ? item->fineStep : item->wheelStep;
    // Only the sign counts, so one wheel event moves the value by one step, however far the wheel
    // was turned.
    const double direction = wheel.deltaY < 0.0f ? -1.0 : 1.0;
    item->value = juce::jlimit (item->minimum, item->maximum, item->value + direction * step);
    if (item->integerOnly)
        item->value = std::round (item->value);
    repaint (item->bounds.expanded (1));
    // Unlike a drag, a wheel turn has no end to wait for, so each step is reported at once.
    if (item->onChange)
        item->onChange (item->value);
}

juce::MouseCursor QuorNoteTransportStrip::getMouseCursor()
{
    // This call brings no mouse event, so the position has to be asked for.
    const auto p = getMouseXYRelative();
    const auto control = controlAt (p);
    if (control != TransportStripControl::none && control != TransportStripControl::record)
        return juce::MouseCursor::PointingHandCursor;
    if (control == TransportStripControl::none && itemAt (p) != nullptr)
        return juce::MouseCursor::UpDownResizeCursor;
    return juce::MouseCursor::NormalCursor;
}

//============================================================================== tempo field
juce::String QuorNoteTransportStrip::formatValue (double v, bool integerOnly)
{
    // Within 0.05 of a whole number the decimal is dropped, so 119.97 reads 120 and not 120.0,
    // while 119.94 reads 119.9.
    const double whole = std::round (v);
    if (integerOnly || std::abs (v - whole) < 0.05)
        return juce::String ((juce::int64) whole);
    return juce::String (v, 1);
}

// Opens the text box over the item's field. Setting editItem also makes setTempo hold back, so the
// value cannot change beneath the typing. Any edit begun here ends in commitValueEdit or
// cancelValueEdit.
void QuorNoteTransportStrip::beginValueEdit (TransportStripItem& item)
{
    editItem = &item;
    valueEditor.setInputRestrictions (6, item.integerOnly ? "0123456789" : "0123456789.");
    // Looked up at every opening, so a change of theme between two edits is picked up.
    valueEditor.setColour (juce::TextEditor::backgroundColourId, findColour (QuorColourId::background));
    valueEditor.setColour (juce::TextEditor::textColourId, findColour (QuorColourId::text));
    valueEditor.setFont (labelFont());
    valueEditor.setText (formatValue (item.value, item.integerOnly), juce::dontSendNotification);
    valueEditor.setBounds (item.bounds);
    valueEditor.setVisible (true);
    // Comes after setVisible, since a hidden component cannot take the keyboard focus. With all
    // the text then selected, the first key typed replaces the old value.
    valueEditor.grabKeyboardFocus();
    valueEditor.selectAll();
    repaint (item.bounds.expanded (1));
}

void QuorNoteTransportStrip::commitValueEdit()
{
    if (editItem == nullptr)
        return;

    // Cleared first: hiding the box loses its focus, and that notice must commit nothing.
    auto& item = *editItem;
    editItem = nullptr;
    const auto text = valueEditor.getText().trim();
    valueEditor.setVisible (false);

    // Text that does not begin with a number reads as 0, so an empty box, a lone point or a typed
    // 0 leaves the old value in place. A positive number outside the range is moved to the nearest
    // limit.
    const double typed = text.getDoubleValue();
    if (text.isNotEmpty() && typed > 0.0 && std::isfinite (typed))
    {
        item.value = juce::jlimit (item.minimum, item.maximum, item.integerOnly ? std::round (typed) : typed);
        if (item.onChange)
            item.onChange (item.value);
    }

    repaint (item.bounds.expanded (1));
    // Called whether or not the text was accepted, since the box has closed either way.
    if (onPopupClosed)
        onPopupClosed();
}

// Leaves the value alone and reports no change. As in commitValueEdit, editItem is cleared before
// the box is hidden, otherwise the loss of focus would commit the text being thrown away.
void QuorNoteTransportStrip::cancelValueEdit()
{
    editItem = nullptr;
    valueEditor.setVisible (false);
    if (onPopupClosed)
        onPopupClosed();
    repaint();
}

// Turns the time between presses into a tempo. The first tap only records its time; from the
// second on, each one within two seconds of the last updates the value and reports it.
void QuorNoteTransportStrip::tapTempo()
{
    // Stays on while the button is held; mouseUp clears it.
    tapFlash = true;
    const double now = tapClock ? tapClock() : juce::Time::getMillisecondCounterHiRes();

    // A negative time means there has been no tap yet.
    if (lastTapMillis >= 0.0)
    {
        const double interval = now - lastTapMillis;
        // A long pause, or a clock that did not move forward, starts a new series.
        if (interval > 2000.0 || interval <= 0.0)
        {
            // The tap itself is not lost: its time is stored below and makes it the first of the
            // new series.
            tapIntervals.clear();
        }
        else
        {
            // Keeps the last four intervals, so five taps count and an older tempo fades out as
            // tapping goes on.
            tapIntervals.push_back (interval);
            if (tapIntervals.size() > 4)
                tapIntervals.erase (tapIntervals.begin());

            double sum = 0.0;
            for (auto i : tapIntervals)
                sum += i;
            const double mean = sum / (double) tapIntervals.size();

            auto& item = tempoItem;
            // 60000 is the milliseconds in a minute. Intervals of 500, 500, 500 and 540 have a
            // mean of 510, which is 117.65 and becomes 117.5 in the next step. The mean is above 0
            // because only positive intervals are stored.
            double bpm = juce::jlimit (item.minimum, item.maximum, 60000.0 / mean);
            // Rounds to half a beat per minute, then limits again, since rounding can step past a
            // limit that is not itself a multiple of one half.
            bpm = juce::jlimit (item.minimum, item.maximum, std::round (2.0 * bpm) / 2.0);
            item.value = bpm;
            repaint (item.bounds.expanded (1));
            if (item.onChange)
                item.onChange (bpm);
        }
    }

    // Stored after the interval has been taken, in all cases, so the next tap is measured from
    // this one.
    lastTapMillis = now;
    repaintControl (TransportStripControl::tap);
}
} // namespace quornote
