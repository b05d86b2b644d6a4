// Text laid out in lines at a width with long words broken, and the question card's geometry as
// a function of its size and its texts' heights.
#include "ui/look/QuorModalLayout.h"
#include "ui/look/WrappedText.h"

#include <gtest/gtest.h>

namespace wrapped_text_test
{
using namespace quornote;

TEST (WrappedText, EveryLineFitsItsWidthAndNothingOfTheTextIsLost)
{
    const juce::Font font (15.0f);
    struct Case
    {
        const char* what;
        juce::String text;
        float width;
    };
    const Case cases[] = {
        { "a home path", "The damaged file is kept as /home/musician/.config/QuorStation/QuorStation.settings.damaged-20261218-031742.", 300.0f },
        { "a path at the zoom's narrowest", "/home/musician-with-a-long-name/.config/QuorStation/Song of 2026-12-18 beside the session.quor", 170.0f },
        { "a name without a break", "Could not read AVeryLongSampleNameWithoutAnySpaceOrSlashInItAtAllThatGoesOnAndOn.wav here.", 200.0f },
        { "words only", "Another QuorStation saved its session after this one started.\n\nStay open to save the song.", 250.0f },
        { "a line narrower than a letter", "abc/def", 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto broken = breakLongWords (c.text, font, c.width);
        EXPECT_EQ (broken.removeCharacters ("\n"), c.text.removeCharacters ("\n")) << "only line breaks are added";

        const auto layout = layOutWrapped (c.text, font, {}, c.width);
        // A line of one letter is as narrow as a line gets.
        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            int glyphs = 0;
            for (auto* run : layout.getLine (i).runs)
                glyphs += run->glyphs.size();
            if (glyphs > 1)
            {
                EXPECT_LE (layout.getLine (i).getLineBoundsX().getLength(), c.width + 0.01f) << "line " << i;
            }
        }
        EXPECT_EQ (wrappedTextHeight (c.text, font, c.width), (int) std::ceil (layout.getHeight()));
    }

    // A path breaks after a folder where one fits on the line; words that fit are left alone.
    const auto path = breakLongWords ("/home/musician/.config/QuorStation/QuorStation.settings", font, 200.0f);
    EXPECT_TRUE (path.upToFirstOccurrenceOf ("\n", false, false).endsWith ("/")) << path;
    EXPECT_EQ (breakLongWords ("Stay open to save the song.", font, 200.0f), "Stay open to save the song.");
}

TEST (QuorModalLayout, TheMessageIsMeasuredAtTheWidthItIsDrawnAt)
{
    // Heights as a text of 9000 square pixels would take at a width, a line 18 high.
    std::vector<int> asked;
    const auto messageHeightAt = [&asked] (int width) { asked.push_back (width); return 18 * (int) std::ceil (9000.0 / (18.0 * width)); };
    struct Case
    {
        int width, height;
        bool field;
        int textWidth;
        bool scrolls;
    };
    const Case cases[] = {
        { 920, 667, false, 390, false },   // 100 %: the card at its widest
        { 546, 431, false, 390, false },   // 150 % in the smallest window
        { 410, 323, false, 338, false },   // 200 %: the card as wide as the window lets it
        { 410, 323, true, 338, false },
        { 300, 200, false, 228 - 10, true },  // too low for the message: it scrolls beside its bar
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.field ? " with a field" : ""));
        asked.clear();
        QuorModalLayout::Input in;
        in.width = c.width;
        in.height = c.height;
        in.hasMessage = true;
        in.hasTextField = c.field;
        in.scrollBarThickness = 10;
        in.titleHeightAt = [] (int) { return 24; };
        in.messageHeightAt = messageHeightAt;
        const auto out = QuorModalLayout::compute (in);

        EXPECT_EQ (out.textWidth, c.textWidth);
        EXPECT_EQ (out.textWidth, QuorModalLayout::textWidthFor (c.width, out.scrolls, 10));
        EXPECT_EQ (out.scrolls, c.scrolls);
        EXPECT_EQ (out.messageHeight, messageHeightAt (out.textWidth));
        EXPECT_EQ (out.card.getWidth() - 40 - (out.scrolls ? 10 : 0), out.textWidth);
        for (const int width : asked)
            EXPECT_TRUE (width == out.textWidth || (out.scrolls && width == out.textWidth + 10)) << width;
        if (out.scrolls)
        {
            EXPECT_EQ (out.card.getHeight(), c.height - 32);
        }
        else
        {
            EXPECT_EQ (out.message.getHeight(), out.messageHeight);
        }
        EXPECT_LE (out.confirm.getBottom(), out.card.getBottom() - 20);
        EXPECT_GE (out.confirm.getY(), out.message.getBottom() + 11);
    }

    // A title longer than the card is wide takes the lines it needs, and the card grows by them.
    QuorModalLayout::Input twoLines;
    twoLines.width = 410;
    twoLines.height = 323;
    twoLines.titleHeightAt = [] (int) { return 48; };
    const auto out = QuorModalLayout::compute (twoLines);
    EXPECT_EQ (out.title.getHeight(), 48);
    EXPECT_EQ (out.card.getHeight(), 111 + 48 - 26);
}
} // namespace wrapped_text_test
