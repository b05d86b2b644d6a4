// The sequence strip's edits of the song, through its operations, its menus and its prompts:
// slots and loop markers, pattern structure, lines per beat and grid resolution, and what a
// menu or prompt answered after the song changed under it does.
#include "SequenceStripRig.h"
#include "ProcessorInternals.h"

// Inside the rig's namespace, so that its names (Rig, leftButton) are found before another
// file's of the same unity batch.
namespace sequence_strip_testing::sequence_strip_edits_test
{
namespace
{
// The loop start and end as slot numbers, where -1 stands for a marker that is not set.
std::pair<int, int> markers (const core::Song& song) { return { song.seqLoopStart, song.seqLoopEnd }; }

// Writes straight into the song's first note column, past the undo history, so the entry counts
// the tests check are those of the strip's edits alone.
void putNote (core::Pattern& pattern, int row, std::uint8_t note = 48)
{
    pattern.getCell (row, 0).note = note;
}
} // namespace

//============================================================================== slots and markers
TEST (SequenceStripEdits, MarkersMoveWithInsertedAndRemovedSlots)
{
    // Two patterns shown by four slots. The first argument of makeSong is the number of patterns,
    // the second lists the pattern each slot shows, and an optional third gives the rows.
    Rig rig (makeSong (2, { 0, 1, 0, 1 }));
    rig.song.seqLoopStart = 0;
    rig.song.seqLoopEnd = 3;

    // The new slot repeats pattern 0 and pushes the others back by one, so markers 0 and 3 become
    // 1 and 4 and stay with the slots they were set on.
    inside (*rig).insertSlot (0);
    EXPECT_EQ (markers (rig.song), std::make_pair (1, 4));
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 0, 1, 0, 1 }));
    EXPECT_EQ (rig.history.getUndoName(), "Edit sequence");

    // Slot 1 carries the start marker, so that marker goes with it and turns to -1, while the end
    // marker moves from 4 to 3.
    inside (*rig).deleteSlot (1);
    EXPECT_EQ (markers (rig.song), std::make_pair (-1, 3));
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 1, 0, 1 }));

    // One undo step has to bring back the markers along with the slot; a step that held only the
    // sequence would leave the start at -1.
    rig.history.undo();
    EXPECT_EQ (markers (rig.song), std::make_pair (1, 4));
}

TEST (SequenceStripEdits, TheLastSlotStaysAndDeletingTheLastOfTwoSelectsTheFirst)
{
    Rig one (makeSong (1, { 0 }));
    // A sequence never becomes empty through this edit: the call does nothing and records no step.
    inside (*one).deleteSlot (0);
    EXPECT_EQ (one.song.sequence.size(), 1u);
    EXPECT_EQ (one.history.getNumUndoEntries(), 0u);

    Rig two (makeSong (2, { 0, 1 }));
    // Selecting the slot may itself be reported, so the record is cleared afterwards and its last
    // entry can only come from the deletion.
    two->setCurrentSlot (1, true);
    two.selected.clear();
    inside (*two).deleteSlot (1);
    EXPECT_EQ (two.song.sequence, (std::vector<std::int32_t> { 0 }));
    EXPECT_EQ (two->getCurrentSlot(), 0);
    EXPECT_EQ (two.selected.back(), 0);
}

TEST (SequenceStripEdits, CopyAndPasteASlotAfterTheCurrentOne)
{
    Rig rig (makeSong (3, { 0, 1, 2 }));
    // Slot pasting before any copy must not leave an empty step in the history.
    inside (*rig).pasteSlot();
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u) << "nothing copied";

    rig->setCurrentSlot (2, false);
    inside (*rig).copySlot();
    rig->setCurrentSlot (0, false);
    // The pasted slot goes behind the current one and becomes current itself: pattern 2 lands in
    // slot 1, and the old slots 1 and 2 move back.
    inside (*rig).pasteSlot();
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 2, 1, 2 }));
    EXPECT_EQ (rig->getCurrentSlot(), 1);

    // A copied pattern that a deletion took away pastes nothing.
    rig->setCurrentSlot (1, false);
    inside (*rig).copySlot();
    inside (*rig).deletePattern (2);
    rig->setCurrentSlot (0, false);
    // Counted after the deletion, which records a step of its own; the paste must add none to it.
    const auto entries = rig.history.getNumUndoEntries();
    inside (*rig).pasteSlot();
    EXPECT_EQ (rig.history.getNumUndoEntries(), entries);
}

TEST (SequenceStripEdits, APasteAfterAnEarlierPatternWentPastesTheCopiedPattern)
{
    Rig rig (makeSong (3, { 0, 1, 2 }));
    rig->setCurrentSlot (2, false);
    inside (*rig).copySlot();
    inside (*rig).deletePattern (0);   // pattern 2 is now pattern 1
    ASSERT_EQ (rig.song.patterns.size(), 2u);
    // Deleting pattern 0 leaves slots { 0, 1 }, and the paste behind slot 0 makes them { 0, 1, 1
    // }. The copy is remembered by id, since the number 2 it had when copied no longer names any
    // pattern.
    const auto copied = rig.song.patterns[1].id;

    rig->setCurrentSlot (0, false);
    inside (*rig).pasteSlot();
    ASSERT_EQ (rig.song.sequence.size(), 3u);
    EXPECT_EQ (rig.song.sequence[1], 1);
    EXPECT_EQ (rig.song.getPatternId (rig.song.sequence[1]), copied);
    EXPECT_TRUE (itemsOf (inside (*rig).buildStripMenu())[2].enabled) << "the strip's paste stays offered";
}

TEST (SequenceStripEdits, SteppingPastTheFirstOrLastPatternRecordsNothing)
{
    Rig rig (makeSong (2, { 0, 1 }));
    // Slot 0 already shows the first pattern and slot 1 the last, so neither step wraps round to
    // the other end.
    inside (*rig).previousPatternInSlot();
    rig->setCurrentSlot (1, false);
    inside (*rig).nextPatternInSlot();
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);
    // A step that is possible changes only the current slot: slot 1 goes from pattern 1 to pattern
    // 0.
    inside (*rig).previousPatternInSlot();
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 0 }));
}

TEST (SequenceStripEdits, ALoopMarkerSwitchesTheLoopOnAndUndoLeavesItOn)
{
    Rig rig (makeSong (2, { 0, 1 }));
    ASSERT_FALSE (rig.song.loopSequence);
    rig->setCurrentSlot (1, false);
    // Setting a marker does two things, but only the marker belongs to the undo step. The loop
    // switch is left as it is when the step is undone.
    inside (*rig).toggleLoopStart();
    EXPECT_EQ (rig.song.seqLoopStart, 1);
    EXPECT_TRUE (rig.song.loopSequence);
    rig.history.undo();
    EXPECT_EQ (rig.song.seqLoopStart, -1);
    EXPECT_TRUE (rig.song.loopSequence);

    // The undo above left no entries, so the two toggles account for both that are counted at the
    // end, and clearing markers that are not set adds none.
    inside (*rig).toggleLoopEnd();
    inside (*rig).toggleLoopEnd();
    EXPECT_EQ (rig.song.seqLoopEnd, -1);
    inside (*rig).clearLoopPoints();
    EXPECT_EQ (rig.history.getNumUndoEntries(), 2u) << "no marker set: nothing to clear";
}

TEST (SequenceStripEdits, ThePickedPatternIsWrittenWithoutAnUndoEntry)
{
    Rig rig (makeSong (3, { 0, 1 }));
    // Picking the pattern the slot already shows is no edit, so listeners are not told.
    inside (*rig).setSlotPattern (0, 0);
    EXPECT_EQ (rig.edits, 0);
    inside (*rig).setSlotPattern (0, 2);
    EXPECT_EQ (rig.song.sequence[0], 2);
    EXPECT_EQ (rig.edits, 1);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);
    // Pattern 3 and slot 5 are both out of range, and each call leaves the sequence as it was.
    inside (*rig).setSlotPattern (0, 3);
    inside (*rig).setSlotPattern (5, 1);
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 2, 1 }));
}

TEST (SequenceStripEdits, AnEditUndoneBackToTheSavedSongLeavesItUnchanged)
{
    // Each edit the strip records: undone, the song is the saved one again.
    const std::pair<const char*, std::function<void (Rig&)>> edits[] = {
        { "a slot inserted", [] (Rig& rig) { inside (*rig).insertSlot (1, 2); } },
        { "a loop marker", [] (Rig& rig) { inside (*rig).toggleLoopStart (1); } },
        { "a pattern renamed", [] (Rig& rig) { inside (*rig).renamePattern (0, "Verse"); } },
        { "a length changed", [] (Rig& rig) { inside (*rig).changePatternLength (0, 0, 32); } },
        { "lines per beat", [] (Rig& rig) { rig->setLinesPerBeat (4, 8); } },
    };
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        // A fresh song for each edit, so that exactly one step lies between the saved state and
        // the edited one.
        Rig rig;
        inside (rig.processor).markSongSaved();
        edit (rig);
        EXPECT_TRUE (rig.processor.isSongChangedSinceSaved());
        rig.processor.undo();
        EXPECT_FALSE (rig.processor.isSongChangedSinceSaved());
    }

    // A slot pointed at another pattern keeps no undo step: the song stays changed until saved.
    Rig rig;
    inside (rig.processor).markSongSaved();
    inside (*rig).setSlotPattern (0, 2);
    EXPECT_TRUE (rig.processor.isSongChangedSinceSaved());
    // Undoing the rename brings the history back to where it stood at the save, yet the slot still
    // differs. Judging by the position in the history alone would wrongly call the song unchanged.
    inside (*rig).renamePattern (0, "Verse");
    rig.processor.undo();
    EXPECT_TRUE (rig.processor.isSongChangedSinceSaved());
}

//============================================================================== patterns
TEST (SequenceStripEdits, DuplicatingASlotAddsAPrivateCopyAfterIt)
{
    Rig rig (makeSong (5, { 0, 1, 2, 3, 4 }));
    // A bookmark and a note give the comparison of the two patterns something to fail on if the
    // copy were incomplete.
    rig.song.patterns[2].bookmarks[4] = "verse";
    putNote (rig.song.patterns[2], 3);
    rig->setCurrentSlot (2, false);
    inside (*rig).duplicateSlot();

    ASSERT_EQ (rig.song.sequence.size(), 6u);
    // The copy is appended as pattern 5, so no existing pattern is renumbered, and it is shown by
    // the new slot 3 behind the slot it came from.
    EXPECT_EQ (rig.song.sequence[3], 5);
    EXPECT_EQ (rig->getCurrentSlot(), 3);
    // Equality of patterns leaves the id out: the copy equals its source although their ids
    // differ.
    EXPECT_EQ (rig.song.patterns[5], rig.song.patterns[2]);
    EXPECT_NE (rig.song.patterns[5].id, rig.song.patterns[2].id) << "an edit aimed at one never lands in the other";
    EXPECT_EQ (rig.song.patterns[5].name, "Pattern 2");
    // The record holds pattern numbers, not slots: the current slot is 3 here, the pattern 5.
    EXPECT_EQ (rig.selected.back(), 5);
    EXPECT_EQ (rig.history.getUndoName(), "Edit patterns");
    rig.history.undo();
    EXPECT_EQ (rig.song.patterns.size(), 5u);
}

TEST (SequenceStripEdits, MakingASlotUniqueGivesItAnOwnCopy)
{
    Rig rig (makeSong (2, { 0, 1, 0 }));
    // Acts on the current slot, 0, which shares pattern 0 with slot 2. The copy becomes pattern 2
    // and only slot 0 is pointed at it.
    inside (*rig).makeSlotUnique();
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 2, 1, 0 }));
    EXPECT_EQ (rig.song.patterns[2], rig.song.patterns[0]);
    EXPECT_NE (rig.song.patterns[2].id, rig.song.patterns[0].id);
}

TEST (SequenceStripEdits, DeletingAPatternTakesItsSlotsAndTheMarkersFollowTheirSlots)
{
    struct Case { int start, end; std::pair<int, int> after; };
    // Pattern 0 fills slots 0 and 2, so the old slots 1 and 3 become 0 and 1. Markers 1 and 3
    // follow to 0 and 1, markers 0 and 2 vanish with their slots, and a marker on 3 moves to 1
    // while the unset one stays -1.
    for (const auto& c : { Case { 1, 3, { 0, 1 } }, Case { 0, 2, { -1, -1 } }, Case { 3, -1, { 1, -1 } } })
    {
        Rig rig (makeSong (3, { 0, 1, 0, 2 }));
        rig.song.seqLoopStart = c.start;
        rig.song.seqLoopEnd = c.end;
        inside (*rig).deletePattern (0);
        // The surviving slots showed patterns 1 and 2, which are now numbered 0 and 1.
        EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 1 }));
        EXPECT_EQ (rig.song.patterns.size(), 2u);
        EXPECT_EQ (markers (rig.song), c.after) << c.start << "," << c.end;
        rig.history.undo();
        EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 1, 0, 2 }));
        EXPECT_EQ (markers (rig.song), std::make_pair (c.start, c.end));
    }
}

TEST (SequenceStripEdits, ClearingKeepsLengthNameAndBookmarks)
{
    Rig rig (makeSong (1, { 0 }, 32));
    auto& pattern = rig.song.patterns[0];
    pattern.bookmarks[8] = "drop";
    // A play length below the row count shows that clearing keeps the two apart and resets
    // neither.
    pattern.playLength = 24;
    putNote (pattern, 5);
    inside (*rig).clearPattern (0);
    EXPECT_TRUE (rig.song.patterns[0].rows[5][0].isEmpty());
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), 32);
    EXPECT_EQ (rig.song.patterns[0].playLength, 24);
    EXPECT_EQ (rig.song.patterns[0].name, "Pattern 0");
    EXPECT_EQ (rig.song.patterns[0].bookmarks.at (8), "drop");
}

TEST (SequenceStripEdits, ExpandAndShrinkMoveBookmarksAndAreOneStepEach)
{
    Rig rig (makeSong (1, { 0 }, 64));
    // On the last row, where a mistake in moving it would show first: expanding takes 63 to 126,
    // and shrinking brings it back to 63.
    rig.song.patterns[0].bookmarks[63] = "end";

    const auto lengthMenu = itemsOf (inside (*rig).buildPatternLengthMenu (0));
    // In the length menu, 2997 expands, 2998 shrinks, and 2000 plus a row count sets that length.
    EXPECT_TRUE (lengthMenu.at (2997).enabled);
    inside (*rig).handlePatternLengthMenuResult (2997, 0, 0);
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), 128);
    EXPECT_EQ (rig.song.patterns[0].bookmarks.count (126), 1u);
    EXPECT_EQ (rig.history.getUndoName(), "Expand pattern");

    inside (*rig).handlePatternLengthMenuResult (2998, 0, 0);   // nothing on odd rows: no question
    EXPECT_TRUE (rig.prompts.empty());
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), 64);
    EXPECT_EQ (rig.song.patterns[0].bookmarks.count (63), 1u);
    EXPECT_EQ (rig.history.getUndoName(), "Shrink pattern");

    Rig single (makeSong (1, { 0 }, 1));
    // With false as its last argument the call shrinks. A single row cannot be halved to none, so
    // the pattern keeps one row, and the call still records a step.
    single->rescalePattern (0, 0, false);
    EXPECT_EQ (single.song.patterns[0].getNumRows(), 1);
    EXPECT_EQ (single.history.getNumUndoEntries(), 1u);
}

TEST (SequenceStripEdits, AShortPlayLengthLosesTheRowsPastItWhenRescaled)
{
    Rig rig (makeSong (1, { 0 }, 56));
    rig.song.patterns[0].playLength = 16;
    // The rescale starts from the play length and not from the row count: 16 rows doubled are 32,
    // where all 56 would have given 112.
    rig->rescalePattern (0, 0, true);
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), 32);
}

TEST (SequenceStripEdits, ExpandingPastTheRowLimitIsDisabled)
{
    // One row more than half the limit, so doubling it would just exceed what a pattern may hold.
    Rig rig (makeSong (1, { 0 }, core::maxPatternRows / 2 + 1));
    EXPECT_FALSE (itemsOf (inside (*rig).buildPatternLengthMenu (0)).at (2997).enabled);
    // Called past the disabled menu item, the operation has to check the limit itself, or another
    // caller could exceed it.
    rig->rescalePattern (0, 0, true);
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), core::maxPatternRows / 2 + 1);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);
    // Doubling the whole grid doubles this pattern too, so one pattern that is too long disables
    // it for the song.
    EXPECT_FALSE (itemsOf (inside (*rig).buildLinesPerBeatMenu()).at (4900).enabled);
}

TEST (SequenceStripEdits, RenamingTakesTheTextAsTyped)
{
    Rig rig;
    // Only opens the prompt; the name is written when the prompt is confirmed.
    inside (*rig).promptRenamePattern (1);
    ASSERT_EQ (rig.prompts.size(), 1u);
    EXPECT_EQ (rig.prompts[0].title, "Rename pattern 01");
    EXPECT_EQ (rig.prompts[0].initialText, "Pattern 1");
    EXPECT_TRUE (rig.prompts[0].withTextField);
    // The spaces at both ends are kept, so nothing along the way may trim the text.
    rig.confirm ("  Chorus ");
    EXPECT_EQ (rig.song.patterns[1].name, "  Chorus ");
    EXPECT_EQ (rig.history.getUndoName(), "Rename pattern");
}

//============================================================================== menus
TEST (SequenceStripMenus, TheSlotMenuFollowsLockCountsAndMarkers)
{
    Rig rig (makeSong (1, { 0 }));
    auto items = itemsOf (inside (*rig).buildSlotMenu (0, 0));
    EXPECT_FALSE (items.at (8).enabled) << "one slot";
    EXPECT_FALSE (items.at (14).enabled) << "one pattern";
    EXPECT_FALSE (items.at (11).enabled);
    EXPECT_FALSE (items.at (13).enabled) << "stopped";
    EXPECT_EQ (items.at (9).text, "Set loop start [");
    // Item 15 is left out here altogether, not greyed. It appears in the second menu, which is
    // built with a loop start set.
    EXPECT_EQ (items.count (15), 0u);

    Rig locked (makeSong (3, { 0, 1, 2 }));
    locked.song.seqLoopStart = 1;
    locked.playback.playing = true;
    locked.playback.sequenceSlot = 0;
    // With something copied, playback running and three slots and patterns, a lack of any of these
    // cannot be what disables an item below.
    inside (*locked).copiedPattern = locked.song.getPatternId (0);
    locked->setSequenceLocked (true);
    items = itemsOf (inside (*locked).buildSlotMenu (1, 1));
    std::vector<int> enabled;
    for (const auto& [id, item] : items)
        if (item.enabled)
            enabled.push_back (id);
    // The whole list is compared, so an item that wrongly stays enabled under the lock fails the
    // test as surely as one that is wrongly disabled.
    EXPECT_EQ (enabled, (std::vector<int> { 5, 9, 10, 12, 13, 15, 16 }));
    EXPECT_TRUE (items.at (16).ticked);
    EXPECT_EQ (items.at (9).text, "Clear loop start [");
    EXPECT_EQ (items.at (10).text, "Set loop end ]");
}

TEST (SequenceStripMenus, SlotMenuResultsRunOnTheSlotTheMenuOpenedFor)
{
    Rig rig (makeSong (2, { 0, 1, 0 }));
    // Opening the menu makes its slot current, even before anything is chosen.
    inside (*rig).showSlotMenu (2);
    EXPECT_EQ (rig->getCurrentSlot(), 2);
    rig.choose (7);   // insert slot above
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 1, 0, 0 }));

    inside (*rig).showSlotMenu (1);
    // The menu was opened for slot 1 and pattern 1. Slot 1 is gone now, but pattern 1 is not, so
    // deleting does nothing while the length change still reaches the pattern.
    rig.song.sequence = { 0 };   // the song shrank while the menu was open
    rig.choose (8);
    rig.choose (2032);
    rig.choose (14);
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0 }));
    EXPECT_EQ (rig.song.patterns[1].getPlayLength(), 32) << "the captured pattern is still there";

    inside (*rig).showSlotMenu (0);
    // Pattern 0, for which this menu opened, survives, so both results take effect.
    rig.song.patterns.resize (1);
    rig.choose (2016);
    rig.choose (1);
    EXPECT_EQ (rig.song.patterns[0].getPlayLength(), 16);
    // One prompt, from the last choice; the deletions chosen for the vanished slot asked nothing.
    EXPECT_EQ (rig.prompts.size(), 1u);
}

TEST (SequenceStripMenus, ThePickerListsEveryPatternAndAPickForAGoneSlotDoesNothing)
{
    Rig rig (makeSong (3, { 0, 1 }));
    juce::String title;
    std::vector<quornote::QuorPickerItem> items;
    std::function<void (int)> pick;
    // Keeps the callback, so that the test can answer the picker later, after it has changed the
    // song.
    rig->onShowPicker = [&] (const juce::String& t, std::vector<quornote::QuorPickerItem> i, std::function<void (int)> p)
    {
        title = t;
        items = std::move (i);
        pick = std::move (p);
    };

    inside (*rig).showChangePatternPicker (1, 1);
    EXPECT_EQ (title, "Change to pattern");
    // Three items although the slots show only two patterns: the list comes from the song's
    // patterns, not from its sequence.
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[2].label, "02");
    EXPECT_TRUE (items[1].current);
    pick (2);
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 2 }));

    inside (*rig).showChangePatternPicker (1, 2);
    // Slot 1 disappears while the picker is open. The pick has to check the slot again, or it
    // would write past the end of the sequence.
    rig.song.sequence = { 0 };
    pick (1);
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0 }));
}

TEST (SequenceStripMenus, PatternsPastFfAreFfInTitlesAndFullInThePicker)
{
    // Labels are hexadecimal: 300 = 1 * 256 + 2 * 16 + 12, which gives 12C. Prompt titles stop at
    // FF, so they do not tell patterns above 255 apart.
    Rig rig (makeSong (301, { 300 }, 4));
    std::vector<quornote::QuorPickerItem> items;
    rig->onShowPicker = [&] (const juce::String&, std::vector<quornote::QuorPickerItem> i, std::function<void (int)>) { items = std::move (i); };
    inside (*rig).showChangePatternPicker (0, 300);
    EXPECT_EQ (items[300].label, "12C");
    inside (*rig).confirmClearPattern (300);
    EXPECT_EQ (rig.prompts.back().title, "Clear pattern FF?");
}

TEST (SequenceStripMenus, TheLengthMenuTicksTheCurrentSize)
{
    Rig rig (makeSong (1, { 0 }, 64));
    auto items = itemsOf (inside (*rig).buildPatternLengthMenu (0));
    // At four lines per beat a bar takes 16 rows, so 64 rows make 4 bars. The current size is
    // ticked and disabled, as picking it would change nothing.
    EXPECT_EQ (items.at (2064).text, "64 rows  (4 bars)");
    EXPECT_TRUE (items.at (2064).ticked);
    EXPECT_FALSE (items.at (2064).enabled);
    for (int rows : { 16, 32, 48, 96, 128 })
        EXPECT_TRUE (items.at (2000 + rows).enabled && ! items.at (2000 + rows).ticked) << rows;

    // Five lines per beat make 20 rows a bar, and 64 / 20 = 3.2, so the sizes lose their bar
    // count.
    rig.song.lpb = 5;
    items = itemsOf (inside (*rig).buildLengthSizesMenu (0));
    for (int rows : QuorNoteSequenceStrip::sizeList)
        EXPECT_EQ (items.at (2000 + rows).text, juce::String (rows) + " rows");
    EXPECT_EQ (items.count (2997), 0u) << "the slot menu's submenu has no rescale items";

    rig.song.lpb = 4;
    // At a single row the menu no longer offers to shrink, though the operation itself accepts the
    // call.
    rig.song.patterns[0].resize (1, 1);
    EXPECT_FALSE (itemsOf (inside (*rig).buildPatternLengthMenu (0)).at (2998).enabled);
}

TEST (SequenceStripMenus, TypedLengthsAreClampedIntoOneTo1024)
{
    struct Case { const char* text; int rows; };
    // Text without a leading number counts as 0 and is raised to 1, digits are read up to the
    // first other character, and a number too large for 64 bits must end at 1024 and not wrap
    // round.
    for (const auto& c : { Case { "0", 1 }, Case { "-5", 1 }, Case { "abc", 1 }, Case { "2000", 1024 }, Case { "  48xyz", 48 },
                           Case { "99999999999999999999", 1024 } })
    {
        Rig rig (makeSong (1, { 0 }, 64));
        inside (*rig).promptPatternLength (0);
        ASSERT_EQ (rig.prompts.size(), 1u);
        EXPECT_EQ (rig.prompts[0].message, "Number of rows (1-1024):");
        EXPECT_EQ (rig.prompts[0].initialText, "64");
        rig.confirm (c.text);
        EXPECT_EQ (rig.song.patterns[0].getPlayLength(), c.rows) << c.text;
    }
}

TEST (SequenceStripMenus, DeletingAPatternAsksOnlyWhenItHasNotes)
{
    Rig rig (makeSong (3, { 0, 1, 2 }));
    // Only the second effect column is filled. The question depends on what counts as notes, not
    // on whether the pattern is wholly empty, so this one is deleted at once.
    rig.song.patterns[1].getCell (2, 0).effect2 = 0x0F;
    rig.song.patterns[1].getCell (2, 0).param2 = 0x06;
    rig->setCurrentSlot (1, false);
    inside (*rig).confirmDeletePattern();
    EXPECT_TRUE (rig.prompts.empty()) << "a second effect alone is not asked about";
    EXPECT_EQ (rig.song.patterns.size(), 2u);

    // After the first deletion this is the former pattern 2, now numbered 1, which is also the
    // number its prompt title shows.
    putNote (rig.song.patterns[1], 0);
    rig->setCurrentSlot (1, false);
    inside (*rig).confirmDeletePattern();
    ASSERT_EQ (rig.prompts.size(), 1u);
    EXPECT_EQ (rig.prompts[0].title, "Delete pattern 01?");
    EXPECT_EQ (rig.prompts[0].confirmText, "Delete");
    EXPECT_TRUE (rig.prompts[0].destructive);
    rig.confirm();
    EXPECT_EQ (rig.song.patterns.size(), 1u);
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0 }));
}

TEST (SequenceStripMenus, TheStripMenuAddsAndPastes)
{
    Rig rig (makeSong (2, { 0, 1 }));
    auto items = itemsOf (inside (*rig).buildStripMenu());
    EXPECT_TRUE (items.at (1).enabled);
    EXPECT_FALSE (items.at (2).enabled);
    inside (*rig).handleStripMenuResult (1);
    // The strip only passes the request on; it does not add a pattern itself, so the song keeps
    // its two.
    EXPECT_EQ (rig.addRequests, 1);

    inside (*rig).copySlot();
    inside (*rig).handleStripMenuResult (2);
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 0, 1 })) << "after the current slot";

    rig->setSequenceLocked (true);
    items = itemsOf (inside (*rig).buildStripMenu());
    // The lock disables paste even though a pattern has been copied. Item 3 carries the tick that
    // shows the lock.
    EXPECT_FALSE (items.at (1).enabled || items.at (2).enabled);
    EXPECT_TRUE (items.at (3).ticked);
}

//============================================================================== status menus, lines per beat and resolution
TEST (SequenceStripStatus, TheLpbMenuAt4)
{
    Rig rig;
    auto items = itemsOf (inside (*rig).buildLinesPerBeatMenu());
    // Items are numbered 4000 plus the value; 4901 halves the grid, 4900 doubles it, and 4999 asks
    // for a value of one's own.
    EXPECT_EQ (items.at (4004).text, "LPB 4  (default)");
    EXPECT_TRUE (items.at (4004).ticked);
    EXPECT_FALSE (items.at (4004).enabled);
    EXPECT_TRUE (items.at (4901).enabled);
    EXPECT_TRUE (items.at (4900).enabled);

    inside (*rig).handleLinesPerBeatMenuResult (4008);
    EXPECT_EQ (rig.song.lpb, 8);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 1u);
    EXPECT_EQ (rig.history.getUndoName(), "Change LPB");
    rig.history.undo();
    EXPECT_EQ (rig.song.lpb, 4);

    // An odd value has no whole half, so halving is off at 3. Doubling is off at 129, since 258
    // would pass the limit of 256.
    rig.song.lpb = 3;
    EXPECT_FALSE (itemsOf (inside (*rig).buildLinesPerBeatMenu()).at (4901).enabled);
    rig.song.lpb = 129;
    EXPECT_FALSE (itemsOf (inside (*rig).buildLinesPerBeatMenu()).at (4900).enabled);

    // The first argument is the old value, the second the new one. The only earlier step was
    // undone, so the count is zero before the call as well.
    rig->setLinesPerBeat (129, 129);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u) << "the value it has: no entry";
}

TEST (SequenceStripStatus, CustomLpbIsClampedInto1To256)
{
    // The same reading as for pattern lengths, with its own limits: no number becomes 1, and a
    // number too long for an integer becomes 256.
    for (auto [text, lpb] : { std::pair<const char*, int> { "abc", 1 }, { "999", 256 }, { "12", 12 }, { "99999999999999999999", 256 } })
    {
        Rig rig;
        inside (*rig).handleLinesPerBeatMenuResult (4999);
        ASSERT_EQ (rig.prompts.size(), 1u);
        EXPECT_EQ (rig.prompts[0].title, "Lines per beat");
        EXPECT_EQ (rig.prompts[0].initialText, "4");
        rig.confirm (text);
        EXPECT_EQ (rig.song.lpb, lpb) << text;
    }
}

TEST (SequenceStripStatus, HalvingAsksOnlyWhenAnOddRowHoldsSomething)
{
    Rig even (makeSong (2, { 0, 1 }, 16));
    putNote (even.song.patterns[1], 4);
    // False halves and true doubles. Row 4 is even and lands on row 2, so nothing would be lost
    // and no question is asked.
    even->confirmHalveGrid (false);
    EXPECT_TRUE (even.prompts.empty());
    EXPECT_EQ (even.history.getUndoName(), "Halve resolution");
    // Lines per beat halve together with the rows, from 4 to 2 and from 16 to 8, so a pattern
    // lasts as many beats as before. Both belong to one undo step.
    EXPECT_EQ (even.song.lpb, 2);
    EXPECT_EQ (even.song.patterns[1].getNumRows(), 8);
    even.history.undo();
    EXPECT_EQ (even.song.lpb, 4);
    EXPECT_EQ (even.song.patterns[1].getNumRows(), 16);

    Rig odd (makeSong (2, { 0, 1 }, 16));
    // Row 5 has no place in the halved grid, so its note would be dropped; one such row in any
    // pattern is enough to ask about the whole song.
    putNote (odd.song.patterns[1], 5);
    odd->confirmHalveGrid (false);
    ASSERT_EQ (odd.prompts.size(), 1u);
    EXPECT_EQ (odd.prompts[0].title, "Halve the grid?");
    EXPECT_EQ (odd.prompts[0].confirmText, "Halve anyway");
    EXPECT_TRUE (odd.prompts[0].destructive);
    EXPECT_FALSE (odd.prompts[0].withTextField);
    // Nothing is written until the answer comes.
    EXPECT_EQ (odd.history.getNumUndoEntries(), 0u);
    odd.confirm();
    EXPECT_EQ (odd.song.patterns[1].getNumRows(), 8);

    // Doubling keeps every row, so it is performed straight away, even with notes in the song.
    odd->confirmHalveGrid (true);
    EXPECT_EQ (odd.history.getUndoName(), "Double resolution");
}

TEST (SequenceStripStatus, OtherStatusMenus)
{
    Rig rig;
    auto octave = itemsOf (inside (*rig).buildOctaveMenu());
    EXPECT_EQ (octave.at (6004).text, "Octave 4  (default)");
    EXPECT_TRUE (octave.at (6004).ticked);
    EXPECT_FALSE (octave.at (6004).enabled);
    // Octave items are numbered 6000 plus the octave. The choice is both reported to the listener
    // and kept in the strip.
    inside (*rig).handleOctaveMenuResult (6007);
    EXPECT_EQ (rig.octaves, (std::vector<int> { 7 }));
    EXPECT_EQ (inside (*rig).octave, 7);

    rig->setEditStep (0);
    auto status = itemsOf (inside (*rig).buildStatusMenu());
    EXPECT_EQ (status.at (2).text, "Step: Off");
    EXPECT_EQ (status.at (4).text, "Page: Bar");
    EXPECT_EQ (status.at (5).text, "Ins: Lane");
    EXPECT_TRUE (status.at (6).ticked);
    // Picking the step entry changes nothing by itself; it opens a second menu, whose items are
    // 3000 plus the step, with 0 for no advance.
    inside (*rig).handleStatusMenuResult (2);
    ASSERT_EQ (rig.menus.size(), 1u);
    EXPECT_EQ (itemsOf (rig.menus[0].first).at (3000).text, "Off (no advance)");
    rig.choose (3012);
    EXPECT_EQ (rig.steps, (std::vector<int> { 12 }));
    EXPECT_EQ (inside (*rig).editStep, 12);

    // Item 6 was ticked above, so choosing it switches the setting off and reports false.
    inside (*rig).handleStatusMenuResult (6);
    EXPECT_EQ (rig.noteReleases, (std::vector<bool> { false }));
    // Page items count from 5000 and insert scopes from 5100, so these set page mode 4 and scope
    // 2.
    inside (*rig).handlePageMenuResult (5004);
    inside (*rig).handleInsertScopeMenuResult (5102);
    EXPECT_EQ (inside (*rig).pageMode, 4);
    EXPECT_EQ (inside (*rig).insertScope, 2);
    EXPECT_EQ (itemsOf (inside (*rig).buildPageMenu()).at (5004).text, "Jump 16 rows");

    // Focus returns arrive through the message queue. The counter is zeroed after the choices and
    // before the queue runs, so only the queued ones are counted.
    rig.focusReturns = 0;
    testing_support::pumpMessages();
    EXPECT_GE (rig.focusReturns, 4) << "every status menu result returns the focus";
}

//============================================================================== fallback dialogs
TEST (SequenceStripDialogs, WithoutTheEditorsPromptAnAlertWindowAsksAndGoesWithTheStrip)
{
    Rig rig (makeSong (1, { 0 }, 64));
    // With no handler for prompts the strip opens a window of its own and keeps track of it in
    // openAlerts.
    rig->onTextPrompt = nullptr;
    inside (*rig).promptPatternLength (0);
    ASSERT_EQ (inside (*rig).openAlerts.size(), 1);
    auto* alert = inside (*rig).openAlerts[0].getComponent();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTextEditorContents ("rows"), "64");
    alert->getTextEditor ("rows")->setText ("32");
    // Result 1 stands for the confirming button. JUCE delivers it from the message loop, so the
    // length is only written once messages are pumped.
    alert->exitModalState (1);
    testing_support::pumpMessages();
    EXPECT_EQ (rig.song.patterns[0].getPlayLength(), 32);
    EXPECT_EQ (inside (*rig).openAlerts.size(), 0);

    inside (*rig).confirmClearPattern (0);
    ASSERT_EQ (inside (*rig).openAlerts.size(), 1);
    // A SafePointer turns null when its component is deleted, so it can still be asked after the
    // strip has gone.
    juce::Component::SafePointer<juce::AlertWindow> open (inside (*rig).openAlerts[0].getComponent());
    rig->setLookAndFeel (nullptr);
    // Destroying the strip must take its open window along; otherwise an answer given later would
    // reach a strip that no longer exists. The rig's arrow operator must not be used from here on.
    rig.strip.reset();
    EXPECT_EQ (open.getComponent(), nullptr);
    // Lets any callback still queued for the deleted window run, which must not touch the strip.
    testing_support::pumpMessages();
}

TEST (SequenceStripDialogs, AnAnswerLandsInItsPatternAfterThePatternsChangedOrWritesNothingAndSaysSo)
{
    // Five patterns, the first in no slot: deleting it renumbers every pattern the slots show and
    // moves no slot. The dialogs open on slot 2, pattern 3; the picker chooses pattern 4.
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> open;
        std::function<void (Rig&)> answer;
        // Both patterns are passed as ids taken before the deletion, because their numbers no
        // longer fit when the answer is checked.
        std::function<bool (Rig&, core::PatternId aimed, core::PatternId chosen)> landed;
    };
    // Only for a pattern that still exists: findPattern returns a negative number for one that is
    // gone, which cannot serve as an index.
    const auto lengthOf = [] (Rig& rig, core::PatternId id) { return rig.song.patterns[(size_t) rig.song.findPattern (id)].getPlayLength(); };
    // Declared outside the cases, since one lambda stores the picker's callback here and another
    // calls it after the song has changed.
    std::function<void (int)> pick;
    const Case cases[] = {
        { "rename", [] (Rig& r) { inside (*r).promptRenamePattern (3); }, [] (Rig& r) { r.confirm ("Chorus"); },
          [] (Rig& r, core::PatternId a, core::PatternId) { return r.song.patterns[(size_t) r.song.findPattern (a)].name == "Chorus"; } },
        { "length", [] (Rig& r) { inside (*r).promptPatternLength (2); }, [] (Rig& r) { r.confirm ("32"); },
          [&] (Rig& r, core::PatternId a, core::PatternId) { return lengthOf (r, a) == 32; } },
        { "clear", [] (Rig& r) { inside (*r).confirmClearPattern (3); }, [] (Rig& r) { r.confirm(); },
          [] (Rig& r, core::PatternId a, core::PatternId) { return r.song.patterns[(size_t) r.song.findPattern (a)].getCell (1, 0).isEmpty(); } },
        { "shrink", [] (Rig& r) { r->confirmShrinkPattern (3, 2); }, [] (Rig& r) { r.confirm(); },
          [&] (Rig& r, core::PatternId a, core::PatternId) { return lengthOf (r, a) == 32; } },
        { "delete", [] (Rig& r) { inside (*r).confirmDeletePattern (2); }, [] (Rig& r) { r.confirm(); },
          [] (Rig& r, core::PatternId a, core::PatternId) { return r.song.findPattern (a) < 0 && r.song.patterns.size() == 3; } },
        { "change to", [&] (Rig& r)
          {
              r->onShowPicker = [&] (const juce::String&, std::vector<quornote::QuorPickerItem>, std::function<void (int)> p) { pick = std::move (p); };
              inside (*r).showChangePatternPicker (2, 3);
          },
          [&] (Rig&) { pick (4); },
          [] (Rig& r, core::PatternId, core::PatternId c) { return r.song.sequence[2] == r.song.findPattern (c); } },
    };

    for (const auto& c : cases)
    {
        for (const bool aimedGoes : { false, true })
        {
            Rig rig (makeSong (5, { 1, 2, 3, 4 }));
            for (auto& pattern : rig.song.patterns)
                putNote (pattern, 1);   // every pattern has notes, and one on an odd row
            // Pattern 3 is the one shown by slot 2, so the cases that open by slot and those that
            // open by pattern aim at the same one.
            const auto aimed = rig.song.getPatternId (3);
            const auto chosen = rig.song.getPatternId (4);

            c.open (rig);
            ASSERT_TRUE (c.name == std::string ("change to") || rig.prompts.size() == 1u) << c.name;
            // Deleting pattern 0 turns pattern 3 into 2 and leaves it in slot 2. Deleting pattern
            // 3 puts the former pattern 4 into slot 2 under the number 3, so a dialog that
            // remembered either number would write into the wrong pattern.
            inside (*rig).deletePattern (aimedGoes ? 3 : 0);
            // Copied after the deletion, so any difference found later can only come from the
            // answer.
            const auto patternsBefore = rig.song.patterns;
            const auto sequenceBefore = rig.song.sequence;
            const auto steps = rig.history.getNumUndoEntries();

            c.answer (rig);
            if (aimedGoes)
            {
                EXPECT_TRUE (rig.song.patterns == patternsBefore) << c.name;
                EXPECT_EQ (rig.song.sequence, sequenceBefore) << c.name;
                EXPECT_EQ (rig.history.getNumUndoEntries(), steps) << c.name;
                // Exactly one message is expected, so an answer that comes too late is neither
                // silent nor reported twice.
                EXPECT_EQ (rig.goneMessages, (std::vector<juce::String> { "That pattern is gone - nothing was written" })) << c.name;
            }
            else
            {
                // For the delete case this means three patterns: five, less pattern 0 and less the
                // one aimed at.
                EXPECT_TRUE (c.landed (rig, aimed, chosen)) << c.name;
                EXPECT_TRUE (rig.goneMessages.empty()) << c.name;
            }
        }
    }
}
} // namespace sequence_strip_testing::sequence_strip_edits_test
