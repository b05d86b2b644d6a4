#include "formats/PlainXml.h"

#include <gtest/gtest.h>

#include <string>

namespace plain_xml_test
{
namespace
{
bool plain (const std::string& text, std::string_view largeValueName = {})
{
    return formats::isPlainXml (text.data(), text.size(), largeValueName);
}
} // namespace

TEST (PlainXml, ATextEndsAtItsFirstZeroWhereverThatFalls)
{
    // The parser reads up to the first zero: what follows it is never read, and a zero inside a
    // value, a comment or a tag leaves that unfinished.
    struct Case { std::string text; bool plain; };
    const Case cases[] = {
        { std::string ("<a x=\"1\"/>\0<!DOCTYPE x>", 23), true },
        { std::string ("<a x=\"1\0\"/>", 11), false },
        { std::string ("<a><!-- c \0 --></a>", 19), false },
        { std::string ("<a><![CDATA[ \0 ]]></a>", 22), false },
        { std::string ("<?xml \0 ?><a/>", 14), false },
        { std::string ("<a\0/>", 5), false },
        { std::string ("<a>&lt\0;</a>", 12), false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (plain (c.text), c.plain) << c.text.substr (0, c.text.find ('\0'));
        EXPECT_EQ (plain (c.text), plain (c.text.substr (0, c.text.find ('\0')))) << c.text.substr (0, c.text.find ('\0'));
    }
}

TEST (PlainXml, OnlyTheNamedValueMayBeLargerThanTheTextBesidesIt)
{
    const std::string large (formats::maxXmlBytesBesidesLargestValue + 1, 'x');
    EXPECT_TRUE (plain ("<a song=\"" + large + "\" x=\"1\"/>", "song"));
    EXPECT_FALSE (plain ("<a song=\"1\" x=\"" + large + "\"/>", "song"));
    EXPECT_FALSE (plain ("<a song=\"1\">" + large + "</a>", "song"));
    // Unnamed, any one value may be the large one, but only one.
    EXPECT_TRUE (plain ("<a x=\"" + large + "\"/>"));
    EXPECT_FALSE (plain ("<a x=\"" + large + "\" y=\"" + large + "\"/>"));
}

TEST (PlainXml, AStartIsRefusedForGoodOnlyWhenEveryTextGoingOnFromItIsRefused)
{
    // Each text cut after the first bytes a caller decodes of it: refused for good only when the
    // whole text is refused, and only when the bytes besides the song already pass the bound.
    const auto bound = (std::size_t) formats::maxXmlBytesBesidesLargestValue;
    const std::string large (bound + 4096, 'x'), head = "<?xml version=\"1.0\"?> <S a=\"1\" ";
    struct Case
    {
        const char* what;
        std::string text;
        bool refusedForGood;
    };
    const Case cases[] = {
        { "cut inside the song", head + "song=\"" + large + large + "\"/>", false },
        { "cut inside the song after a decoy of its opening", head + "b='song=\"' song=\"" + large + large + "\"/>", false },
        { "a decoy of the song's opening before another large value", head + "b='song=\"' junk='" + large + "' song=\"AAAA\"/>", true },
        { "another value too large before the song", head + "junk=\"" + large + "\" song=\"" + large + "\"/>", true },
        { "text too large before the song", "<S>" + large + "<T song=\"" + large + "\"/></S>", true },
        { "the song whole, then the start of another value", head + "song=\"" + large + "\" b=\"" + std::string (100, 'y') + "\"/>", false },
        { "broken at its start", "<S a=\"<\" song=\"" + large + "\"/>", true },
        { "cut short inside a small value", head + "b=\"" + std::string (100, 'y'), false },
        { "a whole small text", "<S a=\"1\"/>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto start = std::min (c.text.size(), bound + 1024);
        EXPECT_EQ (formats::refusesEveryTextStartingWith (c.text.data(), start, "song"), c.refusedForGood);
        if (c.refusedForGood)
        {
            EXPECT_FALSE (plain (c.text, "song"));
        }
    }
    // The bound passed by the bytes before the end, however the text goes on.
    EXPECT_TRUE (plain (head + "song=\"" + large + large + "\"/>", "song"));
}

TEST (PlainXml, BrokenUtf8IsRefusedWhereverItStands)
{
    EXPECT_FALSE (plain ("<a x=\"\xf0\"/>"));
    EXPECT_FALSE (plain ("<a>\xc3</a>"));
    EXPECT_FALSE (plain ("<a\xff/>"));
    EXPECT_TRUE (plain ("<a x=\"\xc3\xa9\">\xe2\x82\xac</a>"));
    EXPECT_TRUE (plain ("<a x=\"\xf0\x9f\x98\x80\xed\x9f\xbf\xf4\x8f\xbf\xbf\"/>"));
}

TEST (PlainXml, BrokenUtf8AfterAnyRunOfAsciiIsRefused)
{
    // ASCII is passed over eight bytes at a time: a broken character is found at any place in the run.
    for (std::size_t run = 0; run < 20; ++run)
    {
        const std::string ascii (run, 'a');
        EXPECT_FALSE (plain ("<a x=\"" + ascii + "\xc3" + ascii + "\"/>")) << run;
        EXPECT_TRUE (plain ("<a x=\"" + ascii + "\xc3\xa9" + ascii + "\"/>")) << run;
    }
}

TEST (PlainXml, TheDoorSaysWhereTheLargestValueOfTheNameStands)
{
    const std::string text = "<a x=\"123456789\" song=\"abc\"><b song='abcdef'/><b song=\"ab\"/></a>";
    formats::PlainXmlSpan span;
    ASSERT_TRUE (formats::isPlainXml (text.data(), text.size(), "song", &span));
    EXPECT_EQ (text.substr (span.start, span.end - span.start), "abcdef");
    EXPECT_EQ (text[span.end], '\'');

    ASSERT_TRUE (formats::isPlainXml (text.data(), text.size(), {}, &span));
    EXPECT_EQ (text.substr (span.start, span.end - span.start), "123456789");

    ASSERT_TRUE (formats::isPlainXml (text.data(), text.size(), "other", &span));
    EXPECT_EQ (span.start, 0u);
    EXPECT_EQ (span.end, 0u);
}

TEST (PlainXml, ACharacterSpeltLongerThanItsShortestFormIsRefused)
{
    // The framework's decoder reads these as the '&', '<' and '"' they spell: a reference, a tag
    // or a value's end the scan would not have counted. Nothing we write spells one so.
    for (const std::string spelt : { "\xc0\xa6lt;", "\xc1\xbc", "\xe0\x80\xa6" "amp;", "\xf0\x80\x80\xa2", "\xc0\xbc" "b/\xc0\xbe" })
    {
        EXPECT_FALSE (plain ("<a x=\"" + spelt + "\"/>")) << spelt.size();
        EXPECT_FALSE (plain ("<a>" + spelt + "</a>")) << spelt.size();
        EXPECT_FALSE (plain ("<a song=\"" + spelt + "\"/>", "song")) << spelt.size();
    }
    // Past the last character there is.
    EXPECT_FALSE (plain ("<a x=\"\xf4\x90\x80\x80\"/>"));
}
} // namespace plain_xml_test
