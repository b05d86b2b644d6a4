// Details of how the classic players play S3M and XM modules, each shown by a small module built
// here byte by byte and played by the offline renderer beside openmpt123: the loudness follows the
// reference player's and the song lasts as long; where the detail is a pitch, the pitch follows too.
#include "../../bench/ModuleRenderCompare.h"
#include "S3mFixture.h"
#include "XmFixture.h"
#include "engine/EffectCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double pi = 3.14159265358979323846;

/** An S3M sample of `frames` frames of a sine with a cycle of `cycle` frames (unsigned 8-bit). */
S3mInstrumentDesc s3mSine (int frames, int cycle, bool looped)
{
    S3mInstrumentDesc sine { 1, "sine", {} };
    for (int i = 0; i < frames; ++i)
        sine.body.push_back ((std::uint8_t) std::lround (128.0 + 100.0 * std::sin (2.0 * pi * i / cycle)));
    if (looped)
    {
        sine.flags = 1;
        sine.loopStart = 0;
        sine.loopEnd = (std::uint32_t) frames;
    }
    return sine;
}

/** The song as both players play it: the envelope correlation and the length ratio are printed,
    so a run lists the figures of every module. */
modulecompare::Comparison playBoth (const std::vector<std::uint8_t>& bytes, const char* extension, const char* what)
{
    juce::TemporaryFile module (extension), wav (".wav");
    EXPECT_TRUE (module.getFile().replaceWithData (bytes.data(), bytes.size()));
    const auto imported = modulecompare::importModule (module.getFile());
    if (! imported)
    {
        ADD_FAILURE() << what << ": not imported";
        return {};
    }

    auto c = modulecompare::compareModule (imported->song, modulecompare::findOpenmpt(), module.getFile(), wav.getFile(), 120.0);
    std::printf ("%-28s length %6.2f / %6.2f s  envelope correlation %.4f\n", what, c.ours.songSeconds, c.theirs.songSeconds,
                 c.envelopeCorrelation);
    return c;
}

void expectFollowsReference (const modulecompare::Comparison& c, const char* what)
{
    ASSERT_TRUE (c.theirs.ok) << what;
    EXPECT_TRUE (c.ours.songEnded) << what;
    EXPECT_NEAR (c.lengthRatio, 1.0, 0.01) << what;
    EXPECT_GE (c.envelopeCorrelation, 0.98) << what;
}

bool referenceMissing()
{
    return ! modulecompare::findOpenmpt().existsAsFile();
}

/** Frequencies of the cycles that start between two times, from the rising zero crossings
    (placed between samples by interpolation). */
std::vector<double> cycleFrequencies (const std::vector<float>& mono, double from, double to)
{
    std::vector<double> crossings, frequencies;
    const auto first = (size_t) std::max (1.0, from * modulecompare::renderRate);
    const auto last = std::min (mono.size(), (size_t) (to * modulecompare::renderRate));
    for (size_t i = first; i < last; ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f)
            crossings.push_back ((double) i - 1.0 + mono[i - 1] / (mono[i - 1] - mono[i]));
    for (size_t i = 1; i < crossings.size(); ++i)
        frequencies.push_back (modulecompare::renderRate / (crossings[i] - crossings[i - 1]));
    return frequencies;
}

double medianFrequency (const std::vector<float>& mono, double from, double to)
{
    return modulecompare::median (cycleFrequencies (mono, from, to));
}

/** The range of the cycles' pitch in cents, the outermost 5 % of the cycles left aside. */
double pitchSwingCents (const std::vector<float>& mono, double from, double to)
{
    auto f = cycleFrequencies (mono, from, to);
    if (f.size() < 20)
        return 0.0;
    std::sort (f.begin(), f.end());
    return 1200.0 * std::log2 (f[f.size() * 95 / 100] / f[f.size() * 5 / 100]);
}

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
