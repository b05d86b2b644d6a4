// The "Set Effect" card: one tracker effect from a list and its parameter byte, set on one fader
// or on two nibble faders, handed to the requester's callback. Owned by the editor's slot.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/ModalScaffold.h"
#include "ui/look/PremiumFaderLnf.h"
#include "ui/pattern/EffectDescriptor.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

namespace quornote
{
/** Where the picker's rows sit for a component of the given size; rows that find no height left
    are empty. */
struct EffectPickerLayout
{
    juce::Rectangle<int> card, content, title, effectRow, parameterRow, secondParameterRow, description,
                         buttonRow;
    int labelWidth = 0;
};

EffectPickerLayout computeEffectPickerLayout (int width, int height, bool nibbleMode);

/** The readout of a parameter: "x:3  y:10   0x3A", Multi-Retrigger's volume and interval, or
    "128   0x80" for a single value. */
juce::String effectReadoutText (bool nibbleMode, int effectCode, int parameter);

class EffectPickerModal : public juce::Component
{
public:
    EffectPickerModal (std::vector<EffectDescriptor> list, int currentCode, int currentParam, juce::Colour accentColour,
                       const FontSet& f, std::function<void (int, int)> applyHandler);
    ~EffectPickerModal() override;

    std::function<void()> onClose;
    std::vector<EffectDescriptor> descriptors;
    juce::Colour accent;
    FontSet fonts;
    std::function<void (int code, int parameter)> onApply;
    bool closed = false;
    juce::String description;
    bool nibbleMode = false;
    juce::String hiNibbleLabel, loNibbleLabel;
    int parameter = 0;
    std::unique_ptr<PremiumFaderLnf> faderLook;
    juce::ComboBox effectBox;
    juce::Slider valueFader, hiNibbleFader, loNibbleFader;
    juce::Label valueReadout;
    juce::TextButton applyButton { "Apply" }, cancelButton { "Cancel" };

    /** Hands the selected code and parameter to onApply, then closes; an effect outside the list
        (nothing selected) closes without a call, so the target keeps its effect. */
    void apply();
    void close();
    bool isClosed() const noexcept { return closed; }
    void updateForSelection();
    void updateValueText();
    juce::Rectangle<int> getCardBounds() const;
    /** -1 for "(None - clear effect)", -2 when nothing is selected, else the effect code. */
    int getSelectedCode() const;

    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;
    void inputAttemptWhenModal() override {}

private:
    void setupFader (juce::Slider& fader, int maximum);
    const EffectDescriptor* findDescriptor (int code) const;

    ModalScaffold scaffold { *this, [this] { return getCardBounds(); }, [this] { close(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPickerModal)
};
} // namespace quornote
