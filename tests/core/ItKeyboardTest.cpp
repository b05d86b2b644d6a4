// IT instruments play their keyboard: each key the sample and the note it names, a key naming an
// empty sample nothing, shown by small modules built here byte by byte and played by the offline
// renderer beside openmpt123.
#include "ReferencePlayback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace it_keyboard_test
{
using namespace referenceplay;

namespace
{

constexpr int itNoteCut = 254;

/** At 6 ticks of 125 BPM a row lasts 0.12 s. */
constexpr double rowSeconds = 0.12;

double cents (double ours, double theirs)
{
    return ours > 0.0 && theirs > 0.0 ? 1200.0 * std::log2 (ours / theirs) : 1.0e9;
}

/** An instrument that names `sample` on every key, each key at its own note. */
ItInstrumentDesc itInstrumentOf (int sample)
{
    ItInstrumentDesc instrument;
    instrument.keyboard.fill ((std::uint8_t) sample);
    return instrument;
}

ItSampleDesc itEmptySample()
{
    ItSampleDesc empty;
    empty.name = "empty";
    empty.flags = 0;
    return empty;
}

} // namespace

//==============================================================================
TEST (ItKeyboard, KeysAroundAnEmptyMiddleCPlayTheirSample)
{
    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123";

    // Every key names the sine but C-5, which names an empty sample: C-4, G-4 and D-6 sound, each
    // ended by a cut; C-5 alone, after a cut, plays nothing.
    ItModuleDesc it;
    it.instrumentMode = true;
    it.samples = { itEmptySample(), itSine() };
    auto keyboard = itInstrumentOf (2);
    keyboard.keyboard[60] = 1;
    it.instruments = { keyboard };
    it.patterns = { { packItPattern (64, { { 0, 0, 48, 1 }, { 8, 0, itNoteCut }, { 12, 0, 60, 1 }, { 20, 0, 55, 1 },
                                           { 30, 0, itNoteCut }, { 36, 0, 74, 1 }, { 44, 0, itNoteCut }, { 50, 0, 60, 1 } }) } };

    const auto c = playBoth (makeIt (it).b, ".it", "IT keyboard, empty C-5");
    ASSERT_TRUE (c.theirs.ok);
    EXPECT_NEAR (c.lengthRatio, 1.0, 0.01);
    EXPECT_GE (c.envelopeCorrelation, 0.99);

    const auto level = [&] (const std::vector<float>& mono, double row)
    { return modulecompare::levelDb (mono.data() + (size_t) (row * rowSeconds * modulecompare::renderRate), 2000); };
    for (const auto* mono : { &c.ours.mono, &c.theirs.mono })
    {
        const auto who = mono == &c.ours.mono ? "ours" : "reference";
        for (double row : { 4.0, 24.0, 40.0 })
            EXPECT_GT (level (*mono, row), -30.0) << who << ", row " << row;
        for (double row : { 16.0, 54.0 })
            EXPECT_LT (level (*mono, row), -80.0) << who << ", row " << row;
    }

    // The keys play at their own pitch: G-4 a fifth above C-4, D-6 above that by an octave and
    // a fifth.
    const double c4 = meanFrequency (c.ours.mono, 1 * rowSeconds, 7 * rowSeconds);
    EXPECT_NEAR (1200.0 * std::log2 (meanFrequency (c.ours.mono, 21 * rowSeconds, 29 * rowSeconds) / c4), 700.0, 5.0);
    EXPECT_NEAR (1200.0 * std::log2 (meanFrequency (c.ours.mono, 37 * rowSeconds, 43 * rowSeconds) / c4), 2600.0, 5.0);
}

TEST (ItKeyboard, KeysPlayTheNotesTheKeyboardNames)
{
    // A drum kit as trackers lay it out, every key of C-3..B-3 on the kick at C-5 and D-4 on the
    // snare at D-5, and a piano whose keys play an octave above themselves (its sample recorded
    // an octave low). The import keeps each run of keys as a region of a tuned copy of its sample,
    // sharing the sample's audio: the kit's keys play at C-5 whatever the key, the piano's an
    // octave up, as in the reference.
    ItModuleDesc it;
    it.instrumentMode = true;
    auto kick = itSine(), snare = itSine();
    kick.name = "kick";
    snare.name = "snare";
    snare.c5Rate = 2 * 8363;
    it.samples = { kick, snare };

    ItInstrumentDesc kit;
    kit.name = "kit";
    kit.noteBytes.resize (120);
    for (int key = 0; key < 120; ++key)
        kit.noteBytes[(size_t) key] = (std::uint8_t) key;
    for (int key = 36; key < 48; ++key)
    {
        kit.keyboard[(size_t) key] = 1;
        kit.noteBytes[(size_t) key] = 60;
    }
    kit.keyboard[50] = 2;
    kit.noteBytes[50] = 62;

    ItInstrumentDesc piano = itInstrumentOf (1);
    piano.name = "piano";
    piano.noteBytes.resize (120);
    for (int key = 0; key < 120; ++key)
        piano.noteBytes[(size_t) key] = (std::uint8_t) std::min (key + 12, 119);

    it.instruments = { kit, piano };
    it.patterns = { { packItPattern (64, { { 0, 0, 36, 1 }, { 8, 0, itNoteCut }, { 12, 0, 43, 1 }, { 20, 0, itNoteCut },
                                           { 24, 0, 50, 1 }, { 32, 0, itNoteCut }, { 36, 0, 48, 2 }, { 44, 0, itNoteCut },
                                           { 48, 0, 55, 2 }, { 56, 0, itNoteCut } }) } };

    const auto bytes = makeIt (it);
    const auto imported = importItData (bytes.b.data(), bytes.b.size());
    ASSERT_TRUE (imported.has_value());
    ASSERT_EQ (imported->song.instruments.size(), 2u);
    const auto& kitImported = imported->song.instruments[0];
    ASSERT_EQ (kitImported.samples.size(), 2u);
    EXPECT_EQ (kitImported.samples[0].name, "kick");
    EXPECT_EQ (kitImported.samples[1].name, "snare");
    const std::vector<core::KeyRegion> kitRegions { { 0, 36, 47 }, { 1, 50, 50 } };
    EXPECT_EQ (kitImported.regions, kitRegions);
    const auto& pianoImported = imported->song.instruments[1];
    ASSERT_EQ (pianoImported.samples.size(), 2u) << "keys 0..107 an octave up, 108..119 at B-9";
    EXPECT_EQ (pianoImported.samples[0].frames.data(), pianoImported.samples[1].frames.data()) << "one audio";

    if (referenceMissing())
        GTEST_SKIP() << "needs openmpt123 for the rest";

    const auto c = playBoth (bytes.b, ".it", "IT keyboard note bytes");
    ASSERT_TRUE (c.theirs.ok);
    EXPECT_GE (c.envelopeCorrelation, 0.99);

    // A sine of 32 frames a cycle at 8363 Hz sounds at 261.3 Hz on C-5.
    const double c5 = 8363.0 / 32.0;
    struct Expected { int row; double frequency; };
    const Expected expected[] = { { 0, c5 }, { 12, c5 }, { 24, 2.0 * c5 * std::exp2 (2.0 / 12.0) }, { 36, c5 }, { 48, c5 * std::exp2 (7.0 / 12.0) } };
    for (const auto& e : expected)
    {
        const double from = (e.row + 1) * rowSeconds, to = (e.row + 7) * rowSeconds;
        EXPECT_NEAR (meanFrequency (c.theirs.mono, from, to), e.frequency, 0.01 * e.frequency) << "reference, row " << e.row;
        EXPECT_NEAR (cents (meanFrequency (c.ours.mono, from, to), meanFrequency (c.theirs.mono, from, to)), 0.0, 3.0) << "row " << e.row;
    }
}
} // namespace it_keyboard_test
