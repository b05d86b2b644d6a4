// The effect picker card: its selection and modes, readout, apply and close, layout and keys.
#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/dialogs/EffectPickerModal.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/pattern/EffectVocabulary.h"

#include <gtest/gtest.h>

namespace effect_picker_modal_test
{
using namespace quornote;

namespace
{
// One call of the picker's apply callback; the tests count the entries to see that applying fires
// once or not at all.
struct Applied { int code, parameter; };

/** The picker over a parent of the editor's size, with the editor's look. */
struct PickerRig
{
    // The parent gets its look and size before the picker joins it, because the picker finds its
    // colours through the parent and is laid out to the parent's bounds.
    explicit PickerRig (int code, int parameter, int width = 800, int height = 600)
    {
        parent.setLookAndFeel (&lnf);
        parent.setSize (width, height);
        picker = std::make_unique<EffectPickerModal> (buildEffectDescriptors(), code, parameter, juce::Colour (0xFFCC88FF),
                                                      FontSet {}, [this] (int c, int p) { applied.push_back ({ c, p }); });
        picker->onClose = [this] { ++closes; };
        parent.addAndMakeVisible (*picker);
        picker->setBounds (parent.getLocalBounds());
    }
    // The picker goes first, while the look it draws with is still set; the parent then lets go of
    // the look before the members are destroyed.
    ~PickerRig() { picker.reset(); parent.setLookAndFeel (nullptr); }

    bool press (int keyCode, juce::ModifierKeys mods = {}) { return picker->keyPressed (juce::KeyPress (keyCode, mods, 0)); }
    // Moves bounds into the card's own coordinates, so the layout tests do not depend on where the
    // card is centred in the window.
    juce::Rectangle<int> relative (const juce::Component& c) const
    {
        return c.getBounds() - picker->getCardBounds().getPosition();
    }

    QuorLookAndFeel lnf;
    juce::Component parent;
    std::unique_ptr<EffectPickerModal> picker;
    std::vector<Applied> applied;
    int closes = 0;
};
} // namespace

TEST (EffectPickerModal, NoEffectOpensOnTheClearItem)
{
    // Code -1 stands for a cell without an effect. The parameter 0x44 passed with it is dropped:
    // applying hands back 0.
    PickerRig rig (-1, 0x44);
    auto& p = *rig.picker;
    EXPECT_EQ (p.effectBox.getText(), "(None - clear effect)");
    EXPECT_FALSE (p.valueFader.isVisible());
    EXPECT_FALSE (p.hiNibbleFader.isVisible());
    EXPECT_FALSE (p.valueReadout.isVisible());
    EXPECT_EQ (p.description, "Clears the effect columns in the target cell(s).");
    // The 25 descriptors plus the item that clears.
    EXPECT_EQ (p.effectBox.getNumItems(), 26);

    // The posted click is delivered later by pumpMessages, so the direct apply runs first and
    // closes the picker. The late click must then find it closed and add neither a second call nor
    // a second close.
    p.applyButton.triggerClick();
    rig.picker->apply();   // the click is posted; a direct second apply must not add a call
    testing_support::pumpMessages();
    ASSERT_EQ (rig.applied.size(), 1u);
    EXPECT_EQ (rig.applied[0].code, -1);
    EXPECT_EQ (rig.applied[0].parameter, 0);
    EXPECT_EQ (rig.closes, 1);
}

TEST (EffectPickerModal, AnEffectOutsideTheListSelectsNothingAndApplyKeepsTheCell)
{
    // Codes the picker does not list. Selected code -2 (item id 0, JUCE's "nothing selected") is
    // kept apart from -1, which clears: Return closes the card without calling back, so the cell
    // keeps an effect the picker cannot show.
    for (int code : { 18, 19, 27, 28 })
    {
        SCOPED_TRACE (code);
        PickerRig rig (code, 0x10);
        EXPECT_EQ (rig.picker->effectBox.getSelectedId(), 0);
        EXPECT_EQ (rig.picker->getSelectedCode(), -2);
        EXPECT_FALSE (rig.picker->valueFader.isVisible());
        EXPECT_EQ (rig.picker->description, "Clears the effect columns in the target cell(s).");
        EXPECT_TRUE (rig.press (juce::KeyPress::returnKey));
        EXPECT_TRUE (rig.applied.empty());
        EXPECT_EQ (rig.closes, 1);
    }
}

TEST (EffectPickerModal, ReadoutsForNibblesRetriggerAndSingleValues)
{
    {
        // Code 0 splits its byte into two faders: 0x3A gives x = 3 and y = 10.
        PickerRig rig (0, 0x3A);
        EXPECT_TRUE (rig.picker->nibbleMode);
        EXPECT_EQ (rig.picker->valueReadout.getText(), "x:3  y:10   0x3A");
        EXPECT_TRUE (rig.picker->hiNibbleFader.isVisible());
        EXPECT_FALSE (rig.picker->valueFader.isVisible());
    }
    {
        // High nibble 4 picks the volume word "fade out -8" and low nibble 1 the interval, with
        // "line" in the singular.
        PickerRig rig (22, 0x41);
        EXPECT_EQ (rig.picker->valueReadout.getText(), "vol: fade out -8   every 1 line   0x41");
        EXPECT_EQ (rig.picker->hiNibbleLabel, "Vol Mode");
        // A synchronous notification runs the picker's change handling before the next line reads
        // the text; 0x41 becomes 0x43.
        rig.picker->loNibbleFader.setValue (3, juce::sendNotificationSync);   // a user's move
        EXPECT_EQ (rig.picker->valueReadout.getText(), "vol: fade out -8   every 3 lines   0x43");
    }
    {
        PickerRig rig (15, 128);
        EXPECT_FALSE (rig.picker->nibbleMode);
        EXPECT_EQ (rig.picker->valueReadout.getText(), "128   0x80");
    }
    // In single-value mode the first number, 3, leaves no trace in the text.
    EXPECT_EQ (effectReadoutText (false, 3, 5), "5   0x05");
}

TEST (EffectPickerModal, SwitchingToSetVolumeClampsTheParameter)
{
    // 0xC8 is 200, which fits the byte of code 0 but lies above the 127 that code 12 allows.
    PickerRig rig (0, 0xC8);
    // Item ids are the code plus 2, so -1 (clear) takes id 1 and id 0 stays free for no selection.
    rig.picker->effectBox.setSelectedId (12 + 2, juce::sendNotificationSync);
    EXPECT_FALSE (rig.picker->nibbleMode);
    EXPECT_EQ ((int) rig.picker->valueFader.getValue(), 127);
    EXPECT_EQ (rig.picker->faderLook->maximum, 127);
    rig.picker->apply();
    ASSERT_EQ (rig.applied.size(), 1u);
    EXPECT_EQ (rig.applied[0].code, 12);
    EXPECT_EQ (rig.applied[0].parameter, 127);
}

TEST (EffectPickerModal, RowsSitWhereTheCardSaysAtFullSize)
{
    // Offsets are from the card's corner. Rows span 90 to 450 of the 470 width: fader 228, gap 8
    // and readout 124 make 360. Downwards, 100 + 46 ends the fader row, the description takes 152
    // to 190, and the buttons 202 to 236, leaving 20 below.
    PickerRig rig (15, 0);
    auto& p = *rig.picker;
    EXPECT_EQ (p.getCardBounds().getWidth(), 470);
    EXPECT_EQ (p.getCardBounds().getHeight(), 256);
    EXPECT_EQ (rig.relative (p.effectBox), juce::Rectangle<int> (90, 58, 360, 30));
    EXPECT_EQ (rig.relative (p.valueFader), juce::Rectangle<int> (90, 100, 228, 46));
    EXPECT_EQ (rig.relative (p.valueReadout), juce::Rectangle<int> (326, 100, 124, 46));
    EXPECT_EQ (rig.relative (p.applyButton), juce::Rectangle<int> (342, 202, 108, 34));
    EXPECT_EQ (rig.relative (p.cancelButton), juce::Rectangle<int> (225, 202, 108, 34));
    const auto layout = computeEffectPickerLayout (800, 600, false);
    EXPECT_EQ (layout.description.getY() - layout.card.getY(), 152);
    EXPECT_EQ (layout.description.getBottom() - layout.card.getY(), 190);

    // A second fader row adds 46 + 12 = 58, so the height goes from 256 to 314, the description
    // from 152 to 210 and the buttons from 202 to 260.
    PickerRig nibbles (0, 0);
    auto& n = *nibbles.picker;
    EXPECT_EQ (n.getCardBounds().getHeight(), 314);
    EXPECT_EQ (nibbles.relative (n.hiNibbleFader), juce::Rectangle<int> (90, 100, 360, 46));
    EXPECT_EQ (nibbles.relative (n.loNibbleFader), juce::Rectangle<int> (90, 158, 228, 46));
    EXPECT_EQ (nibbles.relative (n.applyButton).getY(), 260);
    const auto nibbleLayout = computeEffectPickerLayout (800, 600, true);
    EXPECT_EQ (nibbleLayout.description.getY() - nibbleLayout.card.getY(), 210);
}

TEST (EffectPickerModal, ASmallWindowShrinksRowsFromTheTop)
{
    // Margins of 16 leave a card of 268 x 128, and 20 of padding on each side leaves 88 for
    // content. Rows take their height from the top until it runs out, so the lower ones end at 0
    // rather than overlapping.
    const auto layout = computeEffectPickerLayout (300, 160, false);
    EXPECT_EQ (layout.card, juce::Rectangle<int> (16, 16, 268, 128));
    EXPECT_EQ (layout.title.getHeight(), 26);
    EXPECT_EQ (layout.effectRow.getHeight(), 30);
    EXPECT_EQ (layout.parameterRow.getHeight(), 8);   // 88 high content: 26 + 12 + 30 + 12 + 8
    EXPECT_EQ (layout.description.getHeight(), 0);
    EXPECT_EQ (layout.buttonRow.getHeight(), 0);
    EXPECT_EQ (layout.labelWidth, 70);
}

TEST (EffectPickerModal, KeysAndClicksCloseOnlyAsTheyShould)
{
    PickerRig rig (15, 10);
    // False tells JUCE the key was not used, so it can travel on to the parent. Escape with a
    // modifier must not count as Escape.
    EXPECT_FALSE (rig.press (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (rig.closes, 0);
    EXPECT_FALSE (rig.press ('Z', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (rig.press ('Y', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (rig.press ('A'));
    EXPECT_EQ (rig.closes, 0);

    const auto card = rig.picker->getCardBounds();
    rig.picker->mouseDown (testing_support::mouseAt (*rig.picker, card.getCentre()));
    EXPECT_EQ (rig.closes, 0);
    // The card starts at (165, 172) in the 800 x 600 parent, so (2, 2) is well outside it.
    rig.picker->mouseDown (testing_support::mouseAt (*rig.picker, { 2, 2 }));
    EXPECT_EQ (rig.closes, 1);
    EXPECT_TRUE (rig.applied.empty());

    rig.picker->apply();
    // Return is still reported as used after closing, although it applies nothing.
    EXPECT_TRUE (rig.press (juce::KeyPress::returnKey));
    EXPECT_TRUE (rig.applied.empty()) << "nothing acts after closing";
    EXPECT_EQ (rig.closes, 1);
}

TEST (EffectPickerModal, TheFaderLookTakesTheThemeColours)
{
    PickerRig rig (15, 10);
    auto& p = *rig.picker;
    EXPECT_EQ (p.faderLook->accentColour, p.findColour (QuorColourId::effectText));
    EXPECT_EQ (p.faderLook->grooveColour, p.findColour (QuorColourId::background));
    EXPECT_EQ (p.faderLook->grooveEdgeColour, p.findColour (QuorColourId::outline));
    const auto surface = p.findColour (QuorColourId::surface);
    // The thumb keeps 5/7 of the surface colour's distance to white. A red of 45 is 210 away, 210
    // * 5 / 7 = 150, so the thumb's red is 105; multiplying before dividing matters in whole
    // numbers.
    EXPECT_EQ (p.faderLook->thumbColour.getRed(), 255 - (255 - surface.getRed()) * 5 / 7);
    EXPECT_EQ (p.valueReadout.findColour (juce::Label::textColourId), p.findColour (QuorColourId::effectText));
}
} // namespace effect_picker_modal_test
