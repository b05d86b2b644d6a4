// The sequence strip above the grid: created with the song, restored from the settings and
// the grid's own values, and wired to the grid and the processor.
#include "QuorNoteEditor.h"

void QuorNoteEditor::createSequenceStrip()
{
    sequenceStrip = std::make_unique<QuorNoteSequenceStrip> (audioProcessor.getSong(), audioProcessor.getPlaybackState(), audioProcessor);
    auto& strip = *sequenceStrip;
    strip.setFonts (fonts);

    // Playback requests: while playing the slot is queued (playback continues there when the
    // playing pattern ends); while stopped playback starts at the top of the slot.
    strip.onPlayFromSlot = [this] (int slot)
    {
        if (audioProcessor.getPlaybackState().playing.load (std::memory_order_relaxed))
        {
            audioProcessor.queueSlot (slot);
        }
        else
        {
            audioProcessor.startTransport (slot);
        }
    };
    strip.onQueueSlot = [this] (int slot) { audioProcessor.queueSlot (slot); };
    strip.onAddPattern = [this] { audioProcessor.appendNewPattern(); };
    strip.onLockedRefusal = [this] (const juce::String& text) { toast.show (text); };
    // Said where the grid says it of its own late edits.
    strip.onPatternGone = [this] (const juce::String& text) { patternEditor.showStatus (text); };
    strip.onEdit = [this]
    {
        // The strip's edits went through the processor's door, which published them and told the host.
        updateSongLength();
        // Deleting, clearing or resizing patterns changes where the active instrument is used.
        inspector.setUsage (countInstrumentUsage (audioProcessor.getActiveInstrument()));
    };

    strip.onEditStepChanged = [this] (int step)
    {
        step = juce::jlimit (0, 16, step);
        if (step != audioProcessor.getEditStep())
            audioProcessor.setEditStep (step);
        patternEditor.setEditStep (step);
        sequenceStrip->setEditStep (step);
    };
    strip.setEditStep (audioProcessor.getEditStep());
    strip.onOctaveChanged = [this] (int octave) { patternEditor.setOctave (juce::jlimit (0, 9, octave)); };
    strip.setOctave (patternEditor.getOctave());
    strip.onPageModeChanged = [this] (int mode)
    {
        mode = juce::jlimit (0, 5, mode);
        audioProcessor.setPageMode (mode);
        patternEditor.setPageMode (mode);
        sequenceStrip->setPageMode (mode);
    };
    strip.onInsertScopeChanged = [this] (int scope)
    {
        scope = juce::jlimit (0, 2, scope);
        audioProcessor.setInsertScope (scope);
        patternEditor.setInsertScope (scope);
        sequenceStrip->setInsertScope (scope);
    };

    strip.setPageMode (audioProcessor.getPageMode());
    patternEditor.setPageMode (juce::jlimit (0, 5, audioProcessor.getPageMode()));
    patternEditor.setInsertScope (juce::jlimit (0, 2, audioProcessor.getInsertScope()));
    strip.setInsertScope (audioProcessor.getInsertScope());
    settingsCache.insertScope = audioProcessor.getInsertScope();
    settingsCache.viewMode = audioProcessor.getViewMode();
    patternEditor.setViewMode (settingsCache.viewMode);

    strip.onAutoNoteOffChanged = [this] (bool on)
    {
        audioProcessor.setAutoNoteOff (on);
        patternEditor.setAutoNoteOff (on);
        sequenceStrip->setAutoNoteOff (on);
    };
    strip.setAutoNoteOff (audioProcessor.isAutoNoteOff());
    patternEditor.setAutoNoteOff (audioProcessor.isAutoNoteOff());
    patternEditor.setMidiNoteOff (audioProcessor.isMidiNoteOff());
    patternEditor.setChordNames (audioProcessor.isChordFriendly() ? 1 : 0);
    patternEditor.setRecordPoly (audioProcessor.isRecordPoly());

    strip.onEditModeChanged = [this] (bool on)
    {
        patternEditor.setEditMode (on);
        patternEditor.repaint();
        sequenceStrip->setEditMode (on);
        if (on)
            patternEditor.grabKeyboardFocus();
    };
    strip.setEditMode (patternEditor.isEditMode());
    strip.onSequenceLockChanged = [this] (bool locked)
    {
        audioProcessor.setSequenceLocked (locked);
        sequenceStrip->setSequenceLocked (locked);
    };
    strip.setSequenceLocked (audioProcessor.isSequenceLocked());
    strip.onSelectPattern = [this] (int pattern)
    {
        patternEditor.setPatternIndex (pattern);
        patternEditor.setTopRow (0);
        patternEditor.clampCursor();
        patternEditor.scrollToCursor();
        patternEditor.repaint();
        updateSongLength();
    };
    // A strip menu's choice may have opened a prompt or a picker: that one keeps the keys.
    strip.onReturnFocus = [this] { dialogs.giveKeysToTheirOwner(); };

    const auto& song = audioProcessor.getSong();
    if (! song.sequence.empty() && song.isValidPattern (song.sequence.front()))
        patternEditor.setPatternIndex (song.sequence.front());
    updateSongLength();
}
