// Reverse and Normalize of a 256 MB sample (2^26 float frames, mono) chosen from the command
// palette, as a musician makes them in the sample editor of QuorStation's editor, in a window of
// the bench's own painted at 60 frames a second while keys come to it; then Undo and Redo with
// Ctrl+Z and Ctrl+Shift+Z; and Reverse of the first half of it, selected. Reported for each step: the longest work of the message thread a key
// waited behind, from the step until a second after it landed (`*_wait_ms`, milliseconds of that
// thread's processor time; the window's goal is under 100 ms), and how long it took to land
// (`*_ms`, wall clock). The iteration's time is the edit's. Runs under an X display (xvfb-run),
// as the GUI tests do.
#include "core/QuorNoteAudioProcessor.h"
#include "ui/editor/QuorNoteEditor.h"

#include "../tests/PaletteCatalogueInternals.h"
#include "ImageWindow.h"
#include "WindowAnswers.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
/** A song of one instrument holding 2^26 frames of mono noise: 256 MB of floats. */
const core::Song& songWithLongSample()
{
    static const core::Song song = []
    {
        auto made = makeDefaultSong();
        core::Instrument instrument;
        instrument.name = "long";
        core::Sample sample;
        sample.name = "long";
        sample.channels = 1;
        std::vector<float> values ((std::size_t) 1 << 26);
        std::uint32_t seed = 5;
        for (auto& v : values)
        {
            seed = seed * 1664525u + 1013904223u;
            v = (float) (seed >> 8) / (float) (1u << 24) * 0.8f - 0.4f;
        }
        sample.frames = std::move (values);
        instrument.samples.push_back (std::move (sample));
        instrument.regions.push_back ({ 0, 0, 119 });
        made.instruments.push_back (std::move (instrument));
        return made;
    }();
    return song;
}

void pressKey (bench::Window& window, const juce::KeyPress& key)
{
    if (auto* peer = window.getPeer())
        peer->handleKeyPress (key);
}

/** Chooses the palette's command of this title, as the palette runs it. */
bool runPaletteCommand (QuorNoteEditor& editor, const std::string& title)
{
    quornote::CatalogueBuilder builder;
    PaletteCatalogueInternals::of (editor).registerFixedCommands (builder);
    for (const auto& entry : builder.entries)
        if (entry.title == title && entry.action)
        {
            entry.action();
            return true;
        }
    return false;
}

void editLongSample (benchmark::State& state, const std::string& title, const std::string& undoName, int selectedFrames = 0)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (auto _ : state)
    {
        QuorNoteAudioProcessor processor;
        processor.setWelcomeShown (true);
        processor.setShowTooltips (false);
        processor.setSamplerMode (1);
        processor.setSong (core::Song (songWithLongSample()), false);
        processor.setActiveInstrument ((int) processor.getSong().instruments.size() - 1);
        if (selectedFrames > 0)
            processor.setSampleSelection (0, selectedFrames);

        bench::Window window;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        auto* quorEditor = bench::openEditor (state, processor, window, editor);
        if (quorEditor == nullptr)
            return;
        // The long sample's pictures are drawn a slice a paint.
        bench::runFrames (window, [] { return true; }, 2000.0);

        double editMs = 0.0;
        const auto measure = [&] (const std::string& step, const std::function<void()>& start, const std::function<bool()>& landed)
        {
            auto typist = std::make_unique<bench::Typist> (window, [&landed] { return ! landed(); });
            const auto began = juce::Time::getMillisecondCounterHiRes();
            start();
            // A step made at once has landed before the first frame.
            const auto before = juce::Time::getMillisecondCounterHiRes() - began;
            auto ms = bench::runFrames (window, landed, 1000.0);
            if (ms >= 0.0)
                ms += before;
            typist->stop();
            for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
            if (ms < 0.0)
                state.SkipWithError ((step + ": it did not land within two minutes").c_str());
            state.counters[step + "_ms"] = ms;
            state.counters[step + "_wait_ms"] = std::max (typist->whileWorking.workMs, typist->afterWork.workMs);
            if (step == "edit")
                editMs = ms;
        };

        measure ("edit", [&] { if (! runPaletteCommand (*quorEditor, title)) state.SkipWithError ("no such palette command"); },
                 [&] { return processor.getUndoName() == undoName; });
        measure ("undo", [&] { pressKey (window, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)); },
                 [&] { return processor.getRedoName() == undoName; });
        measure ("redo", [&] { pressKey (window, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)); },
                 [&] { return processor.getUndoName() == undoName; });
        state.SetIterationTime (editMs / 1000.0);
        window.removeChildComponent (editor.get());
    }
}

void reverseLongSample (benchmark::State& state)   { editLongSample (state, "Reverse sample", "Reverse"); }
void normalizeLongSample (benchmark::State& state) { editLongSample (state, "Normalize sample", "Normalize"); }
/** The first half of the sample selected: its undo puts back the whole audio it kept, shared. */
void reverseHalfOfLongSample (benchmark::State& state) { editLongSample (state, "Reverse sample", "Reverse", 1 << 25); }
} // namespace

BENCHMARK (reverseLongSample)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (normalizeLongSample)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (reverseHalfOfLongSample)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();

BENCHMARK_MAIN();
