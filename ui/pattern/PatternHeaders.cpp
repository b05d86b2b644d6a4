// The strips above the rows: one header per track with its buttons, the lane numbers, the column
// labels, the ghost of a dragged header, the add-track button, and the track jump menu.
#include "ui/pattern/PatternEditor.h"

#include "engine/PlaybackState.h"
#include "ui/look/ColourTheme.h"

using namespace quornote;

namespace
{
struct ColumnLabel
{
    const char* text;
    int x, width;
};
constexpr ColumnLabel columnLabels[7] = {
    { "Note", 0, 42 }, { "In", 42, 26 }, { "Vol", 68, 26 }, { "Fx", 94, 18 }, { "Prm", 112, 26 }, { "F2", 138, 18 }, { "P2", 156, 26 }
};

/** The label a cursor sub-column belongs to. */
int labelOfSubColumn (int subColumn)
{
    static const int labels[11] = { 0, 1, 1, 2, 2, 3, 4, 4, 5, 6, 6 };
    return labels[juce::jlimit (0, 10, subColumn)];
}

/** Where the header's texts and buttons put ink: below the activity lights, above the bottom line. */
juce::Rectangle<int> headerInkBand (int x, int width)
{
    return { x, PatternEditor::activityLightHeight, width, PatternEditor::headerHeight - 2 * PatternEditor::activityLightHeight };
}

void drawToggle (juce::Graphics& g, juce::Rectangle<int> zone, const char* label, bool lit, juce::Colour colour,
                 juce::Colour outline, juce::Colour dim, const juce::Font& font)
{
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

    g.setColour (! enabled ? atAlphaByte (look.dim, 102) : hovered ? look.accent : atAlphaByte (look.text, 204));
    const auto cx = (float) (zone.getX() + zone.getWidth() / 2);
    const auto cy = (float) (zone.getY() + zone.getHeight() / 2);
    g.drawLine (cx - 3.0f, cy, cx + 3.0f, cy, 1.4f);
    if (plus)
        g.drawLine (cx, cy - 3.0f, cx, cy + 3.0f, 1.4f);

    if (hiddenLanesDot)
    {
        g.setColour (look.accent);
        g.fillEllipse ((float) zone.getRight() - 4.0f, (float) zone.getY() + 1.5f, 3.0f, 3.0f);
    }
}
} // namespace

juce::Colour PatternEditor::getTrackColour (int track) const
{
    if (! song.isValidTrack (track))
        return findColour (QuorColourId::text);
    if (const auto own = song.tracks[(size_t) track].color; own != 0)
        return juce::Colour ((juce::uint32) own);
    if (auto* quor = dynamic_cast<const QuorLookAndFeel*> (&getLookAndFeel()))
        return quor->getTheme().getAccent (track);
    return findColour (QuorColourId::text);
}

void PatternEditor::paintTrackHeaders (juce::Graphics& g, int trackCount)
{
    const int width = getWidth();
    const int l = getLaneStripHeight();
    const auto surface = findColour (QuorColourId::surface);
    const auto outline = findColour (QuorColourId::outline);
    const auto text = findColour (QuorColourId::text);
    const auto dim = findColour (QuorColourId::emptyText);
    const auto accent = findColour (QuorColourId::accent);
    const auto now = millisecondClock();

    // 1. Strip, 2. fold-all button
    g.setColour (surface);
    g.fillRect (0, 0, width, headerHeight);

    g.setColour (atAlpha (text, 0.75f));
    g.fillRect (4, 4, 2, 12);
    g.fillRect (12, 4, 2, 12);
    g.fillRect (20, 4, 2, 12);
    bool allFolded = true;
    for (const auto& t : song.tracks)
        allFolded = allFolded && t.foldState == foldFolded;
    juce::Path foldAll;
    if (allFolded)
        foldAll.addTriangle (26.0f, 5.0f, 26.0f, 15.0f, 34.0f, 10.0f);
    else
        foldAll.addTriangle (34.0f, 5.0f, 34.0f, 15.0f, 26.0f, 10.0f);
    g.fillPath (foldAll);

    // 3. One header per painted track
    const int firstTrack = firstVisibleTrack;
    const int lastTrack = juce::jmin (getLastPaintedTrack(), trackCount - 1);
    const int songColumns = song.getTotalNoteColumns();
    const LaneButtonLook laneLook { outline, text, dim, accent };

    for (int t = firstTrack; t <= lastTrack; ++t)
    {
        const auto& track = song.tracks[(size_t) t];
        const int x = getTrackX (t);
        const int hw = getTrackWidth (t) - laneGap;
        const auto c = getTrackColour (t);

        if (t != firstTrack)
        {
            g.setColour (outline);
            g.fillRect (x - 1, 0, 1, headerHeight);
        }

        if (track.foldState == foldFolded)
        {
            g.setColour (atAlphaByte (c, 46));
            g.fillRect (x, 0, 22, headerHeight);
            g.setColour (c);
            g.fillRect (x, 0, 3, headerHeight);
            continue;
        }

        const int lanes = getVisibleLaneCount (t);
        if (lanes > 1)
        {
            g.setColour (atAlpha (c, 0.1f));
            g.fillRect (x, 0, hw, headerHeight);
        }
        g.setColour (c);
        g.fillRect (x, 0, hw, 2);

        // Texts and buttons keep below the activity lights: a frame of the lights lays out none of them.
        if (g.clipRegionIntersects (headerInkBand (x + 2, juce::jmax (0, getTrackWidth (t) - 84))))
        {
            const auto name = track.name.empty() ? "Track " + juce::String (t + 1) : juce::String::fromUTF8 (track.name.c_str());
            g.setFont (gridFont);
            g.setColour (text);
            g.drawText (name, x + 2, 0, juce::jmax (0, getTrackWidth (t) - 84), headerHeight,
                        lanes > 1 ? juce::Justification::centred : juce::Justification::centredLeft, true);
        }

        if (const auto fold = getFoldButtonBounds (t); ! fold.isEmpty() && g.clipRegionIntersects (fold))
        {
            juce::Path arrow;
            const auto bx = (float) fold.getX(), by = (float) fold.getY();
            arrow.addTriangle (bx + 10.0f, by + 5.0f, bx + 10.0f, by + 11.0f, bx + 4.0f, by + 8.0f);
            g.setColour (atAlpha (dim, track.foldState == foldEffects ? 0.5f : 0.7f));
            g.fillPath (arrow);
        }

        drawToggle (g, getMuteButtonBounds (t), "M", track.muted, juce::Colour (0xffff0000), outline, dim, gridFont);
        drawToggle (g, getSoloButtonBounds (t), "S", track.soloed, juce::Colour (0xffffff00), outline, dim, gridFont);

        const int noteColumns = track.noteColumns;
        const bool hiddenLanes = lanes < noteColumns;
        drawLaneButton (g, getRemoveLaneButtonBounds (t), false, lanes > 1,
                        t == laneButtonHoverTrack && ! laneButtonHoverIsAdd, false, laneLook);
        drawLaneButton (g, getAddLaneButtonBounds (t), true,
                        hiddenLanes || (noteColumns <= 9 && songColumns < maxSongColumns),
                        t == laneButtonHoverTrack && laneButtonHoverIsAdd, hiddenLanes, laneLook);

        if (t < engine::PlaybackState::numTrackActivities)
        {
            const auto trigger = transport.activity[(size_t) t].load (std::memory_order_relaxed);
            const auto elapsed = now - trigger;
            if (trigger != 0 && elapsed <= 399)
            {
                g.setColour (atAlpha (accent, 1.0f - (float) elapsed / 400.0f));
                g.fillRect (x, 0, hw, activityLightHeight);
            }
        }

        if (t == flashedHeaderTrack && headerFlashTime != 0 && now - headerFlashTime < 500)
        {
            const float k = 1.0f - (float) (now - headerFlashTime) / 500.0f;
            g.setColour (atAlpha (accent, k * 0.2f));
            g.fillRect (x, 0, hw, 19);
            g.setColour (atAlpha (accent, k * 0.85f));
            g.drawRect (x, 0, hw, 19, 2);
        }
    }

    // 4. Bottom line, 5. scroll arrows
    g.setColour (outline);
    g.fillRect (0, 19, width, 1);

    g.setFont (gridFont);
    g.setColour (accent);
    if (firstVisibleTrack > 0 && g.clipRegionIntersects (headerInkBand (0, gutterWidth)))
        g.drawText ("<", 0, 0, gutterWidth, headerHeight, juce::Justification::centredLeft, true);
    if (lastTrack < trackCount - 1 && g.clipRegionIntersects (headerInkBand (width - 14, 14)))
        g.drawText (">", width - 14, 0, 14, headerHeight, juce::Justification::centred, true);

    // 6. Lane numbers
    if (l == laneStripHeight && g.clipRegionIntersects ({ 0, headerHeight, width, laneStripHeight }))
    {
        g.setColour (scaleChannels (surface, 50.0f / 53.0f));
        g.fillRect (0, headerHeight, width, laneStripHeight);
        g.setFont (makeGridFont (8.5f));
        for (int t = firstTrack; t <= lastTrack; ++t)
        {
            const int lanes = getVisibleLaneCount (t);
            if (song.tracks[(size_t) t].foldState == foldFolded || lanes <= 1)
                continue;
            const auto c = getTrackColour (t);
            for (int lane = 0; lane < lanes; ++lane)
            {
                const int laneX = getLaneX (t, lane);
                if (lane > 0)
                {
                    g.setColour (atAlphaByte (outline, 89));
                    g.fillRect (laneX - 1, headerHeight, 1, laneStripHeight);
                }
                g.setColour (atAlphaByte (c, 230));
                g.drawText (juce::String (lane + 1), laneX + 3, headerHeight, getLaneUnitWidth (t) - 4, laneStripHeight,
                            juce::Justification::centredLeft, true);
            }
        }
    }

    // 7. Column labels, 8. the line under the strips
    const int labelTop = headerHeight + l;
    if (g.clipRegionIntersects ({ 0, labelTop, width, columnLabelHeight }))
        paintColumnLabels (g, labelTop, firstTrack, lastTrack, surface, dim, accent, outline);

    g.setColour (outline);
    g.fillRect (0, 31 + l, width, 1);

    // 9. Ghost of a dragged header
    if (headerDragging && song.isValidTrack (draggedTrack))
    {
        const int ghostWidth = juce::jmax (60, getLaneUnitWidth (draggedTrack) - laneGap);
        const int e = juce::jlimit (0, juce::jmax (0, width - ghostWidth), headerDragX - headerGrabOffset);
        const auto c = getTrackColour (draggedTrack);
        g.setColour (atAlphaByte (juce::Colours::black, 89));
        g.fillRoundedRectangle ((float) e + 1.0f, 2.0f, (float) ghostWidth, 18.0f, 3.0f);
        g.setColour (atAlphaByte (surface, 235));
        g.fillRoundedRectangle ((float) e, 0.0f, (float) ghostWidth, 20.0f, 3.0f);
        g.setColour (c);
        g.fillRect (e, 0, 3, headerHeight);
        g.setColour (atAlphaByte (accent, 217));
        g.drawRoundedRectangle ((float) e + 0.5f, 0.5f, (float) ghostWidth - 1.0f, 19.0f, 3.0f, 1.2f);

        const auto& dragged = song.tracks[(size_t) draggedTrack];
        g.setFont (gridFont);
        g.setColour (c);
        g.drawText (dragged.name.empty() ? "Track " + juce::String (draggedTrack + 1) : juce::String::fromUTF8 (dragged.name.c_str()),
                    e + 6, 0, ghostWidth - 8, headerHeight, juce::Justification::centredLeft, true);
    }

    // 10. Add-track button
    if (const auto add = getAddTrackButtonBounds(); ! add.isEmpty())
    {
        const auto area = add.toFloat();
        juce::Colour plusColour;
        if (addTrackHovered)
        {
            g.setColour (atAlphaByte (accent, 46));
            g.fillRoundedRectangle (area.reduced (2.0f), 3.0f);
            g.setColour (accent);
            plusColour = accent;
        }
        else
        {
            g.setColour (atAlphaByte (outline, 102));
            plusColour = atAlphaByte (text, 140);
        }
        g.drawRoundedRectangle (area.reduced (2.5f), 3.0f, 1.0f);

        const float cx = area.getX() + 2.0f + (area.getWidth() - 4.0f) / 2.0f;
        const float cy = area.getY() + 2.0f + (area.getHeight() - 4.0f) / 2.0f;
        g.setColour (plusColour);
        g.fillRect (cx - 4.5f, cy - 0.75f, 9.0f, 1.5f);
        g.fillRect (cx - 0.75f, cy - 4.5f, 1.5f, 9.0f);
    }
}

void PatternEditor::showTrackJumpMenu (int first, int last, juce::Rectangle<int> screenArea)
{
    juce::PopupMenu menu;
    for (int n = first + 1; n <= last; ++n)
        menu.addItem (n, "Track " + juce::String (n));
    menu.setLookAndFeel (&prepareScaledPopupLnf());

    const int trackCountAtOpening = (int) song.tracks.size();
    juce::Component::SafePointer<PatternEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (screenArea),
                        [safe, trackCountAtOpening] (int result)
                        {
                            auto* editor = safe.getComponent();
                            if (editor == nullptr || result <= 0)
                                return;
                            editor->cursorTrack = juce::jmin (result, trackCountAtOpening) - 1;
                            editor->clampCursor();
                            editor->scrollToCursor();
                            editor->repaint();
                            editor->grabKeyboardFocus();
                        });
}

void PatternEditor::paintColumnLabels (juce::Graphics& g, int labelTop, int firstTrack, int lastTrack, juce::Colour surface,
                                      juce::Colour dim, juce::Colour accent, juce::Colour outline)
{
    const int width = getWidth();
    g.setColour (scaleChannels (surface, 25.0f / 28.0f));
    g.fillRect (0, labelTop, width, columnLabelHeight);
    g.setFont (makeGridFont (9.0f));
    g.setColour (dim);
    g.drawText ("#", 0, labelTop, gutterWidth, columnLabelHeight, juce::Justification::centred, true);

    const int cursorLabel = labelOfSubColumn (cursorSubColumn);
    for (int t = firstTrack; t <= lastTrack; ++t)
    {
        const int fold = song.tracks[(size_t) t].foldState;
        if (fold == foldFolded)
            continue;
        const int labels = fold == foldEffects ? 3 : 7;
        for (int lane = 0; lane < getVisibleLaneCount (t); ++lane)
        {
            const int laneX = getLaneX (t, lane);
            if (lane > 0)
            {
                g.setColour (atAlphaByte (outline, 89));
                g.fillRect (laneX - 1, labelTop, 1, 11);
            }
            const bool onCursorLane = t == cursorTrack && lane == cursorLane;
            for (int i = 0; i < labels; ++i)
            {
                g.setColour (onCursorLane && i == cursorLabel ? accent : dim);
                g.drawText (columnLabels[i].text, laneX + columnLabels[i].x, labelTop, columnLabels[i].width,
                            columnLabelHeight, juce::Justification::centredLeft, true);
            }
        }
    }
}
