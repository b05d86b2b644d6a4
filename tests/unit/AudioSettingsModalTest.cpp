/*
 * Drives the audio settings dialog on a plain parent component and checks its layout, its ways of
 * closing, its release by an owner and its handling of an output that stopped. The closing and
 * child-layout tests share a harness that counts close callbacks, while the last two tests build
 * their own parts because they need an owning slot or a fake card. Button clicks, list choices and
 * device change notices arrive as posted messages, so a test has to pump messages between an
 * action and the check of its result. The look-and-feel has to outlive the components that use it,
 * which fixes the order of declarations and teardown.
 */
#include "FakeSoundCard.h"
#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/dialogs/AudioSettingsModal.h"
#include "ui/look/ModalSlot.h"
#include "ui/look/QuorLookAndFeel.h"

#include <gtest/gtest.h>

namespace audio_settings_modal_test
{
using namespace quornote;

namespace
{
const juce::Colour accentColour (0xFF3A7FBF);

struct Harness
{
    // Members are destroyed in reverse order, so the modal goes before the layer it sits in, and
    // the layer before the look-and-feel it points at.
    QuorLookAndFeel lnf;
    juce::AudioDeviceManager devices;
    juce::Component layer;
    std::unique_ptr<AudioSettingsModal> modal;
    int closes = 0;

    explicit Harness (int width = 920, int height = 667)
    {
        layer.setLookAndFeel (&lnf);
        layer.setSize (width, height);
        modal = std::make_unique<AudioSettingsModal> (devices, accentColour, FontSet {});
        // The callback keeps a pointer to this harness, which can't dangle through a copy or move
        // because the class allows neither.
        modal->onClose = [this] { ++closes; };
        layer.addAndMakeVisible (*modal);
        modal->setBounds (layer.getLocalBounds());
        // Being modal from the start is what lets the tests see a close as isCurrentlyModal
        // turning false.
        modal->enterModalState (true);
    }

    ~Harness()
    {
        // The modal goes first, so that taking the look-and-feel off the layer doesn't send a
        // look-and-feel change through it.
        modal.reset();
        layer.setLookAndFeel (nullptr);
    }

    // Calls the handler directly, so the result doesn't depend on which component has keyboard
    // focus.
    bool press (const juce::KeyPress& key)   { return modal->keyPressed (key); }
    void click (juce::Point<int> p)          { modal->mouseDown (testing_support::mouseAt (*modal, p)); }
};
} // namespace

TEST (AudioSettingsModal, LayoutAtEverySize)
{
    using R = juce::Rectangle<int>;
    struct Case { int w, h; R card, inner, button, selector; };
    // For 920x667 the card is 560x600, centred at (180, 33) since the spare 67 pixels halve to 33.
    // Its inner area is 22 smaller on each side, and the button's left edge is 202 + 516 - 110 =
    // 608. The selector starts 54 below the inner top and ends at 569, 12 above the button. At
    // 500x400 the card shrinks to leave a margin of 16. The last two cases are too small for the
    // contents: sizes stop at zero and never turn negative, and at 100x100 the top 54 use up all
    // 24 inner pixels, leaving the button no height.
    const Case cases[] = {
        { 920, 667, { 180, 33, 560, 600 }, { 202, 55, 516, 556 }, { 608, 581, 110, 30 }, { 202, 109, 516, 460 } },
        { 500, 400, { 16, 16, 468, 368 }, { 38, 38, 424, 324 }, { 352, 332, 110, 30 }, { 38, 92, 424, 228 } },
        { 2000, 1500, { 720, 450, 560, 600 }, { 742, 472, 516, 556 }, { 1148, 998, 110, 30 }, { 742, 526, 516, 460 } },
        { 100, 100, { 16, 16, 68, 68 }, { 38, 38, 24, 24 }, { 38, 62, 24, 0 }, { 38, 62, 24, 0 } },
        { 20, 10, { 10, 5, 0, 0 }, { 32, 27, 0, 0 }, { 32, 27, 0, 0 }, { 32, 27, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto l = AudioSettingsModal::computeLayout (c.w, c.h);
        EXPECT_EQ (l.card, c.card) << c.w << "x" << c.h;
        EXPECT_EQ (l.inner, c.inner) << c.w << "x" << c.h;
        EXPECT_EQ (l.closeButton, c.button) << c.w << "x" << c.h;
        EXPECT_EQ (l.selector, c.selector) << c.w << "x" << c.h;
    }
}

TEST (AudioSettingsModal, HoldsTheDeviceSelectorAndACloseButton)
{
    Harness h;
    auto& m = *h.modal;

    EXPECT_EQ (m.getCloseButton().getButtonText(), "Close");
    EXPECT_EQ (m.getCloseButton().getBounds(), juce::Rectangle<int> (608, 581, 110, 30));
    // The framework's selector fits its own height to what it shows; it starts where it should.
    EXPECT_EQ (m.getSelector().getPosition(), juce::Point<int> (202, 109));
    EXPECT_EQ (m.getSelector().getWidth(), 516);
    EXPECT_TRUE (m.getSelector().isVisible());
    EXPECT_TRUE (m.getWantsKeyboardFocus());
    // A click on the button must leave keyboard focus where it was, so that keys can still reach
    // the modal.
    EXPECT_FALSE (m.getCloseButton().getMouseClickGrabsKeyboardFocus());

    // Only the layer is resized here: the modal has to follow its parent and lay out its children
    // again by itself.
    h.layer.setSize (500, 400);
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (0, 0, 500, 400));
    EXPECT_EQ (m.getCloseButton().getBounds(), juce::Rectangle<int> (352, 332, 110, 30));
}

TEST (AudioSettingsModal, KeysCloseOnlyOnPlainEscape)
{
    Harness h;

    EXPECT_FALSE (h.press (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    // Undo and redo keys travel on: the editor keeps every key a dialog leaves from the song.
    EXPECT_FALSE (h.press (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (h.press (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (h.press (juce::KeyPress ('z', {}, 'z')));
    EXPECT_EQ (h.closes, 0);
    EXPECT_TRUE (h.modal->isCurrentlyModal());

    EXPECT_TRUE (h.press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (h.closes, 1);
    EXPECT_FALSE (h.modal->isCurrentlyModal());

    // A second Escape is still reported as used, though the dialog is already closed and the
    // callback must not run again.
    EXPECT_TRUE (h.press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (h.closes, 1);
}

TEST (AudioSettingsModal, BackdropClickOrCloseButtonClosesOnce)
{
    Harness h;

    // The card covers x from 180 to 739 and y from 33 to 632, so this point is inside and x = 179
    // misses by one pixel.
    h.click ({ 400, 300 });          // on the card
    EXPECT_EQ (h.closes, 0);
    h.click ({ 179, 300 });          // just left of it
    EXPECT_EQ (h.closes, 1);
    h.click ({ 5, 5 });
    h.modal->getCloseButton().triggerClick();
    // Without this the late click would not have been delivered yet, and the count would stay at 1
    // whatever the button did.
    testing_support::pumpMessages();
    EXPECT_EQ (h.closes, 1);

    Harness byButton;
    byButton.modal->getCloseButton().triggerClick();
    testing_support::pumpMessages();   // a button reports its click on the next message
    EXPECT_EQ (byButton.closes, 1);
}

TEST (AudioSettingsModal, ReleasedByItsOwnerAfterClosing)
{
    QuorLookAndFeel lnf;
    juce::AudioDeviceManager devices;
    juce::Component layer;
    layer.setLookAndFeel (&lnf);
    layer.setSize (920, 667);

    // The inner scope destroys the slot before the layer loses its look-and-feel.
    int released = 0;
    {
        ModalSlot<AudioSettingsModal> slot;
        slot.onReleased = [&] { ++released; };
        auto& m = slot.open (std::make_unique<AudioSettingsModal> (devices, accentColour, FontSet {}), layer);
        m.mouseDown (testing_support::mouseAt (m, { 5, 5 }));
        EXPECT_EQ (slot.get(), &m);   // never deleted inside its own close
        // The slot lets go of the modal during this call, so m must not be used after it.
        testing_support::pumpMessages();
        EXPECT_EQ (slot.get(), nullptr);
        EXPECT_EQ (released, 1);
    }
    layer.setLookAndFeel (nullptr);
}

namespace
{
/** The first child below the root of type T whose text the test names, depth first. */
template <typename T, typename Text>
T* findChild (juce::Component& root, Text&& textOf)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child); found != nullptr && textOf (*found))
            return found;
        // The callable is passed on as an lvalue, not forwarded, because the same one is used
        // again for the next siblings.
        if (auto* found = findChild<T> (*child, textOf))
            return found;
    }
    return nullptr;
}

/** The card's output list: the list the output's name shows in, open or marked. */
juce::ComboBox* outputList (AudioSettingsModal& modal, const juce::String& name)
{
    // Matching the start of the text finds both "card A" and "card A (not open)".
    return findChild<juce::ComboBox> (modal.getSelector(), [&name] (juce::ComboBox& box) { return box.getText().startsWith (name); });
}

juce::TextButton* testButton (AudioSettingsModal& modal)
{
    return findChild<juce::TextButton> (modal.getSelector(), [] (juce::TextButton& b) { return b.getButtonText() == "Test"; });
}

/** The warning the framework shows over everything, or null. */
juce::AlertWindow* openAlert()
{
    testing_support::pumpMessages();
    // The last test never makes the settings dialog itself modal, so it can't be mistaken for the
    // alert; any other modal component gives null through the cast.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}
} // namespace

TEST (AudioSettingsModal, AnOutputThatStoppedIsMarkedAndOpensAgainByItsNameOrTestOrSaysWhyNot)
{
    // The output stops while the card is open; QuorStation closes the dead device and keeps it
    // chosen. Then the user chooses it again from the list, or presses Test, with the card
    // taking it back or refusing.
    struct Case { const char* name; bool byTest; const char* refusal; };
    // Two ways of reopening times two answers from the card; an empty refusal means that the card
    // accepts.
    for (const auto& c : { Case { "chosen again", false, "" }, Case { "Test", true, "" },
                           Case { "chosen again, refused", false, "the card is unplugged" },
                           Case { "Test, refused", true, "the card is unplugged" } })
    {
        SCOPED_TRACE (c.name);
        // Declared before the device manager so that it outlives it.
        testing_support::FakeSoundCard card;
        QuorLookAndFeel lnf;
        juce::AudioDeviceManager devices;
        card.installIn (devices);
        ASSERT_NE (card.openDevice, nullptr);
        juce::Component layer;
        layer.setLookAndFeel (&lnf);
        layer.setSize (920, 667);
        AudioSettingsModal modal (devices, accentColour, FontSet {});
        layer.addAndMakeVisible (modal);
        modal.setBounds (layer.getLocalBounds());
        auto* list = outputList (modal, "card A");
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getText(), "card A");
        EXPECT_EQ (AudioSettingsModal::describeOutputNotOpen (devices), "");

        card.stop();
        devices.closeAudioDevice();
        // The notice is asynchronous: the list shows its mark only once the messages are pumped.
        devices.sendChangeMessage();
        testing_support::pumpMessages();

        EXPECT_EQ (list->getText(), "card A (not open)");
        EXPECT_EQ (list->getSelectedId(), 0) << "no item chosen: choosing card A is a change";
        EXPECT_EQ (AudioSettingsModal::describeOutputNotOpen (devices),
                   "The output \"card A\" is not open: choose it again, or press Test.");
        auto* test = testButton (modal);
        ASSERT_NE (test, nullptr);
        EXPECT_TRUE (test->isEnabled());

        // Set only now, so that the first opening succeeded and just the reopening is refused.
        card.refusal = c.refusal;
        // setSelectedId reports only a change of id. The marked text matches no item, so the id is
        // 0 and going to 1 counts; had it stayed 1, nothing would be sent.
        if (c.byTest)
            test->triggerClick();
        else
            list->setSelectedId (1);
        testing_support::pumpMessages();

        if (juce::String (c.refusal).isEmpty())
        {
            // One opening at installation and one now.
            EXPECT_EQ (card.opens, 2);
            ASSERT_NE (card.openDevice, nullptr);
            EXPECT_EQ (list->getText(), "card A");
            EXPECT_EQ (AudioSettingsModal::describeOutputNotOpen (devices), "");
            // Choosing the output again must open it silently; only Test may produce sound.
            EXPECT_EQ (card.playBlock() > 0.0f, c.byTest) << "Test plays its tone on the output it opened";
            EXPECT_EQ (openAlert(), nullptr);
        }
        else
        {
            EXPECT_EQ (card.openDevice, nullptr);
            auto* alert = openAlert();
            ASSERT_NE (alert, nullptr) << "the user is told why";
            EXPECT_TRUE (alert->getDescription().contains ("the card is unplugged")) << alert->getDescription();
            // The alert has to be gone before the later check that none is open.
            alert->exitModalState (0);
            testing_support::pumpMessages();
            // As after any choice the device refuses, none is chosen; once the card takes it
            // again, choosing it opens it.
            EXPECT_EQ (list->getSelectedId(), -1);
            // Unlike the marked state, where Test stayed enabled to reopen the output, there is
            // now no chosen output to test.
            EXPECT_FALSE (test->isEnabled());
            card.refusal = {};
            list->setSelectedId (1);
            testing_support::pumpMessages();
            // Still 2, because the refused attempt isn't counted: the first opening and this one.
            EXPECT_EQ (card.opens, 2);
            EXPECT_NE (card.openDevice, nullptr);
            EXPECT_EQ (openAlert(), nullptr);
        }
        // A failed ASSERT returns before this, and then the declaration order alone destroys the
        // layer ahead of the look-and-feel.
        layer.setLookAndFeel (nullptr);
    }
}
} // namespace audio_settings_modal_test
