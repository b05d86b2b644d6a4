// What the strips above the rows show, told to the header bar that paints them and hands the
// pointer back; the track colours and the track jump menu.
#include "ui/pattern/PatternEditor.h"

#include "engine/PlaybackState.h"
#include "ui/look/ColourTheme.h"
#include "ui/pattern/TrackHeaderBar.h"

using namespace quornote;

namespace
{
// The bar paints with its own constants while the grid hit-tests with its own, so changing one
// side alone stops the build here.
static_assert (TrackHeaderBar::gutterWidth == PatternEditor::gutterWidth && TrackHeaderBar::headerHeight == PatternEditor::headerHeight
               && TrackHeaderBar::activityLightHeight == PatternEditor::activityLightHeight
               && TrackHeaderBar::laneStripHeight == PatternEditor::laneStripHeight
               && TrackHeaderBar::columnLabelHeight == PatternEditor::columnLabelHeight && TrackHeaderBar::laneGap == PatternEditor::laneGap,
               "the header bar and the grid share one geometry");

/** The column label a cursor sub-column belongs to. */
int labelOfSubColumn (int subColumn)
{
    // Sub-columns 1 and 2 share label 1, 3 and 4 share label 2, 6 and 7 share label 4, 9 and 10
    // share label 6. The table must keep as many entries as subColumnBoxes in PatternGeometry.cpp.
    static const int labels[11] = { 0, 1, 1, 2, 2, 3, 4, 4, 5, 6, 6 };
    return labels[juce::jlimit (0, 10, subColumn)];
}
} // namespace

juce::Colour PatternEditor::getTrackColour (int track) const
{
    if (! song.isValidTrack (track))
        return findColour (QuorColourId::text);
    // Zero means the track has no colour of its own. Then the theme's accent for the track index
    // applies, and the plain text colour if another look and feel is installed.
    if (const auto own = song.tracks[(size_t) track].color; own != 0)
        return juce::Colour ((juce::uint32) own);
    if (auto* quor = dynamic_cast<const QuorLookAndFeel*> (&getLookAndFeel()))
        return quor->getTheme().getAccent (track);
    return findColour (QuorColourId::text);
}

// Builds a complete snapshot for the bar, using the same geometry functions as the hit tests so
// that what is painted is what reacts. `trackCount` must not exceed the number of tracks, as it
// bounds the index into song.tracks.
TrackHeaderBar::Strip PatternEditor::describeHeaderStrip (int trackCount) const
{
    TrackHeaderBar::Strip strip;
    strip.width = getWidth();
    strip.laneStripHeight = getLaneStripHeight();
    strip.surface = findColour (QuorColourId::surface);
    strip.outline = findColour (QuorColourId::outline);
    strip.text = findColour (QuorColourId::text);
    strip.dim = findColour (QuorColourId::emptyText);
    strip.accent = findColour (QuorColourId::accent);
    strip.font = gridFont;
    strip.laneFont = makeGridFont (8.5f);
    strip.labelFont = makeGridFont (9.0f);
    const auto now = millisecondClock();

    // Starts true and any unfolded track clears it, so a song without tracks also reports all
    // folded.
    strip.allFolded = true;
    for (const auto& t : song.tracks)
        strip.allFolded = strip.allFolded && t.foldState == foldFolded;

    const int firstTrack = firstVisibleTrack;
    // Without tracks this is -1, so the loop below does not run and scrollRight stays false.
    const int lastTrack = juce::jmin (getLastPaintedTrack(), trackCount - 1);
    const int songColumns = song.getTotalNoteColumns();
    strip.scrollLeft = firstVisibleTrack > 0;
    // A last track that is cut by the edge already counts as painted, so scrollRight is false
    // then.
    strip.scrollRight = lastTrack < trackCount - 1;
    strip.cursorLabel = labelOfSubColumn (cursorSubColumn);

    for (int t = firstTrack; t <= lastTrack; ++t)
    {
        const auto& track = song.tracks[(size_t) t];
        auto& h = strip.headers.emplace_back();
        h.x = getTrackX (t);
        h.width = getTrackWidth (t);
        h.laneUnit = getLaneUnitWidth (t);
        h.lanes = getVisibleLaneCount (t);
        h.foldState = track.foldState;
        h.colour = getTrackColour (t);
        h.name = track.name.empty() ? "Track " + juce::String (t + 1) : juce::String::fromUTF8 (track.name.c_str());
        h.muted = track.muted;
        h.soloed = track.soloed;
        h.removeLane = getRemoveLaneButtonBounds (t);
        h.addLane = getAddLaneButtonBounds (t);
        h.fold = getFoldButtonBounds (t);
        h.mute = getMuteButtonBounds (t);
        h.solo = getSoloButtonBounds (t);
        h.hiddenLanes = h.lanes < (int) track.noteColumns;
        // A hidden lane keeps the button enabled even at the limits. Otherwise the track must have
        // at most 9 note columns and the song must be below its own maximum.
        h.addLaneEnabled = h.hiddenLanes || (track.noteColumns <= 9 && songColumns < maxSongColumns);
        h.removeLaneHovered = t == laneButtonHoverTrack && ! laneButtonHoverIsAdd;
        h.addLaneHovered = t == laneButtonHoverTrack && laneButtonHoverIsAdd;
        // -1 marks a track that does not hold the cursor.
        h.cursorLane = t == cursorTrack ? cursorLane : -1;
        for (int lane = 0; lane < h.lanes; ++lane)
            h.laneX.push_back (getLaneX (t, lane));

        // The activity array has a fixed size; tracks beyond it simply show no light.
        if (t < engine::PlaybackState::numTrackActivities)
        {
            // Relaxed order is enough because the time stamp is used alone and no other data is
            // read on the strength of it.
            const auto trigger = transport.activity[(size_t) t].load (std::memory_order_relaxed);
            const auto elapsed = now - trigger;
            // Zero means no trigger has been recorded. The light fades linearly over 400 ms: 100
            // ms after the trigger it is at 0.75.
            if (trigger != 0 && elapsed <= 399)
                h.activity = 1.0f - (float) elapsed / 400.0f;
        }
        // Same linear fade as the activity light, over 500 ms and for one track at a time: 250 ms
        // gives 0.5.
        if (t == flashedHeaderTrack && headerFlashTime != 0 && now - headerFlashTime < 500)
            h.flash = 1.0f - (float) (now - headerFlashTime) / 500.0f;
    }

    if (headerDragging && song.isValidTrack (draggedTrack))
    {
        TrackHeaderBar::Ghost ghost;
        // The ghost is one lane wide whatever the lane count, and never under 60 pixels, so a
        // folded track can still be seen while dragged.
        ghost.width = juce::jmax (60, getLaneUnitWidth (draggedTrack) - laneGap);
        // Subtracting the grab offset keeps the grabbed point under the pointer: pointer at 340
        // and offset 40 put the left edge at 300. The inner jmax keeps the limits in order when
        // the ghost is wider than the strip.
        ghost.x = juce::jlimit (0, juce::jmax (0, strip.width - ghost.width), headerDragX - headerGrabOffset);
        ghost.colour = getTrackColour (draggedTrack);
        const auto& dragged = song.tracks[(size_t) draggedTrack];
        ghost.name = dragged.name.empty() ? "Track " + juce::String (draggedTrack + 1) : juce::String::fromUTF8 (dragged.name.c_str());
        strip.ghost = ghost;
    }

    strip.addTrack = getAddTrackButtonBounds();
    strip.addTrackHovered = addTrackHovered;
    return strip;
}

void PatternEditor::wireHeaderBar()
{
    // The bar lies over the tallest strip and takes the pointer only where the strip reaches now.
    headerBar.describe = [this]() -> std::optional<TrackHeaderBar::Strip>
    {
        if (! hasCurrentPattern())
            return std::nullopt;
        // The count is read on each call, so tracks added or removed later need no new wiring.
        return describeHeaderStrip ((int) song.tracks.size());
    };
    // Asked for on demand because the lane strip comes and goes with the tracks' lane counts.
    headerBar.stripHeight = [this] { return getGridTop(); };

    // The pointer over the strip is the grid's, as if the bar were not there.
    const auto toGrid = [this] (void (PatternEditor::*handler) (const juce::MouseEvent&))
    {
        // Coordinates are converted to the editor's own, since the handlers hit-test in them. The
        // callbacks hold a plain `this`, so the bar must not call them once the editor is gone.
        return [this, handler] (const juce::MouseEvent& e) { (this->*handler) (e.getEventRelativeTo (this)); };
    };
    headerBar.onMove = toGrid (&PatternEditor::mouseMove);
    headerBar.onExit = toGrid (&PatternEditor::mouseExit);
    headerBar.onPress = toGrid (&PatternEditor::mouseDown);
    headerBar.onDrag = toGrid (&PatternEditor::mouseDrag);
    headerBar.onRelease = toGrid (&PatternEditor::mouseUp);
    headerBar.onDoubleClick = toGrid (&PatternEditor::mouseDoubleClick);
    headerBar.tooltip = [this] { return getTooltip(); };
    headerBar.pointer = [this] { return getMouseCursor(); };
    // Added last, so every callback is in place before the bar can be painted or receive the
    // pointer.
    addAndMakeVisible (headerBar);
}

void PatternEditor::showTrackJumpMenu (int first, int last, juce::Rectangle<int> screenArea)
{
    juce::PopupMenu menu;
    // `first` counts from 0 and `last` is included as a number counted from 1: 4 and 8 offer
    // tracks 5 to 8. Item ids start at 1 because the menu reports 0 when it is dismissed.
    for (int n = first + 1; n <= last; ++n)
        menu.addItem (n, "Track " + juce::String (n));
    menu.setLookAndFeel (&prepareScaledPopupLnf());

    const int trackCountAtOpening = (int) song.tracks.size();
    // The menu runs asynchronously and the editor may be deleted while it is open; the safe
    // pointer then reads as null and the callback returns.
    juce::Component::SafePointer<PatternEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (screenArea),
                        [safe, trackCountAtOpening] (int result)
                        {
                            auto* editor = safe.getComponent();
                            if (editor == nullptr || result <= 0)
                                return;
                            // Converts the item number back to an index, so item 5 becomes track
                            // 4. The cursor has to be set and clamped before the scrolling, which
                            // works from it.
                            editor->cursorTrack = juce::jmin (result, trackCountAtOpening) - 1;
                            editor->clampCursor();
                            editor->scrollToCursor();
                            editor->repaint();
                            editor->grabKeyboardFocus();
                        });
}
