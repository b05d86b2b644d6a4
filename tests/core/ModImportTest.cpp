// MOD modules: fixtures built here byte by byte (tags, 15 and 31 samples, periods, effects,
// sample bodies), damaged and truncated files, and the real modules of the test-data folder.
#include "ImportedSongChecks.h"
#include "ModuleFixtureBytes.h"
#include "engine/EffectCodes.h"
#include "formats/ModImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace mod_import_test
{
namespace
{

// Defaults describe an empty, full-volume slot without a loop, so a test names just the fields it
// cares about. Lengths and loop points count 16-bit words, two body bytes each.
struct ModSampleDesc
{
    std::string name;
    std::vector<std::int8_t> body;      // even length; stored as it is
    int declaredWords = -1;             // -1: the body's length
    int finetune = 0, volume = 64, loopStartWords = 0, loopLengthWords = 0;
};

// Raw values before packing. Tests fill them by position, so the order period, instrument, effect,
// param must stay.
struct ModCellDesc { int period = 0, instrument = 0, effect = 0, param = 0; };

/** A module with the given tag (empty: the 15-sample layout), one pattern per entry of
    `patterns` (row, channel -> cell) and the order table given. */
ModuleFixtureBytes makeMod (const std::string& tag, int channels, const std::vector<ModSampleDesc>& samples,
                            const std::vector<std::map<std::pair<int, int>, ModCellDesc>>& patterns,
                            const std::vector<int>& orders, int songLength, const std::string& name = "fixture song")
{
    // The tag decides the layout. Without one the header takes 20 + 15 * 30 + 2 + 128 = 600 bytes;
    // with one it takes 20 + 31 * 30 + 2 + 128 + 4 = 1084. The tests that cut files rely on both
    // sums.
    const int numSamples = tag.empty() ? 15 : 31;
    ModuleFixtureBytes m;
    m.text (name, 20);

    // Slots past the given samples are still written from a default description, because the
    // fields behind them sit at fixed offsets.
    for (int i = 0; i < numSamples; ++i)
    {
        const ModSampleDesc desc = i < (int) samples.size() ? samples[(size_t) i] : ModSampleDesc {};
        // An explicit length goes into the header only; the bytes written below still come from
        // the body. This lets a test declare more data than the file holds.
        const int words = desc.declaredWords >= 0 ? desc.declaredWords : (int) desc.body.size() / 2;
        // The mask stores finetune as a nibble, so -1 and 15 give the same byte. Volume is not
        // limited here, which lets a test write 80.
        m.text (desc.name, 22).u16be (words).u8 (desc.finetune & 15).u8 (desc.volume)
         .u16be (desc.loopStartWords).u16be (desc.loopLengthWords);
    }

    m.u8 (songLength).u8 (127);
    // The table takes 128 bytes whatever the song length. Unused entries are 0 and so cannot raise
    // the highest pattern number.
    for (int i = 0; i < 128; ++i)
        m.u8 (i < (int) orders.size() ? orders[(size_t) i] : 0);
    if (! tag.empty())
        m.text (tag, 4);

    // Cells go row by row with the channels side by side, four bytes each: a four-channel pattern
    // takes 64 * 4 * 4 = 1024 bytes.
    for (const auto& cells : patterns)
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < channels; ++c)
            {
                const auto found = cells.find ({ r, c });
                const ModCellDesc x = found != cells.end() ? found->second : ModCellDesc {};
                // The instrument number is split over two bytes: its high nibble sits above the
                // period's top four bits, its low nibble above the effect. Period 416 (0x1A0),
                // instrument 31 (0x1F), effect 14, param 0xF0 become 11 A0 FE F0.
                m.u8 ((x.instrument & 0xF0) | ((x.period >> 8) & 15)).u8 (x.period & 255)
                 .u8 (((x.instrument & 15) << 4) | (x.effect & 15)).u8 (x.param);
            }

    // Bodies follow one another in slot order with no gap, so the importer can find a body only by
    // adding up the lengths before it.
    for (const auto& desc : samples)
        for (auto v : desc.body)
            m.u8 ((std::uint8_t) v);

    return m;
}

std::optional<ModuleImportResult> importMod (const ModuleFixtureBytes& m, juce::String* why = nullptr)
{
    return importModData (m.b.data(), m.b.size(), why);
}

std::vector<std::int8_t> ramp (int n)
{
    std::vector<std::int8_t> v;
    // Values stay within -100 to 99 and fit a signed byte. The run starts -100, -93, so a body
    // read from a wrong offset shows up in its first frames.
    for (int i = 0; i < n; ++i)
        v.push_back ((std::int8_t) ((i * 7) % 200 - 100));
    return v;
}

} // namespace

//==============================================================================
TEST (ModImport, FourChannelModuleWithTag)
{
    // Row 0 holds the note and instrument cases along with effects that are expected to vanish;
    // rows 1 and 2 hold mostly effects that convert.
    std::map<std::pair<int, int>, ModCellDesc> cells {
        { { 0, 0 }, { 428, 1, 0, 0 } },
        { { 0, 1 }, { 856, 2, 14, 0x82 } },
        { { 0, 2 }, { 416, 31, 14, 0xF0 } },
        { { 0, 3 }, { 0, 32, 15, 0x00 } },
        { { 1, 0 }, { 0, 0, 15, 0x1F } },
        { { 1, 1 }, { 0, 0, 15, 0x7D } },
        { { 1, 2 }, { 0, 0, 14, 0x60 } },
        { { 1, 3 }, { 0, 0, 12, 0x50 } },
        { { 2, 0 }, { 0, 0, 13, 0x32 } },
        { { 2, 1 }, { 0, 0, 14, 0x8F } },
    };

    // Finetune 15, volume 32, and a loop of 16 words from word 8; each is checked in converted
    // form further down.
    ModSampleDesc first { "lead", ramp (64), -1, 15, 32, 8, 16 };
    ModSampleDesc empty { "empty", {}, -1, 0, 64, 0, 0 };
    ModSampleDesc oneWordLoop { "short loop", ramp (16), -1, 3, 80, 0, 1 };

    const auto m = makeMod ("M.K.", 4, { first, empty, oneWordLoop }, { cells, {}, {}, {}, {}, {} }, { 0, 1, 5 }, 3, "Caf\xe9 tune");
    const auto result = importMod (m);
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;

    EXPECT_EQ (song.name, juce::String::fromUTF8 ("Caf\xc3\xa9 tune").toStdString());
    ASSERT_EQ (song.tracks.size(), 4u);
    EXPECT_EQ (song.tracks[0].name, "Ch1");
    EXPECT_EQ (song.tracks[3].name, "Ch4");
    // The outer pair of channels leans to one side and the inner pair to the other, neither fully.
    const float pans[] = { 0.25f, 0.75f, 0.75f, 0.25f };
    for (size_t c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ (song.tracks[c].pan, pans[c]);

    // Each of the 31 header slots becomes an instrument, although only three were described.
    EXPECT_EQ (song.instruments.size(), 31u);
    EXPECT_FLOAT_EQ (song.moduleGain, 0.5f);
    EXPECT_EQ ((int) song.amigaResampling, 2);
    EXPECT_EQ ((int) song.compatProfile, 2);
    EXPECT_EQ (song.moduleStyle, core::ModuleStyle::Authentic);
    EXPECT_FALSE (song.effectMemory);
    EXPECT_DOUBLE_EQ (song.bpm, 125.0);
    EXPECT_EQ (song.lpb, 4);
    EXPECT_EQ (song.ticksPerRow, 6);

    // The order table's highest entry (5) makes six patterns, whatever the song length.
    EXPECT_EQ (song.patterns.size(), 6u);
    EXPECT_EQ (song.sequence, (std::vector<std::int32_t> { 0, 1, 5 }));

    const auto& p = song.patterns[0];
    // Notes are the period's index plus 48: 856 has index 0 and gives 48, 428 has index 12 and
    // gives 60. 416 lies between two notes and also gives 60.
    EXPECT_EQ (p.getCell (0, 0).note, 60);
    EXPECT_EQ (p.getCell (0, 1).note, 48);
    EXPECT_EQ (p.getCell (0, 2).note, 60);
    EXPECT_EQ (p.getCell (0, 3).note, core::NoteColumn::emptyNote);
    EXPECT_EQ (p.getCell (0, 0).instrument, 1);
    EXPECT_EQ (p.getCell (0, 2).instrument, 31);
    EXPECT_EQ (p.getCell (0, 3).instrument, 0);     // 32 is beyond the samples

    struct Expected { int row, column, code, param; };
    // Code 0 with param 0 means the effect was dropped, as for E8x, EFx and F00. Volume 0x50 is
    // 80, counts as 64 and becomes 127. The break param 0x32 is read as decimal digits, 3 * 10 + 2
    // = 32.
    const Expected effects[] = {
        { 0, 1, 0, 0 }, { 0, 2, 0, 0 }, { 0, 3, 0, 0 },
        { 1, 0, engine::EffectCode::setSpeed, 0x1F }, { 1, 1, engine::EffectCode::setTempo, 0x7D },
        { 1, 2, engine::EffectCode::extended, 0x60 }, { 1, 3, engine::EffectCode::setVolume, 127 },
        { 2, 0, engine::EffectCode::patternBreak, 32 }, { 2, 1, 0, 0 },
    };
    for (const auto& e : effects)
    {
        EXPECT_EQ (p.getCell (e.row, e.column).effect, e.code) << e.row << "/" << e.column;
        EXPECT_EQ (p.getCell (e.row, e.column).param, e.param) << e.row << "/" << e.column;
    }

    // Notes are grouped by kind with a count: E8x stands in two cells and gives one note with
    // count 2. F00 is dropped without a note, hence two in total.
    ASSERT_EQ (result->notes.size(), 2u);
    EXPECT_EQ (result->notes[0].title, "EFx - Invert loop");
    EXPECT_EQ (result->notes[0].detail, "ProTracker invert-loop is not reproduced.");
    EXPECT_EQ (result->notes[0].count, 1);
    EXPECT_EQ (result->notes[0].flag, 1);
    EXPECT_EQ (result->notes[1].title, "E8x - Fine panning");
    EXPECT_EQ (result->notes[1].detail, "Fine pan is ignored (no engine support yet).");
    EXPECT_EQ (result->notes[1].count, 2);
    EXPECT_TRUE (result->messages.isEmpty());

    const auto& lead = song.instruments[0];
    EXPECT_EQ (lead.name, "lead");
    ASSERT_EQ (lead.samples.size(), 1u);
    ASSERT_EQ (lead.regions.size(), 1u);
    EXPECT_EQ (lead.regions[0].lowNote, 0);
    EXPECT_EQ (lead.regions[0].highNote, 119);
    const auto& s = lead.samples[0];
    EXPECT_DOUBLE_EQ (s.sampleRate, 8287.13785046729);
    EXPECT_EQ (s.rootNote, 60);
    // The finetune nibble is signed and counts eighths: 15 means -1 and gives -1/8, while 3 in the
    // third sample gives 3/8.
    EXPECT_FLOAT_EQ (s.fineTuning, -1.0f / 8.0f);
    EXPECT_FLOAT_EQ (s.defaultVolume, 0.5f);
    EXPECT_EQ (s.fileBitDepth, 8);
    EXPECT_FALSE (s.fileFloat);
    EXPECT_FALSE (s.defaultPanSet);
    EXPECT_TRUE (s.moduleSample);
    ASSERT_EQ (s.frames.size(), 64u);
    EXPECT_FLOAT_EQ (s.frames[0], -100.0f / 128.0f);
    EXPECT_FLOAT_EQ (s.frames[1], -93.0f / 128.0f);
    EXPECT_EQ (s.loopType, 1);
    // Words become frames by doubling: the start is 8 * 2 = 16 and the end (8 + 16) * 2 = 48, one
    // past the last looped frame.
    EXPECT_EQ (s.loopStart, 16u);
    EXPECT_EQ (s.loopEnd, 48u);

    // A sample without a body takes no data, so the third sample reads right after the first.
    EXPECT_TRUE (song.instruments[1].samples[0].frames.empty());
    const auto& third = song.instruments[2].samples[0];
    ASSERT_EQ (third.frames.size(), 16u);
    EXPECT_FLOAT_EQ (third.frames[0], -100.0f / 128.0f);
    EXPECT_EQ (third.loopType, 0);                          // a one-word loop is no loop
    EXPECT_FLOAT_EQ (third.defaultVolume, 1.0f);            // volumes above 64 count as 64
    EXPECT_FLOAT_EQ (third.fineTuning, 3.0f / 8.0f);
}

TEST (ModImport, SampleNamesThatAreNotUtf8ReadAsEightBitText)
{
    // The song name is always 8-bit text; a sample name that is UTF-8 already stays as it is.
    const ModSampleDesc latin { "Caf\xE9", ramp (4) };
    // Both spellings have to end as the same UTF-8 text, so the loop below can compare the two
    // instruments with one string.
    const ModSampleDesc utf8 { "Caf\xC3\xA9", ramp (4) };
    const auto result = importMod (makeMod ("M.K.", 4, { latin, utf8 }, { {} }, { 0 }, 1, "Sol \xF0"));
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;
    EXPECT_EQ (song.name, "Sol \xC3\xB0");
    for (const size_t i : { 0u, 1u })
    {
        EXPECT_EQ (song.instruments[i].name, "Caf\xC3\xA9") << i;
        ASSERT_EQ (song.instruments[i].samples.size(), 1u) << i;
        EXPECT_EQ (song.instruments[i].samples[0].name, "Caf\xC3\xA9") << i;
    }
}

TEST (ModImport, TagsDecideChannelsAndSampleCount)
{
    struct Case { std::string tag; int channels; int instruments; };
    // 6CHN and 6CHx give the same result, so the last letter does not decide there; 16CN and 32CN
    // carry a two-digit count.
    const Case cases[] = {
        { "M.K.", 4, 31 }, { "M!K!", 4, 31 }, { "M&K!", 4, 31 }, { "FLT4", 4, 31 },
        { "6CHN", 6, 31 }, { "8CHN", 8, 31 }, { "FLT8", 8, 31 }, { "OCTA", 8, 31 },
        { "6CHx", 6, 31 }, { "2CH!", 2, 31 }, { "16CN", 16, 31 }, { "32CN", 32, 31 },
    };

    for (const auto& c : cases)
    {
        const auto m = makeMod (c.tag, c.channels, {}, { {} }, { 0 }, 1);
        const auto result = importMod (m);
        ASSERT_TRUE (result.has_value()) << c.tag;
        EXPECT_EQ ((int) result->song.tracks.size(), c.channels) << c.tag;
        EXPECT_EQ ((int) result->song.instruments.size(), c.instruments) << c.tag;
    }

    // The result is used below without a check of its own; the loop above has already asserted
    // that this same fixture imports.
    const auto six = importMod (makeMod ("6CHN", 6, {}, { {} }, { 0 }, 1));
    // The four-channel pan order starts again at the fifth channel.
    const float pans[] = { 0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.75f };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (six->song.tracks[i].pan, pans[i]);
    // The gain is 2 / channels in these cases: 2/6, 2/8 and 2/2, as well as 2/4 in the
    // four-channel test.
    EXPECT_FLOAT_EQ (six->song.moduleGain, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (importMod (makeMod ("8CHN", 8, {}, { {} }, { 0 }, 1))->song.moduleGain, 0.25f);
    EXPECT_FLOAT_EQ (importMod (makeMod ("2CH!", 2, {}, { {} }, { 0 }, 1))->song.moduleGain, 1.0f);

    juce::String why;
    EXPECT_FALSE (importMod (makeMod ("33CN", 32, {}, { {} }, { 0 }, 1), &why).has_value());
    EXPECT_TRUE (why.contains ("32 channels")) << why;

    // Unknown letters and "00CN" make a 15-sample file, which this 31-sample layout is not.
    for (const std::string tag : { "ABCD", "00CN" })
    {
        // The string is shared between calls, so it is emptied first; otherwise an earlier reason
        // would satisfy the check below.
        why.clear();
        // Read as a 15-sample file, the order table starts at byte 472, inside the later sample
        // headers. Their volume bytes of 64 then call for 65 patterns, while the file holds one.
        EXPECT_FALSE (importMod (makeMod (tag, 4, {}, { {} }, { 0 }, 1), &why).has_value()) << tag;
        EXPECT_FALSE (why.isEmpty());
    }
}

TEST (ModImport, FifteenSampleModule)
{
    // Instrument 15 is the last valid number in this layout and 16 is the first beyond it, which
    // reads as 0. Period 214 has index 24 and gives note 72.
    std::map<std::pair<int, int>, ModCellDesc> cells { { { 0, 0 }, { 214, 15, 0, 0 } }, { { 0, 1 }, { 214, 16, 0, 0 } } };
    std::vector<ModSampleDesc> samples (15);
    samples[14] = { "last", ramp (32) };

    const auto m = makeMod ("", 4, samples, { cells, cells }, { 1, 0 }, 2);
    const auto result = importMod (m);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->song.instruments.size(), 15u);
    EXPECT_EQ (result->song.patterns.size(), 2u);
    EXPECT_EQ (result->song.patterns[1].getCell (0, 0).note, 72);
    EXPECT_EQ (result->song.patterns[1].getCell (0, 0).instrument, 15);
    EXPECT_EQ (result->song.patterns[1].getCell (0, 1).instrument, 0);
    EXPECT_EQ (result->song.instruments[14].samples[0].frames.size(), 32u);

    // Without a tag the file must hold its patterns and (nearly) all sample bodies.
    auto cutPatterns = m;
    // Leaves the 600-byte header, the first pattern and ten bytes of the second.
    cutPatterns.b.resize (600 + 1024 + 10);
    juce::String why;
    EXPECT_FALSE (importMod (cutPatterns, &why).has_value());
    EXPECT_FALSE (why.isEmpty());

    auto cutBodies = m;
    // Nine missing bytes are refused and eight are accepted, so this pair pins the exact
    // tolerance. The full file has 600 + 2048 + 32 = 2680 bytes, and 2672 is the shortest that
    // passes.
    cutBodies.b.resize (m.size() - 9);
    EXPECT_FALSE (importMod (cutBodies).has_value());
    auto slightlyShort = m;
    slightlyShort.b.resize (m.size() - 8);
    EXPECT_TRUE (importMod (slightlyShort).has_value());
}

TEST (ModImport, PeriodsMatchTheNearestNote)
{
    struct Case { int period; int index; };
    // Zero and negative periods mean no note. Periods outside the table take its nearest end: 1712
    // gives 0 and 1 gives 35. 416 is 12 away from both 428 and 404, and the tie goes to the lower
    // note.
    const Case cases[] = { { 0, -1 }, { -5, -1 }, { 1712, 0 }, { 856, 0 }, { 428, 12 }, { 416, 12 }, { 404, 13 },
                           { 113, 35 }, { 110, 35 }, { 1, 35 } };
    for (const auto& c : cases)
        EXPECT_EQ (modPeriodToNote (c.period), c.index) << c.period;
}

TEST (ModImport, DamagedFilesAreRefusedOrCut)
{
    juce::String why;
    EXPECT_FALSE (importModData (nullptr, 0, &why).has_value());
    EXPECT_FALSE (why.isEmpty());

    // One byte less than the smallest header, that of the 15-sample layout.
    std::vector<std::uint8_t> tiny (599, 0);
    EXPECT_FALSE (importModData (tiny.data(), tiny.size()).has_value());

    // A tagged module cut inside its pattern data keeps the cells that are there.
    std::map<std::pair<int, int>, ModCellDesc> cells { { { 0, 0 }, { 428, 1, 0, 0 } }, { { 63, 3 }, { 428, 1, 0, 0 } } };
    const auto m = makeMod ("M.K.", 4, { { "s", ramp (40) } }, { cells }, { 0 }, 1);
    auto cut = m;
    // Keeps the tagged header, rows 0 to 31 (32 * 16 = 512 bytes) and half a cell. The cell at row
    // 63 and the sample body are both lost.
    cut.b.resize (1084 + 512 + 2);
    const auto result = importMod (cut);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->song.patterns[0].getCell (0, 0).note, 60);
    EXPECT_EQ (result->song.patterns[0].getCell (63, 3).note, core::NoteColumn::emptyNote);
    EXPECT_TRUE (result->song.instruments[0].samples[0].frames.empty());

    // A body declared far beyond the file stays empty and does not move the next body's start.
    ModSampleDesc huge { "huge", {}, 0xFFFF };
    ModSampleDesc real { "real", ramp (20) };
    // The huge sample declares 131070 bytes but writes none, so the 20 bytes of the second follow
    // the pattern directly. Moving on by the declared length would leave the second sample empty
    // too.
    const auto shifted = importMod (makeMod ("M.K.", 4, { huge, real }, { {} }, { 0 }, 1));
    ASSERT_TRUE (shifted.has_value());
    EXPECT_TRUE (shifted->song.instruments[0].samples[0].frames.empty());
    ASSERT_EQ (shifted->song.instruments[1].samples[0].frames.size(), 20u);
    EXPECT_FLOAT_EQ (shifted->song.instruments[1].samples[0].frames[0], -100.0f / 128.0f);
}

TEST (ModImport, RealModulesImport)
{
    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mod");
    // The real modules are optional, so a folder without them skips the test and does not fail it.
    if (files.isEmpty())
        GTEST_SKIP() << "no MOD modules in " << folder.getFullPathName();

    // A refused file ends the whole test through the ASSERT, so the files after it are not tried.
    for (const auto& file : files)
    {
        juce::String why;
        const auto result = importModFile (file, &why);

        // One of the game's ".mod" files is an XM module under that name: it imports as one.
        ASSERT_TRUE (result.has_value()) << file.getFileName() << ": " << why;
        juce::MemoryBlock head;
        // The content and not the file name decides which profile is expected.
        if (file.loadFileAsData (head) && head.toString().startsWith ("Extended Module: "))
        {
            EXPECT_EQ (result->song.compatProfile, core::CompatProfile::Xm) << file.getFileName();
        }

        expectPlayableImportedSong (result->song, file.getFileName().toStdString());
    }
}
} // namespace mod_import_test
