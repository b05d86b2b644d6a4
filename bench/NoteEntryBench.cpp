// Typing a note into the grid while the song holds a large sample: the grid's key handler writes
// the note as an undoable edit and publishes the song to the audio thread, on the message thread.
// A publication shares the sample audio the edit left as it was, so a note costs the same with a
// 400 MB sample as with none. Reported: the time of one typed note.
#include "core/QuorNoteAudioProcessor.h"
#include "ui/pattern/PatternEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** One instrument whose one sample holds `megabytes` of mono audio. */
core::Instrument bigInstrument (std::size_t megabytes)
{
    core::Sample s;
    s.name = "big";
    s.channels = 1;
    auto& values = s.frames.edit();
    values.resize (megabytes * 1024 * 1024 / sizeof (float));
    for (std::size_t i = 0; i < values.size(); i += 64)
        values[i] = (float) (i % 1000) / 1000.0f;

    core::Instrument inst;
    inst.name = "big";
    inst.samples.push_back (std::move (s));
    inst.regions.push_back ({ 0, 0, 119 });
    return inst;
}

void typeNote (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto processor = std::make_unique<QuorNoteAudioProcessor>();
    auto song = processor->getSong();
    song.instruments.clear();
    if (state.range (0) > 0)
        song.instruments.push_back (bigInstrument ((std::size_t) state.range (0)));
    processor->setSong (std::move (song), false);

    PatternEditor grid (processor->getSong(), processor->getPlaybackState(), *processor, *processor);
    grid.setSize (800, 600);
    grid.setEditMode (true);
    grid.setAutoNoteOff (false);

    for (auto _ : state)
    {
        // Z is the note C of the current octave; the cursor then moves on by the edit step.
        grid.keyPressed (juce::KeyPress ('z', juce::ModifierKeys(), 'z'));
        benchmark::DoNotOptimize (processor->getSong().patterns[0].rows[0][0].note);

        // The grid's tick lets go of the key, which nothing holds down here: the next press is a
        // new note rather than the key's repeat, which writes nothing.
        state.PauseTiming();
        grid.timerCallback();
        state.ResumeTiming();
    }

    state.counters["sample_MB"] = (double) state.range (0);
}

} // namespace

BENCHMARK (typeNote)->ArgName ("sample_MB")->Arg (0)->Arg (400)->Unit (benchmark::kMillisecond)->Iterations (50);
BENCHMARK_MAIN();
