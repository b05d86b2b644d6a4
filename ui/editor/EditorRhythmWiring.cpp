// The RHYTHM section: the EUCLID panel, the STEPS | EUCLID tabs and the step grid.
#include "QuorNoteEditor.h"

void QuorNoteEditor::wireRhythmPanel()
{
    rhythmPanel.setFonts (fonts);
    rhythmPanel.setState (audioProcessor.getRhythmState());
}

void QuorNoteEditor::wireModeTabs()
{
    modeTabs.setFonts (fonts);
    if (audioProcessor.rhythmMode != 0)
        rhythmFold.setSamplerToggle (audioProcessor.rhythmMode != 0);
    modeTabs.setCurrentTab (audioProcessor.rhythmMode);
}

void QuorNoteEditor::wireStepsPanel()
{
    stepsPanel.setFonts (fonts);
    stepsPanel.attach (&audioProcessor.song, &audioProcessor.playbackState,
                       [this] { return patternEditor.patternIndex; },
                       [this] { return patternEditor.cursorTrack; },
                       [this] { return patternEditor.currentInstrument; },
                       [this] { return sequenceStrip != nullptr ? sequenceStrip->currentSlot : 0; });
    stepsPanel.restoreLaneFolds (audioProcessor.getStepCollapsed());
}
