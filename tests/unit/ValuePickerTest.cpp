/*
 * Checks the value picker by working its keys, chips, fader and readout directly, with callbacks
 * that write into a Calls record. Changes are reported as they happen, while the single commit
 * comes when the picker is destroyed, so the tests look at commits after reset(). Typed digits are
 * pending: readout and fader show them, but the value waits for Return or a step. Cancelling,
 * clearing or losing the owner withholds the commit. Messages have to be pumped where JUCE defers
 * work, as with triggered clicks and the closing of a call-out box.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/look/ValuePicker.h"

namespace value_picker_test
{
using namespace quornote;
using testing_support::mouseAt;
using testing_support::pumpMessages;

namespace
{
// The picker's callbacks hold references to this and still write to it during destruction, so
// declare it before the picker: locals are destroyed in reverse order.
struct Calls
{
    std::vector<int> changes, commits;
    int clears = 0, dismissals = 0;
};

// The change callback goes in through the constructor, while the three ending callbacks are plain
// members that a test can replace or remove before the picker ends.
std::unique_ptr<ValuePicker> makePicker (Calls& calls, int value, int minimum, int maximum, int defaultValue,
                                         int horizontal, int mode, std::vector<ValuePicker::Chip> chips = {},
                                         bool dbScale = false)
{
    auto picker = std::make_unique<ValuePicker> ("Volume", "Note volume", value, minimum, maximum, defaultValue,
                                                 juce::Colours::orange, FontSet {}, horizontal, mode, std::move (chips),
                                                 [&calls] (int v) { calls.changes.push_back (v); }, dbScale, false);
    picker->onCommit = [&calls] (int v) { calls.commits.push_back (v); };
    picker->onClear = [&calls] { ++calls.clears; };
    picker->onDismiss = [&calls] { ++calls.dismissals; };
    return picker;
}

// The third field marks a chip that clears instead of setting its number, so the 0 beside "Clear"
// is not a value to apply.
std::vector<ValuePicker::Chip> volumeChips (bool clearing)
{
    if (clearing)
        return { { "Mute", 0, false }, { "Full", 64, false }, { "Clear", 0, true } };
    return { { "Mute", 0, false }, { "Half", 20, false }, { "Full", 64, false } };
}

// Named keys leave ch at 0. Digits and signs pass their character as well, as a real key press
// carries both a code and a text character.
juce::KeyPress key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar ch = 0)
{
    return juce::KeyPress (code, mods, ch);
}
}

// The direction argument is 1 for a horizontal fader and 0 for a vertical one. The size is already
// set after construction, with no parent or layout call.
TEST (ValuePicker, SizeFollowsTheFaderDirection)
{
    Calls calls;
    auto horizontal = makePicker (calls, 10, 0, 64, 64, 1, 0);
    EXPECT_EQ (horizontal->getWidth(), 224);
    EXPECT_EQ (horizontal->getHeight(), 244);
    auto vertical = makePicker (calls, 10, 0, 64, 64, 0, 0);
    EXPECT_EQ (vertical->getWidth(), 130);
    EXPECT_EQ (vertical->getHeight(), 300);
    EXPECT_EQ (vertical->getFader().getSliderStyle(), juce::Slider::LinearVertical);
}

TEST (ValuePicker, VolumeChipsSetTheValue)
{
    Calls calls;
    auto picker = makePicker (calls, 40, 0, 64, 64, 1, 0, volumeChips (false));
    ASSERT_EQ (picker->getNumChips(), 3);
    EXPECT_EQ (picker->getChip (0).getButtonText(), "Mute");
    EXPECT_EQ (picker->getChip (1).getButtonText(), "Half");
    EXPECT_EQ (picker->getChip (2).getButtonText(), "Full");

    // triggerClick() posts the click as a message, so nothing changes until the pump runs. The
    // clicks then arrive in the order posted, giving 20, 0, 64.
    picker->getChip (1).triggerClick();
    picker->getChip (0).triggerClick();
    picker->getChip (2).triggerClick();
    pumpMessages();
    EXPECT_EQ (calls.changes, (std::vector<int> { 20, 0, 64 }));
    EXPECT_EQ (picker->getValue(), 64);

    // Destruction is what commits, and it passes on the last value only, not one entry per change.
    picker.reset();
    EXPECT_EQ (calls.commits, (std::vector<int> { 64 }));
    EXPECT_EQ (calls.dismissals, 1);
}

TEST (ValuePicker, ClearChipEndsInOnClear)
{
    Calls calls;
    auto picker = makePicker (calls, 40, 0, 64, 64, 1, 0, volumeChips (true));
    EXPECT_EQ (picker->getChip (2).getButtonText(), "Clear");
    picker->getChip (2).triggerClick();
    pumpMessages();
    picker.reset();
    // onClear takes the place of the commit, so the owner hears one or the other, while the
    // dismissal is reported as usual.
    EXPECT_EQ (calls.clears, 1);
    EXPECT_TRUE (calls.commits.empty());
    EXPECT_EQ (calls.dismissals, 1);

    Calls noClear;
    auto other = makePicker (noClear, 40, 0, 64, 64, 1, 0, volumeChips (true));
    // Without a clear handler the picker ends in an ordinary commit, and that carries the
    // untouched 40 rather than the chip's 0.
    other->onClear = nullptr;
    other->getChip (2).triggerClick();
    pumpMessages();
    other.reset();
    EXPECT_EQ (noClear.commits, (std::vector<int> { 40 }));
}

TEST (ValuePicker, ChipsShareTheRow)
{
    Calls calls;
    auto picker = makePicker (calls, 40, 0, 64, 64, 1, 0, volumeChips (false));
    // Three chips of 64 with gaps of 5 fill the width inside margins of 11: 3 * 64 + 2 * 5 = 202 =
    // 224 - 22. Each chip therefore starts 69 after the one before.
    EXPECT_EQ (picker->getChip (0).getBounds().getX(), 11);
    EXPECT_EQ (picker->getChip (1).getBounds().getX(), 80);
    EXPECT_EQ (picker->getChip (2).getBounds().getX(), 149);
    EXPECT_EQ (picker->getChip (2).getWidth(), 64);
    EXPECT_EQ (picker->getOkButton().getBounds().getBottom(), 244 - 11);
}

TEST (ValuePicker, DecibelReadout)
{
    Calls calls;
    auto picker = makePicker (calls, 64, 0, 64, 64, 0, 0, {}, true);
    // Decibels are relative to the maximum: 64 / 64 is 0 dB, and 32 / 64 below is 20 * log10
    // (0.5), about -6.02, shown to one decimal.
    EXPECT_EQ (picker->getValueText(), "0.0 dB");
    EXPECT_EQ (picker->getSecondaryLine(), "64 / 40 hex");
    picker->nudge (-32);
    EXPECT_EQ (picker->getValueText(), "-6.0 dB");
    // 32 - 100 stops at the minimum of 0, where the logarithm has no finite value, hence the
    // special text.
    picker->nudge (-100);
    EXPECT_EQ (picker->getValue(), 0);
    EXPECT_EQ (picker->getValueText(), "-inf dB");
    // A second argument of 0 gives the same text, even though the first is 5.
    EXPECT_EQ (ValuePicker::formatDecibels (5, 0), "-inf dB");
}

TEST (ValuePicker, DisplayModes)
{
    Calls calls;
    auto hex = makePicker (calls, 64, 0, 127, 0, 1, ValuePicker::decimalWithHex);
    EXPECT_EQ (hex->getValueText(), "64");
    EXPECT_EQ (hex->getSecondaryLine(), "40 hex");
    EXPECT_EQ (ValuePicker::toPaddedHex (5), "05");
    // Two digits are a least width and not a cut: 300 is 0x12c and keeps all three.
    EXPECT_EQ (ValuePicker::toPaddedHex (300), "12c");

    auto pan = makePicker (calls, -3, -32, 32, 0, 1, ValuePicker::pan);
    EXPECT_EQ (pan->getValueText(), "L 3");
    EXPECT_EQ (pan->getSecondaryLine(), "");
    // -3 + 3 lands on the centre, which has a text without a number. Elsewhere the sign picks the
    // letter and the number is the distance from the centre.
    pan->nudge (3);
    EXPECT_EQ (pan->getValueText(), "C");
    pan->nudge (5);
    EXPECT_EQ (pan->getValueText(), "R 5");

    auto withDefault = makePicker (calls, 4, 0, 10, 6, 1, ValuePicker::decimalWithDefault);
    EXPECT_EQ (withDefault->getSecondaryLine(), "default 6");
    // A default of 60 lies outside 0..10, so it is not offered in the second line.
    auto outside = makePicker (calls, 4, 0, 10, 60, 1, ValuePicker::decimalWithDefault);
    EXPECT_EQ (outside->getSecondaryLine(), "");
}

TEST (ValuePicker, KeysNudgeByStepsAndEnds)
{
    Calls calls;
    auto picker = makePicker (calls, 100, 0, 255, 0, 1, 0);
    // The big step follows the range: 255 units give 15, while the 20 units below give 2.
    EXPECT_EQ (picker->getBigStep(), 15);
    // This unnamed picker is destroyed at the end of the statement and commits its 1 into the
    // shared record, so commits cannot be compared in this test.
    EXPECT_EQ (makePicker (calls, 1, 0, 20, 0, 1, 0)->getBigStep(), 2);

    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::pageUpKey)));
    EXPECT_TRUE (picker->keyPressed (key ('+', juce::ModifierKeys::shiftModifier, '+')));
    EXPECT_TRUE (picker->keyPressed (key ('-', {}, '-')));
    // Up adds 1, Page Up the big step of 15, Shift with + another 15, and a plain - takes 1 away,
    // which makes 130.
    EXPECT_EQ (picker->getValue(), 100 + 1 + 15 + 15 - 1);
    // Returning false leaves the key to the parent components; Shift with an arrow is not one of
    // the picker's keys.
    EXPECT_FALSE (picker->keyPressed (key (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier)));

    // The earlier steps are dropped so that the comparison below sees the two Home presses alone.
    calls.changes.clear();
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::homeKey)));
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::homeKey)));
    EXPECT_EQ (calls.changes, (std::vector<int> { 0 })) << "Home at the minimum changes nothing";
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::endKey)));
    EXPECT_EQ (picker->getValue(), 255);

    EXPECT_TRUE (picker->keyPressed (key ('z', juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (picker->getValue(), 100) << "Ctrl+Z restores the start and stays open";
    EXPECT_FALSE (picker->keyPressed (key ('y', juce::ModifierKeys::ctrlModifier))) << "redo travels on to the editor, which keeps it";
    EXPECT_FALSE (picker->keyPressed (key ('q', {}, 'q')));
}

TEST (ValuePicker, EscapeRestoresTheStartAndCommitsNothing)
{
    Calls calls;
    auto picker = makePicker (calls, 30, 0, 64, 64, 1, 0);
    picker->nudge (1);
    picker->nudge (1);
    picker->nudge (1);
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::escapeKey)));
    // The nudges had reached 33. Going back is reported as a change too, so that whatever followed
    // the previews also returns to 30.
    EXPECT_EQ (calls.changes.back(), 30);
    picker.reset();
    EXPECT_TRUE (calls.commits.empty());
    // Cancelling withholds the commit but still counts as a dismissal, unlike the loss of the
    // owner, which silences both.
    EXPECT_EQ (calls.dismissals, 1);
}

TEST (ValuePicker, ReturnInsideACallOutBoxClosesAndCommitsOnce)
{
    Calls calls;
    juce::Component editor;
    editor.setSize (800, 600);
    auto picker = makePicker (calls, 10, 0, 64, 64, 1, 0);
    // The box takes ownership of the picker, so this plain pointer is the only handle left. It
    // dangles once the pump below has closed and deleted the box, so use it only before that.
    auto* raw = picker.get();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (picker), { 300, 300, 20, 20 }, &editor);
    juce::ignoreUnused (box);

    raw->nudge (5);
    EXPECT_TRUE (raw->keyPressed (key (juce::KeyPress::returnKey)));
    // The box goes away through messages, and the picker is destroyed with it; that brings the one
    // commit of 10 + 5.
    pumpMessages();
    EXPECT_EQ (calls.commits, (std::vector<int> { 15 }));
    EXPECT_EQ (calls.dismissals, 1);
    EXPECT_EQ (editor.getNumChildComponents(), 0);
}

TEST (ValuePicker, OwnersDestructionCommitsNothing)
{
    Calls calls;
    auto owner = std::make_unique<juce::Component>();
    auto picker = makePicker (calls, 10, 0, 64, 64, 1, 0);
    picker->setOwner (owner.get());
    picker->nudge (3);
    // The order matters: the owner goes first, so the picker finds it gone when it is destroyed
    // and reports neither commit nor dismissal.
    owner.reset();
    picker.reset();
    EXPECT_TRUE (calls.commits.empty());
    EXPECT_EQ (calls.dismissals, 0);

    Calls abandoned;
    auto other = makePicker (abandoned, 10, 0, 64, 64, 1, 0);
    other->nudge (1);
    // Gives up the commit of 11 by request, with no owner involved.
    other->abandon();
    other.reset();
    EXPECT_TRUE (abandoned.commits.empty());
}

TEST (ValuePicker, DraggingTheReadoutMovesByThreePixelsAStep)
{
    Calls calls;
    auto picker = makePicker (calls, 20, 0, 64, 64, 1, 0);
    const auto area = picker->getValueArea();
    picker->mouseDown (mouseAt (*picker, area.getCentre()));
    // 30 pixels at three a step are 10 steps, so 20 becomes 30.
    picker->mouseDrag (mouseAt (*picker, area.getCentre() + juce::Point<int> (30, 0)));
    EXPECT_EQ (picker->getValue(), 30);
    // With Shift a step takes ten pixels, and the distance still counts from the 20 held at
    // mouseDown, not from the current 30: 20 + 30 / 10 = 23.
    picker->mouseDrag (mouseAt (*picker, area.getCentre() + juce::Point<int> (30, 0), juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (picker->getValue(), 23);
    picker->mouseUp (mouseAt (*picker, area.getCentre()));
    // A double click on the readout goes to the default, 64 here.
    picker->mouseDoubleClick (mouseAt (*picker, area.getCentre()));
    EXPECT_EQ (picker->getValue(), 64);
}

TEST (ValuePicker, ATypedNumberIsHeldWithinTheRangeAndTheReadoutShowsWhatReturnSets)
{
    // Typed as the keys come (< is Backspace), then Return; the readout and the line below it
    // before Return, and the value Return sets.
    struct Case { int value, minimum, maximum, defaultValue; const char* typed; const char* readout; const char* line; int set; };
    // The "typed" line replaces the default line only when the number had to be held, so 75 and
    // 140 keep the default. Backspace works on the digits as typed: 1450 loses three to leave 1,
    // and 40 makes it 140. Digits after the ninth are accepted as key presses but not stored,
    // which keeps the number within an int.
    const Case cases[] = {
        { 120, 20, 999, 120, "5000", "999", "typed 5000, max 999", 999 },   // no digit dropped, held at the top
        { 120, 20, 999, 120, "0", "20", "typed 0, min 20", 20 },            // held at the bottom, and says so
        { 120, 20, 999, 120, "1450<<<40", "140", "default 120", 140 },
        { 120, 20, 999, 120, "99999999999", "999", "typed 999999999, max 999", 999 },
        { 120, 20, 999, 120, "0075", "75", "default 120", 75 },
        { 120, 20, 999, 120, "7<", "120", "default 120", 120 },            // nothing typed is left: the value stays
        { 100, 0, 1000, 100, "0", "0", "default 100", 0 },
        { 100, 0, 1000, 100, "250", "250", "default 100", 250 },
        { 100, 0, 1000, 100, "1001", "1000", "typed 1001, max 1000", 1000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum) + " typed " + c.typed);
        Calls calls;
        auto picker = makePicker (calls, c.value, c.minimum, c.maximum, c.defaultValue, 1, ValuePicker::decimalWithDefault);
        picker->setTakesTypedValue (true);
        for (const auto* p = c.typed; *p != 0; ++p)
            EXPECT_TRUE (picker->keyPressed (*p == '<' ? key (juce::KeyPress::backspaceKey) : key ((int) *p, {}, (juce::juce_wchar) *p)));

        EXPECT_EQ (picker->getValueText(), c.readout);
        EXPECT_EQ (picker->getSecondaryLine(), c.line);
        EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::returnKey)));
        EXPECT_EQ (picker->getValue(), c.set);
        EXPECT_EQ (picker->getValueText(), juce::String (c.set));
        picker.reset();
        // Return and the destruction together give one commit, and "7<" gives one as well although
        // the value stayed at 120.
        EXPECT_EQ (calls.commits, (std::vector<int> { c.set }));
    }
}

TEST (ValuePicker, AStepAfterTypedDigitsCountsFromTheNumberTheReadoutShows)
{
    // Opened at 145 in 20..999 (a big step of 61); typed as the keys come (< is Backspace), then
    // one key; the value and readout it leaves, which Return then sets.
    struct Case { const char* typed; juce::KeyPress then; int value; };
    // The step starts from the held number, not from the raw digits or the old 145: 200 + 61 =
    // 261, 200 - 61 = 139, and 0 is held at 20 before Up makes it 21. Home and End go to the ends
    // whatever was typed.
    const Case cases[] = {
        { "200", key (juce::KeyPress::upKey), 201 },
        { "200", key (juce::KeyPress::downKey), 199 },
        { "200", key (juce::KeyPress::pageUpKey), 261 },
        { "200", key (juce::KeyPress::pageDownKey), 139 },
        { "200", key ('+', {}, '+'), 201 },
        { "200", key ('-', {}, '-'), 199 },
        { "5000", key (juce::KeyPress::downKey), 998 },   // from the maximum the readout held it at
        { "0", key (juce::KeyPress::upKey), 21 },
        { "200", key (juce::KeyPress::homeKey), 20 },
        { "200", key (juce::KeyPress::endKey), 999 },
        { "2<", key (juce::KeyPress::upKey), 146 },       // nothing typed is left: from the value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed ") + c.typed + " then " + c.then.getTextDescription());
        Calls calls;
        auto picker = makePicker (calls, 145, 20, 999, 120, 1, ValuePicker::decimalWithDefault);
        picker->setTakesTypedValue (true);
        for (const auto* p = c.typed; *p != 0; ++p)
            picker->keyPressed (*p == '<' ? key (juce::KeyPress::backspaceKey) : key ((int) *p, {}, (juce::juce_wchar) *p));
        EXPECT_TRUE (picker->keyPressed (c.then));
        EXPECT_EQ (picker->getValue(), c.value);
        EXPECT_EQ (picker->getValueText(), juce::String (c.value));
        // The step uses up the digits. If they stayed, the Return below would set the typed number
        // again and undo the step.
        EXPECT_TRUE (picker->getTypedDigits().isEmpty());
        EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::returnKey)));
        picker.reset();
        EXPECT_EQ (calls.commits, (std::vector<int> { c.value }));
    }
}

TEST (ValuePicker, TheFaderStandsAtTheTypedNumberAndAWheelTurnCountsFromIt)
{
    // Opened at 145 in 20..999; 200 typed, then one notch of the wheel on the fader, either way.
    for (const float notch : { testing_support::linuxWheelNotch, -testing_support::linuxWheelNotch })
    {
        SCOPED_TRACE (notch);
        Calls calls;
        auto picker = makePicker (calls, 145, 20, 999, 120, 1, ValuePicker::decimalWithDefault);
        picker->setTakesTypedValue (true);
        // The temporary String lives until the loop ends, because the loop's range is bound to it
        // directly.
        for (const char c : juce::String ("200"))
            picker->keyPressed (key ((int) c, {}, (juce::juce_wchar) c));
        EXPECT_DOUBLE_EQ (picker->getFader().getValue(), 200.0) << "the thumb shows what the readout does";
        EXPECT_EQ (picker->getValue(), 145) << "nothing is set before Return";

        auto& fader = picker->getFader();
        // The slider works out the size of a notch itself, so the checks below bound the result
        // instead of naming it: 201 to 261 upward, 139 to 199 downward.
        fader.mouseWheelMove (mouseAt (fader, fader.getLocalBounds().getCentre()), testing_support::wheel (notch));
        EXPECT_TRUE (picker->getTypedDigits().isEmpty());
        const int stepped = picker->getValue();
        EXPECT_EQ (picker->getValueText(), juce::String (stepped));
        if (notch > 0)
            EXPECT_TRUE (stepped > 200 && stepped <= 200 + picker->getBigStep()) << stepped;
        else
            EXPECT_TRUE (stepped < 200 && stepped >= 200 - picker->getBigStep()) << stepped;

        // Backspace back to nothing typed puts the thumb back at the value.
        picker->keyPressed (key ('3', {}, '3'));
        // The 3 alone is below the minimum and is held at 20, so the thumb had left the value and
        // must be brought back.
        picker->keyPressed (key (juce::KeyPress::backspaceKey));
        EXPECT_DOUBLE_EQ (fader.getValue(), (double) stepped);
        EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::returnKey)));
        picker.reset();
        EXPECT_EQ (calls.commits, (std::vector<int> { stepped }));
    }

    // Typed and set with Return: the value is the typed one even though the thumb stood there.
    Calls calls;
    auto picker = makePicker (calls, 145, 20, 999, 120, 1, ValuePicker::decimalWithDefault);
    picker->setTakesTypedValue (true);
    for (const char c : juce::String ("300"))
        picker->keyPressed (key ((int) c, {}, (juce::juce_wchar) c));
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (picker->getValue(), 300);
    // A single entry shows that typing moves the thumb silently: its stops at 20, 30 and 300 are
    // not reported, only the value set by Return.
    EXPECT_EQ (calls.changes, (std::vector<int> { 300 }));
    // Escape after typing goes back to the value it opened with, thumb and all.
    for (const char c : juce::String ("50"))
        picker->keyPressed (key ((int) c, {}, (juce::juce_wchar) c));
    // With no box to close, the picker is still usable after Return. Cancelling drops the pending
    // 50 and also passes over the 300 already set, back to the opening value.
    picker->cancel();
    EXPECT_EQ (picker->getValue(), 145);
    EXPECT_DOUBLE_EQ (picker->getFader().getValue(), 145.0);
}

TEST (ValuePicker, AValueHeldWithinASpanStopsThereWhicheverWayItComes)
{
    // A loop start on a 1428 ms sound whose loop ends at 600 ms: the fader spans the sound, the
    // values it sets stop at 599.
    Calls calls;
    auto picker = makePicker (calls, 0, 0, 1428, 0, 1, ValuePicker::decimalWithDefault, { { "Half", 714, false } });
    picker->setTakesTypedValue (true);
    // Narrows what can be set and leaves the fader's own range alone, so the limits in force are
    // now 0 and 599 while the scale still runs to 1428.
    picker->holdWithin (0, 599);
    EXPECT_DOUBLE_EQ (picker->getFader().getMaximum(), 1428.0);

    for (const char c : juce::String ("1000"))
        picker->keyPressed (key ((int) c, {}, (juce::juce_wchar) c));
    EXPECT_EQ (picker->getValueText(), "599");
    EXPECT_EQ (picker->getSecondaryLine(), "typed 1000, max 599");
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (picker->getValue(), 599);
    // Already at the upper limit, so this press changes nothing and adds no entry to the list
    // compared below.
    EXPECT_TRUE (picker->keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (picker->getValue(), 599);

    picker->keyPressed (key (juce::KeyPress::homeKey));
    // Calling the handler directly takes effect at once, so no pump is needed here. The chip's 714
    // is held at 599.
    picker->getChip (0).onClick();
    EXPECT_EQ (picker->getValue(), 599) << "a chip past the span";
    picker->keyPressed (key (juce::KeyPress::homeKey));
    // The synchronous notification runs the picker's handler before setValue() returns, so value
    // and thumb can be checked straight away.
    picker->getFader().setValue (900.0, juce::sendNotificationSync);
    EXPECT_EQ (picker->getValue(), 599) << "the fader dragged past it";
    EXPECT_DOUBLE_EQ (picker->getFader().getValue(), 599.0) << "the thumb stops where the value does";
    picker->keyPressed (key (juce::KeyPress::homeKey));
    picker->keyPressed (key (juce::KeyPress::endKey));
    EXPECT_EQ (picker->getValue(), 599);
    // Home before each attempt makes the next arrival at 599 a real change. Putting the thumb back
    // from 900 adds no second entry.
    EXPECT_EQ (calls.changes, (std::vector<int> { 599, 0, 599, 0, 599, 0, 599 }));

    // A loop end after a start at 600 ms: held from 601 up.
    Calls later;
    auto end = makePicker (later, 1000, 0, 1428, 1000, 1, ValuePicker::decimalWithDefault);
    end->setTakesTypedValue (true);
    end->holdWithin (601, 1428);
    for (const char c : juce::String ("100"))
        end->keyPressed (key ((int) c, {}, (juce::juce_wchar) c));
    EXPECT_EQ (end->getValueText(), "601");
    EXPECT_EQ (end->getSecondaryLine(), "typed 100, min 601");
    // The 100 is still pending here; Home goes to the lower limit of 601, not to the fader's 0.
    end->keyPressed (key (juce::KeyPress::homeKey));
    EXPECT_EQ (end->getValue(), 601);

    // The value a picker opens with stays one it can set, so that Return alone changes nothing.
    Calls opened;
    auto held = makePicker (opened, 600, 0, 1428, 600, 1, ValuePicker::decimalWithDefault);
    held->holdWithin (0, 599);
    EXPECT_EQ (held->getValue(), 600);
    // An untouched picker commits as well, so a value moved by holdWithin() would reach the owner
    // as an edit nobody made.
    held.reset();
    EXPECT_EQ (opened.commits, (std::vector<int> { 600 }));
}

TEST (ValuePicker, WithoutTypingDigitsAreNotTaken)
{
    Calls calls;
    auto picker = makePicker (calls, 4, 0, 16, 1, 1, ValuePicker::decimalWithDefault);
    // Typing has to be switched on with setTakesTypedValue(). Without it the digit is declined,
    // free to travel on, and leaves no trace in the readout.
    EXPECT_FALSE (picker->keyPressed (key ('3', {}, '3')));
    EXPECT_EQ (picker->getValueText(), "4");
    EXPECT_TRUE (picker->getTypedDigits().isEmpty());
}
} // namespace value_picker_test
