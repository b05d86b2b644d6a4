// Synthetic mouse events for driving components headless through their public handlers, and a
// painter that renders a component into an image for looking at its pixels.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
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
} // namespace testing_support
