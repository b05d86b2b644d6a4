// The four built-in colour themes (25 colour slots, 12 accents and their names) and the
// colour ids under which the look and feel publishes them. Plain values, copied by anyone.
#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** The system's own colour ids: painters ask a component's look and feel for these. */
namespace QuorColourId
{
    enum : int
    {
        background     = 0x20010001,
        panel          = 0x20010002,
        surface        = 0x20010003,
        outline        = 0x20010004,
        text           = 0x20010005,
        textDim        = 0x20010006,
        accent         = 0x20010007,
        accentDim      = 0x20010008,
        playhead       = 0x20010009,
        cursorRow      = 0x2001000A,
        cursorCell     = 0x2001000B,
        editMode       = 0x2001000C,
        noteText       = 0x2001000D,
        instrumentText = 0x2001000E,
        volumeText     = 0x2001000F,
        effectText     = 0x20010010,
        emptyText      = 0x20010011,
        rowNumberText  = 0x20010012,
        textOnAccent   = 0x20010013,
        tint           = 0x20010014,
        good           = 0x20010015,
        bad            = 0x20010016,
        beatRow        = 0x20010017,
        keyHint        = 0x20010018
    };
}

/** The amber of key chips; the same in every theme. */
constexpr juce::uint32 keyHintArgb = 0xFFE9A23B;

/** The amber of what plays and what holds (transport, playing slot, sequence lock, current step);
    the same in every theme. */
inline const juce::Colour amber { 0xFFE0A030 };

struct ColourTheme
{
    enum Slot : int
    {
        background, panel, surface, surfaceHover, deep, outline, tint, text, textDim, accent,
        textOnAccent, accentDim, beatRow, playhead, cursorRow, cursorCell, editMode, good, bad,
        noteText, instrumentText, volumeText, effectText, emptyText, rowNumberText,
        numSlots
    };

    static constexpr int numAccents = 12;

    std::array<juce::uint32, numSlots> colours {};
    std::array<juce::uint32, numAccents> accents {};
    std::array<const char*, numAccents> accentNames {};

    juce::Colour get (Slot slot) const noexcept        { return juce::Colour (colours[(size_t) slot]); }

    /** Accent i of a track, instrument or step: accents repeat every twelve. */
    juce::Colour getAccent (int index) const noexcept;
    const char* getAccentName (int index) const noexcept;
};

ColourTheme makeClassicTheme();
ColourTheme makeBrightTheme();
ColourTheme makePetrolTheme();
ColourTheme makePhosphorTheme();

/** Theme of the `general.theme` setting: 0 Classic, 1 Bright, 2 Petrol, 3 Phosphor; any other
    value is Bright, the default. */
ColourTheme makeThemeForIndex (int index);

/** Display names of the themes, by settings index. */
const char* getThemeName (int index);

/** Accent colour i for painters: the accent of the component's look and feel when that is a
    QuorLookAndFeel, else its `text` colour. */
juce::Colour findAccentColour (const juce::Component& component, int index);

//==============================================================================
// Derived shades used across the painters; all truncate their results.

/** Each of red, green and blue c becomes 255 - (255 - c) * k; alpha kept. */
juce::Colour lightenTowardsWhite (juce::Colour colour, float k) noexcept;

/** Each of red, green and blue c becomes c * k; alpha kept. */
juce::Colour scaleChannels (juce::Colour colour, float k) noexcept;

/** The colour with its alpha byte replaced by round (alpha * 255). */
juce::Colour atAlpha (juce::Colour colour, float alpha) noexcept;

/** The colour with its alpha byte replaced. */
juce::Colour atAlphaByte (juce::Colour colour, int alphaByte) noexcept;

/** Perceived brightness 0..1: sqrt (0.241 R^2 + 0.691 G^2 + 0.068 B^2). */
float perceivedBrightness (juce::Colour colour) noexcept;
} // namespace quornote
