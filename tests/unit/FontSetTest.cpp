#include <gtest/gtest.h>

#include "ui/look/FontSet.h"

namespace font_set_test
{
using namespace quornote;

TEST (FontSet, EmbeddedFacesCarryTheirFamilyAndStyle)
{
    struct Case { EmbeddedFace face; const char* family; const char* style; };
    const Case cases[] = {
        { EmbeddedFace::regular,      "JetBrains Mono", "Regular" },
        { EmbeddedFace::italic,       "JetBrains Mono", "Italic" },
        { EmbeddedFace::medium,       "JetBrains Mono", "Medium" },
        { EmbeddedFace::mediumItalic, "JetBrains Mono", "Medium Italic" },
        { EmbeddedFace::bold,         "JetBrains Mono", "Bold" },
        { EmbeddedFace::boldItalic,   "JetBrains Mono", "Bold Italic" },
        { EmbeddedFace::grid,         "JetBrains Mono", "Regular" },
        { EmbeddedFace::display,      "Space Grotesk",  "Medium" },
    };

    for (const auto& c : cases)
    {
        const auto data = getEmbeddedFontData (c.face);
        EXPECT_GT (data.size, 10000u);

        const auto typeface = createEmbeddedTypeface (c.face);
        ASSERT_NE (typeface, nullptr) << c.family << " " << c.style;
        EXPECT_EQ (typeface->getName(), juce::String (c.family));
        EXPECT_EQ (typeface->getStyle(), juce::String (c.style));
    }
}

TEST (FontSet, CreateEmbeddedFillsAllSixFaces)
{
    const auto set = FontSet::createEmbedded();
    for (auto* face : { &set.regular, &set.italic, &set.medium, &set.mediumItalic, &set.bold, &set.boldItalic })
        ASSERT_NE (*face, nullptr);

    EXPECT_EQ (set.bold->getStyle(), "Bold");
    EXPECT_EQ (set.mediumItalic->getStyle(), "Medium Italic");
}

TEST (FontSet, CopiesShareTheFacesAndNullsStayNull)
{
    auto set = FontSet::createEmbedded();
    const int before = set.regular->getReferenceCount();
    {
        const FontSet copy = set;
        EXPECT_EQ (copy.regular.get(), set.regular.get());
        EXPECT_EQ (set.regular->getReferenceCount(), before + 1);
    }
    EXPECT_EQ (set.regular->getReferenceCount(), before);

    const FontSet empty;
    const FontSet emptyCopy = empty;
    EXPECT_EQ (emptyCopy.regular, nullptr);
    EXPECT_EQ (emptyCopy.boldItalic, nullptr);
}

TEST (FontSet, UiFontUsesTheFaceAtTheHeight)
{
    const auto set = FontSet::createEmbedded();
    const auto font = makeUiFont (set.medium, 11.5f);
    EXPECT_EQ (font.getTypefacePtr().get(), set.medium.get());
    EXPECT_FLOAT_EQ (font.getHeight(), 11.5f);

    // The grid relies on equal digit widths without any font feature.
    const float zero = font.getStringWidthFloat ("0");
    for (auto digit : { "1", "2", "3", "4", "5", "6", "7", "8", "9" })
        EXPECT_FLOAT_EQ (font.getStringWidthFloat (digit), zero) << digit;

    EXPECT_FLOAT_EQ (makeTabularFont (set.regular, 9.0f).getHeight(), 9.0f);
}

TEST (FontSet, UiFontWithoutFaceFallsBackToTheDefaultFace)
{
    const auto font = makeUiFont (nullptr, 15.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_GT (font.getStringWidthFloat ("Quor"), 0.0f);
}

TEST (FontSet, SpacedFontOnlyAddsKerning)
{
    const auto set = FontSet::createEmbedded();
    const auto base = makeUiFont (set.bold, 14.0f);
    const auto spaced = makeSpacedFont (base);

    EXPECT_FLOAT_EQ (spaced.getExtraKerningFactor(), 0.06f);
    EXPECT_FLOAT_EQ (spaced.getHeight(), 14.0f);
    EXPECT_EQ (spaced.getTypefacePtr().get(), set.bold.get());
    EXPECT_FLOAT_EQ (base.getExtraKerningFactor(), 0.0f);
}
} // namespace font_set_test
