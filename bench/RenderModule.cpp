// Renders one module the way an audio export does and nothing else, so that the whole process can
// be timed beside other players: it imports the file, builds the export's snapshot of the whole
// song and runs the export job, which renders in blocks straight into a 16-bit stereo WAV file;
// with "-" as the output the same blocks are rendered and dropped. No window, no audio device and
// no message loop are set up. The song plays once (as the export renders it) plus the tail.
//   RenderModule <module> <output.wav | -> [authentic|smooth, default authentic]
//                [sample rate, default 44100] [tail seconds, default 0]
#include "ModuleRenderCompare.h"
#include "formats/ExportJob.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <module> <output.wav | -> [authentic|smooth] [sample rate] [tail seconds]\n", argv[0]);
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto module = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const juce::String output = juce::String::fromUTF8 (argv[2]);
    const juce::String styleName = argc > 3 ? juce::String (argv[3]) : juce::String ("authentic");
    if (styleName != "authentic" && styleName != "smooth")
    {
        std::fprintf (stderr, "unknown style %s: authentic or smooth\n", argv[3]);
        return 2;
    }

    quornote::ExportRenderSettings settings;
    settings.sampleRate = argc > 4 ? juce::String (argv[4]).getDoubleValue() : 44100.0;
    settings.tailSeconds = argc > 5 ? juce::String (argv[5]).getFloatValue() : 0.0f;
    settings.bitsPerSample = 16;
    settings.numChannels = 2;
    settings.format = quornote::exportWav;
    if (! (settings.sampleRate >= 8000.0 && settings.sampleRate <= 192000.0))
    {
        std::fprintf (stderr, "sample rate out of range: %s\n", argv[4]);
        return 2;
    }

    auto imported = modulecompare::importModule (module);
    if (! imported)
    {
        std::fprintf (stderr, "could not import %s\n", module.getFullPathName().toRawUTF8());
        return 1;
    }
    if (styleName == "smooth")
        imported->song.moduleStyle = core::ModuleStyle::Quor;

    const auto snapshot = quornote::makeExportSnapshot (engine::buildSongSnapshot (imported->song), {});

    if (output == "-")
    {
        const auto frames = quornote::computeExportFrames (snapshot, settings);
        if (frames.rows <= 0 || frames.totalFrames <= 0)
        {
            std::fprintf (stderr, "there is nothing to render\n");
            return 1;
        }
        auto renderer = std::make_unique<engine::OfflineRenderer>();
        float kept = 0.0f;   // touches each block as a writer would, so that nothing is optimised away
        const auto result = renderer->render (snapshot, settings.sampleRate, frames.totalFrames, frames.tailFrames, settings.gain,
                                              [&kept] (const float* l, const float* r, int n)
                                              {
                                                  kept += l[n - 1] + r[n - 1];
                                                  return true;
                                              }, {});
        std::printf ("%lld frames%s\n", (long long) frames.totalFrames, std::isfinite (kept) ? "" : " (not finite)");
        return result == 1 ? 0 : 1;
    }

    juce::String whyFailed;
    if (! quornote::runExportJob (snapshot, cwd.getChildFile (output), settings, {}, {}, &whyFailed))
    {
        std::fprintf (stderr, "%s\n", whyFailed.toRawUTF8());
        return 1;
    }
    return 0;
}
