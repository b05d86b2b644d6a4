// The shared wheel readout display.
#include "ui/look/ScrollDispatcher.h"

ScrollDispatcher& ScrollDispatcher::getInstance()
{
    // Built on the first call; later calls return the same object.
    static ScrollDispatcher instance;
    return instance;
}

void ScrollDispatcher::displayReadout (const juce::String& text, juce::Point<int> screenPosition) const
{
    // Calling an empty std::function would throw, hence the test.
    if (showReadout && text.isNotEmpty())
        showReadout (text, screenPosition);
}
