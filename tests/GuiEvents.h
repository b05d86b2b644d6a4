// Synthetic mouse events for driving components headless through their public handlers, and a
// painter that renders a component into an image for looking at its pixels and their contrast.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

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

/** Stands in for a component's buffered picture to record what the component asks to repaint. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                            { asked.add (everything); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { asked.add (area); return false; }
    void releaseResources() override {}

    juce::Rectangle<int> everything;
    juce::RectangleList<int> asked;
};

/** The component painted whole, then, after `change`, painted again only where it asked to be
    repainted, as a window shows it; what it asked goes to `asked`. Compare with `paintToImage`. */
inline juce::Image paintOnlyWhatWasAsked (juce::Component& component, const std::function<void()>& change,
                                          juce::RectangleList<int>& asked)
{
    component.setVisible (true);   // an invisible component asks for nothing
    auto image = paintToImage (component);
    auto* recorder = new RepaintRecorder();
    recorder->everything = component.getLocalBounds();
    component.setCachedComponentImage (recorder);
    recorder->asked.clear();
    change();
    asked = recorder->asked;
    component.setCachedComponentImage (nullptr);

    for (const auto& r : asked)
        image.clear (r);
    juce::Graphics g (image);
    g.reduceClipRegion (asked);
    component.paintEntireComponent (g, false);
    return image;
}

/** The number of pixels of two images of one size that differ by more than `tolerance` in a channel. */
inline int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    const auto near = [tolerance] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) <= tolerance; };
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            differing += near (p.getRed(), q.getRed()) && near (p.getGreen(), q.getGreen()) && near (p.getBlue(), q.getBlue())
                                 && near (p.getAlpha(), q.getAlpha()) ? 0 : 1;
        }
    return differing;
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
