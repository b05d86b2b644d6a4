// S3M modules: fixtures built byte by byte (header, parapointers, packed patterns, PCM and
// FM instruments), damaged and truncated files, and the real module of the test-data folder.
#include "ImportedSongChecks.h"
#include "S3mFixture.h"
#include "engine/EffectCodes.h"
#include "formats/S3mImport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace s3m_import_test
{
namespace
{

std::optional<ModuleImportResult> importS3m (const ModuleFixtureBytes& m, juce::String* why = nullptr)
{
    return importS3mData (m.b.data(), m.b.size(), why);
}


} // namespace

//==============================================================================
TEST (S3mImport, ModuleWithPcmAndFmInstruments)
{
    // The loop flag is set and the body has eight bytes, so the loop end of 100 has to come back
    // as 8. A C2 rate of 0 has to fall back to 8363 Hz, and volume 64 lies one above the full
    // level of 63, so it must still give a gain of 1.0.
    S3mInstrumentDesc pcm { 1, "piano", { 0, 64, 128, 192, 255, 128, 128, 128 } };
    pcm.flags = 1;
    pcm.loopStart = 2;
    pcm.loopEnd = 100;          // clamped to the length
    pcm.c2Rate = 0;
    pcm.volume = 64;

    S3mInstrumentDesc wide { 1, "wide", { 1, 2, 3, 4 } };
    wide.flags = 4;             // 16-bit: no frames, but the key map stays
    wide.volume = 32;

    S3mInstrumentDesc fm { 2, "organ", {} };

    // Fields run row, channel, note, instrument, volume, effect number, parameter. Effect numbers
    // count letters from A = 1, so 19 is S, 20 is T and 30 is past Z. A note byte holds the octave
    // in its high nibble and the semitone in its low one.
    const std::vector<S3mCellDesc> first {
        { 0, 0, 0x40, 1, 32, 1, 0x06 },
        { 0, 1, 0x5B, 2, 63, 19, 0x81 },
        { 0, 2, 0xFE, 9, 64, 19, 0xB2 },
        { 1, 0, 0x9F, 0, 0xFF, 20, 0x10 },
        { 1, 1, 0xFF, 3, 0, 23, 0x10 },
        { 1, 2, -1, 0, -1, 3, 0x20 },
        { 2, 0, -1, 0, -1, 14, 0x01 },
        { 2, 1, -1, 0, -1, 26, 0x00 },
        { 2, 2, -1, 0, -1, 30, 0x01 },
    };

    // In the order list 254 is a marker to skip, 3 names no pattern because only two exist, and
    // 255 ends the song before the final 1. That leaves the sequence { 0 }, while both patterns
    // are still imported.
    const auto m = makeS3m ({ 0, 254, 3, 255, 1 }, { pcm, wide, fm }, { first, {} }, 6, 140);
    const auto result = importS3m (m);
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;

    EXPECT_EQ (song.name, "S3M fixture");
    EXPECT_EQ (song.sequence, (std::vector<std::int32_t> { 0 }));
    // The highest channel used by a cell is 2, which gives three tracks.
    ASSERT_EQ (song.tracks.size(), 3u);
    EXPECT_EQ (song.tracks[2].name, "Ch3");
    EXPECT_FLOAT_EQ (song.tracks[0].pan, 0.2f);     // a left channel
    EXPECT_FLOAT_EQ (song.tracks[1].pan, 0.8f);     // a right one
    EXPECT_FLOAT_EQ (song.moduleGain, 1.0f / std::sqrt (3.0f));
    EXPECT_DOUBLE_EQ (song.bpm, 140.0);
    EXPECT_EQ (song.ticksPerRow, 6);
    EXPECT_EQ ((int) song.compatProfile, 3);
    EXPECT_EQ ((int) song.amigaResampling, 0);
    EXPECT_FALSE (song.amigaLimits);
    EXPECT_TRUE (song.effectMemory);
    EXPECT_EQ (song.moduleStyle, core::ModuleStyle::Authentic);
    ASSERT_EQ (song.patterns.size(), 2u);

    const auto& p = song.patterns[0];
    // 0x40 is octave 4, semitone 0: 4 * 12 + 0 = 48. In the same way 0x5B gives 5 * 12 + 11 = 71.
    EXPECT_EQ (p.getCell (0, 0).note, 48);
    EXPECT_EQ (p.getCell (0, 1).note, 71);
    EXPECT_EQ (p.getCell (0, 2).note, core::NoteColumn::keyOff);
    // 0x9F would be 9 * 12 + 15 = 123, so the result is held at the top note, 119.
    EXPECT_EQ (p.getCell (1, 0).note, 119);
    EXPECT_EQ (p.getCell (1, 1).note, core::NoteColumn::emptyNote);
    EXPECT_EQ (p.getCell (0, 0).instrument, 1);
    EXPECT_EQ (p.getCell (0, 1).instrument, 2);
    EXPECT_EQ (p.getCell (0, 2).instrument, 0);        // 9 is beyond the instruments
    EXPECT_EQ (p.getCell (1, 1).instrument, 3);
    EXPECT_EQ (p.getCell (0, 0).volume, 64);
    // The file's level 63 already maps to the full 127, and 64 in the next cell must not go past
    // it.
    EXPECT_EQ (p.getCell (0, 1).volume, 127);
    EXPECT_EQ (p.getCell (0, 2).volume, 127);
    EXPECT_EQ (p.getCell (1, 0).volume, core::NoteColumn::noVolume);
    EXPECT_EQ (p.getCell (1, 1).volume, 0);

    struct Expected { int row, column, code, param; };
    // S81 sets pan position 1 of 15, which becomes 1 * 17 = 17 on a 0 to 255 scale. The break
    // parameter 0x20 is read as decimal digits, so it means row 20 and not 32. Effects with no
    // counterpart leave code and parameter at 0 and are counted in the notes checked below.
    const Expected effects[] = {
        { 0, 0, engine::EffectCode::setSpeed, 6 }, { 0, 1, engine::EffectCode::setPanning, 17 }, { 0, 2, 0, 0 },
        { 1, 0, engine::EffectCode::setTempo, 0x10 }, { 1, 1, 0, 0 }, { 1, 2, engine::EffectCode::patternBreak, 20 },
        { 2, 0, 0, 0 }, { 2, 1, 0, 0 }, { 2, 2, 0, 0 },
    };
    for (const auto& e : effects)
    {
        EXPECT_EQ (p.getCell (e.row, e.column).effect, e.code) << e.row << "/" << e.column;
        EXPECT_EQ (p.getCell (e.row, e.column).param, e.param) << e.row << "/" << e.column;
    }

    ASSERT_EQ (result->notes.size(), 4u);
    EXPECT_EQ (result->notes[0].title, "Adlib/OPL instruments");
    EXPECT_EQ (result->notes[0].detail, "FM (OPL2) instruments are not synthesised; those channels are silent.");
    EXPECT_EQ (result->notes[0].count, 1);
    EXPECT_EQ (result->notes[1].title, "Mxx/Nxx - Channel volume");
    EXPECT_EQ (result->notes[1].count, 1);
    EXPECT_EQ (result->notes[2].title, "Sxy - Special (some)");
    EXPECT_EQ (result->notes[2].detail, "A few uncommon Sxy sub-commands are not reproduced.");
    EXPECT_EQ (result->notes[2].count, 1);
    EXPECT_EQ (result->notes[3].title, "Unsupported effects");
    EXPECT_EQ (result->notes[3].detail, "Some effects had no equivalent and were dropped.");
    EXPECT_EQ (result->notes[3].count, 3);              // W, Z and number 30
    for (const auto& note : result->notes)
        EXPECT_EQ (note.flag, 1);
    EXPECT_TRUE (result->messages.isEmpty());

    ASSERT_EQ (song.instruments.size(), 3u);
    const auto& piano = song.instruments[0];
    EXPECT_EQ (piano.name, "piano");
    ASSERT_EQ (piano.samples.size(), 1u);
    const auto& s = piano.samples[0];
    EXPECT_EQ (s.name, "piano");
    EXPECT_DOUBLE_EQ (s.sampleRate, 8363.0);
    EXPECT_EQ (s.rootNote, 48);
    EXPECT_FLOAT_EQ (s.defaultVolume, 1.0f);
    EXPECT_TRUE (s.moduleSample);
    EXPECT_EQ (s.fileBitDepth, 8);
    EXPECT_FALSE (s.fileFloat);
    ASSERT_EQ (s.frames.size(), 8u);
    // Unsigned bytes are centred on 128 and divided by 128: 0 gives -1, 128 gives 0 and 255 gives
    // 127 / 128.
    EXPECT_FLOAT_EQ (s.frames[0], -1.0f);                // unsigned data
    EXPECT_FLOAT_EQ (s.frames[2], 0.0f);
    EXPECT_FLOAT_EQ (s.frames[4], 127.0f / 128.0f);
    EXPECT_EQ (s.loopType, 1);
    EXPECT_EQ (s.loopStart, 2u);
    EXPECT_EQ (s.loopEnd, 8u);

    const auto& w = song.instruments[1];
    ASSERT_EQ (w.samples.size(), 1u);
    EXPECT_TRUE (w.samples[0].frames.empty());
    EXPECT_EQ (w.samples[0].fileBitDepth, 16);
    EXPECT_EQ (w.regions.size(), 1u);
    EXPECT_FLOAT_EQ (w.samples[0].defaultVolume, 32.0f / 63.0f);

    EXPECT_EQ (song.instruments[2].name, "organ");
    EXPECT_TRUE (song.instruments[2].samples.empty());
}

TEST (S3mImport, SignedDataSpeedTempoAndChannelCount)
{
    S3mInstrumentDesc pcm { 1, "s", { 0, 64, 128, 255 } };
    pcm.c2Rate = 22050;
    pcm.volume = 63;

    struct Case { int speed, tempo, expectedSpeed, expectedTempo; };
    // Speed is held to 1 to 31 and tempo to at least 32, so 0 and 20 become 1 and 32, and 40
    // becomes 31. The last case sits on both limits and must pass unchanged.
    for (const auto& c : { Case { 0, 20, 1, 32 }, Case { 40, 255, 31, 255 }, Case { 31, 32, 31, 32 } })
    {
        // The only note is in channel 31, so the track count has to reach 32 even though the
        // channels before it are empty. The final argument 1 marks the sample data as signed.
        auto m = makeS3m ({ 0 }, { pcm }, { { { 0, 31, 0x40, 1 } } }, c.speed, c.tempo, 1);
        m.b[64 + 31] = 15;      // the 32nd channel switched on
        const auto result = importS3m (m);
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (result->song.ticksPerRow, c.expectedSpeed);
        EXPECT_DOUBLE_EQ (result->song.bpm, c.expectedTempo);
        EXPECT_EQ (result->song.tracks.size(), 32u);
        // The gain follows 1 / sqrt (channels) only up to eight channels; with 32 tracks it stays
        // at the value for 8.
        EXPECT_FLOAT_EQ (result->song.moduleGain, 1.0f / std::sqrt (8.0f));
        EXPECT_EQ (result->song.patterns[0].getCell (0, 31).note, 48);

        const auto& s = result->song.instruments[0].samples[0];
        EXPECT_DOUBLE_EQ (s.sampleRate, 22050.0);
        EXPECT_FLOAT_EQ (s.defaultVolume, 1.0f);
        ASSERT_EQ (s.frames.size(), 4u);
        EXPECT_FLOAT_EQ (s.frames[1], 0.5f);            // signed data
        // Read as signed, byte 128 is -128, which gives -1; the unsigned reading in the test above
        // turns the same byte into 0.
        EXPECT_FLOAT_EQ (s.frames[2], -1.0f);
        EXPECT_EQ (s.loopType, 0);
    }

    // A pattern without cells still has to give one track, which also keeps the gain's square root
    // away from zero.
    const auto empty = importS3m (makeS3m ({ 0 }, { pcm }, { {} }));
    ASSERT_TRUE (empty.has_value());
    EXPECT_EQ (empty->song.tracks.size(), 1u);
    EXPECT_FLOAT_EQ (empty->song.moduleGain, 1.0f);
}

TEST (S3mImport, InstrumentNamesThatAreNotUtf8ReadAsEightBitText)
{
    // 0xF0 alone opens a four-byte UTF-8 sequence that never follows, so the name is not valid
    // UTF-8 and is read one byte per character. As such a character 0xF0 is the same letter that
    // the second name spells as C3 B0, so both must import alike.
    const S3mInstrumentDesc latin { 1, "Sol \xF0", { 1, 2 } };
    const S3mInstrumentDesc utf8 { 1, "Sol \xC3\xB0", { 1, 2 } };
    const auto result = importS3m (makeS3m ({ 0 }, { latin, utf8 }, { {} }));
    ASSERT_TRUE (result.has_value());
    for (const size_t i : { 0u, 1u })
    {
        EXPECT_EQ (result->song.instruments[i].name, "Sol \xC3\xB0") << i;
        ASSERT_EQ (result->song.instruments[i].samples.size(), 1u) << i;
        EXPECT_EQ (result->song.instruments[i].samples[0].name, "Sol \xC3\xB0") << i;
    }
}

TEST (S3mImport, HeadersThatAreRefused)
{
    // The unchanged file has to import first; otherwise the refusals below could come from the
    // fixture and not from the one field each case alters.
    const auto good = makeS3m ({ 0 }, { { 1, "s", { 1, 2 } } }, { {} });
    ASSERT_TRUE (importS3m (good).has_value());

    // Each case overwrites one header field at byte offset "at", with two bytes when "word" is
    // set. Offsets 32, 34 and 36 hold the order, instrument and pattern counts. An order count of
    // 60000 pushes the pointer tables that follow the orders past the end of this small file.
    struct Case { const char* what; size_t at; int value; bool word; };
    const Case cases[] = {
        { "file type", 29, 17, false }, { "signature", 44, 'X', false },
        { "no orders", 32, 0, true }, { "no instruments", 34, 0, true }, { "no patterns", 36, 0, true },
        { "257 instruments", 34, 257, true }, { "257 patterns", 36, 257, true },
        { "tables beyond the end", 32, 60000, true },
    };

    for (const auto& c : cases)
    {
        auto bad = good;
        if (c.word) bad.put16 (c.at, c.value); else bad.put8 (c.at, c.value);
        juce::String why;
        EXPECT_FALSE (importS3m (bad, &why).has_value()) << c.what;
        EXPECT_FALSE (why.isEmpty()) << c.what;
    }

    // The fixed header takes 96 bytes, so 95 is the longest file that cannot hold one.
    std::vector<std::uint8_t> shortFile (good.b.begin(), good.b.begin() + 95);
    EXPECT_FALSE (importS3mData (shortFile.data(), shortFile.size()).has_value());
    EXPECT_FALSE (importS3mData (nullptr, 0).has_value());
}

TEST (S3mImport, DamagedFilesImportWhatIsThere)
{
    S3mInstrumentDesc pcm { 1, "s", std::vector<std::uint8_t> (300, 200) };
    const std::vector<S3mCellDesc> cells { { 0, 0, 0x40, 1, 10, 1, 3 }, { 40, 3, 0x50, 1 } };
    const auto good = makeS3m ({ 0 }, { pcm }, { cells });

    // Every cut of the file either is refused or imports with a sequence that names real patterns.
    for (size_t length = 0; length <= good.size(); ++length)
    {
        const auto result = importS3mData (good.b.data(), length);
        if (result)
        {
            // A cut can remove a pattern, so an order that was valid in the whole file must not be
            // left pointing at nothing.
            for (auto entry : result->song.sequence)
                EXPECT_TRUE (result->song.isValidPattern (entry));
        }
    }

    // A body declared beyond the file leaves the sample empty; the instrument keeps its region.
    auto longBody = good;
    // With a single order at byte 96, the instrument's parapointer is the little-endian word at 97
    // and the pattern's is the one at 99. Parapointers count 16-byte paragraphs, hence the
    // multiplication.
    const size_t header = 16 * (size_t) (longBody.b[96 + 1] | (longBody.b[96 + 2] << 8));
    // Offset 16 of the instrument header is the sample length. The value is so close to the 32-bit
    // limit that adding an offset of 16 or more in 32 bits would wrap to a small number and seem
    // to fit the file.
    longBody.put32 (header + 16, 0xFFFFFFF0u);
    const auto result = importS3m (longBody);
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->song.instruments[0].samples[0].frames.empty());
    // The pattern is reached through its own pointer, so the bad sample length must not cost it
    // its cells: 0x50 is 5 * 12 = 60.
    EXPECT_EQ (result->song.patterns[0].getCell (40, 3).note, 60);

    // Parapointers beyond the file: the instrument and the pattern stay empty.
    auto pointers = good;
    // 0xFFFF paragraphs are 1048560 bytes, far beyond the end of this file.
    pointers.put16 (97, 0xFFFF);
    pointers.put16 (99, 0xFFFF);
    const auto cutLoose = importS3m (pointers);
    ASSERT_TRUE (cutLoose.has_value());
    EXPECT_TRUE (cutLoose->song.instruments[0].samples.empty());
    EXPECT_EQ (cutLoose->song.tracks.size(), 1u);
    EXPECT_TRUE (cutLoose->song.patterns[0].getCell (0, 0).isEmpty());
}

TEST (S3mImport, RealModuleImports)
{
    const juce::File file (QUOR_TEST_DATA_DIR "/modules/autonom.s3m");
    // The module is optional test data, so its absence skips the test and does not fail it.
    if (! file.existsAsFile())
        GTEST_SKIP() << "autonom.s3m missing";

    juce::String why;
    const auto result = importS3mFile (file, &why);
    ASSERT_TRUE (result.has_value()) << why;
    expectPlayableImportedSong (result->song, file.getFileName().toStdString());

    // Its default-pan table gives the first channel 7 of 15 and the fourth 10 of 15.
    ASSERT_GE (result->song.tracks.size(), 4u);
    EXPECT_FLOAT_EQ (result->song.tracks[0].pan, 7.0f / 15.0f);
    EXPECT_FLOAT_EQ (result->song.tracks[3].pan, 10.0f / 15.0f);
}

TEST (S3mImport, GlobalAndMasterVolumesAndChannelSettings)
{
    S3mInstrumentDesc pcm;
    pcm.body.assign (32, 0x40);
    // One note in each of four channels makes all four count as tracks, whatever their channel
    // settings say.
    auto m = makeS3m ({ 0 }, { pcm }, { { { 0, 0, 0x40, 1 }, { 0, 1, 0x40, 1 }, { 0, 2, 0x40, 1 }, { 0, 3, 0x40, 1 } } });
    m.b[48] = 32;               // global volume: half
    // Bit 7 selects stereo and the lower seven bits hold the master volume, so both have to be
    // written together.
    m.b[51] = 0x80 | 48;        // stereo, master volume 48
    // Settings 0 to 7 are left channels and 8 to 15 right ones; bit 7 switches a channel off, and
    // 255 marks it unused.
    m.b[64] = 3;                // left
    m.b[65] = 8 + 2;            // right
    m.b[66] = 0x80 | 1;         // switched off
    m.b[67] = 255;              // unused

    auto result = importS3m (m);
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;
    ASSERT_EQ (song.tracks.size(), 4u);
    EXPECT_FLOAT_EQ (song.moduleGain, 0.5f * 0.5f * 48.0f / 64.0f);   // 1 / sqrt (4), global 32 of 64, master 48 of 64
    EXPECT_FLOAT_EQ (song.tracks[0].pan, 0.2f);
    EXPECT_FLOAT_EQ (song.tracks[1].pan, 0.8f);
    EXPECT_FALSE (song.tracks[1].muted);
    // Switched-off and unused channels become muted tracks and are not removed, so they still
    // count towards the 1 / sqrt (4) in the gain above.
    EXPECT_TRUE (song.tracks[2].muted);
    EXPECT_TRUE (song.tracks[3].muted);

    m.b[51] = 48;               // mono: every channel in the middle
    result = importS3m (m);
    ASSERT_TRUE (result.has_value());
    EXPECT_FLOAT_EQ (result->song.tracks[1].pan, 0.5f);
}
} // namespace s3m_import_test
