/*
 * Lays out and measures text at a fixed width, splitting words too wide for one line.
 * breakLongWords walks the text, copies whitespace as it is and hands over-wide words to
 * breakWord; layOutWrapped wraps the outcome between words. The height is taken from that same
 * layout, so measured and drawn lines agree.
 */
#include "WrappedText.h"

namespace quornote
{
namespace
{
bool isBreakAfter (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

/** One word in pieces that each fit `width`, a line break between them. */
juce::String breakWord (const juce::String& word, const juce::Font& font, float width)
{
    juce::String broken;
    auto rest = word;
    while (font.getStringWidthFloat (rest) > width)
    {
        // The longest start that fits, at least one character so that a line too narrow for any
        // still moves on.
        int fits = 1;
        while (fits < rest.length() && font.getStringWidthFloat (rest.substring (0, fits + 1)) <= width)
            ++fits;

        // With room for 8 characters of "songs/take1", fits is 8 and the search back meets the
        // slash at index 5, so cut becomes 6: "songs/" ends the line and "take1" goes on. A slash
        // at index 0 is not looked at, as cutting there would leave it alone on a line.
        int cut = fits;
        for (int i = fits; i > 1; --i)
            if (isBreakAfter (rest[i - 1]))
            {
                cut = i;
                break;
            }

        broken << rest.substring (0, cut) << "\n";
        rest = rest.substring (cut);
    }
    return broken + rest;
}
} // namespace

juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width)
{
    juce::String result;
    juce::String word;
    auto flushWord = [&]
    {
        if (word.isNotEmpty())
            result << (font.getStringWidthFloat (word) > width ? breakWord (word, font, width) : word);
        word.clear();
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            flushWord();
            result << juce::String::charToString (c);
        }
        else
        {
            word << juce::String::charToString (c);
        }
    }
    // The last word has no whitespace after it to flush it.
    flushWord();
    return result;
}

juce::TextLayout layOutWrapped (const juce::String& text, const juce::Font& font, juce::Colour colour, float width,
                                juce::Justification justification)
{
    juce::AttributedString attributed;
    attributed.setJustification (justification);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (breakLongWords (text, font, width), font, colour);
    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

int wrappedTextHeight (const juce::String& text, const juce::Font& font, float width)
{
    if (text.isEmpty())
        return 0;
    return (int) std::ceil (layOutWrapped (text, font, {}, width).getHeight());
}
} // namespace quornote
