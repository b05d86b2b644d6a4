// The real modules of the test-data folder played by the offline renderer: every one sounds, and
// where openmpt123 is installed, the loudness of the first seconds follows its render.
#include "../../bench/ModuleRenderCompare.h"

#include <gtest/gtest.h>

namespace
{

juce::Array<juce::File> realModules()
{
    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mod;*.s3m;*.it;*.xm");
    files.sort();
    return files;
}

double levelDb (const std::vector<float>& mono)
{
    double sum = 0.0;
    for (auto v : mono)
        sum += (double) v * v;
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (mono.size(), 1) + 1.0e-20);
}

} // namespace

TEST (ModuleRender, RealModulesRenderAudibly)
{
    const auto files = realModules();
    if (files.isEmpty())
        GTEST_SKIP() << "no modules in the test data";

    for (const auto& file : files)
    {
        const auto imported = modulecompare::importModule (file);
        if (! imported)
            continue;   // the XM module under a ".mod" name; its import test says so

        const auto ours = modulecompare::renderWithEngine (imported->song, 10.0);
        ASSERT_TRUE (ours.ok) << file.getFileName();
        EXPECT_GT (levelDb (ours.mono), -50.0) << file.getFileName();
    }
}

TEST (ModuleRender, LoudnessFollowsOpenmpt)
{
    const auto player = modulecompare::findOpenmpt();
    const auto files = realModules();
    if (files.isEmpty() || ! player.existsAsFile())
        GTEST_SKIP() << "needs the test-data modules and openmpt123";

    // Modules whose first seconds the engine already plays like the reference player; they guard
    // against regressions. The others are only held to a rough level: IT modules play louder here,
    // as the import leaves out the global, mixing, channel and sample volumes.
    const juce::StringArray closelyMatched { "area1-game.mod", "area3-game.mod", "area4-game.mod", "high-score.mod",
                                             "over-theme.mod", "gd-ite.it", "pingus-9.it", "menu.xm" };
    juce::TemporaryFile wav (".wav");

    for (const auto& file : files)
    {
        const auto imported = modulecompare::importModule (file);
        if (! imported)
            continue;

        const double seconds = 20.0;
        const auto ours = modulecompare::renderWithEngine (imported->song, seconds);
        const auto theirs = modulecompare::renderWithOpenmpt (player, file, wav.getFile(), seconds);
        ASSERT_TRUE (theirs.ok) << file.getFileName();

        const auto n = std::min (ours.mono.size(), theirs.mono.size());
        const std::vector<float> a (ours.mono.begin(), ours.mono.begin() + (std::ptrdiff_t) n);
        const std::vector<float> b (theirs.mono.begin(), theirs.mono.begin() + (std::ptrdiff_t) n);
        const double corr = modulecompare::correlation (modulecompare::loudnessEnvelope (a), modulecompare::loudnessEnvelope (b));
        const double levelDifference = levelDb (a) - levelDb (b);
        std::printf ("%-34s level %+6.1f dB  envelope correlation %.3f\n", file.getFileName().toRawUTF8(), levelDifference, corr);

        EXPECT_LT (std::abs (levelDifference), 15.0) << file.getFileName();
        if (closelyMatched.contains (file.getFileName()))
            EXPECT_GT (corr, 0.7) << file.getFileName();
    }
}
