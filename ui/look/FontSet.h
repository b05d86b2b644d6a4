// The six faces of the embedded monospace family that every panel, widget and modal keeps by
// value, the font builders that painters use, and the other embedded faces.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
struct FontSet
{
    juce::Typeface::Ptr regular, italic, medium, mediumItalic, bold, boldItalic;

    FontSet() = default;
    FontSet (const FontSet&) = default;
    FontSet& operator= (const FontSet&) = default;

    /** Releases the faces in reverse order, boldItalic first. */
    ~FontSet();

    /** Creates the six faces from the font data compiled into the program (no file is read and
        nothing is installed in the system). Each call makes new typefaces: the editor makes one
        set and copies it into its panels. */
    static FontSet createEmbedded();
};

/** The faces compiled into the program. */
enum class EmbeddedFace
{
    regular, italic, medium, mediumItalic, bold, boldItalic,
    grid,       // the tracker grid's face: the Regular cut, drawn without ligatures
    display     // Space Grotesk Medium, the chrome bar's display face
};

/** The font file of a face as static data; never freed. */
struct EmbeddedFontData
{
    const void* data = nullptr;
    size_t size = 0;
};

EmbeddedFontData getEmbeddedFontData (EmbeddedFace face);

/** A new typeface made from the compiled-in data of a face; null when the data cannot be used. */
juce::Typeface::Ptr createEmbeddedTypeface (EmbeddedFace face);

/** A font of the face at the given height (not points). Without a face: the framework's
    default face at that height. */
juce::Font makeUiFont (juce::Typeface::Ptr typeface, float height);

/** As makeUiFont; the grid's digits are already of equal width in this family. */
juce::Font makeTabularFont (juce::Typeface::Ptr typeface, float height);

/** A copy of the font with its letters spaced out by 6 % of the height. */
juce::Font makeSpacedFont (const juce::Font& font);
} // namespace quornote
