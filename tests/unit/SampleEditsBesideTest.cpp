// An edit of a long sample chosen from the command palette, on the desktop: it is worked out beside
// the window with the pill while keys keep moving the grid's cursor, and lands as one undo step
// that Ctrl+Z and Ctrl+Shift+Z take back and forth. Cancel in the pill, the sample changed or the
// song replaced meanwhile leave the song as they made it, saying why; another edit asked for
// meanwhile is refused, saying so. The work is held at a gate, so what the window does while it
// runs is seen however fast or slow the machine is; how long a key waits is measured by
// bench/SampleEditBench.
#include "EditorFileInternals.h"
#include "EditorHarness.h"
#include "DisplayInput.h"
#include "ProcessorInternals.h"
#include "Watchdog.h"
#include "WorkGate.h"
#include "edits/InstrumentCommands.h"
#include "engine/SampleOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace sample_edits_beside_test
{
using namespace testing_support;

namespace
{
/** A mono sample of 2^22 + 4096 frames of a ramp: 16 MB, long enough to be edited beside the window. */
core::Song songWithLongSample()
{
    auto song = makeDefaultSong();
    core::Sample sample;
    sample.name = "long";
    sample.channels = 1;
    std::vector<float> values ((std::size_t) (1 << 22) + 4096);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = (float) (i % 1000) / 2000.0f - 0.2f;
    sample.frames = std::move (values);
    sample.loopType = 1;
    sample.loopStart = 1000;
    sample.loopEnd = 3000;
    core::Instrument instrument;
    instrument.name = "long";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (instrument));
    return song;
}

struct SampleEditsBesideTheWindowOnDesktop : ::testing::Test
{
    SampleEditsBesideTheWindowOnDesktop()
    {
        h.processor.setWelcomeShown (true);
        h.open();
        EditorFileInternals (editor()).loader.beforeWork = [this] (quornote::BackgroundLoader::Kind, const formats::LoadWatch& watch)
        {
            gate.hold (watch);
        };
        h.showOnDesktop();
    }

    QuorNoteEditor& editor() { return *h.editor; }
    const core::Sample& longSample() { return h.processor.getSong().instruments.back().samples.at (0); }

    /** A fresh song holding the long sample, its instrument active and no history. */
    void startAgain()
    {
        h.processor.setSong (songWithLongSample(), false);
        h.processor.setActiveInstrument ((int) h.processor.getSong().instruments.size() - 1);
        editor().setStatusMessage ({});
        h.pump();
    }

    void chooseInPalette (const juce::String& title)
    {
        h.pressKey (juce::KeyPress ('p', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x10));
        h.pumpUntil ([this] { return editor().dialogHost().commandPalette().get() != nullptr
                                     && editor().dialogHost().commandPalette().get()->hasKeyboardFocus (true); });
        for (const auto c : title)
            h.pressKey (juce::KeyPress ((int) c, {}, c));
        h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        h.pumpUntil ([this] { return editor().dialogHost().commandPalette().get() == nullptr; });
    }

    /** Starts again and asks for the palette's command with the work held at the gate; the
        sample as it was. */
    core::Sample askHeld (const juce::String& title)
    {
        startAgain();
        auto original = longSample();
        gate.shut();
        chooseInPalette (title);
        return original;
    }

    /** Whether Down, pressed at the window, moves the grid's cursor a row. */
    bool keysAnswer()
    {
        auto& grid = inside (editor()).patternEditor;
        h.pumpUntil ([&grid] { return grid.hasKeyboardFocus (true); });
        const auto row = grid.getCursorRow();
        h.pressKey (juce::KeyPress (juce::KeyPress::downKey));
        return grid.getCursorRow() == row + 1;
    }

    // Before the editor: it outlives any job held at it.
    WorkGate gate;
    EditorHarness h;
};
} // namespace

TEST_F (SampleEditsBesideTheWindowOnDesktop, ALongSamplesEditRunsBesideTheWindowAndLandsAsOneStep)
{
    Watchdog watchdog (std::chrono::seconds (240), "the sample edits beside the window");
    auto& loader = EditorFileInternals (editor()).loader;
    auto& pill = EditorFileInternals (editor()).pill;

    const auto original = askHeld ("Reverse sample");
    auto reversed = original;
    ASSERT_TRUE (core::sampleReverse (reversed, -1, -1));
    ASSERT_TRUE (loader.isLoading()) << "the edit runs beside the window";
    EXPECT_TRUE (pill.isVisible());
    EXPECT_EQ (pill.getText(), "Editing long: Reverse");
    EXPECT_TRUE (pill.cancelButton.isShowing());
    EXPECT_TRUE (keysAnswer()) << "keys answer while it runs";
    EXPECT_EQ (longSample().frames.shared(), original.frames.shared()) << "nothing lands before it is made";
    EXPECT_FALSE (h.processor.canUndo());

    // One edit at a time: another asked for meanwhile would land first and leave this one out.
    chooseInPalette ("Normalize sample");
    EXPECT_EQ (editor().getStatusMessage(), "Reverse is still being made: a sample takes one edit at a time.");

    gate.open();
    ASSERT_TRUE (h.finishLoad());
    EXPECT_FALSE (pill.isVisible());
    EXPECT_EQ (longSample(), reversed) << "the edit made beside the window is the edit made at once";
    EXPECT_EQ (h.processor.getUndoName(), "Reverse");
    EXPECT_EQ (inside (h.processor).undoHistory.getNumUndoEntries(), 1u) << "one undo step";

    // Undo and redo take it back and forth, with the audio as it was and as it was made.
    h.pressKey (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0));
    EXPECT_EQ (longSample(), original);
    EXPECT_EQ (longSample().frames.shared(), original.frames.shared()) << "the audio kept for the undo, not a copy";
    h.pressKey (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 0));
    EXPECT_EQ (longSample(), reversed);
    EXPECT_EQ (h.processor.getUndoName(), "Reverse");
}

TEST_F (SampleEditsBesideTheWindowOnDesktop, WhatHappensMeanwhileDecidesWhetherItLands)
{
    Watchdog watchdog (std::chrono::seconds (240), "the sample edits beside the window");
    auto& loader = EditorFileInternals (editor()).loader;
    auto& pill = EditorFileInternals (editor()).pill;

    struct Meanwhile
    {
        const char* name;
        std::function<void()> act;
        bool lands;
        juce::String status;
    };
    const Meanwhile cases[] = {
        { "a note typed", [this] { h.pressKey (juce::KeyPress ('z', {}, 'z')); }, true, {} },
        { "Cancel clicked in the pill", [&pill] { clickOnDisplay (pill.cancelButton); }, false, {} },
        { "the loop set", [this]
          {
              h.processor.performBuilt ([] (core::Song& song)
              {
                  return std::make_unique<commands::SetSampleLoopCommand> (song, (int) song.instruments.size() - 1, 0, 1, 10, 20);
              });
          }, false, "Normalize was not made: the sample changed while it was being made." },
        // The window drops the edit once it has seen the new song, whose status line it clears.
        { "another song", [this]
          {
              h.processor.newSong();
              h.finishLoad();
          }, false, "Normalize was not made: another song came in while it was being made." },
    };
    for (const auto& c : cases)
    {
        const auto original = askHeld ("Normalize sample");
        auto normalized = original;
        ASSERT_TRUE (core::sampleNormalize (normalized, -1, -1));
        ASSERT_TRUE (loader.isLoading()) << c.name;
        c.act();
        gate.open();
        ASSERT_TRUE (h.finishLoad()) << c.name;
        h.pump();

        EXPECT_EQ (editor().getStatusMessage(), c.status) << c.name;
        if (std::string (c.name) == "another song")
            continue;
        if (c.lands)
        {
            EXPECT_EQ (longSample(), normalized) << c.name;
            EXPECT_EQ (h.processor.getUndoName(), "Normalize") << c.name;
        }
        else
        {
            EXPECT_EQ (longSample().frames.shared(), original.frames.shared()) << c.name << ": the audio is left as it was";
            EXPECT_NE (h.processor.getUndoName(), "Normalize") << c.name;
        }
    }
}

TEST_F (SampleEditsBesideTheWindowOnDesktop, AnEditOfPartOfALongSampleIsUndoneWithoutCopyingItsAudio)
{
    Watchdog watchdog (std::chrono::seconds (240), "the sample edits beside the window");
    struct Part
    {
        const char* title;
        const char* undoName;
        bool (*edit) (core::Sample&, int, int);
    };
    // The first half selected: the edit changes that half alone, and its undo puts back the audio
    // it began with, which it kept, rather than a copy of all of it with that half written in.
    const Part parts[] = {
        { "Reverse sample", "Reverse", core::sampleReverse },
        { "Fade in sample", "Fade In", core::sampleFadeIn },
        { "Silence selection", "Silence Range", core::sampleSilenceRange },
        { "Cut selection", "Cut", core::sampleSilence },
    };
    for (const auto& part : parts)
    {
        SCOPED_TRACE (part.title);
        startAgain();
        const auto half = (int) (longSample().frames.size() / 2);
        // The strip clears a selection once it shows another sample: it shows this one first.
        inside (editor()).waveformStrip.sampleChanged();
        h.processor.setSampleSelection (0, half);
        const auto original = longSample();
        auto edited = original;
        ASSERT_TRUE (part.edit (edited, 0, half));

        chooseInPalette (part.title);
        ASSERT_TRUE (h.finishLoad());
        h.pump();
        ASSERT_EQ (h.processor.getUndoName(), part.undoName) << editor().getStatusMessage();
        EXPECT_EQ (longSample(), edited);

        h.pressKey (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0));
        EXPECT_EQ (longSample(), original);
        EXPECT_EQ (longSample().frames.shared(), original.frames.shared()) << "the audio kept for the undo, not a copy";
        h.pressKey (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 0));
        EXPECT_EQ (longSample(), edited);
        EXPECT_EQ (h.processor.getUndoName(), part.undoName);
    }
}

TEST_F (SampleEditsBesideTheWindowOnDesktop, CancelAndAQuitAnswerAtOnceWhateverTheWorkIsDoing)
{
    Watchdog watchdog (std::chrono::seconds (240), "the sample edits beside the window");
    auto& loader = EditorFileInternals (editor()).loader;
    auto& pill = EditorFileInternals (editor()).pill;

    // Work that does not look at its stop, as the copy of a long sample's audio once did: it goes
    // on until the test lets it go, whatever Cancel says. The wait's bound only keeps a window
    // that waits for it from hanging the test.
    struct Hold
    {
        juce::WaitableEvent entered, letGo { true };
        std::atomic<bool> ended { false };
    };
    struct Stop
    {
        const char* name;
        std::function<void()> act;
    };
    const Stop stops[] = {
        { "Cancel clicked in the pill", [&pill] { clickOnDisplay (pill.cancelButton); } },
        { "the reads stopped for a quit", [this] { editor().stopReadsForQuit(); } },
    };
    for (const auto& stop : stops)
    {
        SCOPED_TRACE (stop.name);
        startAgain();
        const auto original = longSample();
        auto hold = std::make_shared<Hold>();
        loader.beforeWork = [hold] (quornote::BackgroundLoader::Kind, const formats::LoadWatch&)
        {
            hold->entered.signal();
            hold->letGo.wait (20000);
            hold->ended = true;
        };
        chooseInPalette ("Reverse sample");
        ASSERT_TRUE (loader.isLoading());
        ASSERT_TRUE (hold->entered.wait (60000));

        stop.act();
        EXPECT_FALSE (hold->ended) << "the window went on before the work ended";
        EXPECT_FALSE (loader.isLoading());
        EXPECT_FALSE (pill.isVisible());
        EXPECT_TRUE (keysAnswer()) << "keys answer while the work still runs";
        EXPECT_FALSE (hold->ended);

        // Let go, the work sees its stop and ends off the window's thread; nothing of it lands.
        hold->letGo.signal();
        inside (h.processor).releaser.waitUntilFreed();
        EXPECT_TRUE (hold->ended);
        h.pump();
        EXPECT_EQ (longSample().frames.shared(), original.frames.shared());
        EXPECT_FALSE (h.processor.canUndo());

        // A quit the musician then stays from leaves the sampler taking edits again.
        loader.beforeWork = nullptr;
        chooseInPalette ("Reverse sample");
        EXPECT_TRUE (loader.isLoading()) << "the next edit was refused as if the stopped one still ran";
        h.pumpUntil ([&loader] { return ! loader.isLoading(); });
        EXPECT_TRUE (h.processor.canUndo());
    }
}
} // namespace sample_edits_beside_test
