/*
 * Renders the blurred shadow into an image on each resize, so that painting only copies it. An
 * empty size drops the image, and paint then draws nothing.
 */
#include "SurfaceShadow.h"

namespace quornote
{
SurfaceShadow::SurfaceShadow (float radius) : cornerRadius (radius)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

void SurfaceShadow::resized()
{
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
    {
        shadowImage = {};
        return;
    }

    shadowImage = juce::Image (juce::Image::ARGB, W, H, true);

    // The margin of 12 holds the blur radius of 10 plus the downward offset of 2; a 224 x 124
    // component gets a 200 x 100 shape.
    const auto shape = juce::Rectangle<float> (12.0f, 12.0f, (float) juce::jmax (0, W - 24), (float) juce::jmax (0, H - 24));
    juce::Path path;
    if (cornerRadius > 0.0f)
        path.addRoundedRectangle (shape, cornerRadius);
    else
        path.addRectangle (shape);

    juce::Graphics g (shadowImage);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 166), 10, { 0, 2 }).drawForPath (g, path);
}

void SurfaceShadow::paint (juce::Graphics& g)
{
    if (shadowImage.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (shadowImage, 0, 0);
}
} // namespace quornote
