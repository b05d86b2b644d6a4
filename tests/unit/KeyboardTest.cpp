// The on-screen keyboard: its keys and their notes, presses, glissandi, the wheel, the pin and the
// close box; and the editor's wiring to the auditioner, the octave and the dismiss catcher.
#include "EditorHarness.h"
#include "GuiEvents.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/panels/QuorNoteKeyboard.h"

#include <gtest/gtest.h>

namespace keyboard_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;
using testing_support::wheel;

namespace
{
struct Keyboard : ::testing::Test
{
    QuorNoteKeyboard keyboard;
    std::vector<std::pair<bool, int>> notes;   // (on, note)

    void SetUp() override
    {
        keyboard.setSize (760, 150);
        keyboard.onNoteOn = [this] (int n) { notes.push_back ({ true, n }); };
        keyboard.onNoteOff = [this] (int n) { notes.push_back ({ false, n }); };
    }

    // Returns the position in keys, or -1 if no key has the caption. Callers use the result
    // unchecked, so the label must exist.
    int keyLabelled (const char* label) const
    {
        for (size_t i = 0; i < keyboard.keys.size(); ++i)
            if (juce::String (keyboard.keys[i].label) == label)
                return (int) i;
        return -1;
    }

    juce::Point<int> centreOf (const char* label) const
    {
        const auto& k = keyboard.keys[(size_t) keyLabelled (label)];
        // Low on the key, below the black keys for a white one.
        return { juce::roundToInt (k.x + k.width / 2), juce::roundToInt (k.y + k.height * (k.isBlack ? 0.5f : 0.85f)) };
    }
};
} // namespace

TEST_F (Keyboard, TwentyFiveKeysWithTheirCaptions)
{
    // White keys fill 0 to 14 and black ones follow from 15, so an index does not rise with pitch.
    ASSERT_EQ (keyboard.keys.size(), 25u);
    EXPECT_STREQ (keyboard.keys[0].label, "Z");
    EXPECT_STREQ (keyboard.keys[14].label, "I");
    EXPECT_TRUE (keyboard.keys[15].isBlack);
    EXPECT_STREQ (keyboard.keys[15].label, "S");
    // The white keys share 740 px, the 760 px less 10 px at each side, so each is 740 / 15 = 49.33
    // px wide and the second starts at 59.33. A black key takes 0.62 of that, about 30.6 px.
    EXPECT_FLOAT_EQ (keyboard.keys[1].x, 10.0f + 740.0f / 15.0f);
    EXPECT_FLOAT_EQ (keyboard.keys[15].width, 0.62f * 740.0f / 15.0f);

    keyboard.setSize (23, 45);
    EXPECT_TRUE (keyboard.keys.empty());
}

TEST_F (Keyboard, NotesFollowTheOctaveAndStopAt127)
{
    struct Case { int octave; const char* label; int note; };
    // A key's note is octave x 12 plus its semitone offset. In octave 9, Z gives 108, R (offset
    // 17) 125 and T (19) 127; 6 would be 128 and I 132, so both are held at 127.
    for (const auto c : { Case { 4, "Z", 48 }, Case { 4, "I", 72 }, Case { 9, "Z", 108 }, Case { 9, "R", 125 },
                          Case { 9, "T", 127 }, Case { 9, "6", 127 }, Case { 9, "I", 127 } })
    {
        SCOPED_TRACE (c.label);
        keyboard.setOctave (c.octave);
        EXPECT_EQ (keyboard.noteOf (keyLabelled (c.label)), c.note);
    }
    keyboard.setOctave (12);
    EXPECT_EQ (keyboard.octave, 9);
}

TEST_F (Keyboard, ABorderPressPlaysTheBlackKey)
{
    const auto& s = keyboard.keys[(size_t) keyLabelled ("S")];
    // S lies across the line where Z and X meet, at x = 59.33. A white key covers this point too,
    // so the lookup must favour the black one.
    const auto border = juce::Point<float> (keyboard.keys[1].x, s.y + 5.0f);   // the Z|X border
    EXPECT_EQ (keyboard.keyAt (border), keyLabelled ("S"));
    EXPECT_EQ (keyboard.keyAt ({ 5.0f, 60.0f }), -1);
}

TEST_F (Keyboard, AGlissandoAlternatesOnsAndOffs)
{
    int ups = 0;
    keyboard.onMouseUp = [&] { ++ups; };
    keyboard.mouseDown (mouseAt (keyboard, centreOf ("Z")));
    keyboard.mouseDrag (mouseAt (keyboard, centreOf ("S")));
    keyboard.mouseDrag (mouseAt (keyboard, centreOf ("X")));
    // The point (3, 3) is on no key, so leaving the keys ends note 50 at once. The release then
    // has no note left to end, yet onMouseUp still fires.
    keyboard.mouseDrag (mouseAt (keyboard, { 3, 3 }));
    keyboard.mouseUp (mouseAt (keyboard, { 3, 3 }));
    const std::vector<std::pair<bool, int>> expected { { true, 48 }, { false, 48 }, { true, 49 }, { false, 49 }, { true, 50 }, { false, 50 } };
    EXPECT_EQ (notes, expected);
    EXPECT_EQ (ups, 1);
}

TEST_F (Keyboard, ReleaseEndsTheNoteThePressStartedAfterAnOctaveChange)
{
    keyboard.mouseDown (mouseAt (keyboard, centreOf ("Z")));
    // In octave 5 the Z key means note 60. The release must still send the off for 48, or the note
    // that was started would keep sounding.
    keyboard.setOctave (5);
    keyboard.mouseUp (mouseAt (keyboard, centreOf ("Z")));
    const std::vector<std::pair<bool, int>> expected { { true, 48 }, { false, 48 } };
    EXPECT_EQ (notes, expected);
}

TEST_F (Keyboard, WheelStepsTheOctaveThroughTheOwnerAndCtrlWheelGoesToTheParent)
{
    std::vector<int> steps;
    keyboard.onOctaveStep = [&] (int d) { steps.push_back (d); };
    // The keyboard asks for a step by sign: 0.3 gives 1, -0.3 gives -1 and a zero delta nothing.
    // Its own octave stays 4 because the callback here does not call setOctave.
    keyboard.mouseWheelMove (mouseAt (keyboard, { 300, 80 }), wheel (0.3f));
    keyboard.mouseWheelMove (mouseAt (keyboard, { 300, 80 }), wheel (-0.3f));
    keyboard.mouseWheelMove (mouseAt (keyboard, { 300, 80 }), wheel (0.0f));
    EXPECT_EQ (steps, std::vector<int> ({ 1, -1 }));
    EXPECT_EQ (keyboard.octave, 4);

    struct Parent : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } parent;
    parent.addAndMakeVisible (keyboard);
    keyboard.mouseWheelMove (mouseAt (keyboard, { 300, 80 }, juce::ModifierKeys::ctrlModifier), wheel (0.3f));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (steps.size(), 2u);
    // The parent is local to this test while the keyboard belongs to the fixture and outlives it,
    // so the two are separated before the parent goes.
    parent.removeChildComponent (&keyboard);
}

TEST_F (Keyboard, PinTogglesAndCloseReports)
{
    std::vector<bool> pins;
    int closes = 0;
    keyboard.onKeepOpenChanged = [&] (bool on) { pins.push_back (on); };
    keyboard.onClose = [&] { ++closes; };
    // Both points fall on the pin, so the second press undoes the first. Neither these presses nor
    // the one on the close box may start a note.
    keyboard.mouseDown (mouseAt (keyboard, { 110, 20 }));
    keyboard.mouseDown (mouseAt (keyboard, { 150, 20 }));
    EXPECT_EQ (pins, std::vector<bool> ({ true, false }));
    keyboard.mouseDown (mouseAt (keyboard, { 760 - 18, 20 }));
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (notes.empty());
}

TEST_F (Keyboard, LitNotesOutsideTheRangeLightNothingUntilTheOctaveShowsThem)
{
    // Notes 200 and -1 must be ignored. 84 is valid but lies above the keys of octave 4, which
    // cover 48 to 72; its flag is kept because octave 5 reaches it, with 60 to 84.
    keyboard.setLitNote (200, true);
    keyboard.setLitNote (-1, true);
    keyboard.setLitNote (84, true);
    EXPECT_TRUE (keyboard.litNotes[84]);
    const auto image = testing_support::paintToImage (keyboard);   // paints without touching outside notes
    EXPECT_EQ (image.getWidth(), 760);
}

TEST_F (Keyboard, LettersOnLitKeysStandOutInEveryTheme)
{
    for (int theme = 0; theme < 4; ++theme)
        for (const char* label : { "Z", "S" })   // a white key and a black one
        {
            quornote::QuorLookAndFeel lnf;
            lnf.setTheme (quornote::makeThemeForIndex (theme));
            keyboard.setLookAndFeel (&lnf);
            keyboard.litNotes = {};
            const auto& k = keyboard.keys[(size_t) keyLabelled (label)];
            keyboard.setLitNote (keyboard.noteOf (keyLabelled (label)), true);

            const auto image = testing_support::paintToImage (keyboard);
            const auto box = juce::Rectangle<float> (k.x, k.y, k.width, k.height).toNearestInt();
            const auto letterArea = k.isBlack ? box.reduced (3) : box.withTop (box.getBottom() - 16).reduced (3, 1);
            const auto fill = image.getPixelAt (letterArea.getX(), letterArea.getY());
            EXPECT_GT (testing_support::strongestContrast (image, letterArea, fill), 0.35f)
                << quornote::getThemeName (theme) << " " << label;
            // The look-and-feel ends with this pass while the keyboard lives on, so the keyboard
            // must let go of it first.
            keyboard.setLookAndFeel (nullptr);
        }
}

//============================================================================== the editor
namespace
{
struct EditorKeyboard : ::testing::Test
{
    EditorHarness h;
    QuorNoteEditor* e = nullptr;
    void SetUp() override { e = &h.open (1200, 700); }
};
} // namespace

TEST_F (EditorKeyboard, CatcherShowsOnlyWhileTheKeyboardIsShownAndUnpinned)
{
    auto& kb = inside (*e).keyboard;
    inside (*e).chromeBar.onKeyboardToggle();
    EXPECT_TRUE (kb.isVisible());
    EXPECT_TRUE (inside (*e).chromeBar.keyboardButton.getToggleState());
    EXPECT_TRUE (inside (*e).keyboardDismissCatcher.isVisible());

    kb.mouseDown (mouseAt (kb, { 110, 20 }));   // the pin
    EXPECT_TRUE (kb.keepOpen);
    EXPECT_FALSE (inside (*e).keyboardDismissCatcher.isVisible());
    // Calls the handler directly, although the catcher is hidden, to show that a pinned keyboard
    // ignores it.
    inside (*e).keyboardDismissCatcher.onClick();
    EXPECT_TRUE (kb.isVisible());

    kb.mouseDown (mouseAt (kb, { 110, 20 }));
    EXPECT_TRUE (inside (*e).keyboardDismissCatcher.isVisible());
    inside (*e).keyboardDismissCatcher.onClick();
    EXPECT_FALSE (kb.isVisible());
    EXPECT_FALSE (inside (*e).keyboardDismissCatcher.isVisible());
}

TEST_F (EditorKeyboard, WheelStepsTheEditOctaveAndStopsAtNine)
{
    auto& kb = inside (*e).keyboard;
    inside (*e).patternEditor.setOctave (8);
    // The step must change the pattern editor's octave and the keyboard's together: 8 becomes 9,
    // and a further step stays at 9. At the low end, 0 stays 0.
    kb.onOctaveStep (1);
    EXPECT_EQ (inside (*e).patternEditor.getOctave(), 9);
    EXPECT_EQ (kb.octave, 9);
    kb.onOctaveStep (1);
    EXPECT_EQ (inside (*e).patternEditor.getOctave(), 9);
    inside (*e).patternEditor.setOctave (0);
    kb.onOctaveStep (-1);
    EXPECT_EQ (inside (*e).patternEditor.getOctave(), 0);
}

TEST_F (EditorKeyboard, KeysLightAsTheAuditionerPlaysThem)
{
    auto& kb = inside (*e).keyboard;
    // Nothing here calls setLitNote, so the editor's own handlers must light the key and put it
    // out again before each callback returns.
    kb.onNoteOn (60);
    EXPECT_TRUE (kb.litNotes[60]);
    kb.onNoteOff (60);
    EXPECT_FALSE (kb.litNotes[60]);
}
} // namespace keyboard_test
