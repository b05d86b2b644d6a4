// Pitch rules of the classic players, and the cut rules found behind a real module that played
// apart from them: each shown by a small module built here byte by byte and played by the
// offline renderer beside openmpt123. Where the rule is a pitch, the measured pitch follows the
// reference's; else the loudness does.
#include "ReferencePlayback.h"
#include "engine/EffectCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace classic_pitch_rules_test
{
using namespace referenceplay;

namespace
{

constexpr int noteC2 = 0x20, noteC4 = 0x40, noteC5 = 0x50, noteC7 = 0x70;
constexpr int s3mCut = 0xFE;
constexpr int letterE = 5, letterF = 6, letterH = 8, letterS = 19, letterU = 21;

/** At 6 ticks of 125 BPM a row lasts 0.12 s. */
constexpr double rowSeconds = 0.12;

double cents (double ours, double theirs)
{
    return ours > 0.0 && theirs > 0.0 ? 1200.0 * std::log2 (ours / theirs) : 1.0e9;
}

/** The level in dB of the 2000 samples from a row on (counted in rows of 0.12 s). */
double levelAtRow (const std::vector<float>& mono, double row)
{
    const auto at = (size_t) (row * rowSeconds * modulecompare::renderRate);
    return at + 2000 <= mono.size() ? modulecompare::levelDb (mono.data() + at, 2000) : -200.0;
}

/** The kinds of XM header the reference player tells apart, named for the printed figures. */
const std::pair<XmHeaderKind, const char*> xmHeaderKinds[] = { { XmHeaderKind::fastTracker2, "FastTracker 2" },
                                                               { XmHeaderKind::oldModPlug, "old ModPlug" },
                                                               { XmHeaderKind::unknownName, "unknown tracker" } };

/** An S3M cell that only carries an effect. */
S3mCellDesc s3mEffect (int row, int letter, int param)
{
    return { row, 0, -1, 0, -1, letter, param };
}

} // namespace

//==============================================================================
TEST (ClassicPitchRules, XmFinetuneFollowsTheReferenceInBothFrequencyModes)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // 128 instruments a module (the format's most), one finetune each, each played as C-5 for
    // two rows; then some of them across the octaves, where the Amiga table's periods coarsen.
    // Each kind of header in both frequency modes: FastTracker 2's own modules and an unknown
    // tracker's tune in 16ths, the older ModPlug Tracker's in finer steps.
    struct Played { int row, finetune, note; };
    for (const auto& [kind, tracker] : xmHeaderKinds)
        for (const int flags : { 1, 0 })
            for (const int firstFinetune : { -128, 0 })
            {
                XmModuleDesc desc;
                desc.kind = kind;
                desc.channels = 1;
                desc.flags = flags;
                std::vector<Played> played;
                for (int i = 0; i < 128; ++i)
                {
                    XmInstrumentDesc tuned;
                    tuned.name = "tuned";
                    tuned.samples = { xmSine() };
                    tuned.samples[0].finetune = firstFinetune + i;
                    desc.instruments.push_back (tuned);
                    played.push_back ({ 2 * i, firstFinetune + i, 61 });
                }
                for (const int note : { 25, 37, 58, 70, 85, 95 })
                    for (const int i : { 37, 91 })
                        played.push_back ({ 2 * (int) played.size(), firstFinetune + i, note });

                std::vector<std::map<std::pair<int, int>, XmCell>> patterns ((played.size() * 2 + 63) / 64);
                for (const auto& p : played)
                    patterns[(size_t) p.row / 64][{ p.row % 64, 0 }] = { p.note, p.finetune - firstFinetune + 1 };
                desc.orders.clear();
                for (size_t j = 0; j < patterns.size(); ++j)
                {
                    desc.patterns.push_back (xmPattern (64, 1, patterns[j]));
                    desc.orders.push_back ((std::uint8_t) j);
                }

                const auto what = juce::String ("XM ") + tracker + (flags != 0 ? ", linear, from " : ", Amiga, from ")
                                + juce::String (firstFinetune);
                const auto c = playBoth (desc.build(), ".xm", what.toRawUTF8());
                ASSERT_TRUE (c.theirs.ok);

                double worst = 0.0;
                for (const auto& p : played)
                {
                    const double from = p.row * rowSeconds + 0.04, to = (p.row + 2) * rowSeconds - 0.02;
                    const double off = cents (meanFrequency (c.ours.mono, from, to), meanFrequency (c.theirs.mono, from, to));
                    worst = std::max (worst, std::abs (off));
                    EXPECT_LE (std::abs (off), 1.0) << what << ": finetune " << p.finetune << ", note " << p.note;
                }
                std::printf ("%s: worst %.3f cents\n", what.toRawUTF8(), worst);
            }
}

TEST (ClassicPitchRules, XmUnisonOfNearFinetunesBeatsAsInTheReference)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // Finetunes +58 and +56 on two channels, C-5 held for 48 rows: one sixteenth of a semitone
    // in FastTracker 2's steps, a steady unison; apart by a 64th in ModPlug's, a slow beat.
    XmInstrumentDesc high, low;
    high.name = low.name = "tuned";
    high.samples = low.samples = { xmSine() };
    high.samples[0].finetune = 58;
    low.samples[0].finetune = 56;

    for (const auto& [kind, tracker] : xmHeaderKinds)
        for (const int flags : { 1, 0 })
        {
            XmModuleDesc desc;
            desc.kind = kind;
            desc.flags = flags;
            desc.instruments = { high, low };
            desc.patterns = { xmPattern (64, 2, { { { 0, 0 }, { 61, 1 } }, { { 0, 1 }, { 61, 2 } },
                                                  { { 48, 0 }, { 97 } }, { { 48, 1 }, { 97 } } }) };

            const auto what = juce::String ("XM unison, ") + tracker + (flags != 0 ? ", linear" : ", Amiga");
            const auto c = playBoth (desc.build(), ".xm", what.toRawUTF8());
            ASSERT_TRUE (c.theirs.ok) << what;
            EXPECT_NEAR (c.lengthRatio, 1.0, 0.01) << what;
            EXPECT_GE (c.envelopeCorrelation, 0.99) << what;
        }
}

TEST (ClassicPitchRules, S3mSlideUpPastTheTopEndsTheNote)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // Order 0: C-5 sliding up by F08 on every row (past the top at row 5), the note again at
    // row 16 and cut at 24. Order 1: the same by fine slides FFF (past the top at row 14).
    // Order 2: C-5 sliding down by E40 into the bottom of the range, where it holds, on a
    // sine of 4 frames so that its low pitch can be measured.
    std::vector<S3mCellDesc> up { { 0, 0, noteC5, 1, -1, letterF, 0x08 }, { 16, 0, noteC5, 1 }, { 24, 0, s3mCut, 0 } };
    std::vector<S3mCellDesc> fine { { 0, 0, noteC5, 1, -1, letterF, 0xFF }, { 24, 0, noteC5, 1 }, { 32, 0, s3mCut, 0 } };
    std::vector<S3mCellDesc> down { { 0, 0, noteC5, 2, -1, letterE, 0x40 }, { 48, 0, s3mCut, 0 } };
    for (int row = 1; row < 16; ++row)
        up.push_back (s3mEffect (row, letterF, 0x08));
    for (int row = 1; row < 24; ++row)
        fine.push_back (s3mEffect (row, letterF, 0xFF));
    for (int row = 1; row < 48; ++row)
        down.push_back (s3mEffect (row, letterE, 0x40));
    const auto m = makeS3m ({ 0, 1, 2 }, { s3mSine (256, 32, true), s3mSine (256, 4, true) }, { up, fine, down });

    const auto c = playBoth (m.b, ".s3m", "S3M slides past the range");
    expectFollowsReference (c, "S3M slides past the range");

    for (const double row : { 8.0, 12.0, 64.0 + 16.0, 64.0 + 20.0 })
    {
        EXPECT_LT (levelAtRow (c.theirs.mono, row), -80.0) << "row " << row;
        EXPECT_LT (levelAtRow (c.ours.mono, row), -80.0) << "row " << row;
    }
    EXPECT_GT (levelAtRow (c.ours.mono, 20.0), -30.0);

    const double held = 128.0 + 40.0;   // long past the bottom of the range
    const double from = held * rowSeconds, to = (held + 6.0) * rowSeconds;
    EXPECT_LE (std::abs (cents (meanFrequency (c.ours.mono, from, to), meanFrequency (c.theirs.mono, from, to))), 5.0);
}

TEST (ClassicPitchRules, S3mAmigaLimitsHoldNotesAndSlidesInTheAmigaRange)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // With the header's Amiga limits: order 0, C-5 sliding up by F10 (which would end the note
    // without them) and cut at row 32; order 1, C-4 sliding down by E40, cut at row 32; order 2,
    // C-7 and C-2, beyond the Amiga's notes, each cut after 8 rows.
    std::vector<S3mCellDesc> up { { 0, 0, noteC5, 1, -1, letterF, 0x10 }, { 32, 0, s3mCut, 0 } };
    std::vector<S3mCellDesc> down { { 0, 0, noteC4, 1, -1, letterE, 0x40 }, { 32, 0, s3mCut, 0 } };
    const std::vector<S3mCellDesc> notes { { 0, 0, noteC7, 1 }, { 8, 0, s3mCut, 0 }, { 16, 0, noteC2, 1 }, { 24, 0, s3mCut, 0 } };
    for (int row = 1; row < 32; ++row)
    {
        up.push_back (s3mEffect (row, letterF, 0x10));
        down.push_back (s3mEffect (row, letterE, 0x40));
    }
    auto m = makeS3m ({ 0, 1, 2 }, { s3mSine (256, 8, true) }, { up, down, notes });
    m.put16 (38, 16);
    const auto imported = importS3mData (m.b.data(), m.b.size());
    ASSERT_TRUE (imported.has_value());
    EXPECT_TRUE (imported->song.amigaLimits);

    const auto c = playBoth (m.b, ".s3m", "S3M Amiga limits");
    expectFollowsReference (c, "S3M Amiga limits");

    for (const double row : { 20.0, 64.0 + 20.0, 128.0 + 4.0, 128.0 + 20.0 })
    {
        const double from = row * rowSeconds, to = (row + 4.0) * rowSeconds;
        EXPECT_LE (std::abs (cents (meanFrequency (c.ours.mono, from, to), meanFrequency (c.theirs.mono, from, to))), 5.0) << "row " << row;
    }
}

TEST (ClassicPitchRules, XmInstrumentAloneUnderTonePortamentoRestartsIt)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // C-5 (XM note 61), then every 8 rows its instrument alone under 320.
    std::map<std::pair<int, int>, XmCell> cells { { { 0, 0 }, { 61, 1 } } };
    for (int row = 8; row < 64; row += 8)
        cells[{ row, 0 }] = { 0, 1, 0, 3, 0x20 };

    XmModuleDesc desc;
    desc.channels = 1;
    desc.patterns = { xmPattern (64, 1, cells) };
    desc.instruments = { xmDecay() };

    const auto c = playBoth (desc.build(), ".xm", "XM instrument alone under 3xx");
    expectFollowsReference (c, "XM instrument alone under 3xx");
    EXPECT_GT (levelAtRow (c.ours.mono, 40.2), -30.0);   // the fifth restart sounds
}

TEST (ClassicPitchRules, FineVibratoSwingsAQuarterOfTheVibrato)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // Each module: H48 for 16 rows, U48 for 16 rows and U4F for 16 rows, each on a new note
    // and each ended by a cut.
    struct Part { int letter, param; };
    const Part parts[] = { { letterH, 0x48 }, { letterU, 0x48 }, { letterU, 0x4F } };

    std::vector<S3mCellDesc> s3mCells;
    std::vector<ItCellDesc> itCells;
    for (int p = 0; p < 3; ++p)
    {
        const int first = 20 * p;
        for (int row = first; row < first + 16; ++row)
        {
            const bool start = row == first;
            s3mCells.push_back ({ row, 0, start ? noteC5 : -1, start ? 1 : 0, -1, parts[p].letter, parts[p].param });
            itCells.push_back ({ row, 0, start ? 60 : -1, start ? 1 : -1, -1, parts[p].letter, parts[p].param });
        }
        s3mCells.push_back ({ first + 16, 0, s3mCut, 0 });
        itCells.push_back ({ first + 16, 0, -1, -1, -1, letterS, 0xC0 });
    }

    ItModuleDesc it;
    it.samples = { itSine() };
    it.linearSlides = true;
    it.patterns = { { packItPattern (64, itCells) } };

    struct Module { const char* what; std::vector<std::uint8_t> bytes; const char* extension; };
    const Module modules[] = { { "S3M fine vibrato", makeS3m ({ 0 }, { s3mSine (256, 32, true) }, { s3mCells }).b, ".s3m" },
                               { "IT fine vibrato", makeIt (it).b, ".it" } };
    for (const auto& module : modules)
    {
        const auto c = playBoth (module.bytes, module.extension, module.what);
        expectFollowsReference (c, module.what);
        for (int p = 0; p < 3; ++p)
        {
            const double from = (20 * p + 2) * rowSeconds, to = (20 * p + 15) * rowSeconds;
            const double theirs = pitchSwingCents (c.theirs.mono, from, to), ours = pitchSwingCents (c.ours.mono, from, to);
            std::printf ("%s part %d: swing ours %.1f, reference %.1f cents\n", module.what, p, ours, theirs);
            EXPECT_GT (theirs, 10.0);
            EXPECT_NEAR (ours, theirs, 0.1 * theirs) << module.what << " part " << p;
        }
    }
}

TEST (ClassicPitchRules, CutNotesStayCutInS3mAndIt)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // S3M: ^^ ends the note for good (a later volume brings nothing back); SC0 does nothing; SC2
    // ends the note at its second tick. IT: ^^^ and SC0 end the note for good; === lets a note
    // without envelope sound on.
    const std::vector<S3mCellDesc> s3mCells {
        { 0, 0, noteC5, 1 }, { 8, 0, s3mCut, 0 }, { 12, 0, -1, 0, 40 },
        { 16, 0, noteC5, 1 }, s3mEffect (24, letterS, 0xC0), { 28, 0, -1, 0, 40 },
        { 32, 0, noteC5, 1 }, s3mEffect (40, letterS, 0xC2), { 44, 0, -1, 0, 40 }, { 56, 0, noteC5, 1 } };
    const std::vector<ItCellDesc> itCells {
        { 0, 0, 60, 1 }, { 8, 0, 254 }, { 12, 0, -1, -1, 40 },
        { 16, 0, 60, 1 }, { 24, 0, -1, -1, -1, letterS, 0xC0 }, { 28, 0, -1, -1, 40 },
        { 32, 0, 60, 1 }, { 40, 0, 255 }, { 44, 0, -1, -1, 40 }, { 56, 0, 60, 1 } };

    ItModuleDesc it;
    it.samples = { itSine() };
    it.patterns = { { packItPattern (64, itCells) } };

    const auto s3m = playBoth (makeS3m ({ 0 }, { s3mSine (256, 32, true) }, { s3mCells }).b, ".s3m", "S3M cuts");
    expectFollowsReference (s3m, "S3M cuts");
    const auto itPlayed = playBoth (makeIt (it).b, ".it", "IT cuts");
    expectFollowsReference (itPlayed, "IT cuts");

    struct Expected { const modulecompare::Comparison& c; double row; bool sounds; };
    const Expected expected[] = { { s3m, 14.0, false }, { s3m, 30.0, true }, { s3m, 46.0, false },
                                  { itPlayed, 14.0, false }, { itPlayed, 30.0, false }, { itPlayed, 46.0, true } };
    for (const auto& e : expected)
    {
        EXPECT_EQ (levelAtRow (e.c.theirs.mono, e.row) > -30.0, e.sounds) << "row " << e.row;
        EXPECT_EQ (levelAtRow (e.c.ours.mono, e.row) > -30.0, e.sounds) << "row " << e.row;
    }
}

TEST (ClassicPitchRules, NotesWithoutInstrumentKeepTheChannelVolume)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // A note with its instrument at volume 28, a note alone after a key off (S3M: after a cut,
    // which leaves no volume), a note with its instrument at its own volume, a note alone, a
    // note alone with volume 50 and a note alone after it; IT adds a cut by SC0 before a note
    // alone, which keeps the volume of before the cut.
    const std::vector<S3mCellDesc> s3mCells {
        { 0, 0, noteC5, 1, 28 }, { 4, 0, s3mCut, 0 }, { 8, 0, noteC5 + 4, 0 }, { 16, 0, noteC5, 1 },
        { 24, 0, noteC5 + 2, 0 }, { 28, 0, noteC5, 0, 50 }, { 32, 0, noteC5 + 2, 0 } };
    const std::vector<ItCellDesc> itCells {
        { 0, 0, 60, 1, 28 }, { 4, 0, 255 }, { 8, 0, 64 }, { 16, 0, 60, 1 }, { 24, 0, 62 }, { 28, 0, 60, -1, 50 },
        { 32, 0, 62 }, { 36, 0, 60, 1, 28 }, { 40, 0, -1, -1, -1, letterS, 0xC0 }, { 44, 0, 62 } };

    ItModuleDesc it;
    it.samples = { itSine() };
    it.patterns = { { packItPattern (64, itCells) } };

    const auto s3m = playBoth (makeS3m ({ 0 }, { s3mSine (256, 32, true) }, { s3mCells }).b, ".s3m", "S3M notes alone");
    expectFollowsReference (s3m, "S3M notes alone");
    const auto itPlayed = playBoth (makeIt (it).b, ".it", "IT notes alone");
    expectFollowsReference (itPlayed, "IT notes alone");

    // Each note's level against the full one at row 16.
    for (const auto* c : { &s3m, &itPlayed })
        for (const double row : { 1.0, 10.0, 25.0, 30.0, 34.0 })
        {
            const double theirs = levelAtRow (c->theirs.mono, row) - levelAtRow (c->theirs.mono, 17.0);
            const double ours = levelAtRow (c->ours.mono, row) - levelAtRow (c->ours.mono, 17.0);
            if (theirs < -80.0)
                EXPECT_LT (ours, -80.0) << "row " << row;
            else
                EXPECT_NEAR (ours, theirs, 1.0) << "row " << row;
        }
    EXPECT_NEAR (levelAtRow (itPlayed.ours.mono, 45.0) - levelAtRow (itPlayed.ours.mono, 37.0),
                 levelAtRow (itPlayed.theirs.mono, 45.0) - levelAtRow (itPlayed.theirs.mono, 37.0), 1.0);
}

TEST (ClassicPitchRules, ItGxxSharesItsMemoryWithEAndFUnlessCompatible)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // C-5 sliding up by F04 for a row, then C-7 under G00 for 16 rows and a cut. Without the
    // header's "compatible Gxx" G00 glides at F04's speed; with it, G has no speed of its own
    // yet and holds the note.
    constexpr int letterG = 7;
    std::vector<ItCellDesc> cells { { 0, 0, 60, 1, -1, letterF, 0x04 }, { 4, 0, 84, -1, -1, letterG, 0x00 },
                                    { 20, 0, -1, -1, -1, letterS, 0xC0 } };
    for (int row = 5; row < 20; ++row)
        cells.push_back ({ row, 0, -1, -1, -1, letterG, 0x00 });

    for (const bool compatible : { false, true })
    {
        ItModuleDesc it;
        it.samples = { itSine() };
        it.linearSlides = true;
        it.compatibleGxx = compatible;
        it.patterns = { { packItPattern (64, cells) } };

        const char* what = compatible ? "IT G00 after F04, compatible Gxx" : "IT G00 after F04";
        const auto c = playBoth (makeIt (it).b, ".it", what);
        expectFollowsReference (c, what);

        const double start = meanFrequency (c.theirs.mono, 4.2 * rowSeconds, 4.8 * rowSeconds);
        double rise = 0.0;
        for (int row = 5; row < 20; ++row)
        {
            const double from = row * rowSeconds + 0.01, to = (row + 1) * rowSeconds - 0.01;
            const double theirs = meanFrequency (c.theirs.mono, from, to);
            EXPECT_LE (std::abs (cents (meanFrequency (c.ours.mono, from, to), theirs)), 5.0) << what << ", row " << row;
            rise = cents (theirs, start);
        }
        std::printf ("%s: the reference rises %.0f cents\n", what, rise);
        EXPECT_EQ (rise > 100.0, ! compatible) << what;
    }
}
} // namespace classic_pitch_rules_test
