// The one place that shows the value a wheel step just set: controls that edit with the wheel, and the
// grid's Alt+wheel edit, hand it their readout. The editor installs the display; nothing owns the instance.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ScrollDispatcher : public juce::MouseListener
{
public:
    static ScrollDispatcher& getInstance();

    /** Shows a readout near a point in screen coordinates; may be empty (then readouts are not shown). */
    std::function<void (const juce::String& text, juce::Point<int> screenPosition)> showReadout;

    /** Calls the display when one is installed and the text is not empty. */
    void displayReadout (const juce::String& text, juce::Point<int> screenPosition) const;

private:
    ScrollDispatcher() = default;
};
