// Details of how the classic players play S3M and XM modules, each shown by a small module built
// here byte by byte and played by the offline renderer beside openmpt123: the loudness follows the
// reference player's and the song lasts as long; where the detail is a pitch, the pitch follows too.
#include "ReferencePlayback.h"
#include "engine/EffectCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace classic_module_details_test
{
using namespace referenceplay;

namespace
{

constexpr int noteC3 = 0x30, noteC4 = 0x40, noteC5 = 0x50;
constexpr int cut = 0xFE;
constexpr int letterA = 1, letterB = 2, letterD = 4, letterE = 5, letterF = 6, letterH = 8, letterS = 19;

/** At 6 ticks of 125 BPM a row lasts 0.12 s. */
constexpr double rowSeconds = 0.12;

} // namespace

//==============================================================================
TEST (ModuleDetails, S3mPatternIsReadToItsLastRowWhateverItsLengthSays)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // The length word covers rows 0..39 only; the reference reads on to the 64th row's end.
    auto m = makeS3m ({ 0 }, { s3mSine (4000, 32, false) },
                      { { { 0, 0, noteC4, 1 }, { 40, 0, noteC4, 1 }, { 63, 0, -1, 0, -1, letterA, 0x20 } } });
    const auto pattern = s3mPatternAt (m, 0);
    size_t at = pattern + 2;
    for (int row = 0; row < 40; ++at)
        if (m.b[at] == 0)
            ++row;
        else
            at += (size_t) (((m.b[at] & 0x20) != 0 ? 2 : 0) + ((m.b[at] & 0x40) != 0 ? 1 : 0) + ((m.b[at] & 0x80) != 0 ? 2 : 0));
    m.put16 (pattern, (int) (at - pattern - 2));

    const auto imported = importS3mData (m.b.data(), m.b.size());
    ASSERT_TRUE (imported.has_value());
    EXPECT_EQ (imported->song.patterns[0].getCell (40, 0).note, 48);
    EXPECT_EQ (imported->song.patterns[0].getCell (63, 0).effect, engine::EffectCode::setSpeed);

    expectFollowsReference (playBoth (m.b, ".s3m", "S3M packed length"), "S3M packed length");
}

TEST (ModuleDetails, SwitchedOffS3mChannelsAreSilentAndSteerNothing)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    std::vector<S3mCellDesc> cells { { 8, 1, noteC4, 1, -1, letterA, 0x20 }, { 63, 1, -1, 0, -1, letterB, 0x05 } };
    for (int row = 0; row < 64; row += 16)
        cells.push_back ({ row, 0, noteC4, 1 });
    auto m = makeS3m ({ 0, 0 }, { s3mSine (4000, 32, false) }, { cells });
    m.b[64 + 1] = 0x80 | 8;      // the second channel switched off

    const auto imported = importS3mData (m.b.data(), m.b.size());
    ASSERT_TRUE (imported.has_value());
    const auto& pattern = imported->song.patterns[0];
    EXPECT_TRUE (pattern.getCell (8, 1).isEmpty());
    EXPECT_TRUE (pattern.getCell (63, 1).isEmpty());
    EXPECT_EQ (pattern.getCell (16, 0).note, 48);

    // A channel setting of 255 (an unused channel) switches it off alike.
    m.b[64 + 1] = 255;
    const auto unused = importS3mData (m.b.data(), m.b.size());
    ASSERT_TRUE (unused.has_value());
    EXPECT_TRUE (unused->song.patterns[0].getCell (8, 1).isEmpty());

    m.b[64 + 1] = 0x80 | 8;
    expectFollowsReference (playBoth (m.b, ".s3m", "S3M switched-off channel"), "S3M switched-off channel");
}

TEST (ModuleDetails, S3mD00RepeatsTheLastVolumeSlideOfAnyKind)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // A fine slide up, repeated by D00 for 31 rows (a fade in), then a fine slide down, repeated.
    std::vector<S3mCellDesc> cells { { 0, 0, noteC5, 1, 8, letterD, 0x4F }, { 32, 0, -1, 0, -1, letterD, 0xF4 } };
    for (int row = 1; row < 64; ++row)
        if (row != 32)
            cells.push_back ({ row, 0, -1, 0, -1, letterD, 0x00 });
    const auto m = makeS3m ({ 0 }, { s3mSine (256, 32, true) }, { cells });

    const auto c = playBoth (m.b, ".s3m", "S3M D00 after a fine slide");
    expectFollowsReference (c, "S3M D00 after a fine slide");

    // Loud in the middle, quiet at both ends.
    const auto level = [&] (double row) { return modulecompare::levelDb (c.ours.mono.data() + (size_t) (row * rowSeconds * modulecompare::renderRate), 2000); };
    EXPECT_GT (level (31), level (1) + 9.0);
    EXPECT_GT (level (40), level (62) + 9.0);
}

TEST (ModuleDetails, S3mNoteCutSilencesTheNote)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    const auto m = makeS3m ({ 0 }, { s3mSine (256, 32, true) }, { { { 0, 0, noteC5, 1 }, { 16, 0, cut, 0 }, { 40, 0, noteC5, 1 } } });
    const auto c = playBoth (m.b, ".s3m", "S3M note cut");
    expectFollowsReference (c, "S3M note cut");

    const auto level = [&] (double seconds) { return modulecompare::levelDb (c.ours.mono.data() + (size_t) (seconds * modulecompare::renderRate), 2000); };
    EXPECT_LT (level (3.0), -80.0);
    EXPECT_GT (level (1.0), -30.0);
    EXPECT_GT (level (5.0), -30.0);
}

TEST (ModuleDetails, S3mPitchEffectsRunOnTheS3mPeriods)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // Order 0: C-5 sliding down by E08 for 48 rows. Order 1: vibrato H48 for 32 rows (each ended
    // by a note cut). Order 2:
    // C-3 on a long one-shot sine sliding up by F01, below the ProTracker table's lowest note.
    std::vector<S3mCellDesc> slide { { 48, 0, cut, 0 } }, vibrato { { 32, 0, cut, 0 } }, low { { 0, 0, noteC3, 2 } };
    for (int row = 0; row < 48; ++row)
        slide.push_back ({ row, 0, row == 0 ? noteC5 : -1, row == 0 ? 1 : 0, -1, letterE, 0x08 });
    for (int row = 0; row < 32; ++row)
        vibrato.push_back ({ row, 0, row == 0 ? noteC5 : -1, row == 0 ? 1 : 0, -1, letterH, 0x48 });
    for (int row = 1; row < 64; ++row)
        low.push_back ({ row, 0, -1, 0, -1, letterF, 0x01 });
    const auto m = makeS3m ({ 0, 1, 2 }, { s3mSine (256, 32, true), s3mSine (16000, 32, false) }, { slide, vibrato, low });

    const auto c = playBoth (m.b, ".s3m", "S3M periods");
    expectFollowsReference (c, "S3M periods");

    // The slide's pitch row by row, the vibrato's swing and the low note's pitch, as the
    // reference plays them.
    const auto& ours = c.ours.mono;
    const auto& theirs = c.theirs.mono;
    for (int row : { 1, 2, 3, 5, 12, 30 })
    {
        const double from = (row + 0.3) * rowSeconds, to = (row + 0.7) * rowSeconds;
        EXPECT_NEAR (medianFrequency (ours, from, to) / medianFrequency (theirs, from, to), 1.0, 0.02) << "slide row " << row;
    }

    const double vibratoStart = 64 * rowSeconds;
    const double swing = pitchSwingCents (theirs, vibratoStart + 2 * rowSeconds, vibratoStart + 30 * rowSeconds);
    EXPECT_GT (swing, 150.0);
    EXPECT_NEAR (pitchSwingCents (ours, vibratoStart + 2 * rowSeconds, vibratoStart + 30 * rowSeconds), swing, 0.1 * swing);

    const double lowStart = 128 * rowSeconds;
    for (double row : { 0.5, 10.5, 20.5 })
    {
        const double from = lowStart + (row - 0.2) * rowSeconds, to = lowStart + (row + 0.2) * rowSeconds;
        EXPECT_NEAR (medianFrequency (ours, from, to) / medianFrequency (theirs, from, to), 1.0, 0.02) << "low note row " << row;
    }
}

TEST (ModuleDetails, XmInstrumentUnderTonePortamentoRestartsTheEnvelope)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // C-5 is XM note 61. Every 8 rows the same note again under 320: with the instrument up to
    // row 32, without it after.
    std::map<std::pair<int, int>, XmCell> cells { { { 0, 0 }, { 61, 1 } } };
    for (int row = 8; row < 64; row += 8)
        cells[{ row, 0 }] = { 61, row < 32 ? 1 : 0, 0, 3, 0x20 };

    XmModuleDesc desc;
    desc.channels = 1;
    desc.patterns = { xmPattern (64, 1, cells) };
    desc.instruments = { xmDecay() };

    const auto c = playBoth (desc.build(), ".xm", "XM instrument under 3xx");
    expectFollowsReference (c, "XM instrument under 3xx");

    const auto level = [&] (double row) { return modulecompare::levelDb (c.ours.mono.data() + (size_t) (row * rowSeconds * modulecompare::renderRate), 1000); };
    EXPECT_GT (level (24.2), -30.0);     // the third re-strike sounds
    EXPECT_LT (level (44.0), -80.0);     // a note alone restarts nothing
}

TEST (ModuleDetails, XmGlideWithItsInstrumentTakesTheSampleVolume)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // C-4 at volume 0 faded in by A40 over three rows, then E-4 with the instrument under a glide
    // (304, 501, or the volume column's): the instrument sets the sample's volume (48 of 64) while
    // the note goes on, as FastTracker 2 does, not the volume the note started with. C00 on the
    // last row ends the song in silence.
    auto sine = xmSine();
    sine.volume = 48;
    XmInstrumentDesc soft;
    soft.name = "soft";
    soft.samples = { sine };

    struct Glide { const char* what; XmCell cell; };
    constexpr int noteC4 = 49, noteE4 = 53;
    for (const auto& glide : { Glide { "XM glide 304 with instrument", { noteE4, 1, 0, 3, 0x04 } },
                               Glide { "XM glide 501 with instrument", { noteE4, 1, 0, 5, 0x01 } },
                               Glide { "XM glide vol F4 with instrument", { noteE4, 1, 0xF4, 0, 0 } } })
    {
        std::map<std::pair<int, int>, XmCell> cells { { { 0, 0 }, { noteC4, 1, 0x10, 0xA, 0x40 } }, { { 8, 0 }, glide.cell } };
        for (int row = 1; row < 4; ++row)
            cells[{ row, 0 }] = { 0, 0, 0, 0xA, 0x40 };
        cells[{ 15, 0 }] = { 0, 0, 0, 0xC, 0 };

        XmModuleDesc desc;
        desc.kind = XmHeaderKind::fastTracker2;
        desc.channels = 1;
        desc.patterns = { xmPattern (16, 1, cells) };
        desc.instruments = { soft };

        const auto c = playBoth (desc.build(), ".xm", glide.what);
        expectFollowsReference (c, glide.what);

        // Each row's level in its second half against the full volume of row 5, silence counted
        // as 60 dB below it.
        const auto level = [] (const std::vector<float>& mono, int row)
        {
            const auto at = [&] (double r) { return modulecompare::levelDb (mono.data() + (size_t) (r * rowSeconds * modulecompare::renderRate), 2000); };
            return std::max (-60.0, at (row + 0.5) - at (5.5));
        };
        ASSERT_GT (modulecompare::levelDb (c.theirs.mono.data() + (size_t) (5.5 * rowSeconds * modulecompare::renderRate), 2000), -30.0);
        for (int row = 1; row < 16; ++row)     // row 0 fades in from silence, tick by tick in the reference
            EXPECT_NEAR (level (c.ours.mono, row), level (c.theirs.mono, row), 1.0) << glide.what << ", row " << row;
        EXPECT_NEAR (level (c.theirs.mono, 8), 20.0 * std::log10 (48.0 / 64.0), 0.75) << glide.what;
    }
}

TEST (ModuleDetails, XmKeyOffEndsANoteThatHasNothingToFade)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // An instrument without volume envelope and with a fadeout of 0: C-5 and a key off 8 rows
    // later, then again with the instrument beside the key off. The note falls silent within a
    // tick of the key off, as in both references; the instrument beside it keeps it sounding.
    XmInstrumentDesc plain;
    plain.name = "plain";
    plain.samples = { xmSine() };

    XmModuleDesc desc;
    desc.kind = XmHeaderKind::fastTracker2;
    desc.channels = 1;
    desc.patterns = { xmPattern (32, 1, { { { 0, 0 }, { 61, 1 } }, { { 8, 0 }, { 97 } }, { { 16, 0 }, { 61, 1 } }, { { 24, 0 }, { 97, 1 } } }) };
    desc.instruments = { plain };

    const auto c = playBoth (desc.build(), ".xm", "XM key off, fadeout 0");
    expectFollowsReference (c, "XM key off, fadeout 0");

    constexpr double tickSeconds = rowSeconds / 6.0;
    for (const double keyOffRow : { 8.0, 24.0 })
        for (const auto* mono : { &c.theirs.mono, &c.ours.mono })
        {
            const auto at = [&] (double seconds) { return modulecompare::levelDb (mono->data() + (size_t) (seconds * modulecompare::renderRate), 2000); };
            const double keyOff = keyOffRow * rowSeconds;
            const auto where = "row " + std::to_string ((int) keyOffRow) + (mono == &c.ours.mono ? ", ours" : ", reference");
            EXPECT_GT (at (keyOff - 0.1), -30.0) << where;
            if (keyOffRow < 16.0)
                EXPECT_LT (at (keyOff + tickSeconds), -80.0) << where;
            else
                EXPECT_GT (at (keyOff + tickSeconds), -30.0) << where;
        }
}
} // namespace classic_module_details_test
