// The large fader of the value picker and the effect picker: groove, scale ticks or decibel
// marks, value bar, default marker and a shaded thumb. Each picker owns one.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace quornote
{
class PremiumFaderLnf : public juce::LookAndFeel_V4
{
public:
    juce::Colour accentColour     { 0xFFFFA500 };
    juce::Colour grooveColour     { 0xFF14161C };
    juce::Colour grooveEdgeColour { 0xFF3A3F4A };
    juce::Colour thumbColour      { 0xFF7A8088 };
    juce::Colour labelColour      { 0xFF9AA0AA };
    int defaultValue = 0;
    int minimum = 0;
    int maximum = 127;
    bool centreOrigin = false;
    bool decibelMarks = false;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

private:
    void drawHorizontal (juce::Graphics&, float x, float y, float w, float h, float sliderPos);
    void drawVertical (juce::Graphics&, float x, float y, float w, float h, juce::Slider&);
};

/** A fader look and feel with the pickers' starting colours and a 0..127 range. */
std::unique_ptr<PremiumFaderLnf> makePremiumFaderLnf();
} // namespace quornote
