// The sequence strip above the grid: created with the song, restored from the settings and
// the grid's own values, and wired to the grid and the processor.
#include "QuorNoteEditor.h"

void QuorNoteEditor::createSequenceStrip()
{
    sequenceStrip = std::make_unique<QuorNoteSequenceStrip> (audioProcessor.song, audioProcessor.snapshots,
                                                             audioProcessor.playbackState, audioProcessor.undoHistory);
    auto& strip = *sequenceStrip;
    strip.setFonts (fonts);
    strip.setEditStep (audioProcessor.editStep);
    strip.setOctave (patternEditor.octave);

    strip.setPageMode (audioProcessor.pageMode);
    patternEditor.setPageMode (juce::jlimit (0, 5, audioProcessor.pageMode));
    patternEditor.setInsertScope (juce::jlimit (0, 2, audioProcessor.insertScope));
    strip.setInsertScope (audioProcessor.insertScope);
    settingsCache.insertScope = audioProcessor.insertScope;
    settingsCache.viewMode = audioProcessor.getViewMode();
    patternEditor.setViewMode (settingsCache.viewMode);

    strip.setAutoNoteOff (audioProcessor.isAutoNoteOff());
    patternEditor.autoNoteOff = audioProcessor.isAutoNoteOff();
    patternEditor.midiNoteOff = audioProcessor.isMidiNoteOff();
    patternEditor.setChordNames (audioProcessor.isChordFriendly() ? 1 : 0);
    patternEditor.recordPoly = audioProcessor.recordPoly;

    strip.setEditMode (patternEditor.editMode);
    strip.setSequenceLocked (audioProcessor.sequenceLocked);
}
