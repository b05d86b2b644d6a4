// Fidelity and speed against openmpt123: imports and renders every module of a folder with the
// offline renderer (Authentic style, 44100 Hz) and with openmpt123 in the same run, and prints per
// module the song length each computed and their ratio, the correlation of the two renders'
// loudness envelopes (50 ms RMS windows), the level difference, the real-time factor of each by
// the wall clock and by processor time, and how many times faster ours is by processor time (the
// measure that other work on the machine disturbs least); then a summary line. With repetitions
// above 1 each player renders each module that many times and its fastest run counts, which
// steadies the speed figures on a busy machine. Both players run on the one processor the tool
// starts on: on a shared machine a processor can run slower than the others for seconds at a
// time, and the player that happened to land on it would lose by that alone.
//   ModuleComparison <folder> [max seconds, default 600] [repetitions, default 1]
#include "ModuleRenderCompare.h"

#include <cstdio>

#if defined(__linux__)
 #include <sched.h>
#endif

namespace
{
    /** Keeps this process, and the players it starts (they inherit it), on the processor it runs on. */
    void stayOnThisProcessor()
    {
       #if defined(__linux__)
        const int processor = sched_getcpu();
        if (processor < 0)
            return;
        cpu_set_t only;
        CPU_ZERO (&only);
        CPU_SET ((std::size_t) processor, &only);
        sched_setaffinity (0, sizeof (only), &only);
       #endif
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <module folder> [max seconds] [repetitions]\n", argv[0]);
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const double maxSeconds = argc > 2 ? std::max (1.0, juce::String (argv[2]).getDoubleValue()) : 600.0;
    const int repetitions = argc > 3 ? std::clamp (juce::String (argv[3]).getIntValue(), 1, 20) : 1;
    stayOnThisProcessor();
    const auto player = modulecompare::findOpenmpt();
    if (! player.existsAsFile())
        std::fprintf (stderr, "openmpt123 not found: its columns stay empty\n");

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mod;*.s3m;*.it;*.xm");
    files.sort();
    juce::TemporaryFile wav (".wav");

    std::printf ("%-34s %9s %9s %7s %7s %7s %8s %8s %8s %8s %6s\n", "module", "len ours", "len mpt", "ratio", "corr", "dB",
                 "rtf ours", "rtf mpt", "cpu ours", "cpu mpt", "speed");
    std::vector<double> correlations, levels, speedRatios;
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

        auto c = modulecompare::compareModule (imported->song, player, file, wav.getFile(), maxSeconds);
        for (int again = 1; again < repetitions; ++again)
        {
            const auto ours = modulecompare::renderWithEngine (imported->song, maxSeconds);
            c.ours.computeSeconds = std::min (c.ours.computeSeconds, ours.computeSeconds);
            c.ours.cpuSeconds = std::min (c.ours.cpuSeconds, ours.cpuSeconds);
            const auto theirs = modulecompare::renderWithOpenmpt (player, file, wav.getFile(), maxSeconds);
            if (theirs.ok)
            {
                c.theirs.computeSeconds = std::min (c.theirs.computeSeconds, theirs.computeSeconds);
                c.theirs.cpuSeconds = std::min (c.theirs.cpuSeconds, theirs.cpuSeconds);
            }
        }
        const double speed = c.theirs.cpuRealTimeFactor() > 0.0 ? c.ours.cpuRealTimeFactor() / c.theirs.cpuRealTimeFactor() : 0.0;
        std::printf ("%-34s %8.1f%s %9.1f %7.3f %7.4f %+7.1f %8.0f %8.0f %8.0f %8.0f %6.2f\n", file.getFileName().toRawUTF8(),
                     c.ours.songSeconds, c.ours.songEnded ? " " : "+", c.theirs.songSeconds, c.lengthRatio,
                     c.envelopeCorrelation, c.levelDifferenceDb, c.ours.realTimeFactor(), c.theirs.realTimeFactor(),
                     c.ours.cpuRealTimeFactor(), c.theirs.cpuRealTimeFactor(), speed);
        std::fflush (stdout);

        correlations.push_back (c.envelopeCorrelation);
        if (speed > 0.0)
            speedRatios.push_back (speed);
        levels.push_back (c.levelDifferenceDb);
        if (std::abs (c.lengthRatio - 1.0) > std::abs (worstRatio - 1.0))
            worstRatio = c.lengthRatio;
    }

    std::printf ("summary: %d modules, %d not imported; median correlation %.3f (lowest %.3f); median level %+.1f dB; "
                 "worst length ratio %.3f; speed ours / mpt median %.2f (lowest %.2f)\n",
                 (int) correlations.size(), notImported, modulecompare::median (correlations),
                 correlations.empty() ? 0.0 : *std::min_element (correlations.begin(), correlations.end()),
                 modulecompare::median (levels), worstRatio, modulecompare::median (speedRatios),
                 speedRatios.empty() ? 0.0 : *std::min_element (speedRatios.begin(), speedRatios.end()));
    return 0;
}
