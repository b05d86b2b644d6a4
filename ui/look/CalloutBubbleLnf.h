// The bubble of the call-out boxes in which value pickers open. The editor owns one; each
// opener recolours it (fill = surface, outline = the picker's accent) just before opening.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class CalloutBubbleLnf : public juce::LookAndFeel_V4
{
public:
    juce::Colour fillColour    { 0xFF202228 };
    juce::Colour outlineColour { 0xFFFFA500 };
    juce::Colour shadowColour  { 0xFF000000 };

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;
};
} // namespace quornote
