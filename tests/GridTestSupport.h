// A pattern grid on a real processor for tests: the processor's song, playback state, snapshots and
// undo history, a look and feel, clocks the test moves by hand and a key state it sets.
#pragma once

#include "core/QuorNoteAudioProcessor.h"
#include "platform/desktop/KeyState.h"
#include "GridInternals.h"
#include "ProcessorInternals.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/pattern/PatternEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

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
        grid = std::make_unique<PatternEditor> (inside (processor).song, processor.getPlaybackState(), processor, processor);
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
        return processor.getSong().patterns[(size_t) pattern].getCell (row, column);
    }

    void setPlaying (bool playing, int slot = 0, int row = 0)
    {
        processor.getPlaybackState().playing.store (playing);
        processor.getPlaybackState().sequenceSlot.store (slot);
        processor.getPlaybackState().row.store (row);
    }

    std::string undoName() const { return processor.getUndoName(); }

    /** Steps on the undo history, counted by undoing them all and redoing them. */
    int undoSteps()
    {
        int steps = 0;
        while (processor.canUndo())
        {
            processor.undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            processor.redo();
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

/** A song whose grid shows rows of every kind: notes with effects every third row of the first
    pattern, a key-off, bookmarks with and without a name, an Effects folded and a Folded track,
    and two more slots of 16 rows ("part 1", "part 2"), so that Cinema shows neighbours. */
inline void addRowsOfEveryKind (core::Song& song)
{
    auto& first = song.patterns[0];
    for (int row = 0; row < first.getNumRows(); row += 3)
        first.getCell (row, row % song.getTotalNoteColumns()) = { (std::uint8_t) (36 + row % 48), 1, 0x30, 0x0C, 0x20, 0x0A, 0x04 };
    first.getCell (5, 0) = { 254, 0, 255, 0, 0, 0, 0 };
    first.bookmarks[8] = "verse";
    first.bookmarks[12] = "";
    song.tracks[1].foldState = PatternEditor::foldEffects;
    song.tracks[2].foldState = PatternEditor::foldFolded;

    for (int n = 1; n <= 2; ++n)
    {
        const int p = song.addPattern (16);
        song.patterns[(size_t) p].name = "part " + std::to_string (n);
        song.patterns[(size_t) p].getCell (n, 0).note = (std::uint8_t) (50 + n);
        song.sequence.push_back (p);
    }
}

/** The component painted whole, without its buffered picture, at a pixel scale. */
inline juce::Image paintWholeAt (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

/** Equal, or a few steps apart in a channel: the smoothed corners of a badge round a little
    differently in a picture of its own, or drawn at another height, than in place. */
inline bool isSameShade (juce::Colour a, juce::Colour b)
{
    const auto near = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) <= 4; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue())
        && a.getAlpha() == b.getAlpha();
}
} // namespace testing_support
