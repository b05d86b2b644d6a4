#include "ui/pattern/GridScrollCache.h"

#include <cmath>

GridScrollCache::GridScrollCache (juce::Component& owner, std::function<std::optional<View>()> view)
    : component (owner), viewNow (std::move (view))
{
}

void GridScrollCache::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = component.getLocalBounds();
    const auto pictureBounds = (bounds.toFloat() * scale).getSmallestIntegerContainer().withZeroOrigin();

    if (image.isNull() || image.getBounds() != pictureBounds || scale != pictureScale)
    {
        image = juce::Image (component.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, pictureBounds.getWidth()),
                             juce::jmax (1, pictureBounds.getHeight()), ! component.isOpaque());
        pictureScale = scale;
        invalid = bounds;
        shown.reset();
    }

    if (! scrolledRegion.isEmpty())
    {
        if (! move (viewNow()))
            invalid.add (scrolledRegion);
        scrolledRegion.clear();
    }

    invalid.clipTo (bounds);
    lastPainted.swapWith (invalid);
    invalid.clear();   // what is asked while painting waits for the next frame
    if (! lastPainted.isEmpty())
    {
        juce::Graphics pictureGraphics (image);
        auto& context = pictureGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        context.clipToRectangleList (lastPainted);
        if (! component.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        component.paintEntireComponent (pictureGraphics, true);
    }
    shown = viewNow();

    g.setColour (juce::Colours::black.withAlpha (component.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                                 (float) bounds.getHeight() / (float) image.getHeight()),
                            false);
}

bool GridScrollCache::move (const std::optional<View>& now)
{
    const int whole = juce::roundToInt (pictureScale);
    if (whole < 1 || std::abs (pictureScale - (float) whole) > 0.001f || ! shown.has_value() || ! now.has_value()
        || now->area != shown->area || now->content != shown->content)
        return false;

    const auto area = now->area;
    const int dy = now->offset - shown->offset;   // the content went up by dy
    if (area.isEmpty() || std::abs (dy) >= area.getHeight())
        return false;

    if (dy != 0)
    {
        const int from = dy > 0 ? area.getY() + dy : area.getY();
        image.moveImageSection (area.getX() * whole, (from - dy) * whole, area.getX() * whole, from * whole,
                                area.getWidth() * whole, (area.getHeight() - std::abs (dy)) * whole);
    }

    const auto movedPart = [&] (const juce::Rectangle<int>& r) { return r.getIntersection (area).translated (0, -dy).getIntersection (area); };

    // A repaint asked since the last frame may mean the place before the move or after it: both.
    juce::RectangleList<int> toPaint (invalid);
    for (const auto& r : invalid)
        toPaint.add (movedPart (r));
    for (const auto& r : shown->fixed)
    {
        toPaint.add (r);
        toPaint.add (movedPart (r));
    }
    toPaint.add (now->fixed);
    toPaint.add (dy > 0 ? area.withTop (area.getBottom() - dy) : area.withHeight (-dy));

    juce::RectangleList<int> outside (scrolledRegion);
    outside.subtract (area);
    toPaint.add (outside);

    invalid.swapWith (toPaint);
    ++moves;
    return true;
}

bool GridScrollCache::invalidateAll()
{
    if (! showingOnly)
        invalid = component.getLocalBounds();
    return true;
}

bool GridScrollCache::invalidate (const juce::Rectangle<int>& area)
{
    if (! showingOnly)
        invalid.add (area);
    return true;
}

void GridScrollCache::releaseResources()
{
    image = {};
    shown.reset();
}

void GridScrollCache::scrolled (juce::Rectangle<int> region)
{
    region = region.getIntersection (component.getLocalBounds());
    if (region.isEmpty())
        return;
    scrolledRegion.add (region);

    // The window shows the region again; the picture is brought up to date when it paints.
    const juce::ScopedValueSetter<bool> onlyShow (showingOnly, true);
    component.repaint (region);
}
