// The sampler view with a real sound loaded as a new instrument ("Import sample(s)"), looped over
// its middle half and rooted on C-4: the waveform, the loop, the inspector and the new slot. And
// the editor while three sounds imported at once come in beside the window, the second being read.
#include "EditorFileInternals.h"
#include "GalleryEditor.h"
#include "ProcessorInternals.h"
#include "WorkGate.h"

namespace
{
/** A sine of a second that fades out, written by the framework as the temporary file `name`. */
juce::File sineNamed (const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    file.deleteFile();
    juce::AudioBuffer<float> buffer (1, 44100);
    for (int f = 0; f < buffer.getNumSamples(); ++f)
        buffer.setSample (0, f, 0.6f * std::sin ((float) f * 0.0628f) * (1.0f - (float) f / 44100.0f));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

/** Debian's alsa-utils voice the setup script fetches; without it a sine of a second, written by
    the framework, stands in. */
juce::File soundToLoad()
{
    const auto real = juce::File (QUOR_SOURCE_DIR "/testdata/sounds/Front_Center.wav");
    if (real.existsAsFile())
        return real;
    return sineNamed ("Gallery_Sine.wav");
}

/** The editor and the gate its reads beside the window wait at, which outlives it. */
struct HeldLoad
{
    explicit HeldLoad (const GalleryContext& context) : picture (context) {}

    testing_support::WorkGate gate;
    EditorPicture picture;
};
} // namespace

static const GalleryRegistrar severalSoundsPictures ("editor-loading-several", [] (const GalleryContext& context)
{
    auto held = std::make_shared<HeldLoad> (context);
    auto& editor = held->picture.editor();
    editor.holdWorkBesideTheWindow ([gate = &held->gate] (const formats::LoadWatch& watch) { gate->hold (watch); });
    held->gate.shut();
    held->gate.letThrough (1);
    inside (editor).samplesToImportChosen ({ sineNamed ("Kick.wav"), sineNamed ("Snare.wav"), sineNamed ("Hats.wav") });
    held->picture.harness.pumpUntil ([&editor] { return EditorFileInternals (editor).pill.getText().contains ("(2 of 3)"); });
    return std::vector<GalleryPicture> { editorPictureOf ("editor-loading-several", held, editor) };
});

static const GalleryRegistrar sampleLoadingPictures ("sampler-loaded", [] (const GalleryContext& context)
{
    auto picture = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        p.setSamplerMode (1);
        p.setTrackerFolded (true);
        p.setRhythmFolded (true);
    });
    auto& editor = picture->editor();
    const auto file = soundToLoad();
    inside (editor).samplesToImportChosen ({ file });

    const auto ref = inside (editor).selectedSampleRef();
    if (const auto* sample = ref.resolve (inside (inside (editor).audioProcessor).song))
    {
        const auto frames = (int) (sample->frames.size() / (size_t) sample->channels);
        inside (inside (editor).audioProcessor).sampleSelection = commands::SampleSelection::make (frames / 4, frames * 3 / 4);
        inside (editor).loopSelection();
        inside (editor).setSelectedSampleRoot (48 + 1, inside (editor).selectedSampleRef());
    }
    inside (editor).refreshSampleViews();
    picture->harness.pump();
    return std::vector<GalleryPicture> { editorPictureOf ("sampler-loaded", picture, editor) };
});
