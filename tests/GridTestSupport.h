// A pattern grid on a real processor for tests: the processor's song, playback state, snapshots and
// undo history, a look and feel, clocks the test moves by hand and a key state it sets.
#pragma once

#include "core/QuorNoteAudioProcessor.h"
#include "platform/KeyState.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/pattern/PatternEditor.h"

#include <gtest/gtest.h>

#include <set>

namespace testing_support
{
/** Keys the test holds down, and modifiers it holds. */
class FakeKeyState : public platform::KeyState
{
public:
    bool isKeyDown (int keyCode) override          { return down.count (keyCode) != 0; }
    platform::HeldModifiers getModifiers() override { return modifiers; }

    std::set<int> down;
    platform::HeldModifiers modifiers;
};

inline juce::KeyPress typed (juce::juce_wchar character, juce::ModifierKeys mods = {})
{
    return juce::KeyPress ((int) character, mods, character);
}

inline juce::KeyPress named (int keyCode, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (keyCode, mods, 0);
}

inline const juce::ModifierKeys shiftMod { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys ctrlMod { juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys altMod { juce::ModifierKeys::altModifier };

class GridFixture : public ::testing::Test
{
protected:
    GridFixture()
    {
        lnf.setTheme (quornote::makeThemeForIndex (1));
        grid = std::make_unique<PatternEditor> (processor.song, processor.playbackState, processor);
        grid->setLookAndFeel (&lnf);
        grid->stopTimer();   // the tests run the ticks themselves
        grid->millisecondClock = [this] { return clockMs; };
        grid->hiResClock = [this] { return hiResMs; };
        grid->showToast = [this] (const juce::String& text) { toasts.add (text); };
        grid->setSize (920, 400);
        grid->setVisible (true);   // an invisible component keeps its buffered image on repaint
    }

    ~GridFixture() override
    {
        if (grid != nullptr)   // a test may close the grid itself
            grid->setLookAndFeel (nullptr);
    }

    bool press (const juce::KeyPress& key) { return grid->keyPressed (key); }

    /** Types the characters as plain key presses; true when every one was used. */
    bool type (const juce::String& text)
    {
        bool used = true;
        for (auto c : text)
            used = press (typed (c)) && used;
        return used;
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            clockMs += 16;
            hiResMs += 16.0;
            grid->timerCallback();
        }
    }

    const core::NoteColumn& cell (int row, int column, int pattern = 0) const
    {
        return processor.song.patterns[(size_t) pattern].getCell (row, column);
    }

    void setPlaying (bool playing, int slot = 0, int row = 0)
    {
        processor.playbackState.playing.store (playing);
        processor.playbackState.sequenceSlot.store (slot);
        processor.playbackState.row.store (row);
    }

    std::string undoName() const { return processor.undoHistory.getUndoName(); }

    /** Steps on the undo history, counted by undoing them all and redoing them. */
    int undoSteps()
    {
        int steps = 0;
        while (processor.undoHistory.canUndo())
        {
            processor.undoHistory.undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            processor.undoHistory.redo();
        return steps;
    }

    QuorNoteAudioProcessor processor;
    quornote::QuorLookAndFeel lnf;
    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    std::uint32_t clockMs = 100000;
    double hiResMs = 100000.0;
    juce::StringArray toasts;
    std::unique_ptr<PatternEditor> grid;
};
} // namespace testing_support
