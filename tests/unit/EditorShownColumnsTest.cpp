// Typing reaches only what the grid shows: after the cursor changes track (Tab, Shift+Tab, Shift+arrows)
// or a paste ends on a lane the track hides, the next key writes into a shown lane and sub-column.
// Keys go through the real window's peer.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GridTestSupport.h"

#include <gtest/gtest.h>

namespace editor_shown_columns_test
{
using namespace testing_support;

namespace
{
// Opens the real editor on a two-track song: the first track has three lanes but shows one, the
// second has its effects folded. Cells outside the shown columns hold data, so a key that writes
// to a hidden place leaves a trace the tests can find.
class EditorShownColumns : public ::testing::Test
{
protected:
    EditorShownColumns()
    {
        core::Song song;
        song.addTrack ("Lead");
        song.addTrack ("Folded");
        song.setNoteColumnCount (0, 3);   // three lanes, one of them shown
        song.tracks[0].visibleColumns = 1;
        song.tracks[1].foldState = PatternEditor::foldEffects;
        song.addPattern (64);
        song.sequence.push_back (0);
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < song.getTotalNoteColumns(); ++column)
            {
                // Both effect pairs are filled in each lane, hidden ones included, with values
                // that a typed 5 would visibly change.
                auto& cell = song.patterns[0].getCell (row, column);
                cell.effect = 1;
                cell.param = 0x11;
                cell.effect2 = 2;
                cell.param2 = 0x22;
            }
        harness.processor.setSong (std::move (song), false);
        harness.processor.setWelcomeShown (false);
        harness.open();
        harness.showOnDesktop();
        grid().setEditMode (true);
        grid().setEditStep (0);
    }

    PatternEditor& grid() { return inside (*harness.editor).patternEditor; }
    core::Pattern& pattern() { return inside (harness.processor).song.patterns[0]; }

    // The override refers to keys, so keys is declared before it. Both come before the harness and
    // so outlive the editor window.
    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness harness;
};
} // namespace

using EditorShownColumnsOnDesktop = EditorShownColumns;

// Each case starts on track 0's sub-column 9, moves to the folded track, types 5 and compares all
// four effect bytes with the fixture's values.
TEST_F (EditorShownColumnsOnDesktop, ADigitAfterMovingOntoATrackWithFoldedEffectsChangesNoHiddenByte)
{
    struct Case
    {
        const char* what;
        juce::KeyPress key;
    };
    // With only two tracks, Shift+Tab from track 0 has to wrap round, so all three keys end on
    // track 1.
    const Case cases[] = {
        { "Tab", named (juce::KeyPress::tabKey) },
        { "Shift+Tab", named (juce::KeyPress::tabKey, shiftMod) },
        { "Shift+Right", named (juce::KeyPress::rightKey, shiftMod) },
    };
    const int folded = inside (harness.processor).song.getFirstColumnOfTrack (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& g = grid();
        // A Shift key in the case before may have left an anchor, which would turn the next move
        // into a different action.
        inside (g).clearSelectionAnchor();
        g.setCursorRow (5);
        inside (g).cursorTrack = 0;
        inside (g).cursorLane = 0;
        inside (g).cursorSubColumn = 9;   // the second effect's parameter on a track that shows it

        ASSERT_TRUE (harness.pressKey (c.key));
        ASSERT_EQ (g.getCursorTrack(), 1);
        EXPECT_LT (inside (g).getCursorSubColumn(), inside (g).getSubColumnCount (1)) << "the cursor stays on a sub-column the track shows";

        ASSERT_TRUE (harness.pressKey (typed ('5')));
        const auto& cell = pattern().getCell (5, folded);
        EXPECT_EQ (cell.effect, 1);
        EXPECT_EQ (cell.param, 0x11);
        EXPECT_EQ (cell.effect2, 2);
        EXPECT_EQ (cell.param2, 0x22);
    }
}

TEST_F (EditorShownColumnsOnDesktop, APasteEndingOnAHiddenLaneLeavesTheCursorOnAShownOne)
{
    auto& g = grid();
    inside (g).clipboard = { core::PatternRow (2) };   // one row, two lanes wide
    inside (g).clipboardScope = 0;
    g.setCursorRow (8);
    inside (g).cursorTrack = 0;
    inside (g).cursorLane = 0;
    inside (g).cursorSubColumn = 0;

    ASSERT_TRUE (harness.pressKey (named ('V', ctrlMod)));
    // The fixture gave this cell effects, so equality with a default NoteColumn proves that the
    // empty clipboard lane was written over it.
    EXPECT_EQ (pattern().getCell (8, 1), core::NoteColumn()) << "the paste itself reaches the second lane";
    EXPECT_EQ (g.getCursorTrack(), 0);
    EXPECT_EQ (g.getCursorLane(), 0) << "the track shows one lane";

    ASSERT_TRUE (harness.pressKey (typed ('z')));
    // The note must land in lane 0. Had the cursor stayed on the hidden lane 1 after the paste, 48
    // would be found there instead.
    EXPECT_EQ (pattern().getCell (8, 0).note, 48);
    EXPECT_EQ (pattern().getCell (8, 1).note, core::NoteColumn::emptyNote);
}
} // namespace editor_shown_columns_test
