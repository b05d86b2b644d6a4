// The editor's asynchronous openers of confirmations, prompts, list pickers and value pickers,
// and the keyboard focus they hand back to the grid.
#include "EditorHarness.h"

#include <gtest/gtest.h>

namespace editor_openers_test
{
using testing_support::EditorHarness;

namespace
{
// Counts direct children only; a match nested deeper is not found.
int countChildren (juce::Component& parent, const std::function<bool (juce::Component*)>& match)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        if (match (child))
            ++n;
    return n;
}

// Builds a picker request that starts at its minimum and has no callbacks; a test adds the ones it
// wants to watch.
PatternEditor::ValuePickerSpec valueSpec (int kind, int minimum, int maximum, bool offerClear)
{
    PatternEditor::ValuePickerSpec spec;
    spec.kind = kind;
    spec.title = "Value";
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.value = minimum;
    spec.anchor = { 10, 10, 20, 16 };
    spec.offerClear = offerClear;
    return spec;
}

// Writes each chip as label=value, with a star on the clearing chip, so that "Clear=0*" cannot be
// mistaken for a chip that merely sets 0, such as "Mute=0".
juce::StringArray chipLabels (const std::vector<quornote::ValuePicker::Chip>& chips)
{
    juce::StringArray labels;
    for (const auto& chip : chips)
        labels.add (chip.label + "=" + juce::String (chip.value) + (chip.isClear ? "*" : ""));
    return labels;
}
} // namespace

//============================================================================== modals
TEST (EditorOpeners, TwoConfirmationsInOneHandlerShowOnlyTheSecond)
{
    EditorHarness h;
    auto& e = h.open();
    juce::StringArray answers;
    // Both requests are made before the message loop runs again, so the second must replace the
    // first while neither has been built.
    e.openModalAsync ("First", "", false, {}, "OK", "Cancel", false, [&] (const juce::String&) { answers.add ("first"); });
    e.openModalAsync ("Second", "", false, {}, "OK", "Cancel", false, [&] (const juce::String&) { answers.add ("second"); });
    EXPECT_EQ (e.dialogHost().activeModal().get(), nullptr);      // nothing is built inside the asking call

    h.pump();
    ASSERT_NE (e.dialogHost().activeModal().get(), nullptr);
    // Counting the children of content shows that no first modal was left lying underneath the
    // active one.
    EXPECT_EQ (countChildren (inside (e).content, [] (auto* c) { return dynamic_cast<quornote::QuorModal*> (c) != nullptr; }), 1);

    e.dialogHost().activeModal().get()->confirm();
    h.pump();
    // The replaced request's callback is dropped, not called with an empty answer.
    EXPECT_EQ (answers, juce::StringArray ("second"));
    EXPECT_EQ (e.dialogHost().activeModal().get(), nullptr);
}

// A text field takes the focus even when the question is destructive; without a field, a
// destructive question starts on Cancel and a plain one on the confirm button. The window is on
// the desktop because keyboard focus needs a real peer.
TEST (EditorOpenersOnDesktop, ModalFocusGoesToTheFieldTheCancelOrTheConfirmButton)
{
    struct Case { bool field; bool destructive; int expected; };   // 0 field, 1 cancel, 2 confirm
    for (const auto& c : { Case { true, true, 0 }, Case { false, true, 1 }, Case { false, false, 2 } })
    {
        SCOPED_TRACE (juce::String (c.field ? "field " : "") + (c.destructive ? "destructive" : "plain"));
        EditorHarness h;
        auto& e = h.open();
        h.showOnDesktop();
        e.openModalAsync ("Title", "Message", c.field, "name", "OK", "Cancel", c.destructive, {});
        h.pump();

        auto* modal = e.dialogHost().activeModal().get();
        ASSERT_NE (modal, nullptr);
        // The casts give the three branches one common type, which the conditional operator needs.
        juce::Component* expected = c.expected == 0 ? static_cast<juce::Component*> (&modal->getTextField())
                                  : c.expected == 1 ? static_cast<juce::Component*> (&modal->getCancelButton())
                                                    : static_cast<juce::Component*> (&modal->getConfirmButton());
        // Focus may arrive some messages after the modal is built, so the loop is pumped until it
        // does; the check that follows reports the case where it never came.
        h.pumpUntil ([&] { return EditorHarness::focused() == expected; });
        EXPECT_EQ (EditorHarness::focused(), expected);

        // A resized window leaves the keys with the question, or gives them back to it.
        h.setSize (1000, 720);
        EXPECT_EQ (EditorHarness::focused(), expected);
        // The grid takes the keys away on purpose, and the next resize has to return them to the
        // open modal.
        inside (e).patternEditor.grabKeyboardFocus();
        h.setSize (920, 667);
        EXPECT_EQ (EditorHarness::focused(), expected);

        // Return on a destructive confirmation closes it without an answer.
        if (c.expected == 1)
        {
            bool answered = false;
            // Asked while the modal from above is still open, so this question takes its place.
            // The key then goes straight to the new modal, whatever holds the focus.
            e.openModalAsync ("Delete", "", false, {}, "Delete", "Cancel", true, [&] (const juce::String&) { answered = true; });
            h.pump();
            e.dialogHost().activeModal().get()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            h.pump();
            EXPECT_FALSE (answered);
            EXPECT_EQ (e.dialogHost().activeModal().get(), nullptr);
        }
    }
}

TEST (EditorOpenersOnDesktop, TheGridHasTheFocusAfterAModalCloses)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    e.openModalAsync ("Go To Line", "", true, "12", "Go", "Cancel", false, {});
    h.pump();
    ASSERT_NE (e.dialogHost().activeModal().get(), nullptr);
    // Waits for the focus to leave the grid first; otherwise the last check could pass without the
    // focus ever having moved.
    h.pumpUntil ([&] { return EditorHarness::focused() != &inside (e).patternEditor; });
    EXPECT_NE (EditorHarness::focused(), &inside (e).patternEditor);

    // Closes without confirming, so the focus must come back even when no answer was given.
    e.dialogHost().activeModal().get()->close();
    h.pump();
    EXPECT_EQ (e.dialogHost().activeModal().get(), nullptr);
    h.pumpUntil ([&] { return EditorHarness::focused() == &inside (e).patternEditor; });
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
}

// The strip's prompt passes no cancel text and the editor fills in "Cancel", while the grid's
// request carries its own text, here "Keep", which must reach the button unchanged.
TEST (EditorOpeners, StripPromptsGainCancelAndGridPromptsKeepTheirOwn)
{
    EditorHarness h;
    auto& e = h.open();
    // Both hooks are std::function members, and calling an empty one would throw, so the test
    // stops here if the editor did not set them.
    ASSERT_TRUE (inside (e).sequenceStrip->onTextPrompt);
    ASSERT_TRUE (inside (e).patternEditor.requestModal);

    EXPECT_TRUE (inside (e).sequenceStrip->onTextPrompt ("Halve the grid?", "", false, {}, "Halve", true, {}));
    h.pump();
    ASSERT_NE (e.dialogHost().activeModal().get(), nullptr);
    EXPECT_EQ (e.dialogHost().activeModal().get()->getCancelButton().getButtonText(), "Cancel");

    PatternEditor::QuorModalSpec spec;
    spec.title = "Clear pattern?";
    spec.cancelText = "Keep";
    // The strip's prompt is still open at this point, so the active modal read below is the one
    // that replaced it.
    EXPECT_TRUE (inside (e).patternEditor.requestModal (spec));
    h.pump();
    EXPECT_EQ (e.dialogHost().activeModal().get()->getCancelButton().getButtonText(), "Keep");
}

TEST (EditorOpeners, AModalOpenedFromAResultCallbackSurvives)
{
    EditorHarness h;
    auto& e = h.open();
    bool secondAnswered = false;
    // The callback opens the next modal while the first is still delivering its result, so closing
    // the first must not take the new one with it.
    e.openModalAsync ("Rename", "", true, "Bass", "OK", "Cancel", false, [&e, &secondAnswered] (const juce::String&)
    {
        e.openModalAsync ("Replace?", "", false, {}, "Replace", "Cancel", true, [&secondAnswered] (const juce::String&) { secondAnswered = true; });
    });
    h.pump();
    auto* first = e.dialogHost().activeModal().get();
    ASSERT_NE (first, nullptr);
    first->confirm();
    h.pump();

    auto* second = e.dialogHost().activeModal().get();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    // Confirming the second as well shows that it is live and still has its callback, not merely
    // present.
    second->confirm();
    h.pump();
    EXPECT_TRUE (secondAnswered);
}

// Three requests are waiting in the message queue when the editor is destroyed; pumping afterwards
// delivers them, and each must notice that its editor is gone.
TEST (EditorOpeners, ARequestPostedJustBeforeTheEditorDiesOpensNothing)
{
    EditorHarness h;
    auto& e = h.open();
    // Declared outside the editor's lifetime, so a late callback could still set it and be caught.
    bool called = false;
    e.openModalAsync ("Late", "", false, {}, "OK", "Cancel", false, [&] (const juce::String&) { called = true; });
    inside (e).openQuorPickerAsync ("Late", { { 1, "one", {}, false } }, [&] (int) { called = true; }, 0);
    inside (e).refocusPatternEditorAsync();
    h.close();
    h.pump();
    EXPECT_FALSE (called);
}

//============================================================================== list pickers
TEST (EditorOpenersOnDesktop, PickerOpensAtTheMouseInContentCoordinates)
{
    EditorHarness h;
    // At 150 % the editor's coordinates and its content's differ, so a missing conversion would
    // show in the anchor.
    h.processor.setUserZoomPercent (150);
    auto& e = h.open (1200, 900);
    h.showOnDesktop();

    // A point inside the editor in unscaled pixels: (300, 450) divided by 1.5 gives the anchor
    // (200, 300) expected below.
    const auto screen = e.getScreenPosition() + juce::Point<int> (300, 450);
    juce::Desktop::setMousePosition (screen);
    h.pump();
    // The position is read back because some displays refuse to move the pointer, and the anchor
    // would then be meaningless.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    if (mouse != screen)
        GTEST_SKIP() << "the display did not move the pointer";

    int picked = -1;
    inside (e).sequenceStrip->onShowPicker ("Pattern", { { 3, "03", {}, false }, { 7, "07", {}, false } }, [&] (int v) { picked = v; });
    h.pump();
    auto* picker = e.dialogHost().activePicker().get();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->anchor, juce::Point<int> (200, 300));
    // The picker component covers the whole content, and the anchor is a point within it.
    EXPECT_EQ (picker->getBounds(), inside (e).content.getLocalBounds());
    EXPECT_TRUE (picker->isGrid());

    picker->pickSelected();
    h.pump();
    // The callback receives the item's value, 3, not its index in the list.
    EXPECT_EQ (picked, 3);
    EXPECT_EQ (e.dialogHost().activePicker().get(), nullptr);
}

//============================================================================== value pickers
TEST (EditorOpeners, ValuePickerChipsFollowTheKind)
{
    struct Case { int kind, minimum, maximum; bool clear; const char* chips; };
    // Half is 20 of 64 and 40 of 127, not the arithmetic middle, so the table pins the exact
    // numbers. Where Clear is offered, the middle chip (Half or C) gives way to it and the row
    // stays at three. Kinds 2 and 3 have no preset chips of their own.
    const Case cases[] = {
        { 0, 0, 64, false, "Mute=0 Half=20 Full=64" },
        { 0, 0, 127, false, "Mute=0 Half=40 Full=127" },
        { 0, 0, 64, true, "Mute=0 Full=64 Clear=0*" },
        { 1, -64, 64, false, "L=-64 C=0 R=64" },
        { 1, -64, 64, true, "L=-64 R=64 Clear=0*" },
        { 2, 0, 255, true, "Clear=0*" },
        { 2, 0, 255, false, "" },
        { 3, 0, 16, false, "" },
    };
    // Needs no editor, since the chips are worked out from the request alone. A request without
    // chips joins to an empty string.
    for (const auto& c : cases)
        EXPECT_EQ (chipLabels (EditorInternals::valuePickerChips (valueSpec (c.kind, c.minimum, c.maximum, c.clear))).joinIntoString (" "),
                   juce::String (c.chips)) << c.kind << " " << c.maximum;
}

TEST (EditorOpenersOnDesktop, ValuePickerOpensBesideTheCellAndHandsFocusBack)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    int committed = -1;
    // The range 0 to 64 without Clear gives the three chips Mute, Half and Full that are counted
    // below.
    auto spec = valueSpec (0, 0, 64, false);
    spec.value = 32;
    spec.onCommit = [&] (int v) { committed = v; };
    ASSERT_TRUE (inside (e).patternEditor.requestValuePicker);
    EXPECT_TRUE (inside (e).patternEditor.requestValuePicker (spec));
    h.pump();

    auto* picker = inside (e).openValuePicker.getComponent();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getNumChips(), 3);
    h.pumpUntil ([&] { return EditorHarness::focused() == picker; });
    EXPECT_EQ (EditorHarness::focused(), picker);
    // A request of kind 0 outlines the callout in the volume text colour.
    EXPECT_EQ (inside (e).calloutLookAndFeel.outlineColour, e.findColour (quornote::QuorColourId::volumeText));

    // One step up from 32, so 33 is the value that must have been committed once the picker has
    // closed.
    picker->nudge (1);
    picker->close();
    h.pump();
    EXPECT_EQ (committed, 33);
    EXPECT_EQ (inside (e).openValuePicker.getComponent(), nullptr);
    h.pumpUntil ([&] { return EditorHarness::focused() == &inside (e).patternEditor; });
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
}

TEST (EditorOpenersOnDesktop, ClosingTheEditorWithAValuePickerOpenCallsNothing)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    int calls = 0;
    // Offers Clear as well, so that all three callbacks have a way to be called; they share one
    // counter.
    auto spec = valueSpec (1, -64, 64, true);
    spec.onChange = [&] (int) { ++calls; };
    spec.onCommit = [&] (int) { ++calls; };
    spec.onClear = [&] { ++calls; };
    inside (e).patternEditor.requestValuePicker (spec);
    h.pump();
    // Without a picker really open, a count of zero calls would prove nothing.
    ASSERT_NE (inside (e).openValuePicker.getComponent(), nullptr);

    // The editor goes away with the picker still open; this must not count as closing it with a
    // value, so no commit may follow, even from messages delivered later.
    h.close();
    h.pump();
    EXPECT_EQ (calls, 0);
}
} // namespace editor_openers_test
