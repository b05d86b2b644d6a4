// The tracker grid: its set-up, its playback keys, its messages, undo and redo, and the auditioner
// its note keys use.
#include "QuorNoteEditor.h"

void QuorNoteEditor::wirePatternEditor()
{
    // The plug-in leaves Space to the host, which plays and stops its own transport with it.
    if (isStandalone())
        patternEditor.onTogglePlay = [this] { togglePlayFromSpace(); };
    patternEditor.onTogglePlayFromCursor = [this] { togglePlayFromShiftSpace(); };
    patternEditor.showToast = [this] (const juce::String& text) { toast.show (text); };
    patternEditor.onUndoLocus = [this] (const commands::EditLocus& locus) { selectUndoLocusInstrument (locus); };
    patternEditor.onStructureRestored = [this] { refreshAfterUndoRedo(); };
    patternEditor.onViewModeChanged = [this] (int) { storeGridViewMode(); };
    // A steps-panel wheel run waits 350 ms for more notches before it is written: undo first
    // writes it, so it is the run that is taken back, and redo is not lost to a late write. The
    // loops are noted then, so that the step's changes to them reach the sounding voices.
    patternEditor.onBeforeUndoRedo = [this]
    {
        stepsPanel.valueEdit.commit();
        loopsBeforeStep = collectSampleLoops();
    };
}

void QuorNoteEditor::setUpPatternEditor()
{
    patternEditor.startTimer (16);
    patternEditor.enableEmptyCellCache();
    patternEditor.setEditStep (juce::jlimit (0, 16, audioProcessor.getEditStep()));
    patternEditor.setGridTypeface (gridTypeface);
}

void QuorNoteEditor::wireAuditionAndRequests()
{
    auditioner = std::make_unique<QuorNoteAuditioner> (audioProcessor, [this]
    {
        return audioProcessor.getActiveInstrument();
    });
    auditioner->onNoteStateChanged = [this] (int note, bool on) { keyboard.setLitNote (note, on); };
    patternEditor.onAuditionNote = [this] (int keyCode, int note)
    {
        if (auditioner != nullptr)
            auditioner->noteOnForKey (keyCode, note);
    };
    wireInstrumentChanges();
    wireDialogRequests();
}

//==============================================================================

void QuorNoteEditor::togglePlayFromSpace()
{
    togglePlayback (sequenceStrip != nullptr ? sequenceStrip->getCurrentSlot() : 0,
                    spaceMode == 1 ? patternEditor.getCursorRow() : 0);
}

void QuorNoteEditor::togglePlayFromShiftSpace()
{
    togglePlayback (sequenceStrip != nullptr ? sequenceStrip->getCurrentSlot() : 0,
                    spaceMode == 0 ? patternEditor.getCursorRow() : 0);
    refocusPatternEditorAsync();
}

void QuorNoteEditor::selectUndoLocusInstrument (const commands::EditLocus& locus)
{
    const int instrument = locus.instrument;
    if (instrument < 0 || instrument >= (int) audioProcessor.getSong().instruments.size()
        || instrument == audioProcessor.getActiveInstrument())
        return;

    audioProcessor.setActiveInstrument (instrument);
    refreshInstrumentPanels();
}

void QuorNoteEditor::refreshAfterUndoRedo()
{
    resetSampleViews();
    rhythmPanel.setState (audioProcessor.getRhythmState());
    stepsPanel.repaint();

    const int active = audioProcessor.getActiveInstrument();
    const int clamped = juce::jlimit (0, juce::jmax ((int) audioProcessor.getSong().instruments.size() - 1, 0), active);
    if (clamped != active)
        audioProcessor.setActiveInstrument (clamped);
    refreshInstrumentPanels();

    if (sequenceStrip != nullptr)
    {
        const auto& song = audioProcessor.getSong();
        updateSongLength();
        sequenceStrip->clampScroll();

        const int slot = sequenceStrip->getCurrentSlot();
        int pattern = slot >= 0 && slot < (int) song.sequence.size() ? song.sequence[(size_t) slot] : patternEditor.getPatternIndex();
        pattern = juce::jlimit (0, juce::jmax ((int) song.patterns.size() - 1, 0), pattern);
        if (pattern != patternEditor.getPatternIndex())
            patternEditor.setPatternIndex (pattern);
        patternEditor.refreshAfterSongChange();
        refreshLoopsAfterStep();
    }
    loopsBeforeStep.clear();

    updateUndoRedoTooltips();
    refocusPatternEditorAsync();
}

std::vector<std::vector<quornote::LoopPoints>> QuorNoteEditor::collectSampleLoops() const
{
    std::vector<std::vector<quornote::LoopPoints>> loops;
    for (const auto& instrument : audioProcessor.getSong().instruments)
    {
        auto& ofInstrument = loops.emplace_back();
        for (const auto& sample : instrument.samples)
            ofInstrument.push_back ({ sample.loopType, sample.loopStart, sample.loopEnd });
    }
    return loops;
}

void QuorNoteEditor::refreshLoopsAfterStep()
{
    // An undone or redone loop reaches the voices already sounding the way the edit itself did:
    // they take the loop, or stop when the sample has none left.
    const auto& instruments = audioProcessor.getSong().instruments;
    for (size_t i = 0; i < std::min (loopsBeforeStep.size(), instruments.size()); ++i)
    {
        const auto& samples = instruments[i].samples;
        for (size_t s = 0; s < std::min (loopsBeforeStep[i].size(), samples.size()); ++s)
        {
            const quornote::LoopPoints now { samples[s].loopType, samples[s].loopStart, samples[s].loopEnd };
            if (now == loopsBeforeStep[i][s])
                continue;
            if (now.type != 0)
                audioProcessor.requestLoopRefresh ((int) i, (int) s);
            else
                audioProcessor.requestStopInstrument ((int) i);
        }
    }
}
