// Fidelity and speed against openmpt123: imports and renders every module of a folder with the
// offline renderer (Authentic style, 44100 Hz) and with openmpt123 in the same run, and prints per
// module the song length each computed, the real-time factor of each and the correlation of the
// two renders' loudness envelopes (50 ms RMS windows).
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

    std::printf ("%-34s %10s %10s %9s %9s %8s\n", "module", "len ours", "len mpt", "rtf ours", "rtf mpt", "corr");
    for (const auto& file : files)
    {
        const auto imported = modulecompare::importModule (file);
        if (! imported)
        {
            std::printf ("%-34s not imported\n", file.getFileName().toRawUTF8());
            continue;
        }

        const auto ours = modulecompare::renderWithEngine (imported->song, maxSeconds);
        const auto theirs = modulecompare::renderWithOpenmpt (player, file, wav.getFile(), maxSeconds);
        const double corr = modulecompare::correlation (modulecompare::loudnessEnvelope (ours.mono),
                                                         modulecompare::loudnessEnvelope (theirs.mono));

        std::printf ("%-34s %9.1f%s %10.1f %9.0f %9.0f %8.3f\n", file.getFileName().toRawUTF8(),
                     ours.songSeconds, ours.songEnded ? " " : "+", theirs.songSeconds,
                     ours.realTimeFactor(), theirs.realTimeFactor(), corr);
        std::fflush (stdout);
    }
    return 0;
}
