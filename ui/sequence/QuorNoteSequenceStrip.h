// The strip of sequence slots above the grid with its editing-status controls. Stand-in until
// the strip itself lands: values, setters and callbacks the editor uses. Owned by QuorNoteEditor.
#pragma once

#include "core/Song.h"
#include "core/UndoHistory.h"
#include "engine/PlaybackState.h"
#include "engine/SnapshotExchange.h"
#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"
#include "ui/look/QuorPicker.h"

#include <functional>
#include <vector>

class QuorNoteSequenceStrip : public juce::Component
{
public:
    QuorNoteSequenceStrip (core::Song& songToShow, engine::SnapshotExchange&, const engine::PlaybackState& playback,
                           commands::UndoHistory& history)
        : song (songToShow), transport (playback), undoHistory (history),
          currentSlot (songToShow.sequence.empty() ? -1 : 0)
    {
        setOpaque (false);
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    std::function<void (int)> onPlayFromSlot;
    std::function<void (int)> onQueueSlot;
    std::function<void()> onAddPattern;
    std::function<void()> onEdit;
    std::function<void (int)> onEditStepChanged;
    std::function<void (int)> onOctaveChanged;
    std::function<void (int)> onPageModeChanged;
    std::function<void (int)> onInsertScopeChanged;
    std::function<void (bool)> onAutoNoteOffChanged;
    std::function<void (bool)> onEditModeChanged;
    std::function<void (bool)> onSequenceLockChanged;
    std::function<void (int)> onSelectPattern;
    std::function<void()> onReturnFocus;
    std::function<bool (const juce::String& title, const juce::String& message, bool withTextField,
                        const juce::String& initialText, const juce::String& confirmText, bool destructive,
                        std::function<void (const juce::String&)> onConfirm)> onTextPrompt;
    std::function<void (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                        std::function<void (int)> onPick)> onShowPicker;

    core::Song& song;
    const engine::PlaybackState& transport;
    commands::UndoHistory& undoHistory;
    quornote::FontSet fonts;
    int currentSlot;
    bool sequenceLocked = false;
    int editStep = 1;
    int octave = 4;
    int pageMode = 1;
    int insertScope = 0;
    bool autoNoteOff = true;
    bool editMode = false;

    void setOctave (int value)            { octave = juce::jlimit (0, 9, value); }
    void setEditStep (int value)          { editStep = juce::jlimit (0, 16, value); }
    void setPageMode (int value)          { pageMode = juce::jlimit (0, 5, value); }
    void setInsertScope (int value)       { insertScope = juce::jlimit (0, 2, value); }
    void setAutoNoteOff (bool on)         { autoNoteOff = on; }
    void setEditMode (bool on)            { editMode = on; }
    void setSequenceLocked (bool locked)  { sequenceLocked = locked; }
    bool isSequenceLocked() const         { return sequenceLocked; }
    void setFonts (const quornote::FontSet& f) { fonts = f; repaint(); }
    int getLinesPerBeat() const           { return juce::jmax (1, (int) song.lpb); }

    void setCurrentSlot (int slot, bool /*notify*/)
    {
        currentSlot = juce::jlimit (0, juce::jmax ((int) song.sequence.size() - 1, 0), slot);
    }

    // The strip's own work; empty until the strip lands.
    void clampScroll()                    {}
    void reselectCurrentSlot()            {}

    void paint (juce::Graphics& g) override { quornote::paintPlaceholder (g, *this, "QuorNoteSequenceStrip"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteSequenceStrip)
};
