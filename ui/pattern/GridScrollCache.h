// The grid's buffered picture of itself, kept in place of the framework's buffering: a frame in
// which the rows only scrolled moves the picture's pixels and paints only what came into view and
// what stays in place over the rows. Where the display can move a window's pixels itself, the
// window is moved instead and sent only what was painted, and the picture's rows are left out of
// date until the window needs them again; elsewhere the window is sent the whole scrolled area.
// Installed and owned by the grid's component.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class GridScrollCache : public juce::CachedComponentImage
{
public:
    /** What the scrolling part of the component shows at a moment. */
    struct View
    {
        juce::Rectangle<int> area;        // the part that scrolls, in the component's coordinates
        int offset = 0;                   // how far its content has scrolled, in pixels, growing downwards
        std::vector<int> content;         // what it shows: when this changes, the area is painted again
        juce::RectangleList<int> fixed;   // what is drawn in place over it, painted again at every move
        int rowHeight = 0;                // what comes into view is painted in whole rows of this height
    };

    /** `viewNow` says what the component would show now, or nothing while something it draws over
        the rows (a drag, a bubble) forbids moving them. */
    GridScrollCache (juce::Component& owner, std::function<std::optional<View>()> viewNow);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** The content of `region` may have scrolled since the last frame: the next frame moves the
        pixels that only scrolled and paints the rest. Where they can't be moved exactly (no picture
        yet, a pixel scale that is not a whole number, what is shown changed), the region is
        painted again. */
    void scrolled (juce::Rectangle<int> region);

    /** What the last frame painted into the picture, in the component's coordinates. */
    const juce::RectangleList<int>& getLastPainted() const noexcept { return lastPainted; }

    /** What the window was asked to show again for the last frame, in the component's coordinates. */
    const juce::RectangleList<int>& getLastShown() const noexcept { return lastShown; }

    /** Frames that moved the picture instead of painting what scrolled. */
    std::int64_t moves = 0;

    /** Frames whose scrolled rows the display moved instead of being sent them. */
    std::int64_t displayMoves = 0;

private:
    /** A move of the picture: the scrolling area's content goes up by `dy`, and `toPaint` is
        painted after it. */
    struct Move
    {
        juce::Rectangle<int> area;
        int dy = 0;
        juce::RectangleList<int> toPaint;
    };

    std::optional<Move> planMove (const std::optional<View>& now) const;
    juce::RectangleList<int> coveredFromAbove() const;
    std::optional<juce::Point<int>> windowOrigin() const;
    void show (const juce::RectangleList<int>& region);
    /** Adds to `list` the part of `r` the context's clip covers, in bands of a few rows. */
    static void addWhereClipped (const juce::Graphics& g, juce::Rectangle<int> r, juce::RectangleList<int>& list);

    juce::Component& component;
    std::function<std::optional<View>()> viewNow;
    juce::Image image;
    float pictureScale = 0.0f;
    juce::RectangleList<int> invalid, scrolledRegion, lastPainted, asked, lastShown;
    juce::RectangleList<int> outdated;   // where the picture no longer shows what the window does
    std::optional<View> shown;    // what the picture shows of the scrolling part
    std::optional<int> plannedDy; // the move the window was asked to show by the display's copy
    bool showingOnly = false;

    JUCE_DECLARE_NON_COPYABLE (GridScrollCache)
};
