#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/dialogs/AudioSettingsModal.h"
#include "ui/look/ModalSlot.h"
#include "ui/look/QuorLookAndFeel.h"

#include <gtest/gtest.h>

using namespace quornote;

namespace
{
const juce::Colour accentColour (0xFF3A7FBF);

struct Harness
{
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
        modal->onClose = [this] { ++closes; };
        layer.addAndMakeVisible (*modal);
        modal->setBounds (layer.getLocalBounds());
        modal->enterModalState (true);
    }

    ~Harness()
    {
        modal.reset();
        layer.setLookAndFeel (nullptr);
    }

    bool press (const juce::KeyPress& key)   { return modal->keyPressed (key); }
    void click (juce::Point<int> p)          { modal->mouseDown (testing_support::mouseAt (*modal, p)); }
};
} // namespace

TEST (AudioSettingsModal, LayoutAtEverySize)
{
    using R = juce::Rectangle<int>;
    struct Case { int w, h; R card, inner, button, selector; };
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
    EXPECT_FALSE (m.getCloseButton().getMouseClickGrabsKeyboardFocus());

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

    EXPECT_TRUE (h.press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (h.closes, 1);
}

TEST (AudioSettingsModal, BackdropClickOrCloseButtonClosesOnce)
{
    Harness h;

    h.click ({ 400, 300 });          // on the card
    EXPECT_EQ (h.closes, 0);
    h.click ({ 179, 300 });          // just left of it
    EXPECT_EQ (h.closes, 1);
    h.click ({ 5, 5 });
    h.modal->getCloseButton().triggerClick();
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

    int released = 0;
    {
        ModalSlot<AudioSettingsModal> slot;
        slot.onReleased = [&] { ++released; };
        auto& m = slot.open (std::make_unique<AudioSettingsModal> (devices, accentColour, FontSet {}), layer);
        m.mouseDown (testing_support::mouseAt (m, { 5, 5 }));
        EXPECT_EQ (slot.get(), &m);   // never deleted inside its own close
        testing_support::pumpMessages();
        EXPECT_EQ (slot.get(), nullptr);
        EXPECT_EQ (released, 1);
    }
    layer.setLookAndFeel (nullptr);
}
