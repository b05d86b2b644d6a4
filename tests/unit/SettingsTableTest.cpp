/*
 * Checks the table of settings against the places that use it: the keys of stored sessions, the
 * limits on reads and writes, the settings page, the state chunk and the copies made for the audio
 * thread. All tests but the one for limits walk every setting and take what they expect from its
 * row. otherValue supplies a value meant to differ from the fallback, so that a store that did
 * nothing shows up. The processor tests write through the typed setters, save a chunk and load it
 * into another processor, in that order.
 */
#include <gtest/gtest.h>

#include "core/QuorNoteAudioProcessor.h"
#include "core/StateKeys.h"
#include "ui/help/SettingsCatalogue.h"

#include <cmath>
#include <set>

namespace settings_table_test
{
namespace
{
// The text is copied with its length because a view need not end in a zero. A row without a page
// gives an empty string.
juce::String pageOf (core::Setting setting)
{
    const auto page = core::specOf (setting).page;
    return { page.data(), page.size() };
}

// Returns the first block with the key, in page order, or null. The pointer leads into the
// caller's pages, so it is good only while that vector lives unchanged.
const quornote::DocBlock* findControl (const std::vector<quornote::DocPage>& pages, const juce::String& key)
{
    for (const auto& page : pages)
        for (const auto& block : page.blocks)
            if (block.key == key)
                return &block;
    return nullptr;
}

bool isControl (const quornote::DocBlock& block)
{
    return block.kind == quornote::DocBlockKind::Toggle || block.kind == quornote::DocBlockKind::Slider
           || block.kind == quornote::DocBlockKind::Choice;
}

/** A value of the row's type that is not its fallback and lies within its limits. */
double otherValue (const core::SettingSpec& spec)
{
    switch (spec.type)
    {
        case core::SettingType::flag:  return spec.fallback != 0.0 ? 0.0 : 1.0;
        case core::SettingType::whole:
            // This gives the upper limit without a look at the fallback, so a row of this kind
            // needs another fallback for the two to differ.
            if (spec.limits.kind == core::SettingLimits::Kind::powersOfTwo)
                return spec.limits.high;
            // An end of the range passes the limits on writes unchanged, while a value in between
            // might be rounded, as a zoom of 143 is to 145.
            if (spec.limits.kind == core::SettingLimits::Kind::range)
                return spec.fallback == spec.limits.high ? spec.limits.low : spec.limits.high;
            // With no range to pick from, the value is moved off the fallback: 200 gives 207.
            return spec.fallback + 7.0;
        case core::SettingType::real:
            if (spec.limits.kind == core::SettingLimits::Kind::range)
                return spec.fallback == spec.limits.high ? spec.limits.low : spec.limits.high;
            // One half is exact in float, so it goes through the float setters without loss. It
            // suits rows whose fallback is something else.
            return 0.5;
        // Text rows have no number to offer; the session test makes up its own text for them.
        case core::SettingType::text:  return 0.0;
    }
    return 0.0;
}
} // namespace

// Every stored session names its settings by these keys: a renamed one would read as missing.
TEST (SettingsTable, KeysAreTheOnesSessionsHold)
{
    // Written out here rather than taken from the table, so a key renamed there fails the
    // comparison. A row added to the table needs its key added here as well.
    const std::vector<std::string_view> stored {
        "activeInstrument", "midiProgramChangeEnabled", "offsetPreferOxx", "hudEnabled", "autoZc", "clickAuditionEnabled",
        "autoPreviewOnClick", "inspectorFolded", "userZoomPercent", "editStep", "samplesFolded", "trackerFolded",
        "transportFolded", "rhythmFolded", "splitRatio", "monitorGain", "monitorPreMute", "rhythmState", "stepCollapsed",
        "dockCollapsed", "dockWidth", "keymapSplit", "sampleFolder", "samplerMode", "rhythmMode", "autoNoteOff", "midiNoteOff",
        "captureEnabled", "captureSplitBars", "chordFriendly", "recordPoly", "showTooltips", "theme", "paletteRecents",
        "paletteFavourites", "pageMode", "insertScope", "quantizeGrid", "viewMode", "spaceMode", "docFontScale",
        "welcomeShown", "dragOutVelocity", "lastSeenVersion"
    };

    std::set<std::string_view> keys;
    for (const auto& spec : core::settingSpecs)
        keys.insert (spec.key);
    EXPECT_EQ (keys, std::set<std::string_view> (stored.begin(), stored.end()));
    // The set drops duplicates, so two rows with the same key would pass the comparison above; the
    // count has to match too.
    EXPECT_EQ (core::numSettings, stored.size());

    for (const auto setting : core::allSettings())
    {
        // Goes from the setting to its key and back again, so keyOf, specOf and findSetting have
        // to agree about each row.
        EXPECT_EQ (core::stateKeys::keyOf (setting).toString().toStdString(), core::specOf (setting).key);
        core::Setting found {};
        ASSERT_TRUE (core::stateKeys::findSetting (core::stateKeys::keyOf (setting), found));
        EXPECT_EQ (found, setting);
    }
    // quorBlob is a state key that belongs to no row, so the lookup has to refuse it.
    core::Setting none {};
    EXPECT_FALSE (core::stateKeys::findSetting (core::stateKeys::quorBlob, none));
}

// Reads bring a value within its limits, while writes may also round it. A zoom of 143 is read as
// 143 but written as 145, the nearest multiple of five, and 142 is written as 140. Zooms out of
// range go to the nearer end: 7 to 50 and 999 to 200. The quantize grid does not clamp that way: 8
// is kept, but 6 and 16 both come out as 1.
TEST (SettingsTable, LimitsOfReadsAndWrites)
{
    struct Case { core::Setting setting; double value; double read; double written; };
    // Comparisons with NaN are false, so a plain clamp would let it through; the gain has to come
    // out as 1.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& c : { Case { core::Setting::userZoomPercent, 143, 143, 145 },
                           Case { core::Setting::userZoomPercent, 142, 142, 140 },
                           Case { core::Setting::userZoomPercent, 7, 50, 50 },
                           Case { core::Setting::userZoomPercent, 999, 200, 200 },
                           Case { core::Setting::quantizeGrid, 8, 8, 8 },
                           Case { core::Setting::quantizeGrid, 6, 1, 1 },
                           Case { core::Setting::quantizeGrid, 16, 1, 1 },
                           Case { core::Setting::activeInstrument, 300, 255, 255 },
                           Case { core::Setting::theme, 3, 3, 3 },
                           Case { core::Setting::theme, 7, 3, 3 },
                           Case { core::Setting::theme, -2, 0, 0 },
                           Case { core::Setting::dockWidth, -40, -40, -40 },
                           Case { core::Setting::monitorGain, nan, 1.0, 1.0 },
                           Case { core::Setting::monitorGain, 1.5, 1.0, 1.0 },
                           Case { core::Setting::docFontScale, 0.5, 0.7, 0.7 } })
    {
        const auto& spec = core::specOf (c.setting);
        EXPECT_EQ (core::limitedRead (spec, c.value), c.read) << spec.key << " " << c.value;
        EXPECT_EQ (core::limitedWrite (spec, c.value), c.written) << spec.key << " " << c.value;
    }
}

// The settings page shows each row that names an entry with the control of its type, its limits
// and its default taken from the row; every other control is one of the song's settings.
TEST (SettingsTable, EveryRowOnThePageHasItsControl)
{
    // Each wording builds its own catalogue, and the rows have to fit both.
    for (const auto& wording : { quornote::DocWording::forStandalone(), quornote::DocWording::forPlugin() })
    {
        const auto pages = quornote::buildSettingsCatalogue (wording);
        for (const auto setting : core::allSettings())
        {
            const auto& spec = core::specOf (setting);
            if (spec.page.empty())
                continue;

            // The row's page is used as two names at once: the key of the control's block and the
            // id of a page.
            const auto key = pageOf (setting);
            const auto* block = findControl (pages, key);
            ASSERT_NE (block, nullptr) << key;
            bool pageFound = false;
            for (const auto& page : pages)
                pageFound = pageFound || page.id == key;
            EXPECT_TRUE (pageFound) << key;

            // A flag may be shown as a toggle or as a choice; a slider fails here.
            if (spec.type == core::SettingType::flag && block->kind != quornote::DocBlockKind::Choice)
            {
                EXPECT_EQ (block->kind, quornote::DocBlockKind::Toggle) << key;
            }
            // The row's doubles are cut toward zero before they are compared, so a limit of 0.7
            // would have to appear as 0.
            if (block->kind == quornote::DocBlockKind::Slider)
            {
                EXPECT_EQ (block->minimum, (int) spec.limits.low) << key;
                EXPECT_EQ (block->maximum, (int) spec.limits.high) << key;
                EXPECT_EQ (block->defaultValue, (int) spec.fallback) << key;
            }
        }

        // Now the other way round, from the page to the table, which catches a control that has no
        // row behind it.
        for (const auto& page : pages)
            for (const auto& block : page.blocks)
            {
                if (! isControl (block) || block.key.startsWith ("transport."))
                    continue;
                core::Setting found {};
                EXPECT_TRUE (core::findSettingOnPage (block.key.toStdString(), found)) << block.key;
            }
    }
}

// Every row is kept with the session: a value stored in one processor comes back in another
// through the state chunk, and a chunk without it reads the row's fallback.
TEST (SettingsTable, EveryRowTravelsWithTheSession)
{
    QuorNoteAudioProcessor written;
    for (const auto setting : core::allSettings())
    {
        const auto& spec = core::specOf (setting);
        // The key is part of the text, so two text rows mixed up on the way would show.
        if (spec.type == core::SettingType::text)
            written.setText (setting, juce::String ("text of ") + juce::String (spec.key.data(), spec.key.size()));
        else if (spec.type == core::SettingType::real)
            written.setReal (setting, (float) otherValue (spec));
        else if (spec.type == core::SettingType::whole)
            written.setWhole (setting, (int) otherValue (spec));
        else
            written.setFlag (setting, otherValue (spec) != 0.0);
    }

    juce::MemoryBlock chunk;
    written.getStateInformation (chunk);
    // fresh never loads a chunk, so its rows show what a new processor starts with.
    QuorNoteAudioProcessor restored, fresh;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (const auto setting : core::allSettings())
    {
        // The active instrument is one the restored song has: the chunk's song has none.
        if (setting == core::Setting::activeInstrument)
            continue;

        const auto& spec = core::specOf (setting);
        const juce::String key (spec.key.data(), spec.key.size());
        switch (spec.type)
        {
            case core::SettingType::flag:
                EXPECT_EQ (restored.flag (setting), otherValue (spec) != 0.0) << key;
                EXPECT_EQ (fresh.flag (setting), spec.fallback != 0.0) << key;
                break;
            case core::SettingType::whole:
                EXPECT_EQ (restored.whole (setting), (int) otherValue (spec)) << key;
                EXPECT_EQ (fresh.whole (setting), (int) spec.fallback) << key;
                break;
            case core::SettingType::real:
                // The value was narrowed to float when it was set, so it is compared within float
                // precision.
                EXPECT_FLOAT_EQ (restored.real (setting), (float) otherValue (spec)) << key;
                EXPECT_FLOAT_EQ (fresh.real (setting), (float) spec.fallback) << key;
                break;
            case core::SettingType::text:
                EXPECT_EQ (restored.text (setting), "text of " + key) << key;
                EXPECT_TRUE (fresh.text (setting).isEmpty()) << key;
                break;
        }
    }
    // With no instrument in the song, the index stored above comes back as 0, in the processor's
    // own getter and in the row alike.
    EXPECT_EQ (restored.getActiveInstrument(), 0);
    EXPECT_EQ (restored.whole (core::Setting::activeInstrument), 0);
    // The named getters and the rows have to give the same answer after a load.
    EXPECT_EQ (restored.isCaptureEnabled(), restored.flag (core::Setting::captureEnabled));
    EXPECT_EQ (restored.isMidiProgramChangeEnabled(), restored.flag (core::Setting::midiProgramChangeEnabled));
}

// A row marked for the audio thread is handed to the live block whenever it is stored, through
// its typed setter as through a session the processor reads back; no other row is.
TEST (SettingsTable, EveryAudioRowReachesTheLiveBlock)
{
    // Counts the rows that were really tested, so the loop cannot pass by skipping them all.
    int audioRows = 0;
    for (const auto setting : core::allSettings())
    {
        const auto& spec = core::specOf (setting);
        const juce::String key (spec.key.data(), spec.key.size());
        // A new processor for each row keeps an earlier store from standing in for this one.
        QuorNoteAudioProcessor processor;
        if (spec.reader != core::SettingReader::audio)
        {
            // NaN is the answer for a row without a live copy. It does not equal even itself,
            // hence isnan.
            EXPECT_TRUE (std::isnan (processor.getAudioThreadCopy (setting))) << key;
            continue;
        }
        ++audioRows;
        EXPECT_EQ (processor.getAudioThreadCopy (setting), spec.fallback) << key;

        // The value is limited first, so that it is one a write accepts. If it came out equal to
        // the fallback, a setter that did nothing would pass the check below.
        const double value = core::limitedWrite (spec, otherValue (spec));
        ASSERT_NE (value, spec.fallback) << key;
        if (spec.type == core::SettingType::flag)
            processor.setFlag (setting, value != 0.0);
        else if (spec.type == core::SettingType::whole)
            processor.setWhole (setting, (int) value);
        else
            processor.setReal (setting, (float) value);
        // Compared exactly as a double, so a real row's value has to survive the float setter: 0.5
        // does, 0.7 would not.
        EXPECT_EQ (processor.getAudioThreadCopy (setting), value) << key;

        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        // No setter is called on this processor, so the value can reach its live copy only through
        // the chunk.
        QuorNoteAudioProcessor restored;
        restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
        // The active instrument is one the restored song has: the chunk's song has none.
        EXPECT_EQ (restored.getAudioThreadCopy (setting), setting == core::Setting::activeInstrument ? 0.0 : value) << key;
    }
    EXPECT_GT (audioRows, 0);
}
} // namespace settings_table_test
