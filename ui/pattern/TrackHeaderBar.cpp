/*
 * Paints the strip of track headers above a pattern grid and hands mouse events on to callbacks.
 * On each repaint that touches the strip, paint asks describe for a Strip, a snapshot with
 * positions and hover flags already worked out, and paintStrip draws it with the free functions
 * here, which keep no state between calls. The drawing order is the stacking order: headers first,
 * then lane numbers and column labels, with the dragged ghost and the add-track button last. The
 * component decides nothing about a click itself, and a callback that is unset is either skipped
 * or replaced by a plain default.
 */
#include "ui/pattern/TrackHeaderBar.h"

#include "ui/look/ColourTheme.h"

using namespace quornote;

namespace
{
// x counts from the left edge of a lane, not of the track, so one table serves every lane.
struct ColumnLabel
{
    const char* text;
    int x, width;
};
// The order matters: an effects fold shows just the first three entries, and cursorLabel is an
// index into this table. Each x is the previous x plus the previous width (42 + 26 = 68, 68 + 26 =
// 94), so changing a width means moving every entry after it. The row ends at 156 + 26 = 182.
constexpr ColumnLabel columnLabels[7] = {
    { "Note", 0, 42 }, { "In", 42, 26 }, { "Vol", 68, 26 }, { "Fx", 94, 18 }, { "Prm", 112, 26 }, { "F2", 138, 18 }, { "P2", 156, 26 }
};

constexpr int foldEffects = 1;
constexpr int foldFolded = 2;

/** Where the header's texts and buttons put ink: below the activity lights, above the bottom line. */
juce::Rectangle<int> headerInkBand (int x, int width)
{
    // The light height comes off twice, once for the lights above and once for an equal margin
    // below.
    return { x, TrackHeaderBar::activityLightHeight, width, TrackHeaderBar::headerHeight - 2 * TrackHeaderBar::activityLightHeight };
}

void drawToggle (juce::Graphics& g, juce::Rectangle<int> zone, const char* label, bool lit, juce::Colour colour,
                 juce::Colour outline, juce::Colour dim, const juce::Font& font)
{
    // An empty zone means the header has no such button. The clip test spares the text layout when
    // a repaint doesn't reach the button.
    if (zone.isEmpty() || ! g.clipRegionIntersects (zone))
        return;
    if (lit)
    {
        g.setColour (atAlphaByte (colour, 217));
        g.fillRoundedRectangle (zone.toFloat(), 2.0f);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (outline);
        // A stroke is centred on its path, so pulling the path in by half a pixel keeps the
        // one-pixel outline inside the zone and on whole pixels.
        g.drawRoundedRectangle (zone.toFloat().reduced (0.5f), 2.0f, 1.0f);
        g.setColour (dim);
    }
    g.setFont (font);
    g.drawText (label, zone, juce::Justification::centred, true);
}

struct LaneButtonLook
{
    juce::Colour outline, text, dim, accent;
};

void drawLaneButton (juce::Graphics& g, juce::Rectangle<int> zone, bool plus, bool enabled, bool hovered,
                     bool hiddenLanesDot, const LaneButtonLook& look)
{
    if (zone.isEmpty() || ! g.clipRegionIntersects (zone))
        return;
    g.setColour (enabled ? look.outline : atAlpha (look.outline, 0.4f));
    g.drawRoundedRectangle (zone.toFloat().reduced (0.5f), 2.0f, 1.0f);

    // Disabled is tested before hovered, so a button that can't be used doesn't light up under the
    // mouse.
    g.setColour (! enabled ? atAlphaByte (look.dim, 102) : hovered ? look.accent : atAlphaByte (look.text, 204));
    // The halving is done in integers before the cast, which keeps the sign on a whole pixel: a
    // zone at 100 with width 15 gives 107, not 107.5.
    const auto cx = (float) (zone.getX() + zone.getWidth() / 2);
    const auto cy = (float) (zone.getY() + zone.getHeight() / 2);
    g.drawLine (cx - 3.0f, cy, cx + 3.0f, cy, 1.4f);
    if (plus)
        g.drawLine (cx, cy - 3.0f, cx, cy + 3.0f, 1.4f);

    // The dot sits in the top right corner, over the outline, with one pixel left free at the
    // right edge.
    if (hiddenLanesDot)
    {
        g.setColour (look.accent);
        g.fillEllipse ((float) zone.getRight() - 4.0f, (float) zone.getY() + 1.5f, 3.0f, 3.0f);
    }
}

void paintHeader (juce::Graphics& g, const TrackHeaderBar::Strip& strip, const TrackHeaderBar::Header& h, bool first)
{
    constexpr int height = TrackHeaderBar::headerHeight;
    const int x = h.x;
    // Fills stop short of the gap at the track's right edge, while the name below is measured from
    // the full width.
    const int hw = h.width - TrackHeaderBar::laneGap;
    const auto c = h.colour;

    // The separator lies one pixel left of this header, in the column before it, so the first
    // header has none.
    if (! first)
    {
        g.setColour (strip.outline);
        g.fillRect (x - 1, 0, 1, height);
    }

    // A folded track is only a tinted block with a solid edge. Returning here also leaves out its
    // buttons, activity light and flash.
    if (h.foldState == foldFolded)
    {
        g.setColour (atAlphaByte (c, 46));
        g.fillRect (x, 0, 22, height);
        g.setColour (c);
        g.fillRect (x, 0, 3, height);
        return;
    }

    if (h.lanes > 1)
    {
        g.setColour (atAlpha (c, 0.1f));
        g.fillRect (x, 0, hw, height);
    }
    g.setColour (c);
    g.fillRect (x, 0, hw, 2);

    // Texts and buttons keep below the activity lights: a frame of the lights lays out none of them.
    const int nameWidth = juce::jmax (0, h.width - 84);
    // The 84 pixels held back keep the name clear of the controls. The clamp matters for narrow
    // tracks: a width of 60 gives 0 instead of -24.
    if (g.clipRegionIntersects (headerInkBand (x + 2, nameWidth)))
    {
        g.setFont (strip.font);
        g.setColour (strip.text);
        g.drawText (h.name, x + 2, 0, nameWidth, height, h.lanes > 1 ? juce::Justification::centred : juce::Justification::centredLeft, true);
    }

    // The arrow points left, with its tip at x + 4 and its base at x + 10. An effects fold changes
    // only its opacity, not its direction.
    if (const auto fold = h.fold; ! fold.isEmpty() && g.clipRegionIntersects (fold))
    {
        juce::Path arrow;
        const auto bx = (float) fold.getX(), by = (float) fold.getY();
        arrow.addTriangle (bx + 10.0f, by + 5.0f, bx + 10.0f, by + 11.0f, bx + 4.0f, by + 8.0f);
        g.setColour (atAlpha (strip.dim, h.foldState == foldEffects ? 0.5f : 0.7f));
        g.fillPath (arrow);
    }

    drawToggle (g, h.mute, "M", h.muted, juce::Colour (0xffff0000), strip.outline, strip.dim, strip.font);
    drawToggle (g, h.solo, "S", h.soloed, juce::Colour (0xffffff00), strip.outline, strip.dim, strip.font);

    const LaneButtonLook laneLook { strip.outline, strip.text, strip.dim, strip.accent };
    // The minus is enabled only while more than one lane is left, and it never carries the
    // hidden-lanes dot.
    drawLaneButton (g, h.removeLane, false, h.lanes > 1, h.removeLaneHovered, false, laneLook);
    drawLaneButton (g, h.addLane, true, h.addLaneEnabled, h.addLaneHovered, h.hiddenLanes, laneLook);

    // A negative value means no light. It is painted late so that it covers the track's colour
    // line at the top.
    if (h.activity >= 0.0f)
    {
        g.setColour (atAlpha (strip.accent, h.activity));
        g.fillRect (x, 0, hw, TrackHeaderBar::activityLightHeight);
    }

    // Negative means no flash. The fill stays faint so the name shows through while the frame
    // stands out: at 0.5 the fill gets 0.1 and the frame 0.425.
    if (h.flash >= 0.0f)
    {
        g.setColour (atAlpha (strip.accent, h.flash * 0.2f));
        g.fillRect (x, 0, hw, 19);
        g.setColour (atAlpha (strip.accent, h.flash * 0.85f));
        g.drawRect (x, 0, hw, 19, 2);
    }
}

void paintLaneNumbers (juce::Graphics& g, const TrackHeaderBar::Strip& strip)
{
    constexpr int top = TrackHeaderBar::headerHeight, height = TrackHeaderBar::laneStripHeight;
    g.setColour (scaleChannels (strip.surface, 50.0f / 53.0f));
    g.fillRect (0, top, strip.width, height);
    g.setFont (strip.laneFont);
    for (const auto& h : strip.headers)
    {
        // Tracks with a single lane get no number, only the background already filled across the
        // strip.
        if (h.foldState == foldFolded || h.lanes <= 1)
            continue;
        for (int lane = 0; lane < h.lanes; ++lane)
        {
            // laneX needs an entry for each lane counted in lanes, here and in paintColumnLabels.
            const int laneX = h.laneX[(size_t) lane];
            if (lane > 0)
            {
                g.setColour (atAlphaByte (strip.outline, 89));
                g.fillRect (laneX - 1, top, 1, height);
            }
            g.setColour (atAlphaByte (h.colour, 230));
            // Lanes count from 0 inside and from 1 on screen. Starting 3 pixels in with a width of
            // laneUnit - 4, the text ends one pixel short of the next unit.
            g.drawText (juce::String (lane + 1), laneX + 3, top, h.laneUnit - 4, height, juce::Justification::centredLeft, true);
        }
    }
}

void paintColumnLabels (juce::Graphics& g, const TrackHeaderBar::Strip& strip, int labelTop)
{
    constexpr int height = TrackHeaderBar::columnLabelHeight;
    g.setColour (scaleChannels (strip.surface, 25.0f / 28.0f));
    g.fillRect (0, labelTop, strip.width, height);
    g.setFont (strip.labelFont);
    g.setColour (strip.dim);
    g.drawText ("#", 0, labelTop, TrackHeaderBar::gutterWidth, height, juce::Justification::centred, true);

    for (const auto& h : strip.headers)
    {
        if (h.foldState == foldFolded)
            continue;
        // Three labels take up 94 pixels of the lane, all seven take 182.
        const int labels = h.foldState == foldEffects ? 3 : 7;
        for (int lane = 0; lane < h.lanes; ++lane)
        {
            const int laneX = h.laneX[(size_t) lane];
            if (lane > 0)
            {
                g.setColour (atAlphaByte (strip.outline, 89));
                g.fillRect (laneX - 1, labelTop, 1, 11);
            }
            for (int i = 0; i < labels; ++i)
            {
                // Both lane and label must match, so a cursorLane outside this track's lanes
                // highlights nothing here.
                g.setColour (lane == h.cursorLane && i == strip.cursorLabel ? strip.accent : strip.dim);
                g.drawText (columnLabels[i].text, laneX + columnLabels[i].x, labelTop, columnLabels[i].width, height,
                            juce::Justification::centredLeft, true);
            }
        }
    }
}

void paintGhost (juce::Graphics& g, const TrackHeaderBar::Strip& strip, const TrackHeaderBar::Ghost& ghost)
{
    // Painted from back to front: a shadow shifted by one pixel right and two down, the body, the
    // colour bar, then the outline.
    const int e = ghost.x;
    g.setColour (atAlphaByte (juce::Colours::black, 89));
    g.fillRoundedRectangle ((float) e + 1.0f, 2.0f, (float) ghost.width, 18.0f, 3.0f);
    g.setColour (atAlphaByte (strip.surface, 235));
    g.fillRoundedRectangle ((float) e, 0.0f, (float) ghost.width, 20.0f, 3.0f);
    g.setColour (ghost.colour);
    g.fillRect (e, 0, 3, TrackHeaderBar::headerHeight);
    g.setColour (atAlphaByte (strip.accent, 217));
    g.drawRoundedRectangle ((float) e + 0.5f, 0.5f, (float) ghost.width - 1.0f, 19.0f, 3.0f, 1.2f);

    g.setFont (strip.font);
    g.setColour (ghost.colour);
    // Starting at 6 with a width of ghost.width - 8, the name ends two pixels inside the right
    // edge.
    g.drawText (ghost.name, e + 6, 0, ghost.width - 8, TrackHeaderBar::headerHeight, juce::Justification::centredLeft, true);
}

void paintAddTrackButton (juce::Graphics& g, const TrackHeaderBar::Strip& strip)
{
    const auto area = strip.addTrack.toFloat();
    juce::Colour plusColour;
    // Both branches leave the outline's colour set in g for the shared stroke below, and keep the
    // plus colour for afterwards.
    if (strip.addTrackHovered)
    {
        g.setColour (atAlphaByte (strip.accent, 46));
        g.fillRoundedRectangle (area.reduced (2.0f), 3.0f);
        g.setColour (strip.accent);
        plusColour = strip.accent;
    }
    else
    {
        g.setColour (atAlphaByte (strip.outline, 102));
        plusColour = atAlphaByte (strip.text, 140);
    }
    g.drawRoundedRectangle (area.reduced (2.5f), 3.0f, 1.0f);

    const float cx = area.getX() + 2.0f + (area.getWidth() - 4.0f) / 2.0f;
    const float cy = area.getY() + 2.0f + (area.getHeight() - 4.0f) / 2.0f;
    g.setColour (plusColour);
    g.fillRect (cx - 4.5f, cy - 0.75f, 9.0f, 1.5f);
    g.fillRect (cx - 0.75f, cy - 4.5f, 1.5f, 9.0f);
}
} // namespace

//==============================================================================
void TrackHeaderBar::paintStrip (juce::Graphics& g, const Strip& strip)
{
    const int width = strip.width;
    // Everything below the headers moves down by this height, so the labels and the bottom line
    // follow when it changes.
    const int l = strip.laneStripHeight;

    // The strip, and the fold-all button in the gutter's corner
    g.setColour (strip.surface);
    g.fillRect (0, 0, width, headerHeight);

    g.setColour (atAlpha (strip.text, 0.75f));
    g.fillRect (4, 4, 2, 12);
    g.fillRect (12, 4, 2, 12);
    g.fillRect (20, 4, 2, 12);
    juce::Path foldAll;
    // The triangle points right when every track is folded and left otherwise.
    if (strip.allFolded)
        foldAll.addTriangle (26.0f, 5.0f, 26.0f, 15.0f, 34.0f, 10.0f);
    else
        foldAll.addTriangle (34.0f, 5.0f, 34.0f, 15.0f, 26.0f, 10.0f);
    g.fillPath (foldAll);

    for (size_t i = 0; i < strip.headers.size(); ++i)
        paintHeader (g, strip, strip.headers[i], i == 0);

    // The line under the headers, and the arrows of tracks out of view
    g.setColour (strip.outline);
    g.fillRect (0, 19, width, 1);

    // The header painters leave their own font and colours in g, so both are set again here.
    g.setFont (strip.font);
    g.setColour (strip.accent);
    if (strip.scrollLeft && g.clipRegionIntersects (headerInkBand (0, gutterWidth)))
        g.drawText ("<", 0, 0, gutterWidth, headerHeight, juce::Justification::centredLeft, true);
    if (strip.scrollRight && g.clipRegionIntersects (headerInkBand (width - 14, 14)))
        g.drawText (">", width - 14, 0, 14, headerHeight, juce::Justification::centred, true);

    // Numbers appear only at the full strip height. At any other height they are left out, though
    // the rows below still shift by l.
    if (l == laneStripHeight && g.clipRegionIntersects ({ 0, headerHeight, width, laneStripHeight }))
        paintLaneNumbers (g, strip);

    const int labelTop = headerHeight + l;
    if (g.clipRegionIntersects ({ 0, labelTop, width, columnLabelHeight }))
        paintColumnLabels (g, strip, labelTop);

    g.setColour (strip.outline);
    g.fillRect (0, 31 + l, width, 1);

    // Painted after the headers and labels so that the ghost covers them.
    if (strip.ghost.has_value())
        paintGhost (g, strip, *strip.ghost);

    if (! strip.addTrack.isEmpty())
        paintAddTrackButton (g, strip);
}

//==============================================================================
TrackHeaderBar::TrackHeaderBar()
{
    // The grid keeps the keys: a click here hands the focus on to it, as a click on the grid does.
    setWantsKeyboardFocus (false);
}

// Without a callback the strip counts as the whole component. Painting, hit testing and
// getPaintedArea all rely on this value, so they agree on where the strip ends.
int TrackHeaderBar::getStripHeight() const
{
    return stripHeight ? stripHeight() : getHeight();
}

void TrackHeaderBar::paint (juce::Graphics& g)
{
    // A frame of the rows alone lays out no header text.
    if (! describe || ! g.clipRegionIntersects ({ 0, 0, getWidth(), getStripHeight() }))
        return;
    // An empty result from describe paints nothing.
    if (const auto strip = describe())
        paintStrip (g, *strip);
}

// Below the strip the component doesn't take the mouse, so events there go to whatever lies behind
// it. The edge is exclusive: with a height of 40, y 39 hits and y 40 doesn't.
bool TrackHeaderBar::hitTest (int, int y)
{
    return y < getStripHeight();
}

juce::Rectangle<int> TrackHeaderBar::getPaintedArea() const
{
    // The clamp keeps the area inside the component when the strip is reported taller than it.
    return getLocalBounds().withHeight (juce::jmin (getHeight(), getStripHeight()));
}

void TrackHeaderBar::mouseMove (const juce::MouseEvent& e)         { if (onMove) onMove (e); }
void TrackHeaderBar::mouseExit (const juce::MouseEvent& e)         { if (onExit) onExit (e); }
void TrackHeaderBar::mouseDown (const juce::MouseEvent& e)         { if (onPress) onPress (e); }
void TrackHeaderBar::mouseDrag (const juce::MouseEvent& e)         { if (onDrag) onDrag (e); }
void TrackHeaderBar::mouseUp (const juce::MouseEvent& e)           { if (onRelease) onRelease (e); }
void TrackHeaderBar::mouseDoubleClick (const juce::MouseEvent& e)  { if (onDoubleClick) onDoubleClick (e); }

juce::MouseCursor TrackHeaderBar::getMouseCursor()
{
    return pointer ? pointer() : juce::Component::getMouseCursor();
}

juce::String TrackHeaderBar::getTooltip()
{
    // JUCE shows no tooltip for an empty string.
    return tooltip ? tooltip() : juce::String();
}
