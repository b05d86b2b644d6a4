// The grid's mouse on a real processor: cursor placement and instrument pick, drag selection and its
// auto-scroll, Alt value drags, header buttons, header-drag reorder, the fold-all corner and thumbs.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"

#include "edits/UndoHistory.h"

namespace pattern_mouse_test
{
using namespace testing_support;

namespace
{
// Drives the grid with synthetic mouse events and reads back its state and the song. A gesture is
// down(), then drag() as often as needed, then up(). The last two pass on the point that down()
// stored, so a press has to come first.
class GridMouse : public GridFixture
{
protected:
    // The tests click as far down as row 9 and scroll past the last visible row, so pattern 0 gets
    // 64 rows, with a column for each lane the song has.
    GridMouse() { inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns()); }

    // Component position just inside a cell, 2 pixels right of the sub-column's edge and 8 below
    // the row's top. It counts rows from the first visible one, so a point computed before a
    // scroll names another row afterwards.
    juce::Point<int> cellPoint (int row, int track, int subColumn = 0, int lane = 0)
    {
        return { inside (*grid).getLaneX (track, lane) + PatternEditorInternals::getSubColumnX (subColumn) + 2,
                 inside (*grid).getGridTop() + (row - inside (*grid).getFirstVisibleRow()) * PatternEditor::rowHeight + 8 };
    }

    void down (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressPoint = p;
        grid->mouseDown (mouseAt (*grid, p, mods));
    }

    void drag (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        grid->mouseDrag (mouseAt (*grid, p, mods, 1, true, pressPoint));
    }

    void up (juce::Point<int> p)
    {
        grid->mouseUp (mouseAt (*grid, p, {}, 1, true, pressPoint));
    }


    // Track names run together in song order. With the one-letter names given in the reorder test,
    // "BCAD" reads as A moved to third place.
    std::string order()
    {
        std::string result;
        for (auto& t : processor.getSong().tracks)
            result += t.name;
        return result;
    }

    juce::Point<int> pressPoint;
};
} // namespace

TEST_F (GridMouse, AClickPlacesTheCursorBySubColumnAndPicksTheCellsInstrument)
{
    inside (processor).song.patterns[0].getCell (3, 1).note = 48;
    inside (processor).song.patterns[0].getCell (3, 1).instrument = 0x0A;
    // The press is on sub-column 4, yet the instrument comes from the cell as a whole, so any
    // sub-column can serve for the pick.
    down (cellPoint (3, 1, 4));
    EXPECT_EQ (grid->getCursorRow(), 3);
    EXPECT_EQ (grid->getCursorTrack(), 1);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 4);
    EXPECT_EQ (grid->getCurrentInstrument(), 0x0A);
    EXPECT_TRUE (inside (*grid).dragSelectArmed);
    up (cellPoint (3, 1, 4));

    down (cellPoint (5, 2, 9));
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 9);
    EXPECT_EQ (grid->getCurrentInstrument(), 0x0A);   // an empty cell leaves it alone
}

// During playback a press still moves the cursor, but the anchor stays, and as the block spans
// anchor to cursor the selection survives. The drag is not armed either.
TEST_F (GridMouse, AClickWhilePlayingKeepsTheSelectionAndStartsNoDrag)
{
    inside (*grid).selectionAnchorRow = 0;
    inside (*grid).selectionAnchorColumn = 0;
    setPlaying (true);
    down (cellPoint (4, 1));
    EXPECT_EQ (grid->getCursorRow(), 4);
    EXPECT_TRUE (grid->hasSelection());
    EXPECT_FALSE (inside (*grid).dragSelectArmed);
}

TEST_F (GridMouse, ADragSelectsOnlyPastTheThresholdAndThenFollowsThePointer)
{
    const auto start = cellPoint (2, 0, 0);
    down (start);
    // 20 pixels from the press, down or across, is still a click. Both distances count from the
    // press point, so the two moves do not add up.
    drag (start + juce::Point<int> (0, 20));
    EXPECT_FALSE (grid->hasSelection());
    drag (start + juce::Point<int> (20, 0));
    EXPECT_FALSE (grid->hasSelection());

    // 24 pixels is far enough. The anchor goes to the pressed cell, not to where the threshold was
    // crossed. The press was 8 pixels into row 2, so the pointer is now 32 below that row's top,
    // which is row 4.
    drag (start + juce::Point<int> (0, 24));
    EXPECT_EQ (inside (*grid).selectionAnchorRow, 2);
    EXPECT_EQ (inside (*grid).selectionAnchorColumn, 0);
    EXPECT_EQ (grid->getCursorRow(), 4);

    drag (cellPoint (6, 2, 3));
    EXPECT_EQ (grid->getCursorRow(), 6);
    EXPECT_EQ (grid->getCursorTrack(), 2);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 0);   // unchanged by the drag
    EXPECT_EQ (inside (*grid).selectionAnchorRow, 2);

    // Held below the component, the tick scrolls one row at a time and the cursor comes along.
    drag ({ cellPoint (6, 2).x, grid->getHeight() + 30 });
    // A pointer below the component is held to the last row in view; going further is left to the
    // tick.
    const int lastVisible = inside (*grid).getFirstVisibleRow() + grid->getVisibleRowCount() - 1;
    EXPECT_EQ (grid->getCursorRow(), lastVisible);
    // Taken before the tick, as both the scroll and the check after the release are measured
    // against it.
    const int first = inside (*grid).getFirstVisibleRow();
    tick();
    EXPECT_EQ (inside (*grid).getFirstVisibleRow(), first + 1);
    EXPECT_EQ (grid->getCursorRow(), lastVisible + 1);

    up ({ 100, 100 });
    EXPECT_FALSE (inside (*grid).dragSelectArmed);
    // The release disarmed the drag, so a further tick must leave the view where it was.
    tick();
    EXPECT_EQ (inside (*grid).getFirstVisibleRow(), first + 1);
}

// Three pixels upward make one unit, counted over the whole distance from the press: 3 pixels give
// 80 + 1 = 81, and 30 give 80 + 10 = 90.
TEST_F (GridMouse, AltDragChangesTheValueOneUndoEntryPerStep)
{
    // Held by reference across the drags, so the checks below rely on the edits changing this cell
    // in place. Nothing is undone while it is in use.
    auto& cell = inside (processor).song.patterns[0].getCell (1, 0);
    cell.note = 80;
    cell.instrument = 1;
    const auto p = cellPoint (1, 0, 0);
    down (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    ASSERT_TRUE (inside (*grid).valueDragActive);
    EXPECT_FALSE (inside (*grid).dragSelectArmed);

    // Two pixels are less than one unit, so the value stays and no undo entry may appear.
    drag (p - juce::Point<int> (0, 2));
    EXPECT_FALSE (processor.canUndo());
    drag (p - juce::Point<int> (0, 3));
    EXPECT_EQ (cell.note, 81);
    drag (p - juce::Point<int> (0, 30));
    EXPECT_EQ (cell.note, 90);
    // 60 pixels would be 20 units and reach 100, which is held to 95.
    drag (p - juce::Point<int> (0, 60));
    EXPECT_EQ (cell.note, 95);   // never above 95
    // Entries count the moves that changed the value, not the units: 81, 90 and 95 make three
    // entries for 15 units, and the 2-pixel move made none.
    EXPECT_EQ (undoSteps(), 3);
    EXPECT_EQ (undoName(), "Edit note");
    up (p);
    EXPECT_FALSE (inside (*grid).valueDragActive);

    // The effect-code sub-column never starts a drag; an empty volume neither.
    down (cellPoint (1, 0, 5), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_FALSE (inside (*grid).valueDragActive);
    down (cellPoint (1, 0, 3), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_FALSE (inside (*grid).valueDragActive);
}

TEST_F (GridMouse, HeaderDragsReorderTracks)
{
    for (int t = 0; t < 4; ++t)
        inside (processor).song.tracks[(size_t) t].name = std::string (1, (char) ('A' + t));
    const auto headerOf = [this] (int t) { return grid->getTrackHeaderBounds (t); };
    // Drags a header to an absolute x at the height of the press, so the movement is purely
    // horizontal and counts as a reorder.
    const auto dragHeader = [this] (int from, int x)
    {
        const auto start = grid->getTrackHeaderBounds (from).getCentre().withX (grid->getTrackHeaderBounds (from).getX() + 30);
        down (start);
        drag ({ x, start.y });
        up ({ x, start.y });
    };

    // The middle of the target header, 91 pixels from its left edge, decides the side. One pixel
    // before it A lands in front of D, one pixel after it behind D.
    const int middleOfD = headerOf (3).getX() + (192 - 10) / 2;
    dragHeader (0, middleOfD - 1);
    EXPECT_EQ (order(), "BCAD");
    // A reorder is a single undo step. Undoing it restores ABCD, which the next case starts from
    // and which keeps middleOfD valid.
    processor.undo();
    dragHeader (0, middleOfD + 1);
    EXPECT_EQ (order(), "BCDA");
    processor.undo();
    // 50 pixels is short of the middle at 91, so D goes in front of A.
    dragHeader (3, headerOf (0).getX() + 50);
    EXPECT_EQ (order(), "DABC");
    processor.undo();

    // Next to itself, or a mostly vertical movement: nothing moves.
    dragHeader (1, headerOf (1).getX() + 100);
    // 100 pixels in is past the middle, so the drop falls in the gap right behind B, which is
    // where B already stands.
    EXPECT_EQ (order(), "ABCD");
    const auto start = headerOf (1).getCentre();
    down (start);
    drag (start + juce::Point<int> (6, 8));
    EXPECT_FALSE (inside (*grid).headerDragging);
    up (start + juce::Point<int> (6, 8));
    EXPECT_EQ (order(), "ABCD");

    // Escape cancels a drag under way.
    down (headerOf (0).getCentre());
    drag ({ middleOfD + 1, 10 });
    EXPECT_TRUE (inside (*grid).headerDragging);
    // Slots number the gaps between tracks, from 0 before the first to 4 after the last of four.
    // Releasing here would have given BCDA.
    EXPECT_EQ (inside (*grid).dropSlot, 4);
    EXPECT_TRUE (press (named (juce::KeyPress::escapeKey)));
    up ({ middleOfD + 1, 10 });
    EXPECT_EQ (order(), "ABCD");
}

// The buttons act on the press, so no release is sent. Bounds are asked for again before each
// press because lanes and folding change the header's width.
TEST_F (GridMouse, HeaderButtonsFoldMuteSoloAndOpenLanes)
{
    down (grid->getMuteButtonBounds (1).getCentre());
    EXPECT_TRUE (processor.getSong().tracks[1].muted);
    down (grid->getSoloButtonBounds (2).getCentre());
    EXPECT_TRUE (processor.getSong().tracks[2].soloed);
    down (grid->getAddLaneButtonBounds (0).getCentre());
    EXPECT_EQ (processor.getSong().tracks[0].noteColumns, 2);
    down (grid->getRemoveLaneButtonBounds (0).getCentre());
    EXPECT_EQ (processor.getSong().tracks[0].noteColumns, 1);

    // The fold button steps from Full to Effects and then to Folded.
    down (grid->getFoldButtonBounds (1).getCentre());
    EXPECT_EQ (processor.getSong().tracks[1].foldState, PatternEditor::foldEffects);
    down (grid->getFoldButtonBounds (1).getCentre());
    EXPECT_EQ (processor.getSong().tracks[1].foldState, PatternEditor::foldFolded);
    down (grid->getTrackHeaderBounds (1).getCentre());   // a Folded header opens on a press
    EXPECT_EQ (processor.getSong().tracks[1].foldState, PatternEditor::foldFull);

    // The add-track button appends.
    const auto count = inside (processor).song.tracks.size();
    // The button's bounds are read after the widening, so the press uses the new layout.
    grid->setSize (2000, 400);
    down (grid->getAddTrackButtonBounds().getCentre());
    EXPECT_EQ (processor.getSong().tracks.size(), count + 1);
}

// A right press on the corner sets all tracks to Effects. A left press folds them all unless they
// are folded already, in which case it opens them all.
TEST_F (GridMouse, TheFoldAllCornerAndTheScrollLeftButton)
{
    inside (processor).song.tracks[1].foldState = PatternEditor::foldEffects;
    down ({ 10, 5 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    for (auto& t : processor.getSong().tracks)
        EXPECT_EQ (t.foldState, PatternEditor::foldEffects);
    down ({ 10, 5 });
    for (auto& t : processor.getSong().tracks)
        EXPECT_EQ (t.foldState, PatternEditor::foldFolded);
    down ({ 10, 25 });
    for (auto& t : processor.getSong().tracks)
        EXPECT_EQ (t.foldState, PatternEditor::foldFull);

    // Six more tracks make the song wider than the view, which the scroll buttons need in order to
    // show.
    for (int i = 0; i < 6; ++i)
        inside (processor).song.addTrack ({});
    inside (*grid).firstVisibleTrack = 3;
    EXPECT_EQ (inside (*grid).getScrollLeftButtonBounds(), juce::Rectangle<int> (0, 0, 44, 20));
    EXPECT_FALSE (inside (*grid).getScrollRightButtonBounds().isEmpty());
    // The scroll-left button ends at y 20, so y 25 misses it. The tracks are not all folded at
    // this point, so the corner folds them.
    down ({ 10, 25 });   // just below the scroll-left button: still the corner
    for (auto& t : processor.getSong().tracks)
        EXPECT_EQ (t.foldState, PatternEditor::foldFolded);
    inside (*grid).firstVisibleTrack = 0;
    EXPECT_TRUE (inside (*grid).getScrollLeftButtonBounds().isEmpty());
}

TEST_F (GridMouse, AHeaderCutByTheEdgeShowsNoButtonUnderTheScrollArrow)
{
    for (int i = 0; i < 6; ++i)
        inside (processor).song.addTrack ({});
    // Going pixel by pixel lets the right edge cut a header at many different places, including
    // through its buttons.
    for (int width = 300; width <= 1200; ++width)
    {
        grid->setSize (width, 400);
        const auto arrow = inside (*grid).getScrollRightButtonBounds();
        // Without an arrow the component's own edge is the limit; with one, buttons must end where
        // the arrow begins.
        const int limit = arrow.isEmpty() ? width : arrow.getX();
        for (int t = 0; t < (int) inside (processor).song.tracks.size(); ++t)
            for (const auto& button : { grid->getSoloButtonBounds (t), grid->getMuteButtonBounds (t), grid->getFoldButtonBounds (t),
                                        grid->getAddLaneButtonBounds (t), grid->getRemoveLaneButtonBounds (t) })
                ASSERT_LE (button.getRight(), limit) << "width " << width << ", track " << t;
    }
}

TEST_F (GridMouse, ThumbDragsScrollTheView)
{
    for (int i = 0; i < 6; ++i)
        inside (processor).song.addTrack ({});
    const auto bar = inside (*grid).getHorizontalBarBounds();
    // A press near the bar's right end scrolls at once, before any movement.
    down ({ bar.getRight() - 5, bar.getCentreY() });
    EXPECT_TRUE (inside (*grid).horizontalBarDragging);
    EXPECT_GT (inside (*grid).firstVisibleTrack, 0);
    drag ({ bar.getX(), bar.getCentreY() });
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 0);
    up ({ bar.getX(), bar.getCentreY() });
    EXPECT_FALSE (inside (*grid).horizontalBarDragging);
}

TEST_F (GridMouse, ARightClickOutsideTheBlockSelectsTheCellInsideKeepsTheBlock)
{
    inside (*grid).selectionAnchorRow = 0;
    inside (*grid).selectionAnchorColumn = 0;
    grid->setCursorRow (3);
    inside (*grid).cursorTrack = 1;
    // Row 2 of track 0 lies within the block from row 0, track 0 to row 3, track 1, so neither
    // corner may move.
    down (cellPoint (2, 0), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (inside (*grid).selectionAnchorRow, 0);
    EXPECT_EQ (grid->getCursorRow(), 3);

    down (cellPoint (9, 2), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (inside (*grid).selectionAnchorRow, 9);
    // The anchor is a column counted across the lanes of all tracks, while the cursor keeps track
    // and lane apart, hence the conversion.
    EXPECT_EQ (inside (*grid).selectionAnchorColumn, processor.getSong().getFirstColumnOfTrack (2));
    EXPECT_EQ (grid->getCursorRow(), 9);
    EXPECT_EQ (grid->getCursorTrack(), 2);
    // Closes any menu the right clicks opened, so that none stays up into the next test.
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F (GridMouse, NoPatternNoMouse)
{
    grid->setPatternIndex (99);
    down (cellPoint (2, 0));
    EXPECT_FALSE (inside (*grid).dragSelectArmed);
    // -1 stands for no drop slot.
    EXPECT_EQ (inside (*grid).trackDropSlotAt (300, 0), -1);
}

TEST_F (GridMouse, ADoubleClickOnTheLaneButtonRemovesLanesThenAsksForAName)
{
    std::vector<PatternEditor::QuorModalSpec> specs;
    // Stands in for the real dialog and records what was asked. It refers to a local vector while
    // the grid belongs to the fixture, so the grid must not call it once this body has ended.
    grid->requestModal = [&specs] (const PatternEditor::QuorModalSpec& spec) { specs.push_back (spec); return true; };
    inside (processor).song.setNoteColumnCount (0, 3);
    inside (processor).song.tracks[0].visibleColumns = 3;

    down (grid->getRemoveLaneButtonBounds (0).getCentre());
    // Taken between the presses, since the first one narrows the header and shifts the button; the
    // old centre could miss it.
    const auto button = grid->getRemoveLaneButtonBounds (0).getCentre();   // the header is a lane narrower now
    down (button);
    // The two presses already took the lanes from 3 to 1. The double-click event that follows them
    // removes nothing more and asks for the name instead.
    grid->mouseDoubleClick (mouseAt (*grid, button, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (processor.getSong().tracks[0].noteColumns, 1);
    ASSERT_EQ (specs.size(), 1u);
    EXPECT_EQ (specs[0].title, "Rename Track");

    // On the mute button a double-click only mutes and unmutes.
    const auto mute = grid->getMuteButtonBounds (0).getCentre();
    down (mute);
    down (mute);
    grid->mouseDoubleClick (mouseAt (*grid, mute, juce::ModifierKeys::leftButtonModifier, 2));
    // Still the one request from before, and the two presses cancel out, leaving the track
    // unmuted.
    EXPECT_EQ (specs.size(), 1u);
    EXPECT_FALSE (processor.getSong().tracks[0].muted);
}
} // namespace pattern_mouse_test
