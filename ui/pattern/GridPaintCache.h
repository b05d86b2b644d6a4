// What the grid's painting keeps from one frame to the next: its rows as pictures and its buffered
// picture of itself, with the rules for when they may be used and when they go. Owned by PatternEditor,
// which paints the rows and describes what they show; it knows nothing of songs or cursors.
#pragma once

#include "platform/desktop/WindowPixels.h"
#include "ui/pattern/GridRowPictures.h"
#include "ui/pattern/GridScrollCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

class GridPaintCache
{
public:
    //============================================================================== The buffered picture
    /** Gives the grid its buffered picture, which moves what only scrolled; `viewNow` says what the
        rows show at a moment (see GridScrollCache). The grid owns the picture from then on. */
    void installScrollPicture (juce::Component& grid, std::function<std::optional<GridScrollCache::View>()> viewNow)
    {
        scrollPicture = new GridScrollCache (grid, std::move (viewNow));
        grid.setCachedComponentImage (scrollPicture);
    }

    /** The rows in `region` may have scrolled: the next frame moves what it can. False when the grid
        has no picture of its own, and the region must be painted again. */
    bool scrolled (juce::Rectangle<int> region)
    {
        if (scrollPicture == nullptr)
            return false;
        scrollPicture->scrolled (region);
        return true;
    }

    /** The buffered picture, for its figures; nullptr before it is installed. */
    const GridScrollCache* getScrollPicture() const noexcept { return scrollPicture; }

    //============================================================================== Row pictures
    /** Starts a frame painted at the context's physical pixel scale. Rows come from pictures only at
        whole scales, where a copy lands exactly where the row would be drawn; then `layoutNow` says
        what every row shows besides its own cells, and a changed layout drops every picture. */
    template <typename LayoutNow>
    void beginFrame (float physicalScale, LayoutNow&& layoutNow)
    {
        const int wholeScale = juce::roundToInt (physicalScale);
        pictureScale = keepsRowPictures && wholeScale >= 1 && std::abs (physicalScale - (float) wholeScale) < 0.001f ? wholeScale : 0;
        coveredByRows.clear();
        if (pictureScale > 0)
        {
            GridRowPictures::Layout layout = layoutNow();
            layout.scale = (float) pictureScale;
            rowPictures.beginFrame (layout);
        }
    }

    /** Ends the frame: keeps the pictures of about four screens of rows, forgetting the oldest. */
    void endFrame (int visibleRows)
    {
        if (pictureScale > 0)
            rowPictures.endFrame ((std::size_t) (4 * (visibleRows + 2)));
    }

    /** Whether this frame's rows may come from pictures. */
    bool picturesRows() const noexcept { return pictureScale > 0; }

    /** Draws a row `width` x `rowHeight` at y from its picture, painting the picture first with
        `paintRow` (a function of a graphics context at the row's origin) when none shows its content. */
    template <typename PaintRow>
    void drawRow (juce::Graphics& g, int y, const GridRowPictures::Key& key, const GridRowPictures::Content& content,
                  int width, int rowHeight, PaintRow&& paintRow)
    {
        const auto* picture = rowPictures.find (key, content);
        if (picture == nullptr)
        {
            auto made = platform::windowPixels::makeOpaque (width * pictureScale, rowHeight * pictureScale);
            {
                juce::Graphics pg (made);
                pg.addTransform (juce::AffineTransform::scale ((float) pictureScale));
                paintRow (pg);
            }
            picture = &rowPictures.keep (key, content, std::move (made));
        }

        drawPicture (g, *picture, y);
    }

    /** Draws a row that is not kept (the cursor's row, a selected one) as a kept one is drawn: painted
        with `paintRow` at its own origin, so that its shapes cover the same pixels wherever it stands. */
    template <typename PaintRow>
    void drawUnkeptRow (juce::Graphics& g, int y, int width, int rowHeight, PaintRow&& paintRow)
    {
        const int w = width * pictureScale, h = rowHeight * pictureScale;
        if (unkeptRow.getWidth() != w || unkeptRow.getHeight() != h)
            unkeptRow = platform::windowPixels::makeOpaque (w, h);
        {
            juce::Graphics pg (unkeptRow);
            pg.addTransform (juce::AffineTransform::scale ((float) pictureScale));
            paintRow (pg);
        }
        drawPicture (g, unkeptRow, y);
    }

    /** Marks the row at y, `width` x `rowHeight`, as covered by what was painted there in this frame,
        where the context `g` lets it paint. */
    void coverRow (const juce::Graphics& g, int y, int width, int rowHeight)
    {
        coveredByRows.add (juce::Rectangle<int> (0, y, width, rowHeight).getIntersection (g.getClipBounds()));
    }

    /** Where rows come from pictures, the frame's background is filled after its rows, only where
        they did not cover it: a picture hides everything under it. Elsewhere it does nothing, and
        the background is filled before the rows are drawn over it. */
    void fillBesideRows (juce::Graphics& g, juce::Colour background)
    {
        if (pictureScale == 0)
            return;
        juce::Graphics::ScopedSaveState state (g);
        coveredByRows.consolidate();
        for (const auto& r : coveredByRows)
            g.excludeClipRegion (r);
        g.fillAll (background);
    }

    /** Off, every row is drawn in place. */
    void setKeepsRowPictures (bool keep) noexcept { keepsRowPictures = keep; }

    /** How many row pictures were painted since the grid was made. */
    std::uint64_t getRowPicturesMade() const noexcept { return rowPictures.made; }

private:
    void drawPicture (juce::Graphics& g, const juce::Image& picture, int y)
    {
        coverRow (g, y, picture.getWidth() / pictureScale, picture.getHeight() / pictureScale);
        // An image is drawn at the context's opacity: whatever colour was set last must not dim it.
        g.setOpacity (1.0f);
        if (pictureScale == 1)
            g.drawImageAt (picture, 0, y);
        else
            g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / (float) pictureScale).translated (0.0f, (float) y));
    }

    GridRowPictures rowPictures;
    juce::Image unkeptRow;   // the frame's rows that are not kept are painted here one by one
    juce::RectangleList<int> coveredByRows;   // what the frame's rows painted whole, background included
    bool keepsRowPictures = true;
    /** The pixel scale of the frame being painted when its rows come from pictures, else 0. */
    int pictureScale = 0;
    /** Owned by the grid's component once installed. */
    GridScrollCache* scrollPicture = nullptr;
};
