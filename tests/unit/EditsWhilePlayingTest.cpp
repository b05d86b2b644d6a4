// Menus and pickers answered while the song plays and the view follows it, through the real editor
// and processor: between opening and choosing, the transport poll moves the current slot and the
// grid's tick moves the view on, and the answer still lands on the slot or pattern it was opened on.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "GuiEvents.h"
#include "SequenceStripInternals.h"

#include <gtest/gtest.h>

#include <map>

namespace edits_while_playing_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;

namespace
{
using testing_support::rightButton;

/** One track, `count` patterns of 64 rows named "P0", "P1", ... in slots 0, 1, 2, ... */
void installSong (QuorNoteAudioProcessor& p, int count)
{
    // Pattern i goes into slot i, so at the start slot number, pattern index and the digit in the
    // name are the same. The tests rely on this: slot 4 holds pattern 4, named "P4". The names
    // stay with the patterns when a deletion shifts the indices.
    core::Song song;
    song.addTrack ("Track 1");
    for (int i = 0; i < count; ++i)
    {
        song.addPattern (64);
        song.patterns.back().name = "P" + std::to_string (i);
        song.sequence.push_back (i);
    }
    p.setSong (std::move (song), false);
}

// A real editor on a fresh song, with menus that are captured instead of shown. A test opens a
// menu, moves the song on with playOn(), then calls the stored callback with an item id, which
// gives it exact control over what happens between the two.
struct Playing
{
    explicit Playing (int patterns)
    {
        installSong (h.processor, patterns);
        h.processor.setWelcomeShown (false);
        h.open();
        grid().setViewMode (PatternEditor::viewClassic);   // follow on
        // Only the callback is kept and the menu itself is dropped, so an id passed to it is not
        // checked against the items offered. The lambdas capture this, so a Playing has to stay
        // where it was built and must not be copied or moved.
        inside (strip()).setMenuShower ([this] (juce::PopupMenu, std::function<void (int)> result) { stripMenus.push_back (std::move (result)); });
        grid().showMenu = [this] (juce::PopupMenu, juce::Point<int>, std::function<void (int)> result) { gridMenus.push_back (std::move (result)); };
    }

    // This body runs before the members are destroyed, so the song is already marked as stopped
    // while the harness takes the editor and processor down.
    ~Playing() { h.processor.getPlaybackState().playing = false; }

    QuorNoteEditor& editor() { return *h.editor; }
    QuorNoteSequenceStrip& strip() { return *inside (*h.editor).sequenceStrip; }
    PatternEditor& grid() { return inside (*h.editor).patternEditor; }
    core::Song& song() { return inside (h.processor).song; }

    /** The audio thread plays the slot; the transport poll and the grid's tick run as they do every few ms. */
    void playOn (int slot, int row = 0)
    {
        // Playback is simulated by writing the position the editor reads; no audio is rendered.
        // The state has to be complete before follow(), which acts on it at once.
        auto& state = h.processor.getPlaybackState();
        state.playing = true;
        state.sequenceSlot = slot;
        state.row = row;
        follow();
    }

    /** The transport poll and the grid's tick run now, as their timers would at any moment: the view
        has followed the song before a test looks at where it is. */
    void follow()
    {
        // The callbacks are called directly, so the result does not depend on how soon real timers
        // fire. The poll comes first because it moves the current slot; the grid's tick then moves
        // the view.
        inside (editor()).transportPoll.timerCallback();
        grid().timerCallback();
        h.pump();
    }

    void rightClickSlot (int slot)
    {
        // Slots are 34 pixels apart, so slot 4 is clicked at x = 80 + 136 + 16 = 232. A change to
        // the strip's layout has to be repeated here.
        const juce::Point<int> p { 80 + 34 * slot + 16, 12 };
        strip().mouseDown (mouseAt (strip(), p, rightButton));
        strip().mouseUp (mouseAt (strip(), p, {}));
    }

    void rightClickCell (int row)
    {
        auto& g = grid();
        // The row is counted from the first visible one, because following playback can scroll the
        // grid. With row 0 at the top, row 4 is hit 8 pixels into the fifth row. The row has to be
        // on screen for the click to reach it.
        const juce::Point<int> p { inside (g).getLaneX (0, 0) + 5, inside (g).getGridTop() + (row - inside (g).getFirstVisibleRow()) * PatternEditor::rowHeight + 8 };
        g.mouseDown (mouseAt (g, p, rightButton));
        g.mouseUp (mouseAt (g, p, {}));
    }

    // Declared before the menu lists, so it is destroyed after them: the stored callbacks go while
    // the editor they came from still exists.
    EditorHarness h;
    std::vector<std::function<void (int)>> stripMenus, gridMenus;
};

/** A cell menu item by its id. */
struct MenuItem
{
    int id;
    const char* what;
};
} // namespace

//============================================================================== slot menu
TEST (EditsWhilePlaying, EverySlotMenuItemActsOnTheRightClickedSlot)
{
    using Sequence = std::vector<std::int32_t>;
    // The check runs after the item was chosen for slot 4 while slot 2 was playing, and each
    // expected value differs from what slot 2 would give.
    struct Case
    {
        int id;
        const char* what;
        std::function<void (Playing&)> check;
    };
    // The song starts as { 0, 1, 2, 3, 4, 5 }. An answer that went to the playing slot would show:
    // deleting slot 2 leaves { 0, 1, 3, 4, 5 } instead of { 0, 1, 2, 3, 5 }.
    const Case cases[] = {
        { 9, "Set loop start", [] (Playing& t) { EXPECT_EQ (t.song().seqLoopStart, 4); } },
        { 10, "Set loop end", [] (Playing& t) { EXPECT_EQ (t.song().seqLoopEnd, 4); } },
        { 3, "Duplicate", [] (Playing& t)
          {
              // The copy is appended as pattern 6 and gets its own slot right after slot 4. The
              // name shows which pattern was copied; taken from the playing slot it would be "P2".
              EXPECT_EQ (t.song().sequence, (Sequence { 0, 1, 2, 3, 4, 6, 5 }));
              EXPECT_EQ (t.song().patterns[6].name, "P4");
          } },
        { 4, "Make unique", [] (Playing& t)
          {
              // Here the copy replaces the entry in slot 4 instead of adding a slot, so the
              // sequence keeps its six entries.
              EXPECT_EQ (t.song().sequence, (Sequence { 0, 1, 2, 3, 6, 5 }));
              EXPECT_EQ (t.song().patterns[6].name, "P4");
          } },
        { 5, "Copy slot", [] (Playing& t) { EXPECT_EQ (inside (t.strip()).copiedPatternNumber(), 4); } },
        { 6, "Paste slot below", [] (Playing& t) { EXPECT_EQ (t.song().sequence, (Sequence { 0, 1, 2, 3, 4, 0, 5 })); } },
        { 7, "Insert slot above", [] (Playing& t) { EXPECT_EQ (t.song().sequence, (Sequence { 0, 1, 2, 3, 4, 4, 5 })); } },
        { 8, "Delete this slot", [] (Playing& t) { EXPECT_EQ (t.song().sequence, (Sequence { 0, 1, 2, 3, 5 })); } },
        { 11, "Delete pattern", [] (Playing& t)
          {
              // Removing pattern 4 moves P5 from index 5 down to 4, while P2, the playing pattern,
              // stays in place. The size is asserted first so that the indexing below it is valid.
              ASSERT_EQ (t.song().patterns.size(), 5u);
              EXPECT_EQ (t.song().patterns[4].name, "P5");
              EXPECT_EQ (t.song().patterns[2].name, "P2");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Playing t (6);
        // Filling the clipboard with pattern 0 gives Paste something to insert, and lets Copy be
        // seen as a change from 0 to 4.
        inside (t.strip()).copiedPattern = t.song().getPatternId (0);
        t.rightClickSlot (4);
        ASSERT_EQ (t.stripMenus.size(), 1u);
        EXPECT_EQ (t.strip().getCurrentSlot(), 4);

        // The menu is already open at this point. The two asserts after this prove that the
        // current slot and the view really moved; without that, an answer wrongly sent to the
        // current slot would pass too.
        t.playOn (2);
        ASSERT_EQ (t.strip().getCurrentSlot(), 2) << "the poll has moved the current slot to the playing one";
        ASSERT_EQ (t.grid().getPatternIndex(), 2);

        t.stripMenus.back() (c.id);
        t.h.pump();
        c.check (t);
    }
}

TEST (EditsWhilePlaying, ASlotMenuWhoseSlotIsGoneDoesNothing)
{
    // The same nine item ids as in the test above, each on a fresh song.
    for (const int id : { 3, 4, 5, 6, 7, 8, 9, 10, 11 })
    {
        SCOPED_TRACE (id);
        Playing t (6);
        inside (t.strip()).copiedPattern = t.song().getPatternId (0);
        t.rightClickSlot (4);
        t.playOn (2);

        // Slot 4 now names another pattern: what the menu was opened on is gone.
        t.song().sequence[4] = 1;
        // Taken after slot 4 was changed, so that only what the answer does can make a difference.
        const auto sequence = t.song().sequence;
        const auto patterns = t.song().patterns.size();
        // A refused answer must not leave an undo entry behind either, even one that changes
        // nothing.
        const auto entries = t.h.processor.getNumUndoEntries();
        t.stripMenus.back() (id);
        t.h.pump();

        EXPECT_EQ (t.song().sequence, sequence);
        EXPECT_EQ (t.song().patterns.size(), patterns);
        EXPECT_EQ (t.song().seqLoopStart, -1);
        EXPECT_EQ (t.song().seqLoopEnd, -1);
        // The clipboard still holds pattern 0; a Copy that went ahead would have replaced it with
        // the pattern now in slot 4 or the one the menu was opened on.
        EXPECT_EQ (inside (t.strip()).copiedPatternNumber(), 0);
        EXPECT_EQ (t.h.processor.getNumUndoEntries(), entries);
    }
}

//============================================================================== grid menus and pickers
TEST (EditsWhilePlaying, ACellMenuItemChosenAfterTheViewMovedWritesIntoThePatternItWasOpenedOn)
{
    for (const auto& c : { MenuItem { 7, "Note Off" }, MenuItem { 131, "End Pattern Early" }, MenuItem { 65, "Clear Effect" },
                           MenuItem { 100, "4/4 Kick" }, MenuItem { 4, "Clear whole cell" } })
    {
        SCOPED_TRACE (c.what);
        Playing t (3);
        // Each pattern gets the same filled cell. The clearing items then have something to
        // remove, and a write into the wrong pattern shows up as a difference there.
        for (auto& pattern : t.song().patterns)
        {
            auto& cell = pattern.getCell (4, 0);
            cell.note = 50;
            cell.instrument = 1;
            cell.effect = 10;
            cell.param = 0x20;
        }
        const auto before = t.song().patterns;

        t.rightClickCell (4);
        ASSERT_EQ (t.gridMenus.size(), 1u);
        t.playOn (1);
        ASSERT_EQ (t.grid().getPatternIndex(), 1);

        t.gridMenus.back() (c.id);
        t.h.pump();
        // Patterns are compared whole, so a stray write in another row or lane of P1 or P2 fails
        // as well.
        EXPECT_NE (t.song().patterns[0], before[0]) << "written into the pattern the menu was opened on";
        EXPECT_EQ (t.song().patterns[1], before[1]);
        EXPECT_EQ (t.song().patterns[2], before[2]);
        EXPECT_EQ (t.grid().getPatternIndex(), 1) << "the view stays where playback took it";
    }
}

TEST (EditsWhilePlaying, AValuePickerCommittedAfterTheViewMovedWritesIntoThePatternItWasOpenedOn)
{
    for (const auto& c : { MenuItem { 72, "C Set Volume" }, MenuItem { 5, "Note Volume" }, MenuItem { 87, "EC Note Cut" },
                           MenuItem { 122, "Set Volume preset" }, MenuItem { 120, "Fade In preset" } })
    {
        SCOPED_TRACE (c.what);
        Playing t (3);
        // Set before the snapshot, so the note itself does not count as the picker's change.
        t.song().patterns[0].getCell (4, 0).note = 50;
        const auto before = t.song().patterns;

        t.rightClickCell (4);
        t.gridMenus.back() (c.id);
        t.h.pump();
        auto* picker = inside (t.editor()).openValuePicker.getComponent();
        ASSERT_NE (picker, nullptr);

        // The view passes 01 and ends on 02, so both are patterns the commit could wrongly land
        // in, and both are checked.
        t.playOn (1);
        t.playOn (2);
        ASSERT_EQ (t.grid().getPatternIndex(), 2);

        // There is no separate confirm step: after the nudge and the close, the value is expected
        // to be in P0. The picker is not touched after closing.
        picker->nudge (1);
        picker->close();
        t.h.pump();
        EXPECT_NE (t.song().patterns[0], before[0]) << "written into the pattern the picker was opened on";
        EXPECT_EQ (t.song().patterns[1], before[1]);
        EXPECT_EQ (t.song().patterns[2], before[2]);
        EXPECT_EQ (t.grid().getPatternIndex(), 2);
    }
}

TEST (EditsWhilePlaying, AnEffectPickedAfterTheViewMovedWritesIntoThePatternItWasOpenedOn)
{
    Playing t (3);
    t.rightClickCell (4);
    t.gridMenus.back() (6);   // "Choose Effect..."
    t.h.pump();
    auto* picker = t.editor().dialogHost().effectPickerModal().get();
    ASSERT_NE (picker, nullptr);

    t.playOn (1);
    // Calls the picker's callback as a choice in it would, with effect 4 and parameter 0x56, while
    // pattern 1 is on view.
    picker->onApply (4, 0x56);
    EXPECT_EQ (t.song().patterns[0].getCell (4, 0).effect, 4);
    EXPECT_EQ (t.song().patterns[0].getCell (4, 0).param, 0x56);
    EXPECT_EQ (t.song().patterns[1].getCell (4, 0).effect, 0);
    EXPECT_EQ (t.grid().getPatternIndex(), 1);
}

TEST (EditsWhilePlaying, AStepEffectPickedAfterTheViewMovedWritesIntoThePatternItWasOpenedOn)
{
    Playing t (3);
    t.song().patterns[0].getCell (6, 0).note = 40;
    // The pattern is passed by id and not by index, so the target does not depend on what the grid
    // shows later. The row is 6.
    inside (t.editor()).stepsPanel.onOpenEffectPicker (t.song().getPatternId (0), 0, 0, 6, -1, 0);
    t.h.pump();
    auto* picker = t.editor().dialogHost().effectPickerModal().get();
    ASSERT_NE (picker, nullptr);

    t.playOn (2);
    ASSERT_EQ (t.grid().getPatternIndex(), 2);
    picker->onApply (4, 0x56);
    const auto& cell = t.song().patterns[0].getCell (6, 0);
    EXPECT_EQ (cell.effect, 4);
    EXPECT_EQ (cell.param, 0x56);
    // The effect is merged into the cell: the note placed there before has to survive.
    EXPECT_EQ (cell.note, 40);
    EXPECT_EQ (t.song().patterns[2].getCell (6, 0).effect, 0);
    EXPECT_EQ (t.h.processor.getUndoName(), "Step edit");
    EXPECT_EQ (t.grid().getPatternIndex(), 2);
}

TEST (EditsWhilePlaying, AnAnswerWhosePatternIsGoneIsDroppedWithAMessage)
{
    Playing t (3);
    t.strip().setCurrentSlot (2, true);
    ASSERT_EQ (t.grid().getPatternIndex(), 2);
    t.rightClickCell (4);
    // The cell menu from the line above is still unanswered, so two questions are now open on P2
    // and both are answered after it is gone.
    inside (t.editor()).stepsPanel.onOpenEffectPicker (t.song().getPatternId (2), 0, 0, 6, -1, 0);
    t.h.pump();
    auto* picker = t.editor().dialogHost().effectPickerModal().get();
    ASSERT_NE (picker, nullptr);

    // The view leaves P2 before it is removed, so the grid is not showing the pattern that
    // disappears.
    t.playOn (0);
    t.song().removePattern (2);
    t.h.processor.publishSong();
    const auto before = t.song().patterns;

    picker->onApply (4, 0x56);
    EXPECT_EQ (t.song().patterns, before);
    EXPECT_TRUE (inside (t.grid()).statusText.contains ("gone"));

    // Cleared so that the second check cannot be satisfied by the message from the first answer.
    inside (t.grid()).statusText = {};
    t.gridMenus.back() (131);
    EXPECT_EQ (t.song().patterns, before);
    EXPECT_TRUE (inside (t.grid()).statusText.contains ("gone"));
}

//============================================================================== one rule for every panel
TEST (EditsWhilePlaying, EveryPanelsLateEditLandsInItsPatternOrSaysItIsGone)
{
    // Each route opens its menu or picker on the pattern shown and returns the function that
    // answers it; the answer comes after playback moved the view on.
    struct Route
    {
        const char* what;
        std::function<std::function<void()> (Playing&)> open;
    };
    // Builds the opener for one item id. The callback is copied out of the list, so the returned
    // answer does not depend on what happens to gridMenus afterwards.
    const auto menuItem = [] (int id)
    {
        return [id] (Playing& t) -> std::function<void()>
        {
            t.rightClickCell (4);
            auto answer = t.gridMenus.back();
            return [answer, id] { answer (id); };
        };
    };
    const Route routes[] = {
        { "a grid cell menu", menuItem (7) },                      // "Note Off"
        { "a preset from the cell menu", menuItem (100) },         // "4/4 Kick"
        { "the bookmark menu", [] (Playing& t) -> std::function<void()>
          {
              inside (t.grid()).showBookmarkMenu (4);
              auto answer = t.gridMenus.back();
              return [answer] { answer (3); };                     // "Add bookmark here"
          } },
        { "the steps panel's note picker", [] (Playing& t) -> std::function<void()>
          {
              // No pattern is passed here, so the target is the one on view at opening time, which
              // the loop below sets through aimedSlot.
              inside (t.editor()).stepsPanel.openStepNotePicker (0, 0, 4, core::NoteColumn {});
              t.h.pump();
              return [&t]
              {
                  // Looked up when answering, not when opening. A failed ASSERT leaves only this
                  // lambda, and the loop below still runs its checks.
                  auto* picker = t.editor().dialogHost().activePicker().get();
                  ASSERT_NE (picker, nullptr);
                  for (auto c : juce::String ("E-3"))   // note 40
                      picker->keyPressed (juce::KeyPress ((int) c, {}, c));
                  picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
              };
          } },
        { "the step effect picker", [] (Playing& t) -> std::function<void()>
          {
              inside (t.editor()).stepsPanel.onOpenEffectPicker (t.song().getPatternId (t.grid().getPatternIndex()), 0, 0, 4, -1, 0);
              t.h.pump();
              auto* picker = t.editor().dialogHost().effectPickerModal().get();
              return [picker] { picker->onApply (4, 0x56); };
          } },
        { "the strip's pattern length prompt", [] (Playing& t) -> std::function<void()>
          {
              // A pattern index is used as a slot number. This holds because routes open before
              // anything is deleted, while pattern i is still in slot i.
              t.rightClickSlot (t.grid().getPatternIndex());
              t.stripMenus.back() (2999);                          // "Custom..."
              t.h.pump();
              return [&t]
              {
                  auto* prompt = t.editor().dialogHost().activeModal().get();
                  ASSERT_NE (prompt, nullptr);
                  // Patterns start with 64 rows, so 32 is a real change that the comparison can
                  // see.
                  prompt->getTextField().setText ("32");
                  prompt->confirm();
              };
          } },
    };

    // What happens between opening and answering, and the pattern (by name) the answer must land in.
    struct Meanwhile
    {
        const char* what;
        int patterns, aimedSlot;
        std::function<void (Playing&)> happen;
        const char* lands;   // null: nothing is written and the user is told
    };
    // Uses the newest strip menu, the one the click has just opened; earlier ones stay in the
    // list.
    const auto deleteSlotsPattern = [] (Playing& t, int slot)
    {
        t.rightClickSlot (slot);
        t.stripMenus.back() (11);   // "Delete pattern (everywhere)..."; the pattern is empty, so no question
        t.h.pump();
    };
    const Meanwhile moments[] = {
        { "the view follows playback to 01", 2, 0, [] (Playing& t) { t.playOn (1); }, "P0" },
        { "the aimed 00 is deleted", 2, 0, [&] (Playing& t)
          {
              t.playOn (1);
              deleteSlotsPattern (t, 0);
          }, nullptr },
        { "a pattern before the aimed one is deleted", 3, 1, [&] (Playing& t)
          {
              // From P0, P1, P2 the deletion leaves P1 at 0 and P2 at 1. An answer that remembered
              // index 1 would now write into P2.
              t.playOn (2);
              deleteSlotsPattern (t, 0);
              ASSERT_EQ (t.song().patterns[0].name, "P1") << "the aimed pattern is 00 now";
          }, "P1" },
        { "a pattern before the aimed one is deleted and the delete undone", 3, 1, [&] (Playing& t)
          {
              t.playOn (2);
              deleteSlotsPattern (t, 0);
              // P0 comes back and P1 returns to index 1, so the aimed pattern has been renumbered
              // twice by the time the answer comes.
              t.grid().undo();
              ASSERT_EQ (t.song().patterns.size(), 3u);
          }, "P1" },
    };

    // Patterns are matched by name because a deletion changes their indices. The map holds copies,
    // so the snapshot stays as it was when the song is edited.
    const auto byName = [] (const std::vector<core::Pattern>& patterns)
    {
        std::map<std::string, core::Pattern> named;
        for (const auto& p : patterns)
            named.emplace (p.name, p);
        return named;
    };

    // Six routes by four moments give 24 runs, each with its own editor and song.
    for (const auto& route : routes)
        for (const auto& moment : moments)
        {
            SCOPED_TRACE (juce::String (route.what) + ", then " + moment.what);
            Playing t (moment.patterns);
            t.strip().setCurrentSlot (moment.aimedSlot, true);
            ASSERT_EQ (t.grid().getPatternIndex(), moment.aimedSlot);
            const auto answer = route.open (t);
            moment.happen (t);
            // On a slow build the grid's own timer can follow the song only while the answer is
            // handled: the view is where the song took it before the answer comes.
            t.follow();
            // Taken after the deletion or undo, so those changes are not mistaken for the
            // answer's.
            const auto before = byName (t.song().patterns);
            const int view = t.grid().getPatternIndex();
            inside (t.grid()).statusText = {};

            answer();
            t.h.pump();
            // When the aimed pattern was deleted, only the remaining one is left to compare, and
            // it must be unchanged. An answer that added a pattern under a new name would make
            // at() throw and fail the test.
            for (const auto& [name, after] : byName (t.song().patterns))
            {
                if (moment.lands != nullptr && name == moment.lands)
                    EXPECT_NE (after, before.at (name)) << "written into the pattern it was aimed at";
                else
                    EXPECT_EQ (after, before.at (name)) << name << " is left as it was";
            }
            if (moment.lands == nullptr)
                EXPECT_TRUE (inside (t.grid()).statusText.contains ("gone")) << "the user is told";
            else
                EXPECT_FALSE (inside (t.grid()).statusText.contains ("gone"));
            EXPECT_EQ (t.grid().getPatternIndex(), view) << "the view stays where it is";
        }
}
} // namespace edits_while_playing_test
