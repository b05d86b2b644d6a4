// The on/off switch of the settings rows: a pill-shaped track with a round knob, right when on.
// Owned by its settings row.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class DocToggleSwitch : public juce::Component
{
public:
    DocToggleSwitch();

    std::function<void (bool)> onToggle;
    bool isOn = true;

    /** Shows a state; calls onToggle only when `notify` is set and the state changed. */
    void setOn (bool on, bool notify);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::MouseCursor getMouseCursor() override;
};
} // namespace quornote
