/*
 * Builds the built-in themes as plain values and derives colours from them. Each theme function
 * passes its tables through one helper, and the two index lookups choose a theme and its display
 * name. Painters reach the repeating accents through the component's look and feel, so they need
 * no theme object of their own. The shade helpers work on single colours and share no state; they
 * clamp their results to the byte range.
 */
#include "ColourTheme.h"
#include "QuorLookAndFeel.h"

#include <cmath>

namespace quornote
{
namespace
{
    using Colours25 = std::array<juce::uint32, ColourTheme::numSlots>;
    using Accents12 = std::array<juce::uint32, ColourTheme::numAccents>;
    using Names12   = std::array<const char*, ColourTheme::numAccents>;

    // The arrays are filled by position, so a value's place in the list decides its slot.
    ColourTheme makeTheme (const Colours25& colours, const Accents12& accents, const Names12& names)
    {
        ColourTheme theme;
        theme.colours = colours;
        theme.accents = accents;
        theme.accentNames = names;
        return theme;
    }

    // Classic and Bright share their accents.
    constexpr Accents12 warmAccents { 0xFF5AC8FA, 0xFF5AD8A6, 0xFFC8E055, 0xFFFFD34C, 0xFFFF9A4C, 0xFFFF7065,
                                      0xFFFF5FB1, 0xFFB87CFF, 0xFF9C8CFF, 0xFF50D8D8, 0xFFF0E070, 0xFFFF8AA8 };
    // Entry i names entry i of warmAccents, so reorder both together. The names are string
    // literals, which last as long as the program, so the pointers stay valid in every copied
    // theme.
    constexpr Names12 warmAccentNames { "Sky", "Mint", "Lime", "Sun", "Tangerine", "Coral",
                                        "Magenta", "Lavender", "Lilac", "Cyan", "Lemon", "Rose" };
}

juce::Colour ColourTheme::getAccent (int index) const noexcept
{
    // In C++ the remainder of a negative number is negative, hence the added numAccents and second
    // remainder: -1 gives -1, then 11, the last accent, while 13 gives 1.
    const int i = ((index % numAccents) + numAccents) % numAccents;
    return juce::Colour (accents[(size_t) i]);
}

const char* ColourTheme::getAccentName (int index) const noexcept
{
    const int i = ((index % numAccents) + numAccents) % numAccents;
    // A default-constructed theme holds null names; callers get an empty string instead.
    return accentNames[(size_t) i] != nullptr ? accentNames[(size_t) i] : "";
}

ColourTheme makeClassicTheme()
{
    // The values follow the order of ColourTheme::Slot: background first, tint seventh, accent
    // tenth. A new slot needs a value at the same place in all four themes, since a list that is
    // too short still compiles and leaves the last slots at zero, which is transparent black.
    return makeTheme ({ 0xFF1A1A1F, 0xFF232330, 0xFF2A2A36, 0xFF353545, 0xFF1E1E28, 0xFF3A3A48, 0xFF2A3A52,
                        0xFFE8E8F0, 0xFFA0A0B0, 0xFF3A7FBF, 0xFFFFFFFF, 0xFF1F3348, 0xFF272840, 0xFF5FB463,
                        0xFF1F3348, 0xFF3A7FBF, 0xFFB85A55, 0xFF3FA860, 0xFFD65450, 0xFFE8E8F0, 0xFFAAD4FF,
                        0xFFFFCC88, 0xFFCC88FF, 0xFF606070, 0xFF9090A0 },
                      warmAccents, warmAccentNames);
}

ColourTheme makeBrightTheme()
{
    return makeTheme ({ 0xFF1C2027, 0xFF262B34, 0xFF2A3038, 0xFF363D48, 0xFF14181E, 0xFF454C58, 0xFF2E3A4C,
                        0xFFEEF0F5, 0xFFAEB6C2, 0xFF3A7FBF, 0xFFFFFFFF, 0xFF1F3348, 0xFF2A2C46, 0xFF5FB463,
                        0xFF2A4060, 0xFF3A7FBF, 0xFFB85A55, 0xFF3FA860, 0xFFD65450, 0xFFEEF0F5, 0xFFAAD4FF,
                        0xFFFFCC88, 0xFFCC88FF, 0xFF788090, 0xFFB0B8C4 },
                      warmAccents, warmAccentNames);
}

ColourTheme makePetrolTheme()
{
    // Here textOnAccent repeats the dark background colour, because the accent is light; Classic
    // and Bright put white on their darker blue.
    return makeTheme ({ 0xFF0A181C, 0xFF0F2228, 0xFF163038, 0xFF1E3E48, 0xFF061014, 0xFF2A5A68, 0xFF143038,
                        0xFFDCEEF0, 0xFF88AAB0, 0xFF40C8C0, 0xFF0A181C, 0xFF143038, 0xFF1A3A44, 0xFF78E8C0,
                        0xFF1A3848, 0xFF40C8C0, 0xFFF08850, 0xFF40C8C0, 0xFFF08850, 0xFFDCEEF0, 0xFF5CA8E0,
                        0xFF80D890, 0xFFB098E0, 0xFF3A5860, 0xFF608890 },
                      { 0xFF40D0D8, 0xFF60E0C0, 0xFF80D890, 0xFF80B888, 0xFF7898A8, 0xFF3070A0,
                        0xFF6868C8, 0xFFA098D8, 0xFFD8A0C8, 0xFF388068, 0xFFA8D0C8, 0xFF205060 },
                      { "Cyan", "Aqua", "Mint", "Sage", "Steel", "Petrol",
                        "Indigo", "Lavender", "Sky Pink", "Kelp", "Pearl", "Abyss" });
}

ColourTheme makePhosphorTheme()
{
    return makeTheme ({ 0xFF0E0A06, 0xFF14100A, 0xFF1C1610, 0xFF261E16, 0xFF08050A, 0xFF4A3A26, 0xFF1A140A,
                        0xFFFFB850, 0xFFB87838, 0xFFFFD068, 0xFF0E0A06, 0xFF3A2810, 0xFF241808, 0xFF88C038,
                        0xFF2A1808, 0xFFFFD068, 0xFFE85838, 0xFF88C038, 0xFFE85838, 0xFFFFC068, 0xFFFFE098,
                        0xFFFF9838, 0xFFD86038, 0xFF6A4A28, 0xFFA87838 },
                      { 0xFFFFE098, 0xFFFFD898, 0xFFE8A040, 0xFFD08038, 0xFFB86030, 0xFF984828,
                        0xFFA87838, 0xFF785838, 0xFFC8A040, 0xFFF0A040, 0xFFA8D048, 0xFFF06848 },
                      { "Pale Lemon", "Honey", "Amber", "Copper", "Ember", "Cinnamon",
                        "Brass", "Bronze", "Mustard", "Saffron", "Phosphor Lime", "Phosphor Red" });
}

ColourTheme makeThemeForIndex (int index)
{
    // Index 1 has no case of its own: it takes the default branch, as do negative and unknown
    // values.
    switch (index)
    {
        case 0:  return makeClassicTheme();
        case 2:  return makePetrolTheme();
        case 3:  return makePhosphorTheme();
        default: return makeBrightTheme();
    }
}

const char* getThemeName (int index)
{
    // These cases must match those of makeThemeForIndex, or a setting would show another theme's
    // name.
    switch (index)
    {
        case 0:  return "Classic";
        case 2:  return "Petrol";
        case 3:  return "Phosphor";
        default: return "Bright";
    }
}

juce::Colour findAccentColour (const juce::Component& component, int index)
{
    auto& lnf = component.getLookAndFeel();

    // The twelve accents have no colour ids, so they can only be read from the theme itself.
    if (auto* quor = dynamic_cast<const QuorLookAndFeel*> (&lnf))
        return quor->getTheme().getAccent (index);

    // Asking first matters: findColour on an id that was never set asserts in debug builds.
    if (lnf.isColourSpecified (QuorColourId::text))
        return lnf.findColour (QuorColourId::text);

    // A foreign look and feel knows nothing of our ids; light text still reads on any dark panel.
    return juce::Colours::white;
}

//==============================================================================
juce::Colour lightenTowardsWhite (juce::Colour colour, float k) noexcept
{
    // With k = 0.5 a channel of 100 becomes 255 - 155 * 0.5 = 177.5, cut to 177. A k of 1 changes
    // nothing, 0 gives white, and above 1 darkens until the clamp stops at 0.
    auto channel = [k] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) c) * k)); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}

juce::Colour scaleChannels (juce::Colour colour, float k) noexcept
{
    // The clamp comes before the narrowing to a byte: 200 * 1.5 = 300 stays at 255 instead of
    // wrapping to 44.
    auto channel = [k] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) c * k)); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}

juce::Colour atAlpha (juce::Colour colour, float alpha) noexcept
{
    // Unlike the two shades above, this rounds to nearest: 0.55 gives 140.25, so 140.
    return atAlphaByte (colour, juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
}

juce::Colour atAlphaByte (juce::Colour colour, int alphaByte) noexcept
{
    // The old alpha is dropped, not multiplied in, so a translucent colour can become more opaque.
    return juce::Colour (colour.getRed(), colour.getGreen(), colour.getBlue(), (juce::uint8) juce::jlimit (0, 255, alphaByte));
}

float perceivedBrightness (juce::Colour colour) noexcept
{
    const float r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
    // The weights add up to 1, so white gives 1 and black 0. Pure green gives about 0.83 and pure
    // blue about 0.26; alpha plays no part.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}
} // namespace quornote
