// Small modules played by the offline renderer beside openmpt123, the sine samples they are
// made of, and the measures the tests compare them by: loudness envelopes, song lengths and the
// pitch of sine samples.
#pragma once

#include "../bench/ModuleRenderCompare.h"
#include "ItFixture.h"
#include "S3mFixture.h"
#include "XmFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace referenceplay
{

inline constexpr double pi = 3.14159265358979323846;

/** An S3M sample of `frames` frames of a sine with a cycle of `cycle` frames (unsigned 8-bit). */
inline S3mInstrumentDesc s3mSine (int frames, int cycle, bool looped)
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

/** An XM sample of 8 looped cycles of a sine of 32 frames each. */
inline XmSampleDesc xmSine()
{
    XmSampleDesc sine;
    std::vector<int> values;
    for (int i = 0; i < 256; ++i)
        values.push_back ((int) std::lround (100.0 * std::sin (2.0 * pi * i / 32)));
    sine.body = deltas8 (values);
    sine.loopLength = 256;
    sine.type = 1;
    return sine;
}

/** An IT sample of 8 looped cycles of a sine of 32 frames (signed 8-bit). */
inline ItSampleDesc itSine()
{
    ItSampleDesc sine;
    sine.flags = 1 | 16;
    for (int i = 0; i < 256; ++i)
        sine.data.push_back ((std::uint8_t) (std::int8_t) std::lround (100.0 * std::sin (2.0 * pi * i / 32)));
    sine.loopEnd = 256;
    return sine;
}

/** An XM instrument of the looped sine whose volume envelope falls from full to silence over
    24 ticks: whether and when it restarts is plain in the loudness. */
inline XmInstrumentDesc xmDecay()
{
    XmInstrumentDesc decay;
    decay.name = "decay";
    decay.volumePoints = { { 0, 64 }, { 24, 0 } };
    decay.volumeType = 1;
    decay.samples = { xmSine() };
    return decay;
}

/** The song as both players play it: the envelope correlation and the length ratio are printed,
    so a run lists the figures of every module. */
inline modulecompare::Comparison playBoth (const std::vector<std::uint8_t>& bytes, const char* extension, const char* what)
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

inline void expectFollowsReference (const modulecompare::Comparison& c, const char* what)
{
    ASSERT_TRUE (c.theirs.ok) << what;
    EXPECT_TRUE (c.ours.songEnded) << what;
    EXPECT_NEAR (c.lengthRatio, 1.0, 0.01) << what;
    EXPECT_GE (c.envelopeCorrelation, 0.98) << what;
}

inline bool referenceMissing()
{
    return ! modulecompare::findOpenmpt().existsAsFile();
}

/** Frequencies of the cycles that start between two times, from the rising zero crossings
    (placed between samples by interpolation). */
inline std::vector<double> cycleFrequencies (const std::vector<float>& mono, double from, double to)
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

/** The mean frequency of the cycles between two times: the number of whole cycles over the time
    from the first rising zero crossing to the last, steady to a small part of a cent. */
inline double meanFrequency (const std::vector<float>& mono, double from, double to)
{
    double first = -1.0, last = -1.0;
    int cycles = -1;
    const auto begin = (size_t) std::max (1.0, from * modulecompare::renderRate);
    const auto end = std::min (mono.size(), (size_t) (to * modulecompare::renderRate));
    for (size_t i = begin; i < end; ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f)
        {
            last = (double) i - 1.0 + mono[i - 1] / (mono[i - 1] - mono[i]);
            if (first < 0.0)
                first = last;
            ++cycles;
        }
    return cycles > 0 && last > first ? modulecompare::renderRate * cycles / (last - first) : 0.0;
}

inline double medianFrequency (const std::vector<float>& mono, double from, double to)
{
    return modulecompare::median (cycleFrequencies (mono, from, to));
}

/** The range of the cycles' pitch in cents, the outermost 5 % of the cycles left aside. */
inline double pitchSwingCents (const std::vector<float>& mono, double from, double to)
{
    auto f = cycleFrequencies (mono, from, to);
    if (f.size() < 20)
        return 0.0;
    std::sort (f.begin(), f.end());
    return 1200.0 * std::log2 (f[f.size() * 95 / 100] / f[f.size() * 5 / 100]);
}

} // namespace referenceplay
