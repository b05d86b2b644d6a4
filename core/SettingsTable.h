// Every setting the session keeps, one row each: its key in the state tree and the session chunk,
// its type, the value a session without it reads, the limits every read and write keeps, whether
// the audio thread reads it and the settings page entry that shows it. The state keys, the store,
// the processor's mirrors, the typed settings and the settings page are all made from these rows:
// a new setting is a new row (and its control, when the page shows it). Static data, owned by nobody.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core
{
/** How a setting is stored: a flag (bool), a whole number (int), a real number (double, read as
    float) or text. */
enum class SettingType : std::uint8_t { flag, whole, real, text };

/** The threads that read a setting: the message thread reads every one from the processor's
    mirrors; the audio thread reads the few the live block is handed. */
enum class SettingReader : std::uint8_t { message, audio };

/** What a value must be. A read outside the limits takes the nearest limit; a real that is not a
    number reads as the fallback and is never stored. `step` rounds a write to a multiple of it
    from `low` (a read keeps what it finds). Powers of two: a value that is not one of them, or
    lies outside low..high, is the fallback. */
struct SettingLimits
{
    enum class Kind : std::uint8_t { none, range, powersOfTwo };

    Kind kind = Kind::none;
    double low = 0.0;
    double high = 0.0;
    int step = 0;
};

constexpr SettingLimits unlimited() { return {}; }
constexpr SettingLimits range (double low, double high, int step = 0) { return { SettingLimits::Kind::range, low, high, step }; }
constexpr SettingLimits powersOfTwo (double low, double high) { return { SettingLimits::Kind::powersOfTwo, low, high, 0 }; }

// The rows. X (key, type, fallback, limits, reader, settings page entry ("" when none)). A text
// setting's fallback is always empty text. Renaming a key loses what every stored session holds
// under the old one.
#define QUOR_SETTINGS(X) \
    X (activeInstrument,         whole, 0,     range (0, 255),         audio,   "")                        \
    X (midiProgramChangeEnabled, flag,  true,  unlimited(),            audio,   "general.midi_pc")         \
    X (offsetPreferOxx,          flag,  false, unlimited(),            message, "samples.prefer_oxx")      \
    X (hudEnabled,               flag,  true,  unlimited(),            message, "samples.hud_chip")        \
    X (autoZc,                   flag,  false, unlimited(),            message, "samples.auto_zc")         \
    X (clickAuditionEnabled,     flag,  true,  unlimited(),            message, "samples.click_audition")  \
    X (autoPreviewOnClick,       flag,  true,  unlimited(),            message, "samples.auto_preview")    \
    X (inspectorFolded,          flag,  false, unlimited(),            message, "")                        \
    X (userZoomPercent,          whole, 100,   range (50, 200, 5),     message, "general.zoom")            \
    X (editStep,                 whole, 1,     range (0, 16),          message, "")                        \
    X (samplesFolded,            flag,  false, unlimited(),            message, "")                        \
    X (trackerFolded,            flag,  false, unlimited(),            message, "")                        \
    X (transportFolded,          flag,  true,  unlimited(),            message, "")                        \
    X (rhythmFolded,             flag,  true,  unlimited(),            message, "")                        \
    X (splitRatio,               real,  0.35,  unlimited(),            message, "")                        \
    X (monitorGain,              real,  1.0,   range (0.0, 1.0),       audio,   "")                        \
    X (monitorPreMute,           real,  1.0,   range (0.0, 1.0),       message, "")                        \
    X (rhythmState,              text,  "",    unlimited(),            message, "")                        \
    X (stepCollapsed,            text,  "",    unlimited(),            message, "")                        \
    X (dockCollapsed,            flag,  false, unlimited(),            message, "")                        \
    X (dockWidth,                whole, 280,   unlimited(),            message, "")                        \
    X (keymapSplit,              whole, 0,     unlimited(),            message, "")                        \
    X (sampleFolder,             text,  "",    unlimited(),            message, "")                        \
    X (samplerMode,              whole, 0,     range (0, 1),           message, "")                        \
    X (rhythmMode,               whole, 1,     range (0, 1),           message, "")                        \
    X (autoNoteOff,              flag,  false, unlimited(),            message, "grid.auto_note_off")      \
    X (midiNoteOff,              flag,  true,  unlimited(),            message, "grid.midi_note_off")      \
    X (captureEnabled,           flag,  true,  unlimited(),            audio,   "grid.capture_buffer")     \
    X (captureSplitBars,         whole, 5,     range (2, 12),          message, "grid.capture_split")      \
    X (chordFriendly,            flag,  false, unlimited(),            message, "grid.chord_names")        \
    X (recordPoly,               flag,  true,  unlimited(),            message, "midi.record_voices")      \
    X (showTooltips,             flag,  true,  unlimited(),            message, "general.tooltips")        \
    X (theme,                    whole, 1,     range (0, 3),           message, "general.theme")           \
    X (paletteRecents,           text,  "",    unlimited(),            message, "")                        \
    X (paletteFavourites,        text,  "",    unlimited(),            message, "")                        \
    X (pageMode,                 whole, 1,     range (0, 5),           message, "grid.page_mode")          \
    X (insertScope,              whole, 0,     range (0, 2),           message, "grid.insert_scope")       \
    X (quantizeGrid,             whole, 1,     powersOfTwo (1, 8),     message, "")                        \
    X (viewMode,                 whole, 0,     range (0, 2),           message, "grid.view_mode")          \
    X (spaceMode,                whole, 0,     range (0, 1),           message, "")                        \
    X (docFontScale,             real,  1.0,   range (0.7, 2.0),       message, "general.text_size")       \
    X (welcomeShown,             flag,  true,  unlimited(),            message, "general.welcome_tips")    \
    X (dragOutVelocity,          whole, 0,     range (0, 3),           message, "midi.dragout_velocity")   \
    X (lastSeenVersion,          text,  "",    unlimited(),            message, "")

/** Names a setting; the order is the rows' order. */
enum class Setting : std::uint8_t
{
#define QUOR_SETTING_NAME(key, ...) key,
    QUOR_SETTINGS (QUOR_SETTING_NAME)
#undef QUOR_SETTING_NAME
};

/** One row of the table. */
struct SettingSpec
{
    std::string_view key;    // the property's name in the state tree and the session chunk
    SettingType type;
    double fallback;         // flags 0 or 1; text settings 0 (empty text)
    SettingLimits limits;
    SettingReader reader;
    std::string_view page;   // the settings page entry whose control shows it; empty when none
};

/** A row's fallback as the table holds it: text settings' is empty text, held as 0. */
constexpr double fallbackValue (bool value) noexcept        { return value ? 1.0 : 0.0; }
constexpr double fallbackValue (int value) noexcept         { return value; }
constexpr double fallbackValue (double value) noexcept      { return value; }
constexpr double fallbackValue (const char*) noexcept       { return 0.0; }

inline constexpr std::array settingSpecs {
#define QUOR_SETTING_SPEC(key, type, fallback, limits, reader, page) \
    SettingSpec { #key, SettingType::type, fallbackValue (fallback), limits, SettingReader::reader, page },
    QUOR_SETTINGS (QUOR_SETTING_SPEC)
#undef QUOR_SETTING_SPEC
};

inline constexpr std::size_t numSettings = settingSpecs.size();

constexpr const SettingSpec& specOf (Setting setting) noexcept { return settingSpecs[static_cast<std::size_t> (setting)]; }

/** Every setting, in the rows' order. */
constexpr std::array<Setting, numSettings> allSettings() noexcept
{
    std::array<Setting, numSettings> all {};
    for (std::size_t i = 0; i < numSettings; ++i)
        all[i] = static_cast<Setting> (i);
    return all;
}

/** The setting whose settings page entry this is; false when no row names it. */
constexpr bool findSettingOnPage (std::string_view page, Setting& found) noexcept
{
    for (const auto setting : allSettings())
        if (! page.empty() && specOf (setting).page == page)
        {
            found = setting;
            return true;
        }
    return false;
}

/** A value read from the tree (a flag as 0 or 1, a whole number already whole), limited as the
    row says. */
double limitedRead (const SettingSpec& spec, double value) noexcept;

/** A value about to be stored: limited as a read is, then rounded to the row's step. */
double limitedWrite (const SettingSpec& spec, double value) noexcept;
} // namespace core
