/*
 * Paints a linear fader, choosing the horizontal or the vertical painter by slider style and
 * leaving other styles to the base class. Both painters work from back to front, with the thumb
 * last so that it covers the groove and the value bar. The horizontal one takes the thumb position
 * it is handed, while the vertical one derives it from the slider's value. The default marker and
 * the decibel marks use the public range fields, so their owner has to keep those equal to the
 * slider's own range.
 */
#include "PremiumFaderLnf.h"
#include "ColourTheme.h"

#include <cmath>

namespace quornote
{
std::unique_ptr<PremiumFaderLnf> makePremiumFaderLnf()
{
    return std::make_unique<PremiumFaderLnf>();
}

int PremiumFaderLnf::getSliderThumbRadius (juce::Slider&)
{
    return 9;
}

void PremiumFaderLnf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::LinearHorizontal)
        drawHorizontal (g, (float) x, (float) y, (float) width, (float) height, sliderPos);
    else if (style == juce::Slider::LinearVertical)
        drawVertical (g, (float) x, (float) y, (float) width, (float) height, slider);
    else
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

namespace
{
    void drawThumb (juce::Graphics& g, juce::Rectangle<float> body, bool horizontalGradient, juce::Colour thumb, juce::Colour accent)
    {
        // The cast selects the byte overload of withAlpha; the float overload expects an opacity
        // from 0 to 1.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x61));
        g.fillRoundedRectangle (body.translated (0.0f, 1.5f), 4.0f);

        const auto light = thumb.brighter (0.22f), dark = thumb.darker (0.32f);
        // The shading runs along the thumb's short side: left to right on the 15 x 30 thumb, top
        // to bottom on the 30 x 15 one.
        g.setGradientFill (horizontalGradient
                               ? juce::ColourGradient (light, body.getX(), 0.0f, dark, body.getRight(), 0.0f, false)
                               : juce::ColourGradient (light, 0.0f, body.getY(), dark, 0.0f, body.getBottom(), false));
        g.fillRoundedRectangle (body, 4.0f);

        g.setColour (accent);
        g.drawRoundedRectangle (body.reduced (0.5f), 4.0f, 1.5f);
    }
}

void PremiumFaderLnf::drawHorizontal (juce::Graphics& g, float x, float y, float w, float h, float sliderPos)
{
    const float l = x + 9.0f, r = x + w - 9.0f, d = r - l;
    const float c = y + h / 2.0f, top = c - 4.5f;

    g.setColour (atAlphaByte (grooveEdgeColour, 0x8C));
    const float tickLengths[] = { 7.0f, 5.0f, 9.0f, 5.0f, 7.0f };
    for (int i = 0; i < 5; ++i)
        g.fillRect (juce::Rectangle<float> (l + (float) i * d / 4.0f - 0.5f, top - 6.0f - tickLengths[i], 1.0f, tickLengths[i]));

    g.setColour (grooveColour);
    g.fillRoundedRectangle (l, top, juce::jmax (0.0f, d), 9.0f, 4.5f);
    g.setColour (grooveEdgeColour);
    g.drawRoundedRectangle (l + 0.5f, top + 0.5f, juce::jmax (0.0f, d - 1.0f), 8.0f, 4.5f, 1.0f);

    // Keeps the thumb's centre on the groove: with x = 0 and w = 200 the groove runs from 9 to
    // 191, so a position of 0 is drawn at 9. Below a width of 18, l exceeds r, and jmin and jmax
    // put the limits back in order.
    const float p = juce::jlimit (juce::jmin (l, r), juce::jmax (l, r), sliderPos);
    const float origin = centreOrigin ? (l + r) / 2.0f : l;
    g.setColour (atAlphaByte (accentColour, 0xF2));
    // With a centre origin of 100 and the thumb at 60, the bar starts at 60 and is 40 wide. The
    // 4.5 minimum keeps a stub visible when the thumb sits on the origin.
    g.fillRoundedRectangle (juce::jmin (p, origin), top, juce::jmax (std::abs (p - origin), 4.5f), 9.0f, 4.5f);

    if (minimum < maximum)
    {
        // Linear between the two fields, and guarded above against dividing by zero. A default of
        // 64 in 0..127 on a groove 182 long lands 91.7 from its left end.
        const float m = l + (float) (defaultValue - minimum) / (float) (maximum - minimum) * d;
        g.setColour (atAlphaByte (accentColour, 0xA6));
        g.fillRect (juce::Rectangle<float> (m - 1.0f, top + 9.0f + 4.0f, 2.0f, 6.0f));
    }

    const auto body = juce::Rectangle<float> (p - 7.5f, c - 15.0f, 15.0f, 30.0f);
    drawThumb (g, body, true, thumbColour, accentColour);
    g.setColour (atAlphaByte (accentColour, 0xD9));
    g.fillRect (juce::Rectangle<float> (body.getX() + 7.0f, body.getY() + 7.0f, 1.0f, 16.0f));
}

void PremiumFaderLnf::drawVertical (juce::Graphics& g, float x, float y, float w, float h, juce::Slider& slider)
{
    const float t = y + 9.0f, b = y + h - 9.0f, d = b - t;
    const float c = x + w / 2.0f, left = c - 4.5f;
    // The slider's own mapping is used, so a skewed scale is respected; y grows downwards, hence
    // the subtraction from the bottom below.
    const float q = (float) slider.valueToProportionOfLength (slider.getValue());
    const float v = b - q * d;

    if (! decibelMarks)
    {
        g.setColour (atAlphaByte (grooveEdgeColour, 0x8C));
        const float tickLengths[] = { 9.0f, 5.0f, 9.0f, 5.0f, 9.0f };
        for (int i = 0; i < 5; ++i)
            g.fillRect (juce::Rectangle<float> (left - 6.0f - tickLengths[i], b - (float) i * d / 4.0f - 0.5f, tickLengths[i], 1.0f));
    }
    else
    {
        g.setFont (juce::Font (9.5f));
        for (int dB : { 0, -6, -12, -24 })
        {
            // The maximum counts as 0 dB. With 127 the marks fall on 127, 64, 32 and 8, and each
            // is placed through the slider's mapping, level with the thumb at that value.
            const int value = juce::roundToInt (std::pow (10.0, dB / 20.0) * maximum);
            if (value < minimum || value > maximum)
                continue;

            const float markY = b - (float) slider.valueToProportionOfLength ((double) value) * d;
            const bool zero = dB == 0;
            const float length = zero ? 11.0f : 7.0f, thickness = zero ? 2.0f : 1.0f;
            const float tickLeft = left - 6.0f - length;

            g.setColour (zero ? atAlphaByte (accentColour, 0xE6) : atAlphaByte (grooveEdgeColour, 0xB2));
            g.fillRect (juce::Rectangle<float> (tickLeft, markY - thickness / 2.0f, length, thickness));

            g.setColour (zero ? accentColour : labelColour);
            g.drawText (juce::String (dB), juce::Rectangle<float> (tickLeft - 30.0f, markY - 7.0f, 28.0f, 14.0f),
                        juce::Justification::centredRight, false);
        }
    }

    g.setColour (grooveColour);
    g.fillRoundedRectangle (left, t, 9.0f, juce::jmax (0.0f, d), 4.5f);
    g.setColour (grooveEdgeColour);
    g.drawRoundedRectangle (left + 0.5f, t + 0.5f, 8.0f, juce::jmax (0.0f, d - 1.0f), 4.5f, 1.0f);

    g.setColour (atAlphaByte (accentColour, 0xF2));
    g.fillRoundedRectangle (left, v, 9.0f, juce::jmax (0.0f, b - v), 4.5f);

    if (minimum < maximum)
    {
        const float m = b - (float) (defaultValue - minimum) / (float) (maximum - minimum) * d;
        g.setColour (atAlphaByte (accentColour, 0xA6));
        g.fillRect (juce::Rectangle<float> (left + 9.0f + 4.0f, m - 1.0f, 6.0f, 2.0f));
    }

    const auto body = juce::Rectangle<float> (c - 15.0f, v - 7.5f, 30.0f, 15.0f);
    drawThumb (g, body, false, thumbColour, accentColour);
    g.setColour (atAlphaByte (accentColour, 0xD9));
    g.fillRect (juce::Rectangle<float> (body.getX() + 7.0f, body.getY() + 7.0f, 16.0f, 1.0f));
}
} // namespace quornote
