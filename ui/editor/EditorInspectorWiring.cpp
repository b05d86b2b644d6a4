// The inspector's callbacks and the tune drag: the inspector shows a dragged tune at once and the
// editor commits it at mouse-up as one "Set tune", only when the sample dragged is still there.
#include "QuorNoteEditor.h"

#include "edits/InstrumentCommands.h"

#include <limits>
#include <tuple>

namespace
{
/** The selected sample of the active instrument, its index clamped into the instrument. */
const core::Sample* selectedSampleOf (const QuorNoteAudioProcessor& p, int& sampleIndex)
{
    // The index is written only when a sample is found, so callers test the pointer before using
    // it. The pointer leads into the song itself and holds only until its instruments or samples
    // change.
    const int instrument = p.getActiveInstrument();
    const auto& instruments = p.getSong().instruments;
    if (instrument < 0 || instrument >= (int) instruments.size() || instruments[(size_t) instrument].samples.empty())
        return nullptr;
    const auto& samples = instruments[(size_t) instrument].samples;
    // The stored index can lie outside this instrument's samples: with three samples, 5 becomes 2
    // and -1 becomes 0.
    sampleIndex = juce::jlimit (0, (int) samples.size() - 1, juce::jmax (0, p.getActiveSampleIndex()));
    return &samples[(size_t) sampleIndex];
}
} // namespace

void QuorNoteEditor::wireInspector()
{
    inspector.onReturnFocus = [this] { refocusPatternEditorAsync(); };
    inspector.onKeyTrackingChanged = [this] (bool track)
    {
        int sample = 0;
        if (selectedSampleOf (audioProcessor, sample) != nullptr)
            samplerView.applySampleMenuChoice (audioProcessor.getActiveInstrument(), sample,
                                               track ? quornote::SamplerViewShell::SampleMenuChoice::melodic
                                                     : quornote::SamplerViewShell::SampleMenuChoice::oneShot);
    };
    // The field pressed is ignored here because each update names its field again.
    inspector.onTuneDragStart = [this] (int) { beginTuneDrag(); };
    inspector.onTuneDrag = [this] (int field, int distance, bool precise) { updateTuneDrag (field, distance, precise); };
    inspector.onTuneDragEnd = [this] { endTuneDrag(); };
    inspector.onTuneDragCancel = [this] { cancelTuneDrag(); };

    inspector.getSampleData = [this] (const float*& data, int& frames, int& channels)
    {
        int index = 0;
        const auto* sample = selectedSampleOf (audioProcessor, index);
        if (sample == nullptr || sample->frames.empty())
            return false;
        // The sample's frames vector counts the values of all channels together, hence the
        // division, with a divisor of at least 1: 2000 values in two channels make 1000 frames.
        channels = juce::jmax (1, (int) sample->channels);
        frames = (int) juce::jmin (sample->frames.size() / (size_t) channels, (size_t) std::numeric_limits<int>::max());
        data = sample->frames.data();
        return frames > 0;
    };

    inspector.onPreviewStart = [this] (bool loopHold)
    {
        previewInstrument (audioProcessor.getActiveInstrument(), loopHold ? 2 : 1);
        inspector.setPreviewPlaying (true);
    };
    inspector.onPreviewStop = [this] { stopInstrumentPreview(); };
    inspector.getPreviewPosition = [this] (double& fraction) { return previewPlayheadFraction (fraction); };
}

bool QuorNoteEditor::previewPlayheadFraction (double& fraction) const
{
    if (audioProcessor.getPlayheadCount() <= 0)
        return false;
    int index = 0;
    const auto* sample = selectedSampleOf (audioProcessor, index);
    if (sample == nullptr || sample->frames.empty())
        return false;
    const auto frames = (double) sample->getNumFrames();
    if (frames <= 0.0)
        return false;
    // A relaxed load is enough because only this one number is used and no other data has to be in
    // step with it.
    const auto position = (double) audioProcessor.getPlayhead (0).position.load (std::memory_order_relaxed);
    // A position past the end of the selected sample is held at 1.0: 60000 in 48000 frames does
    // not draw beyond the waveform.
    fraction = juce::jlimit (0.0, 1.0, position / frames);
    return true;
}

//============================================================================== tune drag
void QuorNoteEditor::beginTuneDrag()
{
    // Cleared before the lookup, so that a press without a sample leaves no earlier drag running
    // and the updates that follow do nothing.
    tuneDrag.active = false;
    int index = 0;
    const auto* sample = selectedSampleOf (audioProcessor, index);
    if (sample == nullptr)
        return;

    // Remembers which sample was pressed, so that the end of the drag can check it against the
    // song as it is then.
    tuneDrag.sample = core::SampleRef::of (audioProcessor.getSong(), audioProcessor.getActiveInstrument(), index);
    tuneDrag.startTune = sample->tuneSemitones;
    std::tie (tuneDrag.startSemitones, tuneDrag.startCents) = quornote::QuorNoteInspector::splitTune (tuneDrag.startTune);
    tuneDrag.currentTune = tuneDrag.startTune;
    tuneDrag.active = true;
}

void QuorNoteEditor::updateTuneDrag (int field, int distance, bool precise)
{
    if (! tuneDrag.active)
        return;

    // Each update counts from the start values, not from the last update, so rounding never adds
    // up. The part not dragged keeps its start: 2 semitones 10 cents dragged by 18 on field 0
    // gives 5 semitones 10 cents, or 3 semitones 10 cents when precise.
    int semitones = tuneDrag.startSemitones, cents = tuneDrag.startCents;
    // Cents stop at 50 and do not carry into semitones: 45 cents dragged by 18 would be 55 and
    // stays at 50.
    if (field != 0)
        cents = juce::jlimit (-50, 50, tuneDrag.startCents + (int) std::lround (distance / (precise ? 5.0 : 1.8)));
    else
        semitones = juce::jlimit (-48, 48, tuneDrag.startSemitones + (int) std::lround (distance / (precise ? 14.0 : 6.0)));

    // Shown only: nothing is published until the drag ends, so the sound stays put meanwhile.
    tuneDrag.currentTune = (float) cents / 100.0f + (float) semitones;
    inspector.formatTune (tuneDrag.currentTune);
    if (! inspector.getTuneArea().isEmpty())
        inspector.repaint (inspector.getTuneArea());
}

void QuorNoteEditor::endTuneDrag()
{
    const bool wasActive = tuneDrag.active;
    tuneDrag.active = false;
    // After a cancel, or a start that found no sample, there is nothing to commit and only the
    // focus goes back.
    if (wasActive)
    {
        // The sample may have gone or moved while the mouse was down: commit only to the one dragged.
        if (tuneDrag.sample.isValid (audioProcessor.getSong()) && std::abs (tuneDrag.currentTune - tuneDrag.startTune) >= 1.0e-6f)
        {
            // The indices are those taken at the start of the drag, so a selection changed
            // meanwhile does not redirect the edit. A tune dragged back to where it began never
            // gets here and leaves no edit.
            audioProcessor.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::SetSampleTuneCommand> (song, tuneDrag.sample.instrument, tuneDrag.sample.sample, tuneDrag.currentTune); });
        }
        else
        {
            inspector.formatTune (inspector.info.tune);   // the shown tune goes back to the sample's
            inspector.repaint (inspector.getTuneArea());
        }
        refreshSampleViews();
    }
    refocusPatternEditorAsync();
}

void QuorNoteEditor::cancelTuneDrag()
{
    // The other fields may stay as they are: updates and the end test this flag first, and the
    // next start overwrites them.
    tuneDrag.active = false;
}
