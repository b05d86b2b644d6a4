// The sampler view while Reverse of a long sample (16 MB of audio) is worked out beside the window:
// the pill names the sample and the edit, with its Cancel, over the waveform as it was.
#include "GalleryEditor.h"
#include "EditorFileInternals.h"
#include "WorkGate.h"

namespace
{
core::Instrument longInstrument()
{
    core::Sample sample;
    sample.name = "long pad";
    sample.channels = 1;
    std::vector<float> values ((std::size_t) (1 << 22) + 4096);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 0.6f * std::sin ((float) i * 0.003f) * (float) (values.size() - i) / (float) values.size();
    sample.frames = std::move (values);
    core::Instrument instrument;
    instrument.name = "long pad";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    return instrument;
}

/** The picture's editor with its job held: the gate outlives the editor, which drops the job. */
struct HeldEdit
{
    testing_support::WorkGate gate;
    std::unique_ptr<EditorPicture> picture;
};
} // namespace

static const GalleryRegistrar sampleEditPictures ("sampler-edit-beside", [] (const GalleryContext& context)
{
    auto held = std::make_shared<HeldEdit>();
    held->picture = std::make_unique<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        auto song = p.getSong();
        song.instruments.push_back (longInstrument());
        p.setSong (std::move (song), true);
        p.setActiveInstrument ((int) p.getSong().instruments.size() - 1);
        p.setSamplerMode (1);
        p.setTrackerFolded (true);
        p.setRhythmFolded (true);
    });
    auto& editor = held->picture->editor();
    // The long sample's pictures are drawn a slice of 2^21 values a paint.
    for (int paint = 0; paint < 8; ++paint)
        editor.createComponentSnapshot (editor.getLocalBounds());
    held->gate.shut();
    EditorFileInternals (editor).loader.beforeWork = [gate = &held->gate] (quornote::BackgroundLoader::Kind, const formats::LoadWatch& watch)
    {
        gate->hold (watch);
    };
    editor.runSampleAction (commands::SampleAction::reverse);
    held->picture->harness.pump();
    return std::vector<GalleryPicture> { { "sampler-edit-beside", held, std::shared_ptr<juce::Component> (held, &editor) } };
});
