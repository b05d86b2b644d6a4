/*
 * Runs the sample edit actions on a small song and checks what they leave in the sample, the
 * clipboard and the undo history. The fixture owns that state, and its context() lends an action
 * the door, the selection, the clipboard and a callback that counts reported edits. A changing
 * action sends a command through the door, which enters it in the history or, in the refusing
 * door, takes it back and returns false. Tests then undo and redo through the history and compare
 * whole samples with copies taken before. A test that needs a selection sets it before calling
 * context().
 */
#include "edits/SampleEditActions.h"
#include "edits/UndoHistory.h"
#include "engine/SampleOperations.h"

#include "HistoryDoor.h"

#include <gtest/gtest.h>

namespace sample_edit_actions_test
{
namespace
{
using testing_support::HistoryDoor;

/** A door whose history refuses every edit after trying it: the command is undone and freed. */
struct RefusingDoor : HistoryDoor
{
    using HistoryDoor::HistoryDoor;

    // Takes ownership of the command, which is destroyed on return, so an action may not look at
    // it after a refusal. The song ends as it began, and the false result is all that tells the
    // action so.
    bool perform (std::unique_ptr<commands::Command> command) override
    {
        command->perform();
        command->undo();
        return false;
    }
};

/** A song with one instrument holding one sample, plus the processor-side state the actions use. */
struct SampleEditFixture : ::testing::Test
{
    core::Song song;
    commands::UndoHistory history;
    commands::SampleClipboard clipboard;
    commands::SampleSelection selection;
    // Declared after the song and the history it is built from, since members are initialised in
    // the order they are declared.
    HistoryDoor door { song, history };
    int edits = 0;

    void SetUp() override
    {
        core::Instrument instrument;
        core::Sample sample;
        // A rising ramp from 0.005 to 0.5: no value is zero and no two are alike, so silencing,
        // moving or reversing any part can be seen. The peak is the last frame.
        for (int i = 0; i < 100; ++i)
            sample.frames.push_back ((float) (i + 1) / 200.0f);
        sample.loopType = 1;
        sample.loopStart = 20;
        sample.loopEnd = 60;
        // Differs from the default of 60, so a root note that was lost rather than kept would be
        // noticed.
        sample.rootNote = 57;
        instrument.samples.push_back (sample);
        song.instruments.push_back (instrument);
    }

    // Looked up anew on each call, so it must not be called once a test has cleared the
    // instruments or samples.
    core::Sample& sample() { return song.instruments[0].samples[0]; }

    commands::SampleEditContext context()
    {
        return { door, 0, 0, selection, clipboard.values, clipboard.channels, [this] { ++edits; } };
    }

    // Goes through make, so an unusable range arrives as a cleared selection and not as the
    // numbers given.
    void select (int start, int end) { selection = commands::SampleSelection::make (start, end); }
};

} // namespace

TEST_F (SampleEditFixture, NormalizeWithoutSelectionWorksOnTheWholeSample)
{
    EXPECT_TRUE (commands::normalizeSample (context()));
    // The target peak is -1 dB, 10^(-1/20) = 0.89125. The loudest value, 0.5 at frame 99, is
    // raised to it.
    EXPECT_FLOAT_EQ (sample().frames[99], 0.89125097f);
    EXPECT_EQ (history.getUndoName(), "Normalize");
    EXPECT_EQ (history.getUndoLocus(), (commands::EditLocus { 0, -1, -1, -1 }));
    EXPECT_EQ (edits, 1);
}

TEST_F (SampleEditFixture, NormalizeWithSelectionOnlyTouchesIt)
{
    const auto before = sample();
    select (0, 10);
    EXPECT_TRUE (commands::normalizeSample (context()));
    // The end of a selection is exclusive: frame 9, at 0.05, is the loudest inside and is raised
    // to the target, while frame 10 keeps its value.
    EXPECT_FLOAT_EQ (sample().frames[9], 0.89125097f);
    EXPECT_EQ (sample().frames[10], before.frames[10]);

    history.undo();
    EXPECT_EQ (sample(), before);
    // Ten floats of 4 bytes. The size is still counted after the undo, because the entry is kept
    // for a redo.
    EXPECT_EQ (history.getTotalSize(), 40u);     // ten saved values
}

TEST_F (SampleEditFixture, RangeActionsNeedAValidSelection)
{
    const std::vector<std::function<bool (const commands::SampleEditContext&)>> actions {
        commands::cropSampleToSelection, commands::deleteSampleSelection, commands::cutSampleSelection,
        commands::copySampleSelection, commands::silenceSampleSelection
    };
    // No selection, an empty one and a reversed one. Each has to be turned down before a command
    // is made, so the history, the clipboard and the edit count stay untouched.
    for (auto [start, end] : { std::pair { -1, -1 }, std::pair { 30, 30 }, std::pair { 40, 10 } })
    {
        select (start, end);
        for (const auto& action : actions)
            EXPECT_FALSE (action (context()));
    }
    EXPECT_EQ (history.getNumUndoEntries(), 0u);
    EXPECT_TRUE (clipboard.isEmpty());
    EXPECT_EQ (edits, 0);
}

TEST_F (SampleEditFixture, NoActiveSampleMeansNoCommand)
{
    song.instruments[0].samples.clear();
    EXPECT_FALSE (commands::normalizeSample (context()));
    // Filled so that the paste is refused for want of a sample and not for an empty clipboard.
    clipboard.values = { 1.0f };
    EXPECT_FALSE (commands::pasteIntoSample (context()));
    EXPECT_EQ (history.getNumUndoEntries(), 0u);
}

TEST_F (SampleEditFixture, ActiveSampleIndexIsClamped)
{
    // Three samples make 0 to 2 the valid indexes: 7 is pulled down to 2 and -4 up to 0. An
    // instrument that does not exist gives index 0, but no sample pointer.
    song.instruments[0].samples.resize (3);
    EXPECT_EQ (commands::getActiveSampleIndex (song, 300, 0), 0);
    EXPECT_EQ (commands::getActiveSampleIndex (song, 0, 7), 2);
    EXPECT_EQ (commands::getActiveSampleIndex (song, 0, -4), 0);
    EXPECT_EQ (commands::getActiveSample (song, 0, 7), &song.instruments[0].samples[2]);
    EXPECT_EQ (commands::getActiveSample (song, -1, 0), nullptr);
}

TEST_F (SampleEditFixture, SelectionOfAnUnusableRangeIsCleared)
{
    EXPECT_FALSE (commands::SampleSelection::make (5, 5).isValid());
    // A negative start voids the whole range, end included; it is not trimmed to 0 to 9.
    EXPECT_EQ (commands::SampleSelection::make (-3, 9).end, -1);
    EXPECT_TRUE (commands::SampleSelection::make (0, 1).isValid());
}

TEST_F (SampleEditFixture, NormalizeOfSilenceTakesAnEntryButChangesNothing)
{
    std::fill (sample().frames.edit().begin(), sample().frames.edit().end(), 0.0f);
    const auto before = sample();

    // A false result does not mean an empty history: the command was entered but found nothing to
    // raise. That entry must then do no harm when undone and redone.
    EXPECT_FALSE (commands::normalizeSample (context()));
    EXPECT_EQ (history.getUndoName(), "Normalize");
    EXPECT_EQ (edits, 0);

    history.undo();
    EXPECT_EQ (sample(), before);
    history.redo();
    EXPECT_EQ (sample(), before);
}

TEST_F (SampleEditFixture, CutSilencesAndPasteWithTheSameSelectionPutsItBack)
{
    const auto before = sample();
    select (10, 20);

    // Cutting silences the range and keeps the length, which is why the loop stays in place and a
    // paste over the same selection can restore the audio exactly.
    EXPECT_TRUE (commands::cutSampleSelection (context()));
    EXPECT_EQ (sample().getNumFrames(), 100u);
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ (sample().frames[(size_t) i], 0.0f);
    EXPECT_EQ (clipboard.values.size(), 10u);
    EXPECT_EQ (history.getTotalSize(), 40u);

    EXPECT_TRUE (commands::pasteIntoSample (context()));
    EXPECT_EQ (sample().frames, before.frames);
    EXPECT_EQ (history.getUndoName(), "Paste");

    history.undo();
    history.undo();                                           // undo of a Cut restores the cut range
    EXPECT_EQ (sample(), before);
    // Only the cut and the paste were reported; the two undos go through the history and do not
    // call the callback.
    EXPECT_EQ (edits, 2);
}

TEST_F (SampleEditFixture, PasteWithoutSelectionInsertsAtTheStart)
{
    // Both channels of each frame are equal, so the mono value is the same whether the two are
    // averaged or one is taken.
    clipboard.values = { 0.5f, 0.5f, -0.5f, -0.5f };         // two stereo frames
    clipboard.channels = 2;

    EXPECT_TRUE (commands::pasteIntoSample (context()));
    EXPECT_EQ (sample().getNumFrames(), 102u);
    EXPECT_EQ (sample().frames[0], 0.5f);
    EXPECT_EQ (sample().frames[1], -0.5f);
    // Two frames inserted at the start push the loop along: 20 + 2 = 22.
    EXPECT_EQ (sample().loopStart, 22u);
}

TEST_F (SampleEditFixture, RedoOfPasteUsesTheClipboardOfTheFirstPaste)
{
    clipboard.values = { 0.25f };
    ASSERT_TRUE (commands::pasteIntoSample (context()));
    history.undo();

    select (50, 60);
    // Copying makes no history entry, so the undone paste can still be redone.
    ASSERT_TRUE (commands::copySampleSelection (context()));  // a new copy changes the clipboard only
    EXPECT_EQ (history.getRedoName(), "Paste");

    history.redo();
    // One frame was added, from the first clipboard; the ten frames copied since would have made
    // 110.
    EXPECT_EQ (sample().getNumFrames(), 101u);
    EXPECT_EQ (sample().frames[0], 0.25f);
}

TEST_F (SampleEditFixture, UndoOfDeleteRestoresValuesAndChannelsExactly)
{
    sample().channels = 2;                                    // 50 stereo frames
    const auto before = sample();
    // Selections count frames, not values: frames 5 to 15 in stereo are the values 10 to 30, and
    // 40 of the 50 frames remain.
    select (5, 15);

    EXPECT_TRUE (commands::deleteSampleSelection (context()));
    EXPECT_EQ (sample().getNumFrames(), 40u);

    history.undo();
    EXPECT_EQ (sample(), before);

    history.redo();
    EXPECT_EQ (sample().getNumFrames(), 40u);
}

TEST_F (SampleEditFixture, CropAndSnapLoopUndo)
{
    const auto before = sample();
    select (10, 70);
    EXPECT_TRUE (commands::cropSampleToSelection (context()));
    EXPECT_EQ (sample().getNumFrames(), 60u);
    // The loop moves with the audio: the 10 frames cropped from the front turn 20 to 60 into 10 to
    // 50.
    EXPECT_EQ (sample().loopStart, 10u);
    EXPECT_EQ (sample().loopEnd, 50u);
    history.undo();
    EXPECT_EQ (sample(), before);

    // A square wave that changes sign at multiples of 7. The loop points 20 and 60 are not on such
    // a change, so snapping has something to move.
    for (size_t i = 0; i < sample().frames.size(); ++i)
        sample().frames.edit()[i] = (i / 7) % 2 == 0 ? 0.5f : -0.5f;
    const auto wave = sample();
    EXPECT_TRUE (commands::snapSampleLoop (context()));
    EXPECT_EQ (history.getUndoName(), "Snap Loop");
    EXPECT_EQ (history.getTotalSize(), 0u);                   // loop only
    history.undo();
    EXPECT_EQ (sample(), wave);
}

TEST_F (SampleEditFixture, EveryLengthKeepingActionUndoesToTheOriginal)
{
    const std::vector<std::pair<std::function<bool (const commands::SampleEditContext&)>, const char*>> actions {
        { commands::reverseSample, "Reverse" }, { commands::fadeInSample, "Fade In" }, { commands::fadeOutSample, "Fade Out" },
        { commands::recenterSample, "Recenter" }, { commands::invertSample, "Invert" }, { commands::silenceSample, "Silence" },
        { commands::silenceSampleSelection, "Silence Range" },
    };
    select (30, 80);
    const auto before = sample();
    for (const auto& [action, name] : actions)
    {
        EXPECT_TRUE (action (context())) << name;
        EXPECT_EQ (history.getUndoName(), name);
        // Makes sure the action did something; otherwise the check after the undo would pass for
        // an action with no effect.
        EXPECT_NE (sample().frames, before.frames) << name;
        history.undo();
        EXPECT_EQ (sample(), before) << name;
    }
}

TEST_F (SampleEditFixture, UndoAfterTheSampleWasRemovedDoesNothing)
{
    EXPECT_TRUE (commands::invertSample (context()));
    // The history outlives the sample, so its command has to look the sample up again on each undo
    // and redo and do nothing when it is gone.
    song.instruments.clear();
    history.undo();
    history.redo();
    EXPECT_TRUE (song.instruments.empty());
}

TEST (SampleEditCommand, LengthMismatchRestoresOnlyLoopAndRoot)
{
    core::Song song;
    song.instruments.resize (1);
    core::Sample sample;
    sample.frames.assign (100, 0.5f);
    sample.loopType = 1;
    sample.loopEnd = 50;
    song.instruments[0].samples.push_back (sample);

    // Run directly, without a door or history. It saves the 50 values of the range, while the edit
    // also changes the root note and loop start.
    commands::SampleEditCommand command (song, 0, 0, [] (core::Sample& s)
    {
        s.rootNote = 40;
        s.loopStart = 5;
        return core::sampleSilence (s, 0, 50);
    }, "Silence", commands::SampleEditCommand::rangeValues, 0, 50);

    command.perform();
    ASSERT_TRUE (command.hasSucceeded());
    song.instruments[0].samples[0].frames.resize (30);       // shorter than the saved range
    command.undo();

    const auto& after = song.instruments[0].samples[0];
    // The 50 saved values do not fit into 30 frames, so the silence stays; the root note and loop
    // start still return to 60 and 0.
    EXPECT_EQ (after.frames[0], 0.0f);
    EXPECT_EQ (after.rootNote, 60);
    EXPECT_EQ (after.loopStart, 0u);
}

TEST_F (SampleEditFixture, AnEditTheDoorRefusesReportsNoChangeAndTellsNoOne)
{
    RefusingDoor refusing { song, history };
    const auto before = sample();
    select (10, 20);
    const std::vector<std::function<bool (const commands::SampleEditContext&)>> actions {
        commands::normalizeSample, commands::reverseSample, commands::silenceSampleSelection,
        commands::cropSampleToSelection, commands::cutSampleSelection, commands::pasteIntoSample
    };
    for (const auto& action : actions)
    {
        // Built by hand because context() always lends the ordinary door; the rest of the state is
        // the fixture's own.
        const commands::SampleEditContext refused { refusing, 0, 0, selection, clipboard.values, clipboard.channels,
                                                    [this] { ++edits; } };
        EXPECT_FALSE (action (refused));
    }
    EXPECT_EQ (sample(), before);
    EXPECT_EQ (edits, 0);
    EXPECT_EQ (history.getNumUndoEntries(), 0u);
}
} // namespace sample_edit_actions_test
