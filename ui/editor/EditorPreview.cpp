// Auditioning an instrument from the inspector, the instrument list and the palette: one preview
// note at a time, held until stopped or released by a one-shot timer.
#include "QuorNoteEditor.h"

void QuorNoteEditor::previewInstrument (int instrument, int mode)
{
    const auto& instruments = audioProcessor.getSong().instruments;
    if (auditioner == nullptr || instrument < 0 || instrument >= (int) instruments.size())
        return;

    const auto& samples = instruments[(size_t) instrument].samples;
    if (samples.empty())
    {
        stopInstrumentPreview();
        return;
    }

    const int s = juce::jlimit (0, (int) samples.size() - 1, audioProcessor.getSelectedSample());
    if (samples[(size_t) s].frames.empty())
    {
        stopInstrumentPreview();
        return;
    }

    int note = juce::jlimit (0, 127, 12 * patternEditor.getOctave() + 12);
    note = audioProcessor.clampNoteToSelectedSampleRegion (note);

    stopInstrumentPreview();
    previewNote = note;
    auditioner->previewOn (note, mode == 1);
    if (mode == 0)
        previewRelease.startTimer (2500);
    inspector.setPreviewPlaying (true);
}

void QuorNoteEditor::stopInstrumentPreview()
{
    previewRelease.stopTimer();
    if (auditioner != nullptr && previewNote >= 0)
        auditioner->previewOff();
    previewNote = -1;
    inspector.setPreviewPlaying (false);
}
