/*
 * Shows a sample as a zoomable waveform and turns mouse gestures into callbacks for selecting,
 * looping and auditioning. The sample is fetched from the source callback whenever it is needed;
 * without a source the editor behaves as if empty. zoom and viewStart are the shared view state:
 * code that changes them ends in updateView, which clamps the start, lays out the children and
 * hands the range to the well. mouseDown picks a single drag mode, mouseDrag reports previews and
 * mouseUp commits or drops them. A timer tick polls the selection, marker and playheads and
 * advances the animations, which two click-through overlays draw above the well.
 */
#include "QuorNoteWaveformEditor.h"

#include "SampleColour.h"
#include "SampleOffsets.h"
#include "ui/look/ColourTheme.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
namespace
{
const juce::Colour offsetGreen { 0xFF5FB463 };

constexpr double minZoom = 1.0;
constexpr double maxZoom = 512.0;
// The marker slides are timed by the clock, while the two step constants below are applied once
// per tick, so their duration depends on the tick period.
constexpr std::uint32_t markerAnimMs = 120;
constexpr std::uint32_t hudDelayMs = 500;
// About six ticks from hidden to full; the HUD step below needs ten, the last one cut short at the
// goal.
constexpr float markerAlphaStep = 0.16666666f;
constexpr float hudExpandStep = 0.104166664f;


// Two upper-case hex digits, so 19 becomes "13". The padding only lengthens: a value above 255
// would come out longer, so callers clamp first.
juce::String hex2 (int v)
{
    return juce::String::toHexString (v).paddedLeft ('0', 2).toUpperCase();
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return std::ceil (font.getStringWidthFloat (text));
}

// Keeps a real clock reading of 0 from being taken for an unset stamp, at the cost of one
// millisecond.
std::uint32_t nonZero (std::uint32_t ms) noexcept
{
    return ms == 0 ? 1u : ms;   // 0 stands for "none" in the stamps
}

// Moves by one step without overshooting. At the goal the second return gives the goal itself, so
// callers can compare old and new values to see whether anything still moves.
float stepTowards (float value, float goal, float step) noexcept
{
    if (value < goal)
        return std::min (goal, value + step);
    return std::max (goal, value - step);
}

// The HUD card's faces: the system face, as the readout sits over any theme.
struct HudFonts
{
    juce::Font label { 10.0f, juce::Font::bold };
    juce::Font time { 13.0f, juce::Font::bold };
    juce::Font offset { 16.0f, juce::Font::bold };
    juce::Font help { 12.0f };
    juce::Font hint { 11.0f };

    // The time and offset faces differ in size but share a row, so the taller one sets its height.
    float valueRowHeight() const { return std::max (time.getHeight(), offset.getHeight()); }
};
} // namespace

//==============================================================================
OffsetHudText buildOffsetHudText (std::int64_t frame, std::int64_t numFrames, double rate, bool preferOxx)
{
    // A negative frame reads as the start of the sample, which keeps the time and both parameters
    // from going negative.
    const auto f = std::max<std::int64_t> (frame, 0);
    OffsetHudText t;
    // An unknown rate of 0 shows 0.00 s instead of dividing by zero.
    t.time = juce::String::formatted ("%.2f s", rate > 0.0 ? (double) f / rate : 0.0);
    t.frame = juce::String ((juce::int64) f);

    // The 9 command counts in steps of 256 frames: frame 5000 gives 5000 / 256 = 19, shown as "9
    // 13". Past step 255 the value stays at FF, and bothReach below decides whether it is offered
    // at all.
    const int nine = (int) std::clamp<std::int64_t> (f / 256, 0, 255);
    const int oh = std::max (oxxOffsetParameter (f, numFrames), 0);
    const auto nineText = "9 " + hex2 (nine);
    const auto ohText = "O " + hex2 (oh);
    const auto percent = "(=" + formatOxxPercent (oh) + "%)";

    // When the frame lies past the reach of 9, secondary stays empty; the HUD layout and painting
    // test for that to leave out the "ALSO" column.
    t.bothReach = f <= maxNineOffsetFrame;
    if (t.bothReach)
    {
        t.primary = preferOxx ? ohText : nineText;
        t.secondary = preferOxx ? nineText : ohText;
        t.help = preferOxx ? "Type O " + hex2 (oh) + " " + percent + " to play from here. Or 9 " + hex2 (nine) + " for the exact frame."
                           : "Type 9 " + hex2 (nine) + " to play from here (exact frame). Or O " + hex2 (oh) + " " + percent + " as a percentage.";
    }
    else
    {
        t.primary = ohText;
        t.help = "Type O " + hex2 (oh) + " " + percent + " in a row to play from here. 9xx can't reach -- caps at 1.48 sec.";
    }
    // Bounds the help text, which has only three lines of the card to fit in.
    t.help = t.help.substring (0, 175);
    t.hint = "Or right-click -> Send to Grid for one-click insert.";
    return t;
}

//============================================================================== Playhead overlay
QuorNoteWaveformEditor::PlayheadOverlay::PlayheadOverlay (QuorNoteWaveformWell& w) : well (&w)
{
    // Mouse events pass through to whatever lies beneath, so the overlay can cover the whole well.
    setInterceptsMouseClicks (false, false);
}

// A seven pixel column around the head, wide enough for its three pixel glow plus rounding. A
// negative position has no head and gives an empty area. The well's x can be used unshifted
// because layoutChildren gives both components the same bounds.
juce::Rectangle<int> QuorNoteWaveformEditor::PlayheadOverlay::repaintAreaOf (std::int64_t position) const
{
    if (position < 0)
        return {};
    const double x = well->frameToX ((double) position);
    return { (int) std::lround (x) - 3, 5, 7, std::max (getHeight() - 10, 0) };
}

void QuorNoteWaveformEditor::PlayheadOverlay::repaintHeads()
{
    for (int i = 0; i < std::min (count, 4); ++i)
        if (auto r = repaintAreaOf (positions[i]); ! r.isEmpty())
            repaint (r);
}

void QuorNoteWaveformEditor::PlayheadOverlay::setPlayheads (const std::int64_t newPositions[4],
                                                            const std::uint8_t newNotes[4], int newCount)
{
    // The count is limited to the four slots the arrays hold.
    newCount = std::clamp (newCount, 0, 4);
    bool same = newCount == count;
    // All four slots are compared, not just the first newCount, so callers must fill unused ones
    // with fixed values (-1 and 255) or stale entries would count as changes.
    for (int i = 0; i < 4 && same; ++i)
        same = positions[i] == newPositions[i] && notes[i] == newNotes[i];
    if (same)
        return;

    // The old columns have to be marked before the positions are overwritten, and the new ones
    // after; leaving out the first call would leave traces of the heads where they were.
    repaintHeads();
    count = newCount;
    for (int i = 0; i < 4; ++i)
    {
        positions[i] = newPositions[i];
        notes[i] = newNotes[i];
    }
    repaintHeads();
}

void QuorNoteWaveformEditor::PlayheadOverlay::clearPlayheads()
{
    // Uses the same filler values as stepPlayheads, so clearing an already empty overlay returns
    // early without a repaint.
    const std::int64_t none[4] { -1, -1, -1, -1 };
    const std::uint8_t noNotes[4] { 255, 255, 255, 255 };
    setPlayheads (none, noNotes, 0);
}

void QuorNoteWaveformEditor::PlayheadOverlay::paint (juce::Graphics& g)
{
    const int innerH = std::max (getHeight() - 10, 0);
    const int w = getWidth();
    for (int i = 0; i < std::min (count, 4); ++i)
    {
        if (positions[i] < 0)
            continue;
        // Heads outside the visible range, or in the five pixel border of the well, are skipped.
        const auto x = (float) well->frameToX ((double) positions[i]);
        if (x < 5.0f || x > (float) (w - 5))
            continue;
        // Note 255 means no known note and takes the theme's playhead colour. Otherwise the hue
        // follows the note within its octave: 60 gives 0 / 12 and 66 gives 6 / 12, so notes an
        // octave apart share a colour.
        const auto colour = notes[i] == 255 ? findColour (QuorColourId::playhead)
                                            : juce::Colour::fromHSV ((float) (notes[i] % 12) / 12.0f, 0.55f, 0.98f, 1.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 56));
        g.fillRect (x - 1.5f, 5.0f, 3.0f, (float) innerH);
        g.setColour (colour);
        g.fillRect (x - 0.5f, 5.0f, 1.0f, (float) innerH);
    }
}

//============================================================================== HUD overlay
QuorNoteWaveformEditor::HudChipOverlay::HudChipOverlay (QuorNoteWaveformEditor& e) : editor (&e)
{
    setInterceptsMouseClicks (false, false);
}

void QuorNoteWaveformEditor::HudChipOverlay::paint (juce::Graphics& g)
{
    // The overlay covers the whole editor from its origin, so the editor's paint helpers can use
    // their own coordinates here. The card comes second and so lies over the marker.
    editor->paintMarker (g);
    editor->paintHudCard (g);
}

//============================================================================== Editor
QuorNoteWaveformEditor::QuorNoteWaveformEditor()
{
    // A click here must not pull keyboard focus away from the component that has it.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // The order sets the stacking: waveform at the bottom, playheads above it, HUD on top.
    addAndMakeVisible (well);
    addAndMakeVisible (playheads);
    addAndMakeVisible (hud);
}

QuorNoteWaveformEditor::~QuorNoteWaveformEditor()
{
    // Stops the ticks before the members that timerCallback uses are destroyed.
    stopTimer();
}

void QuorNoteWaveformEditor::setSampleSource (SampleSource source)
{
    // The editor's copy has to be taken first, as the next line moves the source into the well.
    getSampleData = source;
    well.source = std::move (source);
}

void QuorNoteWaveformEditor::setFonts (const FontSet& fonts)
{
    well.fonts = fonts;
    well.repaint();
    repaint();
}

void QuorNoteWaveformEditor::setLoopMarkers (int type, int start, int end)
{
    // Type 0 means no loop: hitLoopMarker then finds nothing and a click is never reported as past
    // the loop end. The editor keeps its own copy for hit tests while the well gets the values for
    // drawing.
    loopType = (std::uint8_t) type;
    loopStart = start;
    loopEnd = end;
    well.setLoop (type, start, end);
}

void QuorNoteWaveformEditor::setMergeChannels (bool merge)
{
    well.setMergeChannels (merge);
}

void QuorNoteWaveformEditor::setHudInfoProvider (std::function<HudInfo()> provider)
{
    getHudInfo = std::move (provider);
}

void QuorNoteWaveformEditor::setMarkerInfoProvider (std::function<MarkerInfo()> provider)
{
    getMarkerInfo = std::move (provider);
}

//============================================================================== Geometry
QuorNoteWaveformEditor::SampleView QuorNoteWaveformEditor::readSample() const
{
    // Any failure, a missing source, null data or an empty sample, returns a fresh view, so
    // callers need only test the frame count and never see half-filled fields.
    SampleView view;
    if (! getSampleData || ! getSampleData (view.data, view.frames, view.channels)
        || view.data == nullptr || view.frames <= 0)
        return {};
    // The data is read as interleaved frames, with the channel count as stride, so it must not be
    // 0.
    view.channels = std::max (view.channels, 1);
    return view;
}

int QuorNoteWaveformEditor::getNumFrames() const
{
    return readSample().frames;
}

std::int64_t QuorNoteWaveformEditor::getVisibleFrames() const
{
    const int frames = getNumFrames();
    if (frames < 1)
        return 0;
    // 48000 frames at zoom 2 show 24000. The lower bound of one frame keeps short samples visible
    // at high zoom; 0 is returned only when there is no sample.
    return std::max<std::int64_t> (1, (std::int64_t) std::floor ((double) frames / std::max (zoom, 1.0)));
}

// The waveform area leaves 6 pixels free at each side and 5 at top and bottom. The constants 12,
// 13 and 10 in the geometry code follow from this and have to change together.
int QuorNoteWaveformEditor::innerWidth() const noexcept    { return std::max (well.getWidth() - 12, 0); }
int QuorNoteWaveformEditor::innerHeight() const noexcept   { return std::max (well.getHeight() - 10, 0); }

int QuorNoteWaveformEditor::overviewHeight() const noexcept
{
    // A fifth of the editor, kept between 9 and 30 pixels: a height of 40 gives 9, 100 gives 20
    // and 200 gives 30. layoutChildren repeats this rule to reserve the room.
    const int fifth = getHeight() / 5;
    return fifth <= 8 ? 9 : std::min (fifth, 30);
}

bool QuorNoteWaveformEditor::hasOverview() const noexcept
{
    // At zoom 1 the whole sample is already in view, so there is no strip and the well takes the
    // full height.
    return zoom > 1.0 && getWidth() > 12 && getHeight() > 0;
}

bool QuorNoteWaveformEditor::isInOverview (juce::Point<int> p) const noexcept
{
    const int w = getWidth(), h = getHeight();
    // Covers the same pixels as getOverviewBounds, from x = 6 up to and including w - 7.
    return hasOverview() && p.x > 5 && p.x < w - 6 && p.y >= h - overviewHeight() && p.y < h;
}

juce::Rectangle<int> QuorNoteWaveformEditor::getOverviewBounds() const
{
    if (! hasOverview())
        return {};
    const int s = overviewHeight();
    return { 6, getHeight() - s, getWidth() - 12, s };
}

juce::Rectangle<int> QuorNoteWaveformEditor::getOverviewWindow() const
{
    const int w = getWidth();
    const auto frames = (std::int64_t) getNumFrames();
    if (frames <= 0 || w < 13)
        return {};
    const auto visible = getVisibleFrames();
    const int s = overviewHeight();
    // The window never gets narrower than 16 pixels or 4 percent of the strip, so it stays easy to
    // grab at high zoom even where its true share would be smaller.
    const int ww = std::max (16, (int) std::lround ((w - 12) * std::clamp ((double) visible / (double) frames, 0.04, 1.0)));
    // Position is mapped over the free travel, not over frames, so an enlarged window still
    // reaches both ends. With w = 412, 48000 frames and zoom 4, 12000 frames are visible and the
    // window is 100 wide; viewStart 18000 is 18000 / 36000 = 0.5 along, giving x = 6 + 150 = 156.
    const double along = std::clamp ((double) viewStart / (double) std::max<std::int64_t> (frames - visible, 1), 0.0, 1.0);
    const int x = 6 + (int) std::lround ((w - 12 - ww) * along);
    return { x, getHeight() - s, ww, s };
}

void QuorNoteWaveformEditor::layoutChildren()
{
    const int w = getWidth(), h = getHeight();
    const int fifth = h / 5;
    // The overview height plus a gap of 3 pixels: 9 + 3, fifth + 3 or 30 + 3. An editor 100 high
    // keeps 23 for the strip and 77 for the well.
    const int reserve = fifth < 9 ? 12 : (fifth <= 30 ? fifth + 3 : 33);
    const auto wellBounds = zoom > 1.0 ? juce::Rectangle<int> (0, 0, w, h - std::min (h, reserve))
                                       : juce::Rectangle<int> (0, 0, w, h);
    // Well and playhead overlay must share their bounds, since the overlay draws at the well's own
    // x positions. The HUD spans the editor and so uses editor coordinates.
    well.setBounds (wellBounds);
    playheads.setBounds (wellBounds);
    hud.setBounds (0, 0, w, h);
}

double QuorNoteWaveformEditor::frameToX (double frame) const
{
    // Converts to editor coordinates; the well's own frameToX counts from the well's left edge.
    return well.getX() + well.frameToX (frame);
}

int QuorNoteWaveformEditor::frameAtX (int x) const
{
    const int frames = getNumFrames();
    const int wellW = well.getWidth();
    // Below 13 pixels no inner column is left. The check also keeps the divisor wellW - 12 at 1 or
    // more.
    if (frames <= 0 || wellW < 13)
        return -1;
    // Positions beyond the inner area stick to its first or last column, so plain drags stay
    // within the visible range. With 400 inner pixels, 12000 visible frames and viewStart 1000,
    // column 100 gives 12000 * 100 / 400 + 1000 = 4000.
    const std::int64_t a = std::clamp (x - (well.getX() + 6), 0, wellW - 13);
    // 64-bit: visible frames x pixels passes 32 bits on long samples.
    const std::int64_t frame = getVisibleFrames() * a / (wellW - 12) + viewStart;
    return (int) std::clamp<std::int64_t> (frame, 0, frames - 1);
}

int QuorNoteWaveformEditor::dragFrameAt (const juce::MouseEvent& e, std::int64_t anchorFrame, int anchorX) const
{
    // A plain drag puts the edge under the pointer, whereas Shift moves it relative to the frame
    // and x stored at the press. With 12000 frames over 400 pixels, 40 pixels to the right add 120
    // frames instead of 1200.
    if (! e.mods.isShiftDown())
        return frameAtX (e.x);
    const int frames = getNumFrames();
    if (frames <= 0)
        return -1;
    // Fine control: a tenth of the plain drag's distance.
    const double step = (double) (e.x - anchorX) * (double) getVisibleFrames() / (double) std::max (innerWidth(), 1) * 0.1;
    // Limited by the sample and not by the view, so a fine drag may carry on past the visible
    // range.
    return (int) std::clamp<std::int64_t> (anchorFrame + std::llround (step), 0, frames - 1);
}

namespace
{
/** 1 or 2 for the nearer of two positions within the tolerance (ties to the first), else 0. */
int nearerOfTwo (double x, double first, double second, double lo, double hi, int tolerance)
{
    const double t = std::max (tolerance, 1);
    // A position scrolled out of view gets a distance no tolerance can reach, so an edge that
    // isn't visible can't be grabbed at the border.
    auto distance = [&] (double px) { return (px >= lo - t && px <= hi + t) ? std::abs (x - px) : 1.0e9; };
    const double d1 = distance (first), d2 = distance (second);
    if (d1 > t && d2 > t)
        return 0;
    return d1 <= d2 ? 1 : 2;
}
} // namespace

int QuorNoteWaveformEditor::hitLoopMarker (int x, int tolerance) const
{
    // Returns 1 for the loop start, 2 for the end and 0 for neither; mouseDown stores the result
    // as markerDrag.
    if (loopType == 0)
        return 0;
    const double lo = well.getX() + 6.0;
    return nearerOfTwo (x, frameToX (loopStart), frameToX (loopEnd), lo, lo + innerWidth(), tolerance);
}

int QuorNoteWaveformEditor::hitSelectionEdge (int x, int tolerance) const
{
    // Same codes as hitLoopMarker, for the selection's start and end. An invalid or empty
    // selection has no edges to grab.
    if (! selValid || selStart < 0 || selStart >= selEnd)
        return 0;
    const double lo = well.getX() + 6.0;
    return nearerOfTwo (x, frameToX (selStart), frameToX (selEnd), lo, lo + innerWidth(), tolerance);
}

//============================================================================== Zoom and view
void QuorNoteWaveformEditor::zoomAround (int x, double newZoom)
{
    if (getNumFrames() <= 0 || well.getWidth() < 13 || well.getHeight() < 11)
        return;
    // The frame under x must be read before zoom changes, as it is what the new view is built
    // around.
    const int f = frameAtX (x);
    if (f < 0)
        return;
    zoom = std::clamp (newZoom, minZoom, maxZoom);
    const int a = std::clamp (x - (well.getX() + 6), 0, well.getWidth() - 13);
    // Places the view so that the frame f lands on the same column again. With 48000 frames over
    // 400 pixels, column 100 is frame 12000; at zoom 2, 24000 frames are visible, so the start is
    // 12000 - 6000 = 6000.
    viewStart = f - (std::int64_t) std::floor ((double) a / (double) innerWidth() * (double) getVisibleFrames());
    updateView();
}

void QuorNoteWaveformEditor::updateView()
{
    const auto frames = (std::int64_t) getNumFrames();
    const auto visible = getVisibleFrames();
    // Callers may leave viewStart out of range, as wheel panning and zooming near an end do; here
    // it is brought back so that the view ends no later than the sample.
    viewStart = frames > 0 ? std::clamp<std::int64_t> (viewStart, 0, std::max<std::int64_t> (frames - visible, 0)) : 0;
    // Zoom crossing 1 shows or hides the overview strip and so changes the well's height.
    layoutChildren();
    if (well.viewStart != (int) viewStart || well.viewCount != (int) visible)
        well.setViewRange ((int) viewStart, (int) visible);
    // The heads keep their frames but now belong at other pixels.
    playheads.repaint();
    repaint();
}

void QuorNoteWaveformEditor::zoomToFit()
{
    zoom = 1.0;
    viewStart = 0;
    updateView();
}

void QuorNoteWaveformEditor::resetView()
{
    // The image has to be dropped explicitly: a new sample at the same address and of the same
    // length would pass the cache check in paintOverview.
    overviewImage = {};
    overviewData = nullptr;
    zoomToFit();
}

void QuorNoteWaveformEditor::invalidateWaveform()
{
    // Covers changes to the sample's contents, which neither the data pointer nor the length
    // reveals. Zoom and position are kept, unlike in resetView.
    overviewImage = {};
    overviewData = nullptr;
    well.invalidate();
    repaint();
}

void QuorNoteWaveformEditor::zoomIn()
{
    const double next = std::clamp (zoom * 1.2, minZoom, maxZoom);
    // At the zoom limit next equals zoom and nothing is redone. There is no pointer position here,
    // so the middle of the well stays fixed.
    if (next != zoom)
        zoomAround (well.getX() + 6 + innerWidth() / 2, next);
}

void QuorNoteWaveformEditor::zoomOut()
{
    const double next = std::clamp (zoom / 1.2, minZoom, maxZoom);
    if (next != zoom)
        zoomAround (well.getX() + 6 + innerWidth() / 2, next);
}

void QuorNoteWaveformEditor::panOverviewTo (int px)
{
    const auto frames = (std::int64_t) getNumFrames();
    const int ww = getOverviewWindow().getWidth();
    // The inverse of getOverviewWindow, with px as the wanted left edge of the window. For a strip
    // of 400 and a window of 100, px = 156 gives 150 / 300 = 0.5, or frame 18000 when the view can
    // travel 36000.
    const double g = std::clamp ((double) (px - 6) / (double) std::max (getWidth() - 12 - ww, 1), 0.0, 1.0);
    viewStart = std::llround ((double) std::max<std::int64_t> (frames - getVisibleFrames(), 0) * g);
    updateView();
}

void QuorNoteWaveformEditor::dragOverviewEdge (int x)
{
    const auto frames = (std::int64_t) getNumFrames();
    const double total = (double) frames;
    // The width less 12 must be positive; mouseDrag checks this before calling.
    const double mouseFrame = (double) (x - 6) / (double) (getWidth() - 12) * total;
    // The shortest view an edge can be dragged to; 512 matches maxZoom, so both limits agree.
    const double minLen = (double) std::max<std::int64_t> (frames / 512, 1);
    const double start = (double) viewStart;
    const double end = start + (double) getVisibleFrames();
    const bool left = overviewDragMode < 0;

    // The edge not held stays where it is, and the held one can't cross it. With a view of 12000
    // to 24000 out of 48000 frames, dragging the left edge to 18000 gives zoom 48000 / 6000 = 8
    // and a start of 24000 - 6000 = 18000.
    const double newStart = left ? std::min (end - minLen, std::clamp (mouseFrame, 0.0, total)) : start;
    const double newEnd = left ? end : std::max (start + minLen, std::clamp (mouseFrame, 0.0, total));
    zoom = std::clamp (total / std::max (newEnd - newStart, minLen), minZoom, maxZoom);
    // For the left edge the start is worked out from the new visible length, after zoom was
    // clamped and the length rounded, so that the right edge doesn't creep during the drag.
    viewStart = std::llround (left ? newEnd - (double) getVisibleFrames() : newStart);
    updateView();
}

//============================================================================== Selection and HUD state
void QuorNoteWaveformEditor::pushSelectionToWell()
{
    // The well draws from its own copy, so each change to the selection or the hovered edge has to
    // pass through here.
    well.setSelection (selValid, selStart, selEnd, hoveredEdge);
}

void QuorNoteWaveformEditor::setSelection (bool valid, int start, int end)
{
    // An empty or reversed range counts as no selection and is stored as -1, -1.
    selValid = valid && start < end;
    selStart = selValid ? start : -1;
    selEnd = selValid ? end : -1;
    pushSelectionToWell();
}

void QuorNoteWaveformEditor::clearSelection()
{
    setSelection (false, -1, -1);
}

void QuorNoteWaveformEditor::hideHud()
{
    // Leaves early when nothing is showing, so mouse moves with the HUD off cause no repaints.
    if (! hoverActive && hudExpand <= 0.0f && hoverFrame < 0)
        return;
    hoverActive = false;
    hoverSinceMs = 0;
    hudExpand = 0.0f;
    // With no remembered position, the next move counts as new and starts the opening delay
    // afresh.
    hoverFrame = hoverX = -1;
    hud.repaint();
}

bool QuorNoteWaveformEditor::anyDragActive() const noexcept
{
    // selDrag 1 is left out: that press may still turn out to be a click.
    return markerDrag != 0 || selDrag >= 2 || loopDrawing;
}

//============================================================================== Mouse
void QuorNoteWaveformEditor::mouseMove (const juce::MouseEvent& e)
{
    const int frames = getNumFrames();
    // An edge is caught within 4 pixels but let go only beyond 8, so the highlight doesn't flicker
    // when the pointer rests near the limit.
    const int edge = frames > 0 ? hitSelectionEdge (e.x, hoveredEdge != 0 ? 8 : 4) : 0;
    if (edge != hoveredEdge)
    {
        hoveredEdge = (std::uint8_t) edge;
        pushSelectionToWell();
        updateMouseCursor();
    }

    if (! getHudInfo || ! getHudInfo().hudEnabled || isInOverview (e.getPosition()))
    {
        hideHud();
        return;
    }

    const int f = frameAtX (e.x);
    if (anyDragActive() || f < 0)
    {
        hideHud();
        return;
    }
    // Each change of position restarts the delay, so the card opens only over a resting pointer. A
    // repeated event at the same place leaves the stamp alone.
    if (f != hoverFrame || e.x != hoverX)
    {
        hoverSinceMs = nonZero (clock());
        hoverFrame = f;
        hoverX = e.x;
    }
    hoverActive = true;
    hud.repaint();
}

void QuorNoteWaveformEditor::mouseExit (const juce::MouseEvent&)
{
    hideHud();
}

void QuorNoteWaveformEditor::mouseDown (const juce::MouseEvent& e)
{
    // All gesture state is cleared first, so whatever the previous press left behind can't mix
    // with this one; below, at most one mode is set.
    clickFrame = -1;
    hideHud();
    markerDrag = 0;
    markerMoved = false;
    // The values are 0 for none, 1 for a press that may become a click or a range, 2 for drawing a
    // range, and 3 and 4 for holding the start or end edge.
    selDrag = 0;
    loopDrawing = false;
    overviewDragging = false;

    const int x = e.x;
    if (isInOverview (e.getPosition()))
    {
        const auto window = getOverviewWindow();
        overviewGrabX = 0;
        // Edges are tested before the body and reach 4 pixels to both sides. Even the smallest
        // window of 16 pixels keeps a middle part that pans.
        if (! window.isEmpty() && std::abs (x - window.getX()) <= 4)
            overviewDragMode = -1;
        else if (! window.isEmpty() && std::abs (x - window.getRight()) <= 4)
            overviewDragMode = 1;
        else if (! window.isEmpty() && x >= window.getX() && x < window.getRight())
        {
            overviewDragMode = 0;
            // Keeps the distance from the window's left edge to the pointer, so the window doesn't
            // jump when the drag begins.
            overviewGrabX = x - window.getX();
        }
        else
        {
            overviewDragMode = 0;
            // A press beside the window centres it under the pointer, and the same press can then
            // go on as a pan.
            overviewGrabX = window.isEmpty() ? 0 : window.getWidth() / 2;
            panOverviewTo (x - overviewGrabX);
        }
        overviewDragging = true;
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        // The frame passed on is -1 when there is no sample to point at, so the receiver has to
        // allow for that.
        if (onContextMenu)
            onContextMenu (frameAtX (x), e.getScreenPosition());
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;

    if (getNumFrames() <= 0)
    {
        // Nothing to point at: the press can only end as a plain click.
        selDrag = 1;
        return;
    }

    // Loop markers win over selection edges where both lie within reach, and either wins over
    // starting a range or, with Alt, a new loop.
    if (const int marker = hitLoopMarker (x, 4); marker != 0)
    {
        markerDrag = marker;
        markerAnchorFrame = marker == 1 ? loopStart : loopEnd;
        markerAnchorX = x;
        // Sent at the press, before any movement, so the gesture may end without a commit
        // following it.
        if (onLoopGestureStart)
            onLoopGestureStart();
    }
    else if (const int edge = hitSelectionEdge (x, 4); edge != 0)
    {
        selDrag = (std::uint8_t) (edge == 1 ? 3 : 4);
        edgeAnchorFrame = edge == 1 ? selStart : selEnd;
        edgeAnchorX = x;
    }
    else if (! e.mods.isAltDown())
    {
        selDrag = 1;
        // An existing selection is left alone here; the drag replaces it, or mouseUp clears it
        // after a click.
        clickFrame = selAnchor = frameAtX (x);
    }
    else
    {
        loopDrawing = true;
        loopDrawAnchorFrame = frameAtX (x);
        loopDrawAnchorX = x;
        if (onLoopGestureStart)
            onLoopGestureStart();
    }
}

void QuorNoteWaveformEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (overviewDragging)
    {
        if (overviewDragMode != 0)
        {
            // Pulling an edge out to the full sample brings zoom to 1, which removes the strip;
            // the rest of that drag then does nothing.
            if (zoom > 1.0 && getWidth() >= 13 && getHeight() >= 1 && getNumFrames() > 0)
                dragOverviewEdge (e.x);
        }
        else
        {
            panOverviewTo (e.x - overviewGrabX);
        }
        return;
    }

    if (markerDrag != 0)
    {
        // Lets mouseUp tell a real move from a click on the marker, which must not commit.
        markerMoved = true;
        if (onLoopMarkerDrag)
            onLoopMarkerDrag (markerDrag == 1, dragFrameAt (e, markerAnchorFrame, markerAnchorX));
        return;
    }

    if (loopDrawing)
    {
        const auto c = (std::int64_t) dragFrameAt (e, loopDrawAnchorFrame, loopDrawAnchorX);
        // The pointer may cross the anchor, so the two frames are put in order before they are
        // reported.
        if (onLoopDrawDrag)
            onLoopDrawDrag ((int) std::min (loopDrawAnchorFrame, c), (int) std::max (loopDrawAnchorFrame, c));
        return;
    }

    if (selDrag == 3 || selDrag == 4)
    {
        // Either edge stops one frame short of the other, so resizing can't empty or reverse the
        // selection.
        const int d = dragFrameAt (e, edgeAnchorFrame, edgeAnchorX);
        if (selDrag == 3)
            selStart = std::min (selEnd - 1, d);
        else
            selEnd = std::max (selStart + 1, d);
        pushSelectionToWell();
        if (onSelectionDrag)
            onSelectionDrag (selStart, selEnd);
        return;
    }

    if (selDrag == 1)
    {
        // JUCE reports a drag only after a small movement, so a slightly unsteady click still
        // counts as a click. Once it is a drag, clickFrame is dropped and no audition follows.
        if (! e.mouseWasDraggedSinceMouseDown() || getNumFrames() <= 0)
            return;
        selDrag = 2;
        clickFrame = -1;
    }

    if (selDrag == 2)
    {
        const int a = std::max (frameAtX (e.x), 0);
        selStart = std::min (a, selAnchor);
        selEnd = std::max (a, selAnchor);
        // The end is exclusive, so a drag within a single frame still selects that frame.
        if (selStart == selEnd)
            selEnd = selStart + 1;
        selValid = true;
        pushSelectionToWell();
        if (onSelectionDrag)
            onSelectionDrag (selStart, selEnd);
    }
}

void QuorNoteWaveformEditor::mouseUp (const juce::MouseEvent& e)
{
    if (overviewDragging)
    {
        overviewDragging = false;
        overviewDragMode = 0;
    }
    else if (markerDrag != 0)
    {
        // The frame is worked out again from the release event, so the commit holds the final
        // position even if no drag event reported it. Alt is passed on for the receiver to
        // interpret.
        if (markerMoved && onLoopMarkerCommit)
            onLoopMarkerCommit (markerDrag == 1, dragFrameAt (e, markerAnchorFrame, markerAnchorX), e.mods.isAltDown());
        markerDrag = 0;
        markerMoved = false;
    }
    else if (loopDrawing)
    {
        if (e.mouseWasDraggedSinceMouseDown())
        {
            const auto a = (std::int64_t) dragFrameAt (e, loopDrawAnchorFrame, loopDrawAnchorX);
            const auto lo = std::min (a, loopDrawAnchorFrame), hi = std::max (a, loopDrawAnchorFrame);
            // Loops of 3 frames or fewer are taken as a slip and dropped.
            if (hi - lo > 3 && onLoopDrawCommit)
                onLoopDrawCommit ((int) lo, (int) hi);
        }
        loopDrawing = false;
    }
    else if (selDrag == 3 || selDrag == 4)
    {
        if (selValid && onSelectionCommit)
            onSelectionCommit (selStart, selEnd);
    }
    else if (selDrag == 2)
    {
        // A range under 4 frames is treated as an unintended drag and leaves no selection, the
        // same limit as for a drawn loop.
        if (! selValid || selEnd - selStart < 4)
        {
            clearSelection();
            if (onSelectionCleared)
                onSelectionCleared();
        }
        else if (onSelectionCommit)
        {
            onSelectionCommit (selStart, selEnd);
        }
    }
    else if (selDrag == 1)
    {
        // A plain click does two things: it clears the selection and then plays from the clicked
        // frame.
        if (selValid)
        {
            clearSelection();
            if (onSelectionCleared)
                onSelectionCleared();
        }
        if (clickFrame >= 0 && ! e.mouseWasDraggedSinceMouseDown() && onAuditionFrom)
            onAuditionFrom (clickFrame, loopType != 0 && clickFrame >= loopEnd);
    }

    // From here on the tick polls getSelection again and takes over its answer, so the receiver of
    // a commit has to report the new range there or the old one returns.
    selDrag = 0;
    clickFrame = -1;
    // Runs after every release, whichever branch was taken, including gestures that ended without
    // a commit.
    if (onMouseReleased)
        onMouseReleased();
}

void QuorNoteWaveformEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isInOverview (e.getPosition()))
        zoomToFit();
}

void QuorNoteWaveformEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        juce::Component::mouseWheelMove (e, wheel);   // the whole editor's zoom, further up
        return;
    }
    if (getNumFrames() <= 0 || wheel.deltaY == 0.0f)
        return;

    const auto now = clock();
    // At most one wheel step per 60 ms, as some devices send many small events for one movement.
    // The unsigned difference still works when the clock wraps, and wheelSeen lets the first event
    // through.
    if (wheelSeen && now - lastWheelMs < 60)
        return;
    wheelSeen = true;
    lastWheelMs = now;

    if (e.mods.isShiftDown())
    {
        // Pans by a tenth of the view, at least one frame. The start may leave the valid range
        // here, as updateView clamps it.
        const auto step = std::max<std::int64_t> (getVisibleFrames() / 10, 1);
        viewStart += wheel.deltaY > 0.0f ? -step : step;
        updateView();
        return;
    }
    const double next = std::clamp (zoom * (wheel.deltaY > 0.0f ? 1.2 : 0.8333333333333334), minZoom, maxZoom);
    if (next != zoom)
        zoomAround (e.x, next);
}

juce::MouseCursor QuorNoteWaveformEditor::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    if (isInOverview (p))
        return juce::MouseCursor::NormalCursor;
    // Tested before the hit tests, since a fine drag with Shift lets the pointer run ahead of the
    // edge it holds.
    if (markerDrag != 0 || selDrag == 3 || selDrag == 4)
        return juce::MouseCursor::LeftRightResizeCursor;
    if (getNumFrames() > 0 && (hitLoopMarker (p.x, 4) != 0 || hitSelectionEdge (p.x, 4) != 0))
        return juce::MouseCursor::LeftRightResizeCursor;
    if (loopDrawing || juce::ModifierKeys::currentModifiers.isAltDown())
        return juce::MouseCursor::CrosshairCursor;
    return juce::MouseCursor::IBeamCursor;
}

//============================================================================== Tooltip
juce::String QuorNoteWaveformEditor::getTooltipAt (juce::Point<int> p) const
{
    // No tooltip while a gesture runs or the HUD is up, so the two don't cover each other.
    if (anyDragActive() || overviewDragging || hoverActive || hudExpand > 0.001f || getNumFrames() <= 0)
        return {};
    if (isInOverview (p))
        return "Overview\n\nDrag the window to pan; drag its edges to zoom. Double-click to fit the whole sample.";
    // More generous than the 4 pixels a press needs, so the hint appears a little before the
    // marker can be grabbed.
    if (const int marker = hitLoopMarker (p.x, 8); marker == 1)
        return "Loop start (L)\n\nDrag to move the loop start; hold Shift for fine control.";
    else if (marker == 2)
        return "Loop end (R)\n\nDrag to move the loop end; hold Shift for fine control.";
    if (hitSelectionEdge (p.x, 4) != 0)
        return "Selection edge\n\nDrag to resize the selection; hold Shift for fine control.";
    const juce::Rectangle<int> inner (well.getX() + 6, well.getY() + 5, innerWidth(), innerHeight());
    if (inner.contains (p))
        return "Waveform\n\nClick: play from here\nDrag: select a range\nAlt drag: draw a loop\n"
               "Right click: loop and Send-to-Grid menu\nScroll: zoom";
    return {};
}

juce::String QuorNoteWaveformEditor::getTooltip()
{
    return getTooltipAt (getMouseXYRelative());
}

//============================================================================== Timer
void QuorNoteWaveformEditor::visibilityChanged()
{
    if (isVisible())
    {
        // A poll of the selection, the modifier keys and the playheads.
        setPollsAtRest (true);
        startTimer (16);
    }
    else
    {
        stopTimer();
        // Without ticks the heads would freeze; clearing them avoids showing old positions when
        // the editor appears again.
        playheads.clearPlayheads();
    }
}

void QuorNoteWaveformEditor::syncSelection()
{
    // While a range, an edge or a marker is being dragged, the polled value could be older than
    // the drag and would pull the selection back, so the poll is skipped.
    if (selDrag >= 2 || markerDrag != 0 || ! getSelection)
        return;
    const auto s = getSelection();
    const bool valid = s.valid && s.start < s.end;
    selValid = valid;
    selStart = valid ? s.start : -1;
    selEnd = valid ? s.end : -1;
    pushSelectionToWell();
}

void QuorNoteWaveformEditor::stepMarker (std::uint32_t now)
{
    if (! getMarkerInfo)
        return;
    const auto info = getMarkerInfo();
    // Every invalid answer becomes the single value -1, so the comparison below sees a change only
    // when the target really moves, appears or goes away.
    const std::int64_t target = info.valid && info.frame >= 0 ? info.frame : -1;
    markerLetter = info.letter;
    if (target != markerTarget)
    {
        // A marker already on screen slides on from where it is now, even in the middle of a
        // slide. One that just appears starts at its target and doesn't travel.
        markerFrom = markerShown >= 0 ? markerShown : target;
        markerTarget = target;
        markerAnimStartMs = nonZero (now);
        markerVisible = target >= 0;
        hud.repaint();
    }

    if (markerAnimStartMs != 0 && markerTarget >= 0 && markerFrom >= 0)
    {
        const double t = std::clamp ((double) (now - markerAnimStartMs) / (double) markerAnimMs, 0.0, 1.0);
        if (t >= 1.0)
        {
            markerShown = markerTarget;
            markerAnimStartMs = 0;
        }
        else
        {
            // Quick at first and slow at the end: halfway through, t = 0.5 gives 0.75, so a slide
            // from frame 1000 to 2000 stands at 1750 after 60 ms.
            const double eased = 1.0 - (1.0 - t) * (1.0 - t);
            markerShown = markerFrom + (std::int64_t) std::trunc (eased * (double) (markerTarget - markerFrom));
        }
        hud.repaint();
    }
    else
    {
        markerAnimStartMs = 0;
        markerShown = markerTarget;
    }

    const float alpha = stepTowards (markerAlpha, markerVisible ? 1.0f : 0.0f, markerAlphaStep);
    if (alpha != markerAlpha)
    {
        markerAlpha = alpha;
        hud.repaint();
    }
}

void QuorNoteWaveformEditor::stepHudExpansion (std::uint32_t now)
{
    // Ripe once the pointer has rested for 500 ms. The unsigned difference stays right when the
    // clock wraps. As soon as the pointer moves, the stamp is renewed and the card shrinks step by
    // step instead of vanishing.
    const bool ripe = hoverActive && hoverSinceMs != 0 && (std::uint32_t) (now - hoverSinceMs) > hudDelayMs - 1;
    const float expand = stepTowards (hudExpand, ripe ? 1.0f : 0.0f, hudExpandStep);
    if (expand != hudExpand)
    {
        hudExpand = expand;
        hud.repaint();
    }
}

void QuorNoteWaveformEditor::stepPlayheads (std::uint32_t now)
{
    if (! getPlayheads)
        return;
    const auto report = getPlayheads();
    if (report.count <= 0)
    {
        playheads.clearPlayheads();
        return;
    }

    const int frames = getNumFrames();
    const int n = std::min (report.count, 4);
    // Slots without a head keep these fillers, which setPlayheads relies on when it compares all
    // four.
    std::int64_t positions[4] { -1, -1, -1, -1 };
    std::uint8_t notes[4] { 255, 255, 255, 255 };
    for (int i = 0; i < n; ++i)
    {
        auto p = report.positions[i];
        if (p < 0)
            continue;
        // The report is a block old at best: move each head on by the time since it was taken.
        const std::uint32_t elapsed = now - report.stamps[i];
        // At a rate of 48000, a report 10 ms old moves its head on by 480 frames. A report a
        // second or more old is taken as it stands, and so is one stamped just after now, whose
        // unsigned difference wraps to a huge number.
        if (report.rate > 0.0 && elapsed < 1000)
            p += (std::int64_t) std::trunc ((double) elapsed * report.rate / 1000.0);
        if (frames > 0)
            p = std::min<std::int64_t> (p, frames - 1);
        positions[i] = p;
        notes[i] = report.notes[i];
    }
    playheads.setPlayheads (positions, notes, n);
}

void QuorNoteWaveformEditor::timerCallback()
{
    // One reading serves all steps, so they work from the same moment.
    const auto now = clock();
    syncSelection();

    const bool alt = juce::ModifierKeys::currentModifiers.isAltDown();
    // Alt changes the cursor without any mouse movement, so the tick has to notice it.
    if (alt != altWasDown)
    {
        altWasDown = alt;
        if (isMouseOver())
            updateMouseCursor();
    }

    stepMarker (now);
    // Kept to tell afterwards whether the card moved in this tick, which decides about the tick
    // rate below.
    const float hudBefore = hudExpand;
    stepHudExpansion (now);
    stepPlayheads (now);

    // While the HUD opens or closes (or waits out its delay) or a note plays, the tick follows at
    // this period; at rest it only looks now and then.
    const bool hudMoves = hudExpand != hudBefore || (hoverActive && hoverSinceMs != 0 && hudExpand < 1.0f);
    if (hudMoves || (getPlayheads && getPlayheads().count > 0))
        wakeTick();
}

//============================================================================== Painting
void QuorNoteWaveformEditor::resized()
{
    layoutChildren();
}

void QuorNoteWaveformEditor::paint (juce::Graphics& g)
{
    if (zoom > 1.0 && getWidth() >= 13 && getHeight() >= 1)
        paintOverview (g);
}

void QuorNoteWaveformEditor::rebuildOverviewImage (const SampleView& sample, int width, int height)
{
    // Draws one min-to-max bar per pixel column once, so that paintOverview needs only to copy an
    // image while the view moves.
    overviewImage = juce::Image (juce::Image::ARGB, width, height, true);
    overviewWidth = width;
    overviewData = sample.data;
    overviewFrames = sample.frames;

    juce::Graphics g (overviewImage);
    g.setColour (findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 153));
    const int mid = height / 2;
    const int amp = mid - 1;
    const auto frames = (std::int64_t) sample.frames;
    const auto channels = (size_t) sample.channels;
    for (int v = 0; v < width; ++v)
    {
        const std::int64_t a = (std::int64_t) v * frames / width;
        // Columns follow on from each other without gaps: with 48000 frames over 400 pixels,
        // column 1 covers 120 to 240. When there are more columns than frames, each still reads at
        // least one frame, so neighbours repeat it.
        const std::int64_t b = std::min (std::max ((std::int64_t) (v + 1) * frames / width, a + 1), frames);
        // Starts reversed so that the first value replaces both bounds. The loop runs over every
        // interleaved value, so all channels merge into one bar.
        float lo = 1.0f, hi = -1.0f;
        for (const float* p = sample.data + (size_t) a * channels, *end = sample.data + (size_t) b * channels; p < end; ++p)
        {
            lo = std::min (lo, *p);
            hi = std::max (hi, *p);
        }
        if (lo > hi)
            lo = hi = 0.0f;
        const float top = (float) mid - hi * (float) amp;
        const float bottom = (float) mid - lo * (float) amp;
        // At least one pixel high, so silence shows as a thin line.
        g.fillRect ((float) v, top, 1.0f, std::max (bottom - top, 1.0f));
    }
}

void QuorNoteWaveformEditor::paintOverview (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), s = overviewHeight();
    const juce::Rectangle<int> strip (6, h - s, w - 12, s);
    g.setColour (scaledRgb (findColour (QuorColourId::background), 0.8f));
    g.fillRoundedRectangle (strip.toFloat(), 4.0f);

    const auto sample = readSample();
    if (sample.frames > 0)
    {
        // The image is kept until the strip's size, the data pointer or the length changes. Edits
        // within the same buffer need invalidateWaveform.
        if (overviewImage.isNull() || overviewWidth != w - 12 || overviewFrames != sample.frames
            || overviewData != sample.data || overviewImage.getHeight() != s)
            rebuildOverviewImage (sample, w - 12, s);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (strip);
        g.drawImageAt (overviewImage, 6, h - s);
    }

    const auto window = getOverviewWindow();
    if (! window.isEmpty())
    {
        const auto accent = findColour (QuorColourId::accent);
        g.setColour (accent.withAlpha ((juce::uint8) 56));
        g.fillRoundedRectangle (window.toFloat(), 3.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 217));
        g.drawRoundedRectangle (window.toFloat().reduced (0.5f), 3.0f, 1.0f);
    }
}

void QuorNoteWaveformEditor::paintMarker (juce::Graphics& g)
{
    const int innerW = innerWidth(), innerH = innerHeight();
    if (markerAlpha <= 0.001f || markerShown < 0 || innerW <= 0 || innerH <= 0)
        return;
    const auto wb = well.getBounds();
    const int x = (int) std::lround (frameToX ((double) markerShown));
    // A marker scrolled out of view is skipped; pinning it to the border would suggest a wrong
    // frame.
    if (x < wb.getX() + 5 || x > wb.getRight() - 5)
        return;

    const auto colour = findColour (QuorColourId::playhead);
    const float top = (float) (wb.getY() + 5);
    g.setColour (colour.withMultipliedAlpha (0.4f * markerAlpha));
    g.fillRect ((float) (x - 1), top, 3.0f, (float) innerH);
    g.setColour (colour.withMultipliedAlpha (0.65f * markerAlpha));
    g.fillRect ((float) x, top, 1.0f, (float) innerH);

    // The chip is centred on the line but kept inside the well near its ends: 20 is its width of
    // 14 plus the 6 pixel margin. The inner max keeps the upper limit from falling below the lower
    // one in a very narrow well.
    const int cx = std::clamp (x - 7, wb.getX() + 6, std::max (wb.getX() + 6, wb.getRight() - 20));
    const juce::Rectangle<float> chip ((float) cx, (float) (wb.getY() + 6), 14.0f, 9.0f);
    g.setColour (colour.withMultipliedAlpha (0.8f * markerAlpha));
    g.fillRoundedRectangle (chip, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.95f * markerAlpha));
    g.setFont (juce::Font (8.5f, juce::Font::bold));
    g.drawText (juce::String::charToString ((juce::juce_wchar) (unsigned char) markerLetter), chip, juce::Justification::centred, false);
}

namespace
{
struct HudLayout
{
    juce::Rectangle<int> card;
    float contentWidth = 0.0f, colTime = 0.0f, colOffset = 0.0f;
    bool expanded = false;
};

// The single place that sizes the card, used by both getHudCardBounds and paintHudCard so that the
// reported and the painted card agree.
HudLayout layoutHud (const OffsetHudText& text, const HudFonts& f, float expand, int hoverX, juce::Rectangle<int> wb)
{
    HudLayout l;
    l.colTime = std::max (textWidth (f.time, text.time), textWidth (f.label, "TIME"));
    l.colOffset = std::max (textWidth (f.offset, text.primary), textWidth (f.label, "OFFSET"));
    float contentW = l.colTime + l.colOffset + 14.0f;
    int extra = 0;
    l.expanded = expand > 0.02f;
    if (l.expanded)
    {
        const float secondaryW = text.secondary.isNotEmpty() ? textWidth (f.offset, text.secondary) : 0.0f;
        // The 28 stands for two column gaps of 14. The width is capped at 340, and the help text
        // wraps inside it.
        contentW = std::min (340.0f, std::max (contentW, secondaryW + textWidth (f.label, "FRAME") + textWidth (f.time, text.frame) + 28.0f));
        // Only the height grows with the expansion; the width is final as soon as the card counts
        // as expanded.
        extra = juce::roundToInt (expand * (3.0f * f.help.getHeight() + 2.0f * f.hint.getHeight()
                                            + f.label.getHeight() + f.valueRowHeight() + 40.0f));
    }
    l.contentWidth = contentW;
    const int L = (int) std::ceil (contentW);
    const int cardH = (int) std::ceil (f.label.getHeight() + f.valueRowHeight()) + extra + 21;

    int cardX = hoverX + 16;
    // Without room on the right the card flips to the left, with the same gap of 16: 38 is that
    // gap plus the 22 of side padding. With a right edge of 400, hoverX 300 and L 100, 438 exceeds
    // 392, so the card runs from 162 to 284.
    if (hoverX + L + 38 > wb.getRight() - 8)
        cardX = hoverX - L - 38;
    // Keeps 8 pixels free on both sides. If the well is too narrow for the card, the left limit
    // wins.
    cardX = std::clamp (cardX, wb.getX() + 8, std::max (wb.getX() + 8, wb.getRight() - 30 - L));
    const int top = wb.getY() + 7 + (l.expanded ? juce::roundToInt ((1.0f - expand) * 2.0f) : 0);
    l.card = { cardX, top, L + 22, cardH };
    return l;
}
} // namespace

juce::Rectangle<int> QuorNoteWaveformEditor::getHudCardBounds() const
{
    // These conditions repeat those in paintHudCard; they have to stay alike so that bounds are
    // reported only for a card that is drawn.
    if (! hoverActive || hoverFrame < 0 || hoverX < 0 || ! getHudInfo || well.getWidth() < 13 || well.getHeight() <= 10)
        return {};
    const auto info = getHudInfo();
    if (! info.hudEnabled)
        return {};
    const auto text = buildOffsetHudText (hoverFrame, getNumFrames(), info.rate, info.preferOxx);
    return layoutHud (text, HudFonts {}, hudExpand, hoverX, well.getBounds()).card;
}

void QuorNoteWaveformEditor::paintHudCard (juce::Graphics& g)
{
    if (! hoverActive || hoverFrame < 0 || hoverX < 0 || ! getHudInfo || well.getWidth() < 13 || well.getHeight() <= 10)
        return;
    const auto info = getHudInfo();
    if (! info.hudEnabled)
        return;

    const HudFonts f;
    const auto text = buildOffsetHudText (hoverFrame, getNumFrames(), info.rate, info.preferOxx);
    const auto wb = well.getBounds();
    const auto layout = layoutHud (text, f, hudExpand, hoverX, wb);
    const auto card = layout.card.toFloat();
    const float e = hudExpand;

    // The line marks the hovered column itself, since the card sits beside it, and grows stronger
    // as the card opens.
    g.setColour (offsetGreen.withAlpha (0.28f + 0.22f * e));
    g.fillRect ((float) hoverX - 0.5f, (float) (wb.getY() + 5), 1.0f, (float) innerHeight());

    // Two dark layers form a soft shadow, so they have to be painted before the card body.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 115));
    g.fillRoundedRectangle (card.expanded (3.0f).translated (0.0f, 1.0f), 7.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 64));
    g.fillRoundedRectangle (card.expanded (1.0f), 7.0f);

    const auto base = findColour (QuorColourId::panel);
    g.setGradientFill (juce::ColourGradient (lightened (base, 0.9259259f).withAlpha ((juce::uint8) 247), 0.0f, card.getY(),
                                             scaledRgb (base, 0.9433963f).withAlpha ((juce::uint8) 247), 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 7.0f);
    g.setColour (offsetGreen.withAlpha ((juce::uint8) 140));
    g.drawRoundedRectangle (card, 7.0f, 1.2f);

    const auto dim = findColour (QuorColourId::textDim);
    const float x = card.getX() + 11.0f;
    const float offsetX = x + layout.colTime + 14.0f;
    const float labelH = f.label.getHeight(), rowH = f.valueRowHeight();
    float y = card.getY() + 8.0f;

    g.setColour (dim);
    g.setFont (f.label);
    g.drawText ("TIME", juce::Rectangle<float> (x, y, layout.colTime, labelH), juce::Justification::centredLeft, false);
    g.drawText ("OFFSET", juce::Rectangle<float> (offsetX, y, layout.colOffset, labelH), juce::Justification::centredLeft, false);
    y += labelH + 3.0f;
    g.setColour (juce::Colours::white);
    g.setFont (f.time);
    g.drawText (text.time, juce::Rectangle<float> (x, y, layout.colTime, rowH), juce::Justification::centredLeft, false);
    g.setColour (offsetGreen);
    g.setFont (f.offset);
    g.drawText (text.primary, juce::Rectangle<float> (offsetX, y, layout.colOffset, rowH), juce::Justification::centredLeft, false);
    y += rowH;

    // The upper two rows are all a collapsed card has room for.
    if (! layout.expanded)
        return;

    juce::Graphics::ScopedSaveState state (g);
    // The rows below are laid out at their final positions while the card is still growing; the
    // clip uncovers them gradually, and e fades them in at the same time.
    g.reduceClipRegion (layout.card);
    const float contentW = layout.contentWidth;
    y += 5.0f;
    g.setColour (findColour (QuorColourId::textDim).withAlpha (0.2f * e));
    g.fillRect (x, y, contentW, 1.0f);
    y += 6.0f;

    const float frameCol = std::max (textWidth (f.label, "FRAME"), textWidth (f.time, text.frame));
    const float alsoX = x + frameCol + 14.0f;
    g.setFont (f.label);
    g.setColour (dim.withMultipliedAlpha (e));
    g.drawText ("FRAME", juce::Rectangle<float> (x, y, frameCol, labelH), juce::Justification::centredLeft, false);
    if (text.secondary.isNotEmpty())
        g.drawText ("ALSO", juce::Rectangle<float> (alsoX, y, contentW, labelH), juce::Justification::centredLeft, false);
    y += labelH + 2.0f;

    g.setFont (f.time);
    g.setColour (juce::Colours::white.withAlpha (e));
    g.drawText (text.frame, juce::Rectangle<float> (x, y, frameCol, rowH), juce::Justification::centredLeft, false);
    if (text.secondary.isNotEmpty())
    {
        g.setFont (f.offset);
        g.setColour (offsetGreen.withAlpha (0.75f * e));
        g.drawText (text.secondary, juce::Rectangle<float> (alsoX, y, contentW, rowH), juce::Justification::centredLeft, false);
    }
    y += rowH + 6.0f;

    g.setFont (f.help);
    g.setColour (juce::Colours::white.withAlpha (0.92f * e));
    // The layout reserves exactly three help lines and two hint lines, so the line limits here
    // must match its height sum.
    g.drawFittedText (text.help, juce::Rectangle<float> (x, y, contentW, 3.0f * f.help.getHeight()).toNearestInt(),
                      juce::Justification::topLeft, 3);
    y += 3.0f * f.help.getHeight() + 4.0f;

    g.setFont (f.hint);
    g.setColour (dim.withMultipliedAlpha (0.85f * e));
    g.drawFittedText (text.hint, juce::Rectangle<float> (x, y, contentW, 2.0f * f.hint.getHeight()).toNearestInt(),
                      juce::Justification::topLeft, 2);
}
} // namespace quornote
