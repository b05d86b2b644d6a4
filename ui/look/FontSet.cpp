/*
 * Turns the font files compiled into the program into typefaces, and typefaces into sized fonts. A
 * face that cannot be made stays null in its FontSet, and makeUiFont answers null with the default
 * face, so a painter can pass on any member of the set unchecked.
 */
#include "FontSet.h"

#include <QuorBinaryData.h>

namespace quornote
{
FontSet::~FontSet()
{
    // The pointers are reference counted: this gives up only this set's hold, and a face lives on
    // while another set or a font uses it.
    boldItalic = nullptr;
    bold = nullptr;
    mediumItalic = nullptr;
    medium = nullptr;
    italic = nullptr;
    regular = nullptr;
}

FontSet FontSet::createEmbedded()
{
    FontSet set;
    set.regular      = createEmbeddedTypeface (EmbeddedFace::regular);
    set.italic       = createEmbeddedTypeface (EmbeddedFace::italic);
    set.medium       = createEmbeddedTypeface (EmbeddedFace::medium);
    set.mediumItalic = createEmbeddedTypeface (EmbeddedFace::mediumItalic);
    set.bold         = createEmbeddedTypeface (EmbeddedFace::bold);
    set.boldItalic   = createEmbeddedTypeface (EmbeddedFace::boldItalic);
    return set;
}

EmbeddedFontData getEmbeddedFontData (EmbeddedFace face)
{
    using namespace QuorBinaryData;

    switch (face)
    {
        case EmbeddedFace::regular:
        case EmbeddedFace::grid:         return { JetBrainsMonoRegular_ttf,      (size_t) JetBrainsMonoRegular_ttfSize };
        case EmbeddedFace::italic:       return { JetBrainsMonoItalic_ttf,       (size_t) JetBrainsMonoItalic_ttfSize };
        case EmbeddedFace::medium:       return { JetBrainsMonoMedium_ttf,       (size_t) JetBrainsMonoMedium_ttfSize };
        case EmbeddedFace::mediumItalic: return { JetBrainsMonoMediumItalic_ttf, (size_t) JetBrainsMonoMediumItalic_ttfSize };
        case EmbeddedFace::bold:         return { JetBrainsMonoBold_ttf,         (size_t) JetBrainsMonoBold_ttfSize };
        case EmbeddedFace::boldItalic:   return { JetBrainsMonoBoldItalic_ttf,   (size_t) JetBrainsMonoBoldItalic_ttfSize };
        case EmbeddedFace::display:      return { SpaceGroteskMedium_ttf,        (size_t) SpaceGroteskMedium_ttfSize };
    }

    // Reached only for a value outside the enumerators; the null data makes createEmbeddedTypeface
    // return null.
    return {};
}

juce::Typeface::Ptr createEmbeddedTypeface (EmbeddedFace face)
{
    const auto font = getEmbeddedFontData (face);

    if (font.data == nullptr || font.size == 0)
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (font.data, font.size);

    // A face the font engine could not read comes back without a name; treat it as missing so
    // painters fall back to the default face instead of drawing nothing.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

juce::Font makeUiFont (juce::Typeface::Ptr typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font (height);

    juce::Font font (typeface);
    // A font made from a typeface alone starts at the framework's default height, so the wanted
    // one is set afterwards.
    font.setHeight (height);
    return font;
}

juce::Font makeTabularFont (juce::Typeface::Ptr typeface, float height)
{
    return makeUiFont (std::move (typeface), height);
}

juce::Font makeSpacedFont (const juce::Font& font)
{
    auto spaced = font;
    // The factor is a share of the font's height, so a 20 pixel font gets 1.2 pixels more after
    // each letter. It is set on the copy, leaving the caller's font as it was.
    spaced.setExtraKerningFactor (0.06f);
    return spaced;
}
} // namespace quornote
