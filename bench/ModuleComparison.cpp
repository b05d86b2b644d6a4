// Fidelity and speed against openmpt123: imports and renders every module of a folder with the
// offline renderer (Authentic style, 44100 Hz) and with openmpt123 in the same run, and prints per
// module the song length each computed and their ratio, the correlation of the two renders'
// loudness envelopes (50 ms RMS windows), the level difference and the real-time factor of each;
// then a summary line.
//   ModuleComparison <folder> [max seconds, default 600]
#include "ModuleRenderCompare.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <module folder> [max seconds]\n", argv[0]);
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const double maxSeconds = argc > 2 ? std::max (1.0, juce::String (argv[2]).getDoubleValue()) : 600.0;
    const auto player = modulecompare::findOpenmpt();
    if (! player.existsAsFile())
        std::fprintf (stderr, "openmpt123 not found: its columns stay empty\n");

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mod;*.s3m;*.it;*.xm");
    files.sort();
    juce::TemporaryFile wav (".wav");

    std::printf ("%-34s %9s %9s %7s %7s %7s %8s %8s\n", "module", "len ours", "len mpt", "ratio", "corr", "dB",
                 "rtf ours", "rtf mpt");
    std::vector<double> correlations, levels;
    double worstRatio = 1.0;
    int notImported = 0;
    for (const auto& file : files)
    {
        const auto imported = modulecompare::importModule (file);
        if (! imported)
        {
            std::printf ("%-34s not imported\n", file.getFileName().toRawUTF8());
            ++notImported;
            continue;
        }

        const auto c = modulecompare::compareModule (imported->song, player, file, wav.getFile(), maxSeconds);
        std::printf ("%-34s %8.1f%s %9.1f %7.3f %7.4f %+7.1f %8.0f %8.0f\n", file.getFileName().toRawUTF8(),
                     c.ours.songSeconds, c.ours.songEnded ? " " : "+", c.theirs.songSeconds, c.lengthRatio,
                     c.envelopeCorrelation, c.levelDifferenceDb, c.ours.realTimeFactor(), c.theirs.realTimeFactor());
        std::fflush (stdout);

        correlations.push_back (c.envelopeCorrelation);
        levels.push_back (c.levelDifferenceDb);
        if (std::abs (c.lengthRatio - 1.0) > std::abs (worstRatio - 1.0))
            worstRatio = c.lengthRatio;
    }

    std::printf ("summary: %d modules, %d not imported; median correlation %.3f (lowest %.3f); median level %+.1f dB; "
                 "worst length ratio %.3f\n",
                 (int) correlations.size(), notImported, modulecompare::median (correlations),
                 correlations.empty() ? 0.0 : *std::min_element (correlations.begin(), correlations.end()),
                 modulecompare::median (levels), worstRatio);
    return 0;
}
