// Guard for work on the engine's speed: renders every module of a folder with the offline
// renderer, in the imported (Authentic) style and in the smooth style, and either writes the
// renders as reference files or compares them with references written earlier, printing per
// render the peak and RMS differences in dBFS and whether it is bit-identical.
// With "exact" the voices evaluate every envelope and pan gain afresh each sample (the reference
// form of the arithmetic) instead of stepping them.
//   RenderDifference <module folder> <reference folder> write|compare [max seconds, default 600] [exact]
#include "ModuleRenderCompare.h"
#include "platform/SameBytes.h"

#include <cmath>
#include <cstdio>

namespace
{

/** The whole song played once plus a second of tail (or maxSeconds), as interleaved stereo. */
std::vector<float> renderStereo (core::Song song, core::ModuleStyle style, double maxSeconds, bool exact, double& seconds)
{
    // The song came in by value, so setting the style here leaves the caller's imported song as it
    // was for its next render. The style must be set before the snapshot is built from the song.
    song.moduleStyle = style;
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    renderer->setExactControl (exact);
    const auto rate = modulecompare::renderRate;
    std::vector<float> out;

    const auto start = std::chrono::steady_clock::now();
    // No tail is requested of the renderer: the callback adds it by choosing when to stop, and
    // maxSeconds caps the whole, tail included.
    renderer->render (snapshot, rate, (std::int64_t) (maxSeconds * rate), 0, 1.0f,
                      [&] (const float* l, const float* r, int n)
                      {
                          for (int i = 0; i < n; ++i)
                          {
                              out.push_back (l[i]);
                              out.push_back (r[i]);
                          }
                          // A negative end means none is known yet, so rendering goes on. The test
                          // follows the append, so the last block is kept whole: at a rate of
                          // 44100 with the end at frame 441000, blocks come until out holds at
                          // least 485100 frames, which is 970200 floats.
                          const auto end = renderer->getSongEndFrame();
                          return end < 0 || (std::int64_t) out.size() / 2 < end + (std::int64_t) rate;
                      }, {});
    seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return out;
}

} // namespace

// Returns 2 for wrong arguments and 1 when the reference folder cannot be made. Differences,
// missing references and modules that fail to import still return 0, so a script has to read the
// printed table.
int main (int argc, char** argv)
{
    if (argc < 4 || (juce::String (argv[3]) != "write" && juce::String (argv[3]) != "compare"))
    {
        std::fprintf (stderr, "usage: %s <module folder> <reference folder> write|compare [max seconds] [exact]\n", argv[0]);
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto folder = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto references = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));
    const bool writing = juce::String (argv[3]) == "write";
    // Text that is not a number reads as 0 and becomes 1 second. "exact" counts only as the fifth
    // argument, so a length must precede it. Writing and comparing need the same length, or
    // renders cut short by it differ in size.
    const double maxSeconds = argc > 4 ? std::max (1.0, juce::String (argv[4]).getDoubleValue()) : 600.0;
    const bool exact = argc > 5 && juce::String (argv[5]) == "exact";
    if (writing && ! references.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", references.getFullPathName().toRawUTF8());
        return 1;
    }

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mod;*.s3m;*.it;*.xm");
    // Sorting keeps the rows in the same order from run to run, so two printed tables can be set
    // side by side.
    files.sort();

    std::printf ("%-34s %-9s %9s %12s %12s %10s %8s\n", "module", "style", "seconds", "peak diff", "rms diff", "identical", "cpu s");
    // -1000 stands for no difference at all, since the logarithm of zero is not finite.
    double worst = -1000.0, worstRms = -1000.0;
    int missing = 0;
    for (const auto& file : files)
    {
        const auto imported = modulecompare::importModule (file);
        if (! imported)
        {
            std::printf ("%-34s not imported\n", file.getFileName().toRawUTF8());
            continue;
        }

        for (auto style : { core::ModuleStyle::Authentic, core::ModuleStyle::Quor })
        {
            const char* styleName = style == core::ModuleStyle::Authentic ? "authentic" : "smooth";
            double cpu = 0.0;
            const auto render = renderStereo (imported->song, style, maxSeconds, exact, cpu);
            // The module's extension stays in the name, so song.it and song.xm keep separate
            // references, such as song.xm.authentic.f32.
            const auto reference = references.getChildFile (file.getFileName() + "." + styleName + ".f32");
            // This is a length in seconds: 882000 floats at a rate of 44100 are 441000 frames, or
            // 10.0.
            const auto frames = (double) render.size() / 2.0 / modulecompare::renderRate;

            if (writing)
            {
                // The reference is bare floats in memory order, with no header to record rate,
                // length or settings.
                reference.replaceWithData (render.data(), render.size() * sizeof (float));
                std::printf ("%-34s %-9s %9.1f %12s %10s %8.2f\n", file.getFileName().toRawUTF8(), styleName, frames, "written", "", cpu);
                continue;
            }

            juce::MemoryBlock bytes;
            if (! reference.loadFileAsData (bytes))
            {
                std::printf ("%-34s %-9s %9.1f %12s\n", file.getFileName().toRawUTF8(), styleName, frames, "no reference");
                ++missing;
                continue;
            }

            const auto* old = static_cast<const float*> (bytes.getData());
            const auto oldCount = bytes.getSize() / sizeof (float);
            float peak = 0.0f;
            double squares = 0.0;
            // The longer of the two sets the range and the shorter is padded with silence, so a
            // lost or added tail counts as difference.
            const auto compared = std::max (oldCount, render.size());
            for (size_t i = 0; i < compared; ++i)
            {
                const float a = i < render.size() ? render[i] : 0.0f;
                const float b = i < oldCount ? old[i] : 0.0f;
                peak = std::max (peak, std::abs (a - b));
                squares += (double) (a - b) * (double) (a - b);
            }
            // The mean runs over the floats of both channels: two of eight differing by 0.5 give
            // 0.25, printed as -12.0 beside a peak of -6.0.
            const double rms = compared > 0 ? std::sqrt (squares / (double) compared) : 0.0;
            const bool identical = platform::sameBytes (old, bytes.getSize(), render.data(), render.size() * sizeof (float));
            const double db = peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -1000.0;
            const double rmsDb = rms > 0.0 ? 20.0 * std::log10 (rms) : -1000.0;
            worst = std::max (worst, db);
            worstRms = std::max (worstRms, rmsDb);
            // LENGTH takes the place of "no" when the float counts differ.
            std::printf ("%-34s %-9s %9.1f %12.1f %12.1f %10s %8.2f\n", file.getFileName().toRawUTF8(), styleName, frames, db, rmsDb,
                         identical ? "yes" : (oldCount == render.size() ? "no" : "LENGTH"), cpu);
            std::fflush (stdout);
        }
    }

    if (! writing)
        std::printf ("summary: worst peak difference %.1f dBFS, worst RMS difference %.1f dBFS%s\n", worst, worstRms,
                     missing > 0 ? " (references missing)" : "");
    return 0;
}
