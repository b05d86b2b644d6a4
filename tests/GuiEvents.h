// Synthetic mouse events for driving components headless through their public handlers, and a
// painter that renders a component into an image for looking at its pixels and their contrast.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace testing_support
{
/** The buttons of a plain left click. */
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
/** The buttons of a plain right click. */
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position,
                                  juce::ModifierKeys mods = {}, int clicks = 1, bool moved = false,
                                  juce::Point<int> downPosition = { -1, -1 })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto down = downPosition.x < 0 ? position : downPosition;
    return juce::MouseEvent (source, position.toFloat(), mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, down.toFloat(), now, clicks, moved);
}

/** What JUCE reports on Linux for one notch of a mouse wheel. */
constexpr float linuxWheelNotch = 50.0f / 256.0f;

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}
/** The component and its children painted into a transparent image of its size. */
inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** How far the brightest or darkest pixel of an area stands from the ground colour, in perceived
    brightness 0..1: text in the area reads when this is large. */
inline float strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    const auto brightness = [] (juce::Colour c)
    {
        return std::sqrt (0.241f * c.getFloatRed() * c.getFloatRed() + 0.691f * c.getFloatGreen() * c.getFloatGreen()
                          + 0.068f * c.getFloatBlue() * c.getFloatBlue());
    };
    float most = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = juce::jmax (most, std::abs (brightness (image.getPixelAt (x, y)) - brightness (ground)));
    return most;
}
} // namespace testing_support
