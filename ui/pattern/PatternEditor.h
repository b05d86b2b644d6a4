// The tracker grid. Stand-in until the grid itself lands: it keeps the state, setters and
// callbacks the editor uses and paints its class name. Owned by value by QuorNoteEditor.
#pragma once

#include "EffectDescriptor.h"
#include "core/Song.h"
#include "core/UndoHistory.h"
#include "engine/PlaybackState.h"
#include "engine/SnapshotExchange.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>
#include <map>
#include <vector>

class PatternEditor : public juce::Component,
                      public juce::SettableTooltipClient,
                      public juce::DragAndDropTarget,
                      public juce::Timer
{
public:
    struct QuorModalSpec
    {
        juce::String title;
        juce::String message;
        bool withTextField = false;
        juce::String initialText;
        juce::String confirmText { "OK" };
        juce::String cancelText { "Cancel" };
        bool destructive = false;
        std::function<void (const juce::String&)> onConfirm;
    };

    struct ValuePickerSpec
    {
        int kind = 3;
        juce::String title;
        juce::String subtitle;
        int value = 0;
        int minimum = 0;
        int maximum = 0;
        int defaultValue = 0;
        juce::Rectangle<int> anchor;
        std::function<void (int)> onChange;
        std::function<void (int)> onCommit;
        bool offerClear = false;
        std::function<void()> onClear;
    };

    struct EffectPickerSpec
    {
        std::vector<EffectDescriptor> descriptors;
        std::int32_t currentCode = -1;
        std::int32_t currentParam = 0;
        std::function<void (int, int)> onApply;
    };

    /** A recorded note whose note-off has not come yet. */
    struct HeldRecordNote
    {
        int pattern = -1, row = 0, track = 0, lane = 0;
    };

    PatternEditor (core::Song& songToEdit, const engine::PlaybackState& transportState,
                   engine::SnapshotExchange& exchange, commands::UndoHistory& history)
        : song (songToEdit), transport (transportState), snapshotExchange (exchange), undoHistory (history)
    {
        setWantsKeyboardFocus (true);
        setOpaque (true);
    }

    ~PatternEditor() override { stopTimer(); }

    //============================================================================== callbacks
    std::function<int (const juce::var&)> instrumentFromDrag;
    std::function<void()> onTogglePlay;
    std::function<void()> onTogglePlayFromCursor;
    std::function<void (int, int)> onAuditionNote;
    std::function<void (int)> onInstrumentChanged;
    std::function<bool (const ValuePickerSpec&)> requestValuePicker;
    std::function<bool (const QuorModalSpec&)> requestModal;
    std::function<bool (const EffectPickerSpec&)> requestEffectPicker;
    std::function<void (int)> onCapturedToNewPattern;
    std::function<void (juce::String)> showMessage;
    std::function<void()> onStructureRestored;
    std::function<void (const commands::EditLocus&)> onUndoLocus;
    std::function<void (const juce::String&)> showToast;
    std::function<void()> onSongEdited;

    //============================================================================== state
    core::Song& song;
    const engine::PlaybackState& transport;
    engine::SnapshotExchange& snapshotExchange;
    commands::UndoHistory& undoHistory;

    int patternIndex = 0;
    int cursorRow = 0, cursorTrack = 0, cursorLane = 0, cursorSubColumn = 0;
    int topRow = 0, firstVisibleTrack = 0;
    bool followPlayback = true;
    bool cinemaMode = true;
    int followRestoreMode = 1;
    int songRowOffset = 0;

    int octave = 4;
    int editStep = 1;
    int pageMode = 1;
    int insertScope = 0;
    int currentInstrument = 1;
    bool editMode = false;
    bool autoNoteOff = true;
    bool midiNoteOff = true;
    bool recordPoly = true;
    int recordQuantize = 1;
    int chordNames = 0;

    std::map<int, HeldRecordNote> heldRecordNotes;
    juce::String statusText;
    juce::Typeface::Ptr gridTypeface;
    bool emptyCellCacheEnabled = false;

    //============================================================================== operations
    bool hasCurrentPattern() const { return patternIndex >= 0 && patternIndex < (int) song.patterns.size(); }

    int getVisibleLaneCount (int track) const
    {
        if (track < 0 || track >= (int) song.tracks.size())
            return 1;
        const auto& t = song.tracks[(size_t) track];
        return juce::jmax (1, juce::jmin ((int) t.visibleColumns, (int) t.noteColumns));
    }

    void setCurrentInstrumentNumber (int number)
    {
        if (number == currentInstrument)
            return;
        currentInstrument = number;
        if (number > 0 && onInstrumentChanged)
            onInstrumentChanged (number - 1);
    }

    void setPatternIndex (int index)      { patternIndex = index; topRow = 0; repaint(); }
    void setViewMode (int mode)
    {
        mode = juce::jlimit (0, 2, mode);
        followPlayback = mode != 2;
        cinemaMode = mode == 0;
        repaint();
    }
    void setEditStep (int step)           { editStep = juce::jlimit (0, 16, step); }
    void setPageMode (int mode)           { pageMode = juce::jlimit (0, 5, mode); }
    void setInsertScope (int scope)       { insertScope = juce::jlimit (0, 2, scope); }
    void setChordNames (int style)        { if (style != chordNames) { chordNames = style; repaint(); } }
    void setRecordQuantize (int lines)    { recordQuantize = lines; }
    void setGridTypeface (juce::Typeface::Ptr face) { gridTypeface = std::move (face); repaint(); }
    void enableEmptyCellCache()           { emptyCellCacheEnabled = true; }
    void setOnSongEdited (std::function<void()> f) { onSongEdited = std::move (f); }
    void showStatus (const juce::String& text) { statusText = text; repaint(); }

    // The grid's own work; empty until the grid lands.
    void clampCursor() {}
    void scrollToCursor()                 { repaint(); }
    void refreshAfterSongChange()         { repaint(); }
    void notifySongEdited()               {}
    void advanceByEditStep()              {}
    void undo()                           {}
    void redo()                           {}
    void setCellAtCursor (const core::NoteColumn&, bool, const std::string&) {}

    //============================================================================== component
    void paint (juce::Graphics& g) override          { quornote::paintPlaceholder (g, *this, "PatternEditor"); }
    bool keyPressed (const juce::KeyPress&) override { return false; }
    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    void itemDropped (const SourceDetails&) override {}
    void timerCallback() override {}

private:
    JUCE_DECLARE_NON_COPYABLE (PatternEditor)
};
