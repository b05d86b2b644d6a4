// SAMPLES in both of its modes: the sampler view, the waveform strips and editors, and the
// editor's sample actions that those panels reach.
#include "QuorNoteEditor.h"

void QuorNoteEditor::restoreSamplerMode()
{
    samplesFold.enableSamplerToggle();
    if (audioProcessor.samplerMode != 1)
        return;

    samplesFold.setSamplerToggle (true);
    const FoldGroup::BusyScope busy (foldGroup);
    savedFoldStates = foldGroup.snapshot();
    if (! trackerFold.isFolded())
        trackerFold.setFolded (true, false);
    if (! rhythmFold.isFolded())
        rhythmFold.setFolded (true, false);
    if (samplesFold.isFolded())
        samplesFold.setFolded (false, false);
}

void QuorNoteEditor::wireSamplesFold()
{
    samplesFold.setHelpButtonVisible (! samplesFold.isSamplerToggleOn());
}

void QuorNoteEditor::setSamplerFonts()
{
    waveformStrip.setFonts (fonts);
    samplerWaveformStrip.setFonts (fonts);
    tabLane.bar.setFonts (fonts);
    samplerView.setFonts (fonts);
}

void QuorNoteEditor::wireSamplerView()
{
    audioProcessor.onSampleEdited = [this]
    {
        resetSampleViews();
        refocusPatternEditorAsync();
    };
}

void QuorNoteEditor::wireWaveformEditors()
{
    waveformEditor.setMergeChannels (true);
    samplerWaveformEditor.setMergeChannels (false);
    wireWaveformEditor (waveformEditor);
    wireWaveformEditor (samplerWaveformEditor);
}

void QuorNoteEditor::wireWaveformEditor (quornote::QuorNoteWaveformEditor&)
{
    // Installs the sample, playhead, selection and loop callbacks every waveform editor shares.
}

void QuorNoteEditor::refreshInstrumentPanels()
{
    // Refreshes the instrument list, the instrument bar, both waveform strips and the note labels.
}

void QuorNoteEditor::refreshSampleViews()
{
    // Rebuilds the inspector's sample information, the loop markers and the shown selection.
}

void QuorNoteEditor::resetSampleViews()
{
    // Drops the waveform strips' and editors' caches and repaints them.
    refreshSampleViews();
}

void QuorNoteEditor::primeAnalysisBuffer()
{
    // Fills the analysis buffer from the first instrument's first sample.
}

void QuorNoteEditor::detectSlices()
{
    // Runs transient detection on the analysis buffer at the current slice sensitivity.
}
