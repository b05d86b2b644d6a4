// The grid's rows as painted, kept while nothing they show changes: a frame of the grid that only
// scrolls (the view following the song) copies them instead of drawing their text again. Kept
// by the grid's GridPaintCache; the grid paints the pictures and says what they depend on.
#pragma once

#include "model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class GridRowPictures
{
public:
    /** One row as a picture shows it: a row of a pattern at a place in the song, dimmed when it
        belongs to a neighbouring slot. */
    struct Key
    {
        int pattern = 0;
        int row = 0;
        int songRow = 0;
        bool dimmed = false;

        bool operator< (const Key& o) const noexcept
        {
            return std::tie (pattern, row, songRow, dimmed) < std::tie (o.pattern, o.row, o.songRow, o.dimmed);
        }
    };

    /** What a row shows besides its own cells and bookmark: the width and scale, the tracks painted
        and their lanes, the lines per beat, the colours and the font. When it changes, every kept
        picture goes. */
    struct Layout
    {
        int width = 0;
        float scale = 1.0f;
        int linesPerBeat = 0;
        std::vector<int> tracks;                 // per painted track: fold, lanes shown, first column, x
        std::vector<juce::uint32> colours;
        juce::Font font;
        juce::Font smallFont;
        bool emptyCells = false;

        bool operator== (const Layout& o) const
        {
            return width == o.width && scale == o.scale && linesPerBeat == o.linesPerBeat && tracks == o.tracks
                && colours == o.colours && font == o.font && smallFont == o.smallFont && emptyCells == o.emptyCells;
        }
    };

    /** What a row holds: its cells (none for a row past the stored ones) and its bookmark. */
    struct Content
    {
        const core::PatternRow* cells = nullptr;
        const std::string* bookmark = nullptr;
    };

    /** Starts a frame with the layout of its rows; a changed layout drops every picture. */
    void beginFrame (const Layout& layout)
    {
        if (! (layout == current))
        {
            pictures.clear();
            current = layout;
        }
        ++frame;
    }

    /** The kept picture of the row when it was made from the same content. */
    const juce::Image* find (const Key& key, const Content& content)
    {
        const auto found = pictures.find (key);
        if (found == pictures.end() || ! found->second.shows (content))
            return nullptr;
        found->second.lastFrame = frame;
        return &found->second.image;
    }

    const juce::Image& keep (const Key& key, const Content& content, juce::Image image)
    {
        auto& picture = pictures[key];
        picture.image = std::move (image);
        picture.hasCells = content.cells != nullptr;
        picture.cells = content.cells != nullptr ? *content.cells : core::PatternRow {};
        picture.bookmark = content.bookmark != nullptr ? std::optional<std::string> (*content.bookmark) : std::nullopt;
        picture.lastFrame = frame;
        ++made;
        return picture.image;
    }

    /** Forgets the pictures used longest ago while more than `limit` are kept. */
    void endFrame (std::size_t limit)
    {
        while (pictures.size() > limit)
        {
            auto oldest = pictures.begin();
            for (auto i = pictures.begin(); i != pictures.end(); ++i)
                if (i->second.lastFrame < oldest->second.lastFrame)
                    oldest = i;
            pictures.erase (oldest);
        }
    }

    void clear()                         { pictures.clear(); }
    std::size_t size() const noexcept    { return pictures.size(); }

    /** How many pictures were painted since the grid was made. */
    std::uint64_t made = 0;

private:
    struct Picture
    {
        juce::Image image;
        bool hasCells = false;
        core::PatternRow cells;
        std::optional<std::string> bookmark;
        std::uint64_t lastFrame = 0;

        bool shows (const Content& content) const
        {
            if (hasCells != (content.cells != nullptr) || (hasCells && cells != *content.cells))
                return false;
            if (bookmark.has_value() != (content.bookmark != nullptr))
                return false;
            return ! bookmark.has_value() || *bookmark == *content.bookmark;
        }
    };

    std::map<Key, Picture> pictures;
    Layout current;
    std::uint64_t frame = 0;
};
