/*
 * Draws an instrument's regions as coloured blocks over a keyboard range and turns mouse, wheel
 * and drop events into callbacks. The view is lowKey to highKey, and painting, hit testing,
 * panning and zooming share its geometry. A press starts one gesture, drags update it and the
 * release ends it. A resized or moved block lives in dragLow and dragHigh until onZoneEdited
 * reports it; the strip never writes to the song. While showing, a timer feeds keyActivity from
 * the sounding notes, and the glow of each block comes from there.
 */
#include "QuorNoteKeymapStrip.h"

#include "SampleColour.h"
#include "SampleDropFiles.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/NoteNames.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
namespace
{
// Keys run from 0 to 119, while the activity table and the clamps on it cover notes 0 to 127.
constexpr int numKeys = 120;

/** Rounds halves to even, the strip's rule for key positions. */
int roundEven (double v)
{
    // std::nearbyint follows the current rounding mode, which by default sends ties to the even
    // neighbour: 41.5 gives 42 and 42.5 gives 42.
    return (int) std::nearbyint (v);
}

// Expects a key of 0 or more: a negative key has a negative remainder in C++ and would match no
// case.
bool isBlackKey (int key)
{
    switch (key % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}


/** The sample index a row payload carries: the leading digits after the first ':'; -1 when
    there are none (the list never sends such a row, so it names no sample) or the number does
    not fit an int. */
int parseSamplePayload (const juce::String& payload)
{
    const auto digits = payload.fromFirstOccurrenceOf (":", false, false).initialSectionContainingOnly ("0123456789");
    // Ten digits are enough for the largest int, 2147483647, and keep the 64-bit parse below from
    // overflowing. Leading zeros count towards the ten.
    if (digits.isEmpty() || digits.length() > 10)
        return -1;
    const auto value = digits.getLargeIntValue();
    return value > std::numeric_limits<int>::max() ? -1 : (int) value;
}

} // namespace

QuorNoteKeymapStrip::QuorNoteKeymapStrip (const commands::EditDoor& d, const core::SamplerFocus& f) : door (d), focus (f)
{
    // The strip never takes keyboard focus, by click or by tabbing, so key presses keep going to
    // the component that had it.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setTooltip ("Keyzones\nEach coloured block is one sample, sitting on the keys that play it.\n\n"
                "Click:  select a block -- its row highlights in the list below.\n"
                "Double-click:  open that sample in the Waveform tab.\n"
                "Right-click:  fixed pitch, or delete the sample.\n"
                "Drag:  a block's middle slides it across the keys; an edge resizes it.\n"
                "Zoom:  scroll the wheel over the keys.\n"
                "Pan:  drag empty space, or the bar under the keys.\n"
                "Drop:  audio files land in this instrument. Drag a list row here to move its block.\n"
                "Undo:  Ctrl+Z.");
}

QuorNoteKeymapStrip::~QuorNoteKeymapStrip()
{
    stopTimer();
}

juce::Colour QuorNoteKeymapStrip::zoneColour (int seed)
{
    // The namespace qualifier is needed: without it the name would find this method itself and
    // recurse for ever.
    return quornote::zoneColour (seed);
}

void QuorNoteKeymapStrip::setFonts (const FontSet& newFonts)
{
    fonts = newFonts;
    repaint();
}

// Looks the instrument up anew on each call and returns null when the active index is outside the
// song's list. The pointer leads into that list, so use it at once and don't keep it across a
// callback that may edit the song.
const core::Instrument* QuorNoteKeymapStrip::activeInstrument() const noexcept
{
    const int index = focus.getActiveInstrument();
    if (index < 0 || index >= (int) door.getSong().instruments.size())
        return nullptr;
    return &door.getSong().instruments[(size_t) index];
}

// Selects without calling back, so the owner can use it without causing an echo. The index isn't
// checked here: getZoneRange refuses one that no longer exists, and -1 means no selection.
void QuorNoteKeymapStrip::setSelectedZone (int zone)
{
    if (zone == selectedZone)
        return;
    selectedZone = zone;
    repaint();
}

// Frames the outermost notes of all regions with a margin on both sides, or shows 48 to 84 when
// there is nothing to frame.
void QuorNoteKeymapStrip::fitKeyRangeToZones()
{
    const auto* inst = activeInstrument();
    if (inst == nullptr || inst->regions.empty())
    {
        lowKey = 48;
        highKey = 84;
    }
    else
    {
        // Start inverted, so the first region replaces both values.
        int lo = 127, hi = 0;
        for (const auto& r : inst->regions)
        {
            lo = std::min (lo, (int) r.lowNote);
            hi = std::max (hi, (int) r.highNote);
        }
        // The margin is 60% of the covered keys but at least 4. Zones over 60 to 71 cover 12 keys,
        // 7.2 rounds to 7, and the view becomes 53 to 78. A single zone on key 60 gets the
        // minimum: 56 to 64.
        const int pad = std::max (4, (int) std::round ((hi - lo + 1) * 0.6));
        lowKey = std::max (lo - pad, 0);
        highKey = std::min (hi + pad, numKeys - 1);
        if (highKey - lowKey + 1 < 4)
            highKey = std::min (lowKey + 3, numKeys - 1);
    }
    repaint();
}

// The loudest key decides, so a wide zone glows fully when just one of its notes sounds. An
// inverted range gives 0.
float QuorNoteKeymapStrip::getActivityInRange (int lo, int hi) const noexcept
{
    lo = std::clamp (lo, 0, 127);
    hi = std::clamp (hi, 0, 127);
    float level = 0.0f;
    for (int k = lo; k <= hi; ++k)
        level = std::max (level, keyActivity[(size_t) k]);
    return level;
}

//============================================================================== Geometry
float QuorNoteKeymapStrip::keyWidth() const noexcept
{
    // One pixel is left free at each side, hence the 1 added wherever a key becomes an x. A width
    // of 362 with 36 keys in view gives 10 pixels a key.
    return (float) (getWidth() - 2) / (float) std::max (span(), 1);
}

// The result is limited to the keyboard, not to the view, so a drag past the strip's side can
// reach keys that are scrolled out. With lowKey 48 and 10 pixels a key, x = 25 gives 48 + 2 = 50.
int QuorNoteKeymapStrip::keyAtX (float x) const noexcept
{
    // Below three pixels the key width would be zero or negative and the division meaningless.
    if (getWidth() < 3)
        return -1;
    return std::clamp (lowKey + (int) std::trunc ((x - 1.0f) / keyWidth()), 0, numKeys - 1);
}

// When regions overlap on a key, the first in the list wins. It reads the stored ranges, not those
// of a drag in progress.
int QuorNoteKeymapStrip::zoneAtKey (int key) const noexcept
{
    const auto* inst = activeInstrument();
    if (inst == nullptr)
        return -1;
    for (size_t i = 0; i < inst->regions.size(); ++i)
        if ((int) inst->regions[i].lowNote <= key && key <= (int) inst->regions[i].highNote)
            return (int) i;
    return -1;
}

bool QuorNoteKeymapStrip::getZoneRange (int zone, int& low, int& high) const noexcept
{
    const auto* inst = activeInstrument();
    if (inst == nullptr || zone < 0 || zone >= (int) inst->regions.size())
        return false;
    // The zone being dragged answers with its pending range, so painting and edge tests follow the
    // pointer before the song has changed.
    if (zone == dragZone && dragMode != ZoneGrip::none)
    {
        low = dragLow;
        high = dragHigh;
    }
    else
    {
        low = inst->regions[(size_t) zone].lowNote;
        high = inst->regions[(size_t) zone].highNote;
    }
    return true;
}

int QuorNoteKeymapStrip::hitZone (int zone, float x) const noexcept
{
    return (int) gripAt (zone, x);
}

// Works in pixels on the zone's current range. Each edge can be gripped from 5 pixels on either
// side, so a grip may start just outside the block, over a neighbour.
QuorNoteKeymapStrip::ZoneGrip QuorNoteKeymapStrip::gripAt (int zone, float x) const noexcept
{
    int low = 0, high = 0;
    if (! getZoneRange (zone, low, high))
        return ZoneGrip::none;
    const float keyW = keyWidth();
    const float xl = keyW * (float) (low - lowKey) + 1.0f;
    // The high key belongs to the zone in full, so the right edge lies where the next key starts.
    const float xr = keyW * (float) (high - lowKey + 1) + 1.0f;
    if (x < xl - 5.0f || x > xr + 5.0f)
        return ZoneGrip::none;
    // The low edge is tested first, so on a zone narrow enough for both grips to overlap it wins
    // in the shared part.
    if (std::abs (x - xl) <= 5.0f)
        return ZoneGrip::lowEdge;
    if (std::abs (x - xr) <= 5.0f)
        return ZoneGrip::highEdge;
    return (xl <= x && x <= xr) ? ZoneGrip::wholeZone : ZoneGrip::none;
}

bool QuorNoteKeymapStrip::isInBottomRegion (int y) const noexcept
{
    // At 30 pixels or less the whole strip acts as the scroll bar, and left presses reach no zone.
    return getHeight() <= 30 || y >= zoneAreaHeight() + 1;
}

juce::Rectangle<float> QuorNoteKeymapStrip::getBarBounds() const noexcept
{
    const int w = getWidth(), h = getHeight();
    // The bar takes the last 12 pixels, less 2 above and below: at a height of 100 it starts at y
    // = 90 and is 8 high.
    const int b = std::min (h, 12);
    return { 2.0f, (float) (h - b + 2), (float) (w - 4), (float) std::max (b - 4, 0) };
}

juce::Rectangle<float> QuorNoteKeymapStrip::getBarWindow() const noexcept
{
    const auto bar = getBarBounds();
    const float usable = (float) (getWidth() - 4);
    const float x = (float) lowKey / (float) numKeys * usable + 2.0f;
    // The window is at least 10 pixels wide so that it stays easy to see and press, but the outer
    // limit wins and keeps it from running past the bar's right end.
    const float width = std::min ((float) (getWidth() - 2) - x, std::max ((float) span() / (float) numKeys * usable, 10.0f));
    return { x, bar.getY(), width, bar.getHeight() };
}

// Centres the view on the pressed point and keeps its span. At a width of 364 with 37 keys in
// view, x = 182 is key 60; less 18.5 that is 41.5, which rounds to 42, so the view is 42 to 78.
void QuorNoteKeymapStrip::scrollBarTo (int x)
{
    const int w = getWidth();
    // The bar's usable width is the strip's less 4, so anything under 5 would divide by zero or
    // less.
    if (w < 5)
        return;
    const int s = span();
    const int newLow = std::clamp (roundEven ((double) (x - 2) / (double) (w - 4) * numKeys - s * 0.5), 0, numKeys - s);
    if (newLow == lowKey)
        return;
    lowKey = newLow;
    highKey = newLow + s - 1;
    repaint();
}

//============================================================================== Mouse
void QuorNoteKeymapStrip::mouseMove (const juce::MouseEvent& e)
{
    if (isInBottomRegion (e.y))
    {
        if (hoveredZone != -1 || hoverMode != ZoneGrip::none)
        {
            hoveredZone = -1;
            hoverMode = ZoneGrip::none;
            updateMouseCursor();
            repaint();
        }
        return;
    }

    const int zone = zoneAtKey (keyAtX ((float) e.x));
    // Just the selected zone offers its edges, matching what mouseDown will do. An edge beats the
    // zone under the pointer, as its grip may reach over a neighbour.
    const auto edge = selectedZone >= 0 ? gripAt (selectedZone, (float) e.x) : ZoneGrip::none;
    const auto mode = (edge == ZoneGrip::lowEdge || edge == ZoneGrip::highEdge) ? edge
                                                                                : (zone >= 0 ? ZoneGrip::wholeZone : ZoneGrip::none);
    // The grip affects the cursor alone, so it needs no repaint; the hovered zone changes a
    // block's fill and does.
    if (mode != hoverMode)
    {
        hoverMode = mode;
        updateMouseCursor();
    }
    if (zone != hoveredZone)
    {
        hoveredZone = zone;
        repaint();
    }
}

void QuorNoteKeymapStrip::mouseExit (const juce::MouseEvent&)
{
    if (hoveredZone != -1)
    {
        hoveredZone = -1;
        repaint();
    }
    if (hoverMode != ZoneGrip::none)
    {
        hoverMode = ZoneGrip::none;
        updateMouseCursor();
    }
}

juce::MouseCursor QuorNoteKeymapStrip::getMouseCursor()
{
    if (panning)
        return juce::MouseCursor::DraggingHandCursor;
    // A running drag keeps its own cursor even when the pointer leaves the zone or the edge it
    // started on.
    const auto mode = dragMode != ZoneGrip::none ? dragMode : hoverMode;
    if (mode == ZoneGrip::lowEdge || mode == ZoneGrip::highEdge)
        return juce::MouseCursor::LeftRightResizeCursor;
    if (mode == ZoneGrip::wholeZone)
        return juce::MouseCursor::DraggingHandCursor;
    return juce::MouseCursor::NormalCursor;
}

// Picks the gesture that mouseDrag and mouseUp will carry on: barDragging, panning, or a dragMode
// with its dragZone. At most one is set, and all are cleared first so that nothing survives from
// an earlier press.
void QuorNoteKeymapStrip::mouseDown (const juce::MouseEvent& e)
{
    dragMode = ZoneGrip::none;
    dragZone = -1;
    panning = barDragging = false;
    const float x = (float) e.x;

    // Handled before the bar test, so a right-click below the zones still finds the zone on that
    // key. It starts no gesture.
    if (e.mods.isRightButtonDown())
    {
        const int z = zoneAtKey (keyAtX (x));
        if (z < 0)
            return;
        setSelectedZone (z);
        if (onZoneMenu)
            onZoneMenu (z, e.getScreenPosition());
        return;
    }

    if (isInBottomRegion (e.y))
    {
        if (e.x >= 0 && e.x < getWidth())
        {
            barDragging = true;
            const auto window = getBarWindow();
            // A press inside the window leaves the view where it is; one beside it jumps there at
            // once.
            if (x < window.getX() || x > window.getRight())
                scrollBarTo (e.x);
        }
        return;
    }

    auto mode = ZoneGrip::none;
    int z = -1;
    // The selected zone's edges go first. Otherwise a press just outside its block would select
    // the neighbour instead of resizing.
    if (selectedZone >= 0)
    {
        const auto edge = gripAt (selectedZone, x);
        if (edge == ZoneGrip::lowEdge || edge == ZoneGrip::highEdge)
        {
            mode = edge;
            z = selectedZone;
        }
    }
    if (mode == ZoneGrip::none)
    {
        z = zoneAtKey (keyAtX (x));
        if (z < 0)
        {
            // Empty space pans. The starting view and x are kept, since the deselecting click is
            // told from a real pan only on release.
            panning = true;
            panAnchorLow = lowKey;
            panAnchorX = e.x;
            return;
        }
        setSelectedZone (z);
        mode = ZoneGrip::wholeZone;   // a press on a zone that is not selected moves it, even at its edge
    }

    const auto* inst = activeInstrument();
    if (inst != nullptr && z >= 0 && z < (int) inst->regions.size())
    {
        dragMode = mode;
        dragZone = z;
        // The original range is the base for each later drag event and the reference for telling
        // whether anything changed. The pending range starts equal to it, so a plain click counts
        // as no edit.
        dragLow = dragOrigLow = inst->regions[(size_t) z].lowNote;
        dragHigh = dragOrigHigh = inst->regions[(size_t) z].highNote;
        dragAnchorKey = keyAtX (x);
    }
}

void QuorNoteKeymapStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (barDragging)
    {
        scrollBarTo (e.x);
        return;
    }

    if (panning)
    {
        const int s = span();
        // Measured from the press, not from the last event, so rounding doesn't build up. At 10
        // pixels a key, 30 pixels to the right moves the view 3 keys down, and the keys follow the
        // pointer.
        const int newLow = std::clamp (panAnchorLow + roundEven ((double) (panAnchorX - e.x) / keyWidth()), 0, numKeys - s);
        if (newLow != lowKey)
        {
            lowKey = newLow;
            highKey = newLow + s - 1;
            repaint();
        }
        return;
    }

    if (dragMode == ZoneGrip::none || dragZone < 0)
        return;

    const int k = keyAtX ((float) e.x);
    int low = dragOrigLow, high = dragOrigHigh;
    // An edge stops at the opposite one, so the range can shrink to a single key but never turn
    // over.
    if (dragMode == ZoneGrip::lowEdge)
        low = std::clamp (k, 0, dragOrigHigh);
    else if (dragMode == ZoneGrip::highEdge)
        high = std::clamp (k, dragOrigLow, numKeys - 1);
    else
    {
        // The shift is limited, not the two ends, so the zone keeps its width at the keyboard's
        // limits. Zone 60 to 71 gripped at key 65 and pulled to 119 asks for 54, gets 48 and ends
        // at 108 to 119.
        const int d = std::clamp (k - dragAnchorKey, -dragOrigLow, numKeys - 1 - dragOrigHigh);
        low = dragOrigLow + d;
        high = dragOrigHigh + d;
    }
    if (low != dragLow || high != dragHigh)
    {
        dragLow = low;
        dragHigh = high;
        repaint();
    }
}

void QuorNoteKeymapStrip::mouseUp (const juce::MouseEvent& e)
{
    if (barDragging)
    {
        barDragging = false;
        repaint();
        if (onZoneClicked)
            onZoneClicked (selectedZone);
        return;
    }

    if (panning)
    {
        panning = false;
        // A pan that really moved keeps the selection.
        if (! e.mouseWasDraggedSinceMouseDown() && selectedZone >= 0)
        {
            selectedZone = -1;   // a click on empty space deselects
            repaint();
        }
        if (onZoneClicked)
            onZoneClicked (selectedZone);
        return;
    }

    if (dragMode != ZoneGrip::none && dragZone >= 0)
    {
        // The drag state is cleared before the callback, so code called from there sees the stored
        // range through getZoneRange, not the pending one. The zone index and the verdict are
        // saved first because of that.
        const int zone = dragZone;
        const bool changed = dragLow != dragOrigLow || dragHigh != dragOrigHigh;
        dragMode = ZoneGrip::none;
        dragZone = -1;
        // A release reports either an edit or a click, not both.
        if (changed && onZoneEdited)
            onZoneEdited (zone, (std::uint8_t) dragLow, (std::uint8_t) dragHigh);
        else if (onZoneClicked)
            onZoneClicked (selectedZone);
        repaint();
        return;
    }

    // A press that started no gesture, such as a right-click, still reports the selection when
    // released.
    if (onZoneClicked)
        onZoneClicked (selectedZone);
}

void QuorNoteKeymapStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    const int z = zoneAtKey (keyAtX ((float) e.x));
    if (z < 0)
        return;
    setSelectedZone (z);
    if (onZoneDoubleClicked)
        onZoneDoubleClicked (z);
}

void QuorNoteKeymapStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Ctrl+wheel zooms the whole editor, over the keys as everywhere else.
    if (e.mods.isCtrlDown())
    {
        // The base class passes the event on to the parent component.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // One zoom step a wheel event, however small its delta (a Linux notch reports 50/256).
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (std::abs (delta) < 1.0e-4f)
        return;
    const int k = keyAtX ((float) e.x);
    const int s = span();
    // The factors are 0.85 to zoom in and 1.18 to zoom out: 37 keys become 31 or 44. The smallest
    // view is 4 keys, and from there 4.72 rounds to 5, so zooming out never sticks.
    const int newSpan = std::clamp (roundEven (s * (delta > 0.0f ? 0.85 : 1.18)), 4, numKeys);
    if (newSpan == s)
        return;
    // Keeps the key under the pointer at about the same place. With a view from 48, 37 keys and
    // the pointer on 66, the share is 18/37; at 31 keys that is 15.08 keys, so the view starts at
    // 51.
    const double f = s > 1 ? (double) (k - lowKey) / (double) s : 0.5;
    int newLow = std::max (roundEven (k - newSpan * f), 0);
    // At the top end the view slides down instead of shrinking. The span is at most the whole
    // keyboard, so the start can't fall below 0.
    if (newLow + newSpan - 1 >= numKeys)
        newLow = numKeys - newSpan;
    lowKey = newLow;
    highKey = std::min (newLow + newSpan - 1, numKeys - 1);
    repaint();
}

//============================================================================== Drops
bool QuorNoteKeymapStrip::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (samplePayloadPrefix);
}

void QuorNoteKeymapStrip::itemDragMove (const SourceDetails& details)
{
    const int key = keyAtX ((float) details.localPosition.x);
    if (key != dropKey)
    {
        dropKey = key;
        repaint();
    }
}

void QuorNoteKeymapStrip::itemDragExit (const SourceDetails&)
{
    if (dropKey != -1)
    {
        dropKey = -1;
        repaint();
    }
}

void QuorNoteKeymapStrip::itemDropped (const SourceDetails& details)
{
    const int key = keyAtX ((float) details.localPosition.x);
    // A drop may come without itemDragExit, so the highlight is cleared here too, before the
    // payload is checked.
    dropKey = -1;
    repaint();
    const auto payload = details.description.toString();
    if (! payload.startsWith (samplePayloadPrefix))
        return;
    const int sample = parseSamplePayload (payload);
    if (sample >= 0 && key >= 0 && onSampleDroppedOnKey)
        onSampleDroppedOnKey (sample, key);
}

bool QuorNoteKeymapStrip::isInterestedInFileDrag (const juce::StringArray& files)
{
    return anyHasSampleDropExtension (files);
}

void QuorNoteKeymapStrip::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void QuorNoteKeymapStrip::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void QuorNoteKeymapStrip::filesDropped (const juce::StringArray& files, int, int)
{
    fileDragOver = false;
    repaint();
    if (onFilesDropped)
        onFilesDropped (files);
}

//============================================================================== Key activity
bool QuorNoteKeymapStrip::isShowingNow() const
{
    if (! isVisible())
        return false;
    // With a parent, the parent's isShowing covers the rest of the chain up to the window; the
    // peer is asked directly only when the strip is itself the top component.
    if (auto* parent = getParentComponent())
        return parent->isShowing();
    auto* peer = getPeer();
    return peer != nullptr && ! peer->isMinimised();
}

// Puts out the glow without calling onActivityChanged, unlike updateKeyActivity.
void QuorNoteKeymapStrip::clearActivity()
{
    bool any = false;
    for (auto& level : keyActivity)
    {
        any = any || level > 0.0f;
        level = 0.0f;
    }
    if (any)
        repaint();
}

// Runs the timer just while the strip can be seen, about 30 times a second. A timer already
// running is left alone, since starting it again would reset its interval.
void QuorNoteKeymapStrip::updateTimer()
{
    if (isShowingNow())
    {
        if (! isTimerRunning())
            startTimer (33);
        return;
    }
    stopTimer();
    clearActivity();
}

void QuorNoteKeymapStrip::visibilityChanged()        { updateTimer(); }
void QuorNoteKeymapStrip::parentHierarchyChanged()   { updateTimer(); }

void QuorNoteKeymapStrip::timerCallback()
{
    // Hiding a parent or minimising the window doesn't call visibilityChanged here, so each tick
    // checks for itself and lets updateTimer stop the timer and clear the glow.
    if (! isShowingNow())
    {
        updateTimer();
        return;
    }
    updateKeyActivity();
}

// Sounding notes jump to full level and the others fade by 0.78 a tick. From 1.0 a released note
// is dark after 18 ticks, about 0.6 seconds.
void QuorNoteKeymapStrip::updateKeyActivity()
{
    const auto* inst = activeInstrument();
    if (inst == nullptr || inst->regions.empty())
    {
        if (std::any_of (keyActivity.begin(), keyActivity.end(), [] (float v) { return v > 0.0f; }))
        {
            keyActivity.fill (0.0f);
            repaint();
            if (onActivityChanged)
                onActivityChanged();
        }
        return;
    }

    // The same report as the waveform's playheads: every note the instrument sounds glows.
    std::array<bool, 128> sounding {};
    std::array<int, 4> notes {};
    const int count = focus.getSoundingNotes (notes);
    // Notes outside the table are skipped, as they would index past its end.
    for (int i = 0; i < count; ++i)
        if (const int note = notes[(size_t) i]; note >= 0 && note < 128)
            sounding[(size_t) note] = true;

    bool changed = false;
    for (size_t k = 0; k < keyActivity.size(); ++k)
    {
        const float old = keyActivity[k];
        float level = 1.0f;
        if (! sounding[k])
        {
            level = old * 0.78f;
            // Once a step is too small to be stored, the glow would hang there: put it out.
            if (level < 0.01f || old - level <= 0.004f)
                level = 0.0f;
        }
        // Tiny changes are dropped, so a held note at full level causes no repaints. The second
        // test lets the last step to zero through, however small it is.
        if (std::abs (level - old) > 0.004f || (level == 0.0f && old != 0.0f))
        {
            keyActivity[k] = level;
            changed = true;
        }
    }
    if (changed)
    {
        repaint();
        if (onActivityChanged)
            onActivityChanged();
    }
}

//============================================================================== Painting
void QuorNoteKeymapStrip::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int zh = zoneAreaHeight();
    const float keyW = keyWidth();
    const auto dim = findColour (QuorColourId::textDim);

    g.setColour (dim.withAlpha (0.05f));
    g.fillRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 4.0f);

    for (int k = lowKey; k <= highKey; ++k)
    {
        const float x = (float) (k - lowKey) * keyW + 1.0f;
        if (isBlackKey (k))
        {
            // The cast selects the overload that takes alpha from 0 to 255; the float overload
            // used elsewhere takes 0 to 1. So 15 is about 6%.
            g.setColour (dim.withAlpha ((juce::uint8) 15));
            g.fillRect (x, 1.0f, keyW, (float) zh);
        }
        if (k % 12 == 0)
        {
            g.setColour (dim.withAlpha ((juce::uint8) 31));
            g.fillRect (x, 1.0f, 1.0f, (float) zh);
        }
    }

    paintZones (g, keyW, zh);

    g.setFont (makeTabularFont (fonts.regular, 9.0f));
    g.setColour (dim.withAlpha ((juce::uint8) 115));
    for (int k = lowKey; k <= highKey; ++k)
        if (k % 12 == 0)
            g.drawText (noteName (k), (int) std::trunc ((float) (k - lowKey) * keyW + 1.0f), h - 28, 28, 16,
                        juce::Justification::centredLeft, false);

    const auto bar = getBarBounds();
    g.setColour (dim.withAlpha ((juce::uint8) 18));
    g.fillRoundedRectangle (bar, bar.getHeight() * 0.5f);
    // With all keys in view there is nothing to scroll, and the bar is drawn without a window.
    if (span() < numKeys)
    {
        const auto window = getBarWindow();
        g.setColour (dim.withAlpha (barDragging ? 0.55f : 0.3f));
        g.fillRoundedRectangle (window, window.getHeight() * 0.5f);
    }

    const auto accent = findColour (QuorColourId::accent);
    // The drop key can lie outside the view, as keyAtX limits it to the keyboard only; then no
    // highlight is drawn.
    if (dropKey >= lowKey && dropKey <= highKey)
    {
        const float x = (float) (dropKey - lowKey) * keyW + 1.0f;
        const float width = std::max (keyW, 2.0f) - 1.0f;
        g.setColour (accent.withAlpha ((juce::uint8) 76));
        g.fillRoundedRectangle (x + 0.5f, 2.0f, width, (float) zh - 2.0f, 3.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 242));
        g.drawRoundedRectangle (x + 1.0f, 2.5f, width - 1.0f, (float) zh - 3.0f, 3.0f, 2.0f);
    }

    // Drawn last, so the frame for dragged files lies over zones, names and bar.
    if (fileDragOver)
    {
        const juce::Rectangle<float> area (1.5f, 1.5f, (float) w - 3.0f, (float) h - 3.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 26));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 217));
        g.drawRoundedRectangle (area, 4.0f, 1.5f);
    }
}

void QuorNoteKeymapStrip::paintZones (juce::Graphics& g, float keyW, int zh)
{
    const auto* inst = activeInstrument();
    // Regions without any samples count as unmapped too, so the message appears in place of
    // blocks.
    if (inst == nullptr || inst->samples.empty() || inst->regions.empty())
    {
        g.setColour (findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 102));
        g.setFont (makeTabularFont (fonts.regular, 11.5f));
        g.drawText ("No samples mapped yet.", 0, 0, getWidth(), std::max (getHeight() - 16, 0),
                    juce::Justification::centred, false);
        return;
    }

    // Zones are painted in list order, so later ones cover earlier ones where they overlap. Those
    // outside the view get positions beyond the strip and are clipped.
    for (int i = 0; i < (int) inst->regions.size(); ++i)
    {
        int low = 0, high = 0;
        getZoneRange (i, low, high);
        const int sampleIndex = inst->regions[(size_t) i].sampleIndex;
        const bool hasSample = sampleIndex >= 0 && sampleIndex < (int) inst->samples.size();
        // A region whose sample doesn't exist still gets a colour, from its index, but no name.
        const int seed = hasSample ? sampleColourSeed (inst->samples[(size_t) sampleIndex].colourSeed, sampleIndex) : sampleIndex;

        const float x = (float) (low - lowKey) * keyW + 1.0f;
        // One pixel is taken off as a gap between neighbours, and the limit of 2 before that
        // leaves at least 1 to see. Keys 60 to 71 at 10 pixels each give a width of 119.
        const float width = std::max ((float) (high - lowKey + 1) * keyW + 1.0f - x, 2.0f) - 1.0f;
        const float blockH = (float) zh - 3.0f;
        const juce::Rectangle<float> block (x + 0.5f, 2.5f, width, blockH);

        const bool selected = i == selectedZone;
        const auto base = zoneColour (seed);
        auto fill = base;
        if (! selected)
            fill = i == hoveredZone ? lightened (base, 0.9090909f) : base.withAlpha (0.78f);
        g.setColour (fill);
        g.fillRoundedRectangle (block, 3.0f);

        const float a = getActivityInRange (low, high);
        if (a > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.16f * a));
            g.fillRoundedRectangle (block, 3.0f);
        }

        if (selected)
        {
            g.setColour (juce::Colours::white.withAlpha (0.95f));
            g.drawRoundedRectangle (block, 3.0f, 2.0f);
        }
        else
        {
            g.setColour (scaledRgb (base, 0.71428573f).withAlpha (0.6f));
            g.drawRoundedRectangle (block, 3.0f, 1.0f);
            // The glowing outline is for unselected zones; a selected one already has a stronger
            // white frame and shows activity by its fill alone.
            if (a > 0.0f)
            {
                g.setColour (juce::Colours::white.withAlpha (0.8f * a));
                g.drawRoundedRectangle (block, 3.0f, 1.5f);
            }
        }

        const juce::String name = hasSample ? juce::String (inst->samples[(size_t) sampleIndex].name) : juce::String();
        g.setColour (juce::Colours::black.withAlpha (0.85f));
        // The name runs across when the block is at least as wide as it is high, upwards when it
        // is narrower but tall enough, and is left out when neither fits.
        if (width >= blockH && width > 20.0f)
        {
            g.setFont (makeTabularFont (fonts.regular, std::clamp (blockH * 0.5f, 11.0f, 15.0f)));
            g.drawText (name, juce::Rectangle<int> (juce::roundToInt (x + 0.5f) + 5, 2,
                                                    std::max (juce::roundToInt (width) - 10, 0), juce::roundToInt (blockH)),
                        juce::Justification::centredLeft, true);
        }
        else if (width >= 9.0f && blockH > 28.0f)
        {
            // Restores the transform at the end of this branch; otherwise the edge handles and
            // later zones would be drawn rotated.
            juce::Graphics::ScopedSaveState state (g);
            const auto centre = block.getCentre();
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
            g.setFont (makeTabularFont (fonts.regular, std::clamp (width - 3.0f, 10.0f, 16.0f)));
            // Width and height are swapped around the same centre, so after the quarter turn the
            // text area lies on the block. A block 20 wide and 60 high gets text 50 long at size
            // 16.
            const auto upright = juce::Rectangle<float> (blockH - 10.0f, width).withCentre (centre);
            g.drawText (name, upright, juce::Justification::centredLeft, true);
        }

        if (selected)
        {
            g.setColour (juce::Colours::white.withAlpha (0.9f));
            // The two handles straddle the block's sides, 2 pixels in and 2 out, to mark the edges
            // that gripAt lets the user pull.
            g.fillRect (block.getX() - 2.0f, block.getY(), 4.0f, blockH);
            g.fillRect (block.getRight() - 2.0f, block.getY(), 4.0f, blockH);
        }
    }
}
} // namespace quornote
