// The real modules of the test-data folder played by the offline renderer: every one sounds, and
// where openmpt123 is installed, each whole song lasts and sounds as the reference player plays it.
#include "../../bench/ModuleRenderCompare.h"

#include <gtest/gtest.h>

namespace module_render_test
{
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
        ASSERT_TRUE (imported.has_value()) << file.getFileName();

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

    // Whole songs (the first subsong, as the song plays from its start). Every module ends
    // within 2 % of the reference player's length and its 50 ms loudness envelope follows the
    // reference closely.
    juce::TemporaryFile wav (".wav");
    std::vector<double> correlations, levels;
    for (const auto& file : files)
    {
        const auto imported = modulecompare::importModule (file);
        ASSERT_TRUE (imported.has_value()) << file.getFileName();

        const auto c = modulecompare::compareModule (imported->song, player, file, wav.getFile(), 600.0);
        ASSERT_TRUE (c.theirs.ok) << file.getFileName();
        std::printf ("%-34s length %7.1f / %7.1f s  envelope correlation %.3f  level %+5.1f dB\n", file.getFileName().toRawUTF8(),
                     c.ours.songSeconds, c.theirs.songSeconds, c.envelopeCorrelation, c.levelDifferenceDb);

        EXPECT_TRUE (c.ours.songEnded) << file.getFileName();
        EXPECT_NEAR (c.lengthRatio, 1.0, 0.02) << file.getFileName();

        EXPECT_GE (c.envelopeCorrelation, 0.85) << file.getFileName();

        correlations.push_back (c.envelopeCorrelation);
        levels.push_back (c.levelDifferenceDb);
    }

    EXPECT_GE (modulecompare::median (correlations), 0.95);
    EXPECT_LE (std::abs (modulecompare::median (levels)), 3.0);
}
} // namespace module_render_test
