// IT instruments play their keyboard: each key the sample it names, a key naming an empty sample
// nothing, shown by small modules built here byte by byte and played by the offline renderer
// (beside openmpt123 where the reference agrees).
#include "ReferencePlayback.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace referenceplay;

namespace
{

constexpr int itNoteCut = 254;

/** At 6 ticks of 125 BPM a row lasts 0.12 s. */
constexpr double rowSeconds = 0.12;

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

TEST (ItKeyboard, KitNotesOfTheKeyboardAreLeftAside)
{
    // A drum kit as trackers lay it out: each key its own sample, every key played at C-5 by the
    // keyboard's note bytes. The import keeps the keys and their samples; the note bytes are left
    // aside (the song model has no place for them), so each key plays its sample at its own note:
    // C-3 two octaves below C-5.
    ItModuleDesc it;
    it.instrumentMode = true;
    auto low = itSine(), high = itSine();
    low.name = "kick";
    high.name = "snare";
    high.c5Rate = 2 * 8363;
    it.samples = { low, high };
    ItInstrumentDesc kit;
    kit.name = "kit";
    kit.keyboard[36] = 1;
    kit.keyboard[38] = 2;
    kit.noteBytes.assign (120, 60);
    it.instruments = { kit };
    it.patterns = { { packItPattern (32, { { 0, 0, 36, 1 }, { 8, 0, itNoteCut }, { 16, 0, 38, 1 }, { 24, 0, itNoteCut } }) } };

    const auto bytes = makeIt (it);
    const auto imported = importItData (bytes.b.data(), bytes.b.size());
    ASSERT_TRUE (imported.has_value());
    ASSERT_EQ (imported->song.instruments.size(), 1u);
    const auto& instrument = imported->song.instruments[0];
    ASSERT_EQ (instrument.samples.size(), 2u);
    EXPECT_EQ (instrument.samples[0].name, "kick");
    EXPECT_EQ (instrument.samples[1].name, "snare");
    const std::vector<core::KeyRegion> regions { { 0, 36, 36 }, { 1, 38, 38 } };
    EXPECT_EQ (instrument.regions, regions);

    // A sine of 32 frames a cycle at 8363 Hz is 261.3 Hz at C-5; the kick's key plays it two
    // octaves lower, the snare's (twice the rate) at D-3.
    const auto played = modulecompare::renderWithEngine (imported->song, 10.0);
    const double c5 = 8363.0 / 32.0;
    EXPECT_NEAR (meanFrequency (played.mono, 1 * rowSeconds, 7 * rowSeconds), c5 / 4.0, 0.5);
    EXPECT_NEAR (meanFrequency (played.mono, 17 * rowSeconds, 23 * rowSeconds), 2.0 * c5 * std::exp2 (-22.0 / 12.0), 1.0);
}
