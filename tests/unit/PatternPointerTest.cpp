// The grid under the pointer: wheel scrolling and Alt value edits, hover state, tooltips and the
// pointer shape, and instruments dropped from the instrument list.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"

#include "edits/UndoHistory.h"
#include "ui/look/ScrollDispatcher.h"

namespace pattern_pointer_test
{
using namespace testing_support;

namespace
{
// Fixture for pointer events on a 64-row pattern. It starts in Classic view, where the wheel moves
// the view and leaves the cursor alone, and it stands in for the host by telling the grid which
// instrument a drag carries.
class Pointer : public GridFixture
{
protected:
    Pointer()
    {
        // The pattern gets one column per note column of the song, so a cell addressed through any
        // shown lane exists in storage.
        inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns());
        grid->setViewMode (PatternEditor::viewClassic);
        grid->instrumentFromDrag = [] (const juce::var& d)
        {
            // "quorinst:3" gives 3, and text without the prefix gives -1, which the grid takes as
            // a drag it should refuse.
            const auto text = d.toString();
            return text.startsWith ("quorinst:") ? text.fromFirstOccurrenceOf (":", false, false).getIntValue() : -1;
        };
    }

    // Sends one wheel event at a fixed point in the cell area. A positive delta scrolls up or
    // raises a value, a negative one scrolls down or lowers it.
    void spin (float delta, juce::ModifierKeys mods = {})
    {
        grid->mouseWheelMove (mouseAt (*grid, { 300, 200 }, mods), wheel (delta));
    }

    // Turns a pattern row and track into grid pixels, on the track's first lane. The first visible
    // row is subtracted, so the point stays right after scrolling, and the extra 2 and 5 pixels
    // land inside the cell instead of on its edge.
    juce::Point<int> cellPoint (int row, int track, int sub = 0) const
    {
        return { inside (*grid).getLaneX (track, 0) + PatternEditorInternals::getSubColumnX (sub) + 2,
                 inside (*grid).getGridTop() + (row - inside (*grid).getFirstVisibleRow()) * PatternEditor::rowHeight + 5 };
    }

    // Calls itemDropped directly, with no enter or move before it, so the grid has to find the
    // target cell from the drop position alone. The source component needs to live only for the
    // length of the call.
    void drop (const juce::String& description, juce::Point<int> at)
    {
        juce::Component source;
        grid->itemDropped (juce::DragAndDropTarget::SourceDetails (description, &source, at));
    }

    // A live reference into pattern 0. Tests seed cells through it as well as read them, and such
    // writes bypass the undo history, so they don't disturb the step counts.
    core::NoteColumn& at (int row, int column) { return inside (processor).song.patterns[0].getCell (row, column); }
};

// Records the readouts the wheel shows, in order. The dispatcher is a shared instance and the
// callback captures this object, so the destructor must clear it or a later test would call into a
// dead catcher.
struct ReadoutCatcher
{
    ReadoutCatcher()
    {
        ScrollDispatcher::getInstance().showReadout = [this] (const juce::String& text, juce::Point<int>) { texts.add (text); };
    }
    ~ReadoutCatcher() { ScrollDispatcher::getInstance().showReadout = nullptr; }
    juce::StringArray texts;
};
} // namespace

TEST_F (Pointer, AltWheelStepsTheCursorCellWithItsReadout)
{
    ReadoutCatcher readouts;
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    // The sub-column picks the field the wheel edits: 3 is the volume, 1 the instrument, 0 the
    // note and 9 the second parameter.
    inside (*grid).cursorSubColumn = 3;
    // The size of the delta doesn't scale the step: 0.2 moves the value by one whole unit.
    spin (0.2f, alt);
    EXPECT_EQ (at (0, 0).volume, 1);
    grid->setCursorRow (1);
    // An untouched volume has no number to step from, so up enters the range at 1 and down enters
    // it at the top, 127.
    spin (-0.2f, alt);
    EXPECT_EQ (at (1, 0).volume, 127);
    EXPECT_EQ (readouts.texts, juce::StringArray ({ "Vol: 01", "Vol: 7F" }));
    EXPECT_EQ (undoName(), "Edit volume");

    inside (*grid).cursorSubColumn = 1;
    // Already at the top, so the value holds. The readout still appears, and the grid's current
    // instrument follows the cell.
    at (1, 0).instrument = 0x7F;
    spin (1.0f, alt);
    EXPECT_EQ (at (1, 0).instrument, 0x7F);
    EXPECT_EQ (grid->getCurrentInstrument(), 0x7F);
    EXPECT_EQ (readouts.texts[2], "In: 7F");

    inside (*grid).cursorSubColumn = 0;
    // The wheel stops at note 95, which reads as B-7 because 95 = 7 * 12 + 11.
    at (1, 0).note = 95;
    spin (1.0f, alt);
    EXPECT_EQ (at (1, 0).note, 95);
    EXPECT_EQ (readouts.texts[3], "B-7");

    // Counting from here keeps the next checks independent of how many steps the earlier spins
    // recorded.
    const int before = undoSteps();
    grid->setCursorRow (2);   // an empty note: written unchanged, one step, no readout
    spin (1.0f, alt);
    EXPECT_TRUE (at (2, 0).isEmpty());
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (readouts.texts.size(), 4);

    inside (*grid).cursorSubColumn = 9;
    at (2, 0).param2 = 0xFF;
    spin (1.0f, alt);
    // Index 4 is the fifth readout, since the empty note added none. The spin at the limit still
    // records a step, which is the second one counted after the baseline.
    EXPECT_EQ (readouts.texts[4], "P2: FF");
    spin (0.0f, alt);   // no direction, no step
    EXPECT_EQ (undoSteps(), before + 2);
}

TEST_F (Pointer, TheWheelScrollsByViewMode)
{
    grid->setCursorRow (0);
    spin (-1.0f);   // Classic: six rows a unit, the cursor stays
    EXPECT_EQ (inside (*grid).getTopRow(), 6);
    EXPECT_EQ (grid->getCursorRow(), 0);
    // Five units would ask for thirty rows up from row 6, and the view stops at row 0.
    spin (5.0f);
    EXPECT_EQ (inside (*grid).getTopRow(), 0);

    // Eight more tracks make the song wider than the grid, so Shift and the wheel have tracks to
    // scroll to.
    for (int i = 0; i < 8; ++i)
        inside (processor).song.addTrack ("T");
    spin (-1.0f, shiftMod);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 2);   // 1.5 rounds to 2
    EXPECT_EQ (inside (*grid).getTopRow(), 0);

    grid->setViewMode (PatternEditor::viewCinema);
    grid->setCursorRow (10);
    // In Cinema the wheel moves the cursor, but not during playback. Once stopped, one unit takes
    // it six rows, from 10 to 16.
    setPlaying (true);
    spin (-1.0f);
    EXPECT_EQ (grid->getCursorRow(), 10);
    setPlaying (false);
    spin (-1.0f);
    EXPECT_EQ (grid->getCursorRow(), 16);
    spin (1.0f, shiftMod);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 0);
    // Scrolling and cursor moves are not edits, so the history stays empty.
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (Pointer, CtrlWheelGoesToTheParent)
{
    struct Parent : juce::Component
    {
        // Counts the wheel events that the grid passes up instead of handling.
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;
    parent.addAndMakeVisible (*grid);
    spin (1.0f, ctrlMod);
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (inside (*grid).getTopRow(), 0);
    // The fixture owns the grid and the parent is a local, so the grid is detached before the
    // parent goes away.
    parent.removeChildComponent (grid.get());
}

TEST_F (Pointer, AnInstrumentDropWritesOneEditInTheTracksFirstLane)
{
    inside (processor).song.setNoteColumnCount (1, 2);
    const int column = inside (processor).song.getFirstColumnOfTrack (1);
    auto& c = at (3, column);
    // These values show what a drop keeps and what it resets: the effect and its parameter
    // survive, while the volume goes back to 255, the unset value.
    c.effect = 10;
    c.param = 0x20;
    c.volume = 0x30;
    grid->setOctave (4);

    juce::Component source;
    EXPECT_TRUE (grid->isInterestedInDragSource ({ "quorinst:3", &source, {} }));
    EXPECT_FALSE (grid->isInterestedInDragSource ({ "file:x", &source, {} }));

    // One lane width to the right puts the pointer over the second lane, yet the write goes to the
    // first column of the track.
    drop ("quorinst:3", cellPoint (3, 1) + juce::Point<int> (PatternEditor::fullLaneUnit, 0));   // over lane 2
    EXPECT_EQ (c.note, 60);
    // The drag carries a zero-based index and cells count instruments from 1, so 3 is stored as 4.
    EXPECT_EQ (c.instrument, 4);
    EXPECT_EQ (c.volume, 255);
    EXPECT_EQ (c.effect, 10);
    EXPECT_EQ (c.param, 0x20);
    EXPECT_EQ (undoName(), "Edit");
    EXPECT_EQ (undoSteps(), 1);

    drop ("nonsense", cellPoint (5, 0));
    drop ("quorinst:1", { 20, cellPoint (5, 0).y });   // the gutter
    drop ("quorinst:1", { 300, 10 });                  // the header
    // Rows 0 to 3 are played now. Row 5 is still stored and visible, but a drop there is refused.
    inside (processor).song.patterns[0].playLength = 4;
    drop ("quorinst:1", cellPoint (5, 0));             // past the played rows
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (inside (*grid).dropHoverRow, -1);
}

TEST_F (Pointer, DragHoverFollowsTheCellAndClears)
{
    juce::Component source;
    grid->itemDragEnter ({ "quorinst:0", &source, cellPoint (7, 2) });
    EXPECT_EQ (inside (*grid).dropHoverRow, 7);
    EXPECT_EQ (inside (*grid).dropHoverTrack, 2);
    grid->itemDragMove ({ "quorinst:0", &source, { 10, 5 } });
    EXPECT_EQ (inside (*grid).dropHoverRow, -1);
    // The hover is set again first, so that the exit has something to clear.
    grid->itemDragMove ({ "quorinst:0", &source, cellPoint (8, 0) });
    grid->itemDragExit ({ "quorinst:0", &source, {} });
    EXPECT_EQ (inside (*grid).dropHoverRow, -1);
    EXPECT_EQ (inside (*grid).dropHoverTrack, -1);
}

TEST_F (Pointer, HoverIsKeptAndClearedOnExit)
{
    inside (processor).song.patterns[0].bookmarks = { { 2, "Verse" }, { 3, "" } };
    grid->mouseMove (mouseAt (*grid, cellPoint (5, 1)));
    EXPECT_EQ (inside (*grid).hoverRow, 5);
    EXPECT_EQ (inside (*grid).hoverTrack, 1);

    // At x = 6 the pointer is in the gutter, where a named bookmark sets its own hover row.
    grid->mouseMove (mouseAt (*grid, { 6, cellPoint (2, 0).y }));
    EXPECT_EQ (inside (*grid).hoverBookmarkRow, 2);
    grid->mouseMove (mouseAt (*grid, { 6, cellPoint (3, 0).y }));
    EXPECT_EQ (inside (*grid).hoverBookmarkRow, -1);   // unnamed
    // Back on the named bookmark, so the move to the button starts from an active hover.
    grid->mouseMove (mouseAt (*grid, { 6, cellPoint (2, 0).y }));

    grid->mouseMove (mouseAt (*grid, grid->getAddTrackButtonBounds().getCentre()));
    EXPECT_TRUE (inside (*grid).addTrackHovered);
    EXPECT_EQ (inside (*grid).hoverRow, -1);
    // One pointer position can't switch on all of these states, so they are set by hand to prove
    // that leaving the grid resets them together.
    inside (*grid).hoverRow = 4;
    inside (*grid).hoverBookmarkRow = 2;
    inside (*grid).laneButtonHoverTrack = 0;
    inside (*grid).horizontalThumbHovered = true;
    grid->mouseExit (mouseAt (*grid, { -5, -5 }));
    EXPECT_FALSE (inside (*grid).addTrackHovered);
    EXPECT_FALSE (inside (*grid).horizontalThumbHovered);
    EXPECT_EQ (inside (*grid).hoverRow, -1);
    EXPECT_EQ (inside (*grid).hoverTrack, -1);
    EXPECT_EQ (inside (*grid).hoverBookmarkRow, -1);
    EXPECT_EQ (inside (*grid).laneButtonHoverTrack, -1);
}

TEST_F (Pointer, TooltipsByPlace)
{
    const int labels = inside (*grid).getColumnLabelTop() + 3;
    const int x0 = inside (*grid).getTrackX (0);
    EXPECT_TRUE (grid->getTooltipAt (cellPoint (3, 0)).isEmpty());
    EXPECT_TRUE (grid->getTooltipAt ({ 10, cellPoint (3, 0).y }).isEmpty());
    EXPECT_TRUE (grid->getTooltipAt ({ 10, 10 }).startsWith ("Fold all tracks\n"));
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 5, labels }).startsWith ("Note\n"));
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 50, labels }).startsWith ("Instrument\n"));
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 100, labels }).contains ("Codes:  0-9 = standard (arpeggio, slide, vibrato...); K/G/H/L... = extended."));
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 185, labels }).isEmpty());

    // With the effects folded away the track is narrower: the volume label still answers at 80
    // pixels, and 98 is already past the last label.
    inside (processor).song.tracks[0].foldState = PatternEditor::foldEffects;
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 80, labels }).startsWith ("Volume\n"));
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 98, labels }).isEmpty());
    inside (processor).song.tracks[0].foldState = PatternEditor::foldFolded;
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 5, labels }).startsWith ("Track folded\n"));
    // Unfolded again, because the button and header checks below rely on the full track layout.
    inside (processor).song.tracks[0].foldState = PatternEditor::foldFull;

    EXPECT_TRUE (grid->getTooltipAt (grid->getMuteButtonBounds (0).getCentre()).startsWith ("Mute (M)\n"));
    EXPECT_TRUE (grid->getTooltipAt (grid->getAddTrackButtonBounds().getCentre()).startsWith ("Add track\n"));
    EXPECT_TRUE (grid->getTooltipAt (grid->getRemoveLaneButtonBounds (0).getCentre()).endsWith ("A track always keeps at least one lane."));
    EXPECT_TRUE (grid->getTooltipAt ({ x0 + 10, 10 }).startsWith ("Track\n"));

    // getTooltip takes no position and answers for the last place the mouse moved to, so the move
    // must come first.
    grid->mouseMove (mouseAt (*grid, { x0 + 5, labels }));
    EXPECT_TRUE (grid->getTooltip().startsWith ("Note\n"));
}

TEST_F (Pointer, ThePointingHandShowsOverButtonsAndHeaders)
{
    auto image = paintToImage (*grid);   // painting places the quantize box
    // The grid is 920 by 400, which puts the box at x = 804 and y = 378.
    EXPECT_EQ (inside (*grid).quantizeButtonBounds, juce::Rectangle<int> (920 - 116, 400 - 22, 40, 22));
    EXPECT_TRUE (grid->wantsPointingHandAt (inside (*grid).quantizeButtonBounds.getCentre()));
    EXPECT_TRUE (grid->getTooltipAt (inside (*grid).quantizeButtonBounds.getCentre()).startsWith ("Quantize\n"));
    EXPECT_TRUE (grid->wantsPointingHandAt ({ 10, 10 }));
    EXPECT_TRUE (grid->wantsPointingHandAt ({ inside (*grid).getTrackX (0) + 10, 10 }));
    EXPECT_FALSE (grid->wantsPointingHandAt (cellPoint (3, 0)));
}
} // namespace pattern_pointer_test
