// The tracker grid: its set-up, its message callbacks and the auditioner its note keys use.
#include "QuorNoteEditor.h"

void QuorNoteEditor::wirePatternEditor()
{
    patternEditor.showToast = [this] (const juce::String& text) { toast.show (text); };
}

void QuorNoteEditor::setUpPatternEditor()
{
    patternEditor.startTimer (16);
    patternEditor.enableEmptyCellCache();
    patternEditor.setEditStep (juce::jlimit (0, 16, audioProcessor.editStep));
    patternEditor.setCurrentInstrumentNumber (audioProcessor.activeInstrument.load (std::memory_order_relaxed) + 1);
    patternEditor.setGridTypeface (gridTypeface);
}

void QuorNoteEditor::wireAuditionAndRequests()
{
    auditioner = std::make_unique<QuorNoteAuditioner> (audioProcessor, [this]
    {
        return audioProcessor.activeInstrument.load (std::memory_order_relaxed);
    });
    wireDialogRequests();
}
