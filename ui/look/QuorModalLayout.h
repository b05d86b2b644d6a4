// Where the question card puts its title, message, field and buttons at a size: a pure function
// of the size and the heights its texts take at a width. The text width it gives is the one the
// card measures its message at and the one it draws it at, so that what is measured is drawn.
#pragma once

#include <functional>
#include <juce_graphics/juce_graphics.h>

namespace quornote
{
struct QuorModalLayout
{
    static constexpr int maxCardWidth = 430, margin = 16, padding = 20;
    static constexpr int titleLeast = 26, titleGap = 5, fieldHeight = 32, gap = 11, buttonHeight = 34;

    struct Input
    {
        int width = 0, height = 0;           // the modal's own size: the editor's content, zoomed
        bool hasMessage = false, hasTextField = false;
        int scrollBarThickness = 0;
        /** Heights the title and the message take laid out at a width, rounded up. */
        std::function<int (int)> titleHeightAt, messageHeightAt;
    };

    struct Output
    {
        juce::Rectangle<int> card;
        juce::Rectangle<int> title;          // as tall as the title's lines, or less in a squeezed card
        juce::Rectangle<int> message;        // where the message shows: drawn, or its scrolling view
        int textWidth = 0;                   // the message's width, as measured and as drawn
        int messageHeight = 0;               // the message's whole height at textWidth
        bool scrolls = false;                // the card cannot grow to the message: it scrolls
        juce::Rectangle<int> field, confirm, cancel;
    };

    /** The width the card's texts are laid out at: inside the card's padding, and left of the
        scroll bar when the message scrolls. */
    static int textWidthFor (int modalWidth, bool scrolls, int scrollBarThickness);

    static Output compute (const Input&);
};
} // namespace quornote
