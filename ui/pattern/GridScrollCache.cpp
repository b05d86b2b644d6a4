#include "ui/pattern/GridScrollCache.h"

#include "platform/desktop/DisplayScroll.h"
#include "platform/desktop/WindowPixels.h"
#include "ui/look/PartlyPaintedOverlay.h"

#include <cmath>
#include <utility>

GridScrollCache::GridScrollCache (juce::Component& owner, std::function<std::optional<View>()> view)
    : component (owner), viewNow (std::move (view))
{
}

void GridScrollCache::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = component.getLocalBounds();
    const auto pictureBounds = (bounds.toFloat() * scale).getSmallestIntegerContainer().withZeroOrigin();

    // What the window was asked to show for this frame; what is asked from here on is the next one's.
    const auto askedForFrame = std::exchange (asked, {});
    const auto planned = std::exchange (plannedDy, std::nullopt);

    if (image.isNull() || image.getBounds() != pictureBounds || scale != pictureScale)
    {
        const int w = juce::jmax (1, pictureBounds.getWidth()), h = juce::jmax (1, pictureBounds.getHeight());
        image = component.isOpaque() ? platform::windowPixels::makeOpaque (w, h) : juce::Image (juce::Image::ARGB, w, h, true);
        pictureScale = scale;
        invalid = bounds;
        outdated.clear();
        shown.reset();
    }

    juce::RectangleList<int> movedNotShown; // pixels the picture moved that the window did not
    juce::RectangleList<int> resend;        // what the window gets again at the next frame
    if (! scrolledRegion.isEmpty())
    {
        if (auto move = planMove (viewNow()))
        {
            const int whole = juce::roundToInt (pictureScale);
            const auto& area = move->area;
            const int dy = move->dy;
            invalid.swapWith (move->toPaint);
            ++moves;

            // The window was asked for what is painted only if its display moves the rest.
            bool displayed = false;
            const auto origin = planned == dy ? windowOrigin() : std::nullopt;
            if (origin.has_value() && platform::displayScroll::moveArea (*component.getPeer(), (area * whole) + *origin, dy * whole))
            {
                displayed = true;
                ++displayMoves;

                // A part of the window painted in this frame that the grid did not ask for (an
                // exposure the framework heard of) was copied as the display had it before.
                juce::RectangleList<int> unasked (area);
                unasked.subtract (askedForFrame);
                for (const auto& r : unasked)
                    if (g.clipRegionIntersects (r))
                        resend.add (r.getIntersection (g.getClipBounds()).translated (0, -dy).getIntersection (area));
            }

            if (dy != 0 && displayed)
            {
                // The window's pixels moved and the picture's did not: what the picture holds of the
                // rows is out of date until it is painted again, when the window next needs it.
                outdated.add (area);
            }
            else if (dy != 0)
            {
                const int from = dy > 0 ? area.getY() + dy : area.getY();
                image.moveImageSection (area.getX() * whole, (from - dy) * whole, area.getX() * whole, from * whole,
                                        area.getWidth() * whole, (area.getHeight() - std::abs (dy)) * whole);
                juce::RectangleList<int> outdatedRows (outdated);
                outdatedRows.clipTo (area);
                outdated.subtract (area);
                for (const auto& r : outdatedRows)
                    outdated.add (r.translated (0, -dy).getIntersection (area));
                movedNotShown.add (area);
            }
        }
        else
        {
            invalid.add (scrolledRegion);
        }
        scrolledRegion.clear();
    }

    invalid.clipTo (bounds);
    const auto changed = invalid;

    // Where the window gets the picture this frame, what of it is out of date is painted first; the
    // window shows that already, so it is not sent again. What the grid asked for is known exactly;
    // what else the window draws (an exposure, a repaint from above) is found by asking the context.
    juce::RectangleList<int> outdatedAsked (outdated), outdatedElsewhere (outdated);
    outdatedAsked.clipTo (askedForFrame);
    outdatedElsewhere.subtract (askedForFrame);
    for (const auto& r : outdatedAsked)
        if (g.clipRegionIntersects (r))
            invalid.add (r.getIntersection (g.getClipBounds()));
    for (const auto& r : outdatedElsewhere)
        addWhereClipped (g, r, invalid);

    lastPainted.swapWith (invalid);
    invalid.clear();
    outdated.subtract (lastPainted);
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

    // Whatever changed in the picture that the window was not asked for reaches it at the next frame.
    movedNotShown.add (changed);
    movedNotShown.subtract (askedForFrame);
    resend.add (movedNotShown);
    resend.clipTo (bounds);
    lastShown = askedForFrame;
    if (! resend.isEmpty())
        show (resend);
}

void GridScrollCache::addWhereClipped (const juce::Graphics& g, juce::Rectangle<int> r, juce::RectangleList<int>& list)
{
    // The context tells only whether an area meets its clip: halving the area down to a few rows
    // keeps what is added close to what the clip holds.
    if (! g.clipRegionIntersects (r))
        return;
    if (r.getHeight() <= 16)
    {
        list.add (r.getIntersection (g.getClipBounds()));
        return;
    }
    const int half = r.getHeight() / 2;
    addWhereClipped (g, r.withHeight (half), list);
    addWhereClipped (g, r.withTrimmedTop (half), list);
}

std::optional<GridScrollCache::Move> GridScrollCache::planMove (const std::optional<View>& now) const
{
    const int whole = juce::roundToInt (pictureScale);
    if (whole < 1 || std::abs (pictureScale - (float) whole) > 0.001f || ! shown.has_value() || ! now.has_value()
        || now->area != shown->area || now->content != shown->content)
        return std::nullopt;

    const auto area = now->area;
    const int dy = now->offset - shown->offset;   // the content went up by dy
    if (area.isEmpty() || std::abs (dy) >= area.getHeight())
        return std::nullopt;

    const auto movedPart = [&] (const juce::Rectangle<int>& r) { return r.getIntersection (area).translated (0, -dy).getIntersection (area); };
    Move move { area, dy, invalid };

    // A repaint asked since the last frame may mean the place before the move or after it: both.
    // So may what stays in place, and what lies over the grid (a child, a panel above it).
    for (const auto& r : invalid)
        move.toPaint.add (movedPart (r));
    for (const auto& r : shown->fixed)
    {
        move.toPaint.add (r);
        move.toPaint.add (movedPart (r));
    }
    move.toPaint.add (now->fixed);
    for (const auto& r : coveredFromAbove())
    {
        move.toPaint.add (r.getIntersection (area));   // elsewhere nothing moves under it
        move.toPaint.add (movedPart (r));
    }
    if (dy != 0)
    {
        // What came into view, widened to the rows it belongs to: a shape across a row (a bookmark's
        // dot) is painted whole, as when the grid is painted whole.
        auto cameIntoView = dy > 0 ? area.withTop (area.getBottom() - dy) : area.withHeight (-dy);
        if (const int rh = now->rowHeight; rh > 0)
        {
            const int phase = ((now->offset % rh) + rh) % rh;   // how far the area's top lies into its row
            const auto rowEdgeAtOrAbove = [&] (int y) { return area.getY() + ((y - area.getY() + phase) / rh) * rh - phase; };
            const int top = rowEdgeAtOrAbove (cameIntoView.getY());
            const int bottom = rowEdgeAtOrAbove (cameIntoView.getBottom() - 1) + rh;
            cameIntoView = cameIntoView.withTop (juce::jmax (top, area.getY())).withBottom (juce::jmin (bottom, area.getBottom()));
        }
        move.toPaint.add (cameIntoView);
    }

    juce::RectangleList<int> outside (scrolledRegion);
    outside.subtract (area);
    move.toPaint.add (outside);
    return move;
}

juce::RectangleList<int> GridScrollCache::coveredFromAbove() const
{
    juce::RectangleList<int> covered;
    for (auto* child : component.getChildren())
        if (child->isVisible())
        {
            const auto* overlay = dynamic_cast<const quornote::PartlyPaintedOverlay*> (child);
            covered.add (overlay != nullptr ? overlay->getPaintedArea() + child->getPosition() : child->getBounds());
        }
    for (const auto* c = &component; auto* parent = c->getParentComponent(); c = parent)
        for (int i = parent->getIndexOfChildComponent (c) + 1; i < parent->getNumChildComponents(); ++i)
            if (auto* above = parent->getChildComponent (i); above->isVisible())
            {
                const auto* overlay = dynamic_cast<const quornote::PartlyPaintedOverlay*> (above);
                const auto painted = overlay != nullptr ? overlay->getPaintedArea() : above->getLocalBounds();
                if (! painted.isEmpty())
                    covered.add (component.getLocalArea (above, painted));
            }
    covered.clipTo (component.getLocalBounds());
    return covered;
}

std::optional<juce::Point<int>> GridScrollCache::windowOrigin() const
{
    // The display moves whole pixels of the window: the component's pixels must be whole pixels of
    // the window's, at the picture's scale.
    auto* peer = component.getPeer();
    const int whole = juce::roundToInt (pictureScale);
    if (peer == nullptr || whole < 1 || std::abs (pictureScale - (float) whole) > 0.001f || ! platform::displayScroll::canMove (*peer))
        return std::nullopt;

    auto& top = peer->getComponent();
    if (top.isTransformed() || top.getWidth() <= 0)
        return std::nullopt;
    const auto topScale = (float) (peer->getPlatformScaleFactor() * peer->getBounds().getWidth() / top.getWidth());
    const auto origin = top.getLocalPoint (&component, juce::Point<float>()) * topScale;
    const auto unit = top.getLocalPoint (&component, juce::Point<float> (1.0f, 1.0f)) * topScale - origin;
    const auto rounded = origin.roundToInt();
    if (origin.getDistanceFrom (rounded.toFloat()) > 0.01f || std::abs (unit.x - (float) whole) > 0.01f
        || std::abs (unit.y - (float) whole) > 0.01f)
        return std::nullopt;
    return rounded;
}

bool GridScrollCache::invalidateAll()
{
    asked = component.getLocalBounds();
    if (! showingOnly)
        invalid = component.getLocalBounds();
    return true;
}

bool GridScrollCache::invalidate (const juce::Rectangle<int>& area)
{
    asked.add (area);
    if (showingOnly)
        return true;
    invalid.add (area);

    // A display move asked for makes the next frame paint this both before and after the move.
    if (plannedDy.has_value() && *plannedDy != 0 && shown.has_value())
    {
        const auto moved = area.getIntersection (shown->area).translated (0, -*plannedDy).getIntersection (shown->area);
        if (! moved.isEmpty())
            show (moved);
    }
    return true;
}

void GridScrollCache::releaseResources()
{
    image = {};
    outdated.clear();
    shown.reset();
}

void GridScrollCache::scrolled (juce::Rectangle<int> region)
{
    region = region.getIntersection (component.getLocalBounds());
    if (region.isEmpty())
        return;
    scrolledRegion.add (region);

    // Where the display will move what only scrolled, the window is asked only for what the frame
    // paints; elsewhere it shows the whole region again. The picture is brought up to date when it
    // paints.
    juce::RectangleList<int> toShow (region);
    plannedDy.reset();
    if (windowOrigin().has_value())
        if (auto move = planMove (viewNow()))
        {
            toShow = move->toPaint;
            plannedDy = move->dy;
        }
    show (toShow);
}

void GridScrollCache::show (const juce::RectangleList<int>& region)
{
    const juce::ScopedValueSetter<bool> onlyShow (showingOnly, true);
    for (const auto& r : region)
        component.repaint (r);
}
