// Renders of real modules held to checksums of their exact samples: work on the engine's speed
// must leave what the reference arithmetic (every envelope and pan gain evaluated afresh each
// sample) renders as it was, bit for bit, and the usual stepped arithmetic within -90 dBFS of it.
// A change of sound that is meant writes the new checksums here, with the peak difference to the
// old renders (bench/RenderDifference) said in its commit.
#include "../../bench/ModuleRenderCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace render_checksum_test
{
namespace
{

/** FNV-1a over the bits of the first `seconds` of the song in the reference arithmetic, left and
    right interleaved. */
std::uint64_t renderChecksum (core::Song song, core::ModuleStyle style, double seconds)
{
    song.moduleStyle = style;
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    renderer->setExactControl (true);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash] (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    };
    renderer->render (snapshot, modulecompare::renderRate, (std::int64_t) (seconds * modulecompare::renderRate), 0, 1.0f,
                      [&] (const float* l, const float* r, int n)
                      {
                          for (int i = 0; i < n; ++i)
                          {
                              mix (l[i]);
                              mix (r[i]);
                          }
                          return true;
                      }, {});
    return hash;
}

/** The first `seconds` of the song, left and right interleaved. */
std::vector<float> renderInterleaved (core::Song song, core::ModuleStyle style, double seconds, bool exact)
{
    song.moduleStyle = style;
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    renderer->setExactControl (exact);
    std::vector<float> out;
    out.reserve ((size_t) (2.0 * seconds * modulecompare::renderRate));
    renderer->render (snapshot, modulecompare::renderRate, (std::int64_t) (seconds * modulecompare::renderRate), 0, 1.0f,
                      [&] (const float* l, const float* r, int n)
                      {
                          for (int i = 0; i < n; ++i)
                          {
                              out.push_back (l[i]);
                              out.push_back (r[i]);
                          }
                          return true;
                      }, {});
    return out;
}

const char* const checkedModules[] = { "mon-lapin_reg-zbb.mod", "autonom.s3m", "menu.xm", "sorcerer.it", "gd-myla.it" };

} // namespace

TEST (RenderChecksum, SteppedControlStaysWithin90DbOfTheReference)
{
    // Envelopes stepped along their lines and pan gains from polynomials differ from evaluating
    // each sample afresh only in the last bits of a gain: at most -90 dBFS on any sample.
    const float limit = std::pow (10.0f, -90.0f / 20.0f);
    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    int checked = 0;
    for (const char* module : checkedModules)
    {
        const auto file = folder.getChildFile (module);
        if (! file.existsAsFile())
            continue;
        const auto imported = modulecompare::importModule (file);
        ASSERT_TRUE (imported.has_value()) << module;

        for (auto style : { core::ModuleStyle::Authentic, core::ModuleStyle::Quor })
        {
            const auto stepped = renderInterleaved (imported->song, style, 20.0, false);
            const auto exact = renderInterleaved (imported->song, style, 20.0, true);
            ASSERT_EQ (stepped.size(), exact.size()) << module;
            float peak = 0.0f, loudest = 0.0f;
            for (size_t i = 0; i < exact.size(); ++i)
            {
                peak = std::max (peak, std::abs (stepped[i] - exact[i]));
                loudest = std::max (loudest, std::abs (exact[i]));
            }
            EXPECT_LE (peak, limit) << module << " style " << (int) style;
            EXPECT_GT (loudest, 0.01f) << module;   // the render has something to compare
        }
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no modules in the test data";
}

TEST (RenderChecksum, RealModulesRenderAsBefore)
{
    // One module of each format: Amiga nearest-frame play with the output filter, S3M, XM and IT
    // envelopes, fadeouts and auto-vibrato; each in the imported style and the smooth one.
    struct Case { const char* module; std::uint64_t authentic, smooth; };
    const Case cases[] = {
        { "mon-lapin_reg-zbb.mod", 11783931455521323345ull, 4153951040707635108ull },
        { "autonom.s3m", 8205770405201695769ull, 15558611730396673869ull },
        { "menu.xm", 10250633134464945159ull, 17066899208321819065ull },
        // sorcerer.it's instruments let notes ring on under the next one (new-note actions), and
        // one plays each key at the note its keyboard names.
        { "sorcerer.it", 10204329150691123084ull, 14974471671584373452ull },
    };

    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    int checked = 0;
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.module);
        if (! file.existsAsFile())
            continue;
        const auto imported = modulecompare::importModule (file);
        ASSERT_TRUE (imported.has_value()) << c.module;

        EXPECT_EQ (renderChecksum (imported->song, core::ModuleStyle::Authentic, 20.0), c.authentic) << c.module << " authentic";
        EXPECT_EQ (renderChecksum (imported->song, core::ModuleStyle::Quor, 20.0), c.smooth) << c.module << " smooth";
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no modules in the test data";
}
} // namespace render_checksum_test
