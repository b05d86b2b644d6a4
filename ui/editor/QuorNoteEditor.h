// The editor the processor creates in both deliverables: owns every panel by value, wires their
// callbacks, lays them out under the user zoom, runs the polls and owns every open dialog.
// Created and deleted by the processor's host (the framework, or QuorStation's window content).
#pragma once

#include "edits/PatternCommands.h"
#include "core/QuorNoteAudioProcessor.h"
#include "formats/PatternDragOut.h"
#include "ui/dialogs/AudioSettingsModal.h"
#include "ui/dialogs/CaptureFlyout.h"
#include "core/CaptureSplit.h"
#include "ui/dialogs/EffectPickerModal.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/dialogs/ModuleImportModal.h"
#include "ui/editor/FoldedTransport.h"
#include "ui/editor/QuorNoteSplitHandle.h"
#include "model/SampleRef.h"
#include "ui/editor/BackgroundLoad.h"
#include "ui/editor/DialogHost.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorFileRules.h"
#include "ui/editor/PaletteCatalogue.h"
#include "ui/editor/SampleFileLoad.h"
#include "ui/editor/SequencePreviewPlayer.h"
#include "ui/help/QuickHelpModal.h"
#include "ui/help/QuorNoteHelpPanel.h"
#include "ui/help/WelcomeCard.h"
#include "ui/look/CalloutBubbleLnf.h"
#include "ui/look/FileChooserWindow.h"
#include "ui/look/FoldablePanel.h"
#include "ui/look/FontSet.h"
#include "ui/look/ModalSlot.h"
#include "ui/look/PartlyPaintedOverlay.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/look/QuorMenuLnf.h"
#include "ui/look/QuorModal.h"
#include "ui/look/QuorPicker.h"
#include "ui/look/QuorTooltipWindow.h"
#include "ui/look/SharedTick.h"
#include "ui/look/SurfaceShadow.h"
#include "ui/look/ValuePicker.h"
#include "ui/palette/CommandPaletteModal.h"
#include "ui/panels/QuorNoteAuditioner.h"
#include "ui/panels/QuorNoteChromeBar.h"
#include "ui/panels/QuorNoteDock.h"
#include "ui/panels/QuorNoteInspector.h"
#include "ui/panels/QuorNoteKeyboard.h"
#include "ui/panels/QuorNoteManagerPanel.h"
#include "ui/panels/QuorNoteTransportStrip.h"
#include "ui/pattern/PatternEditor.h"
#include "ui/rhythm/QuorNoteModeTabs.h"
#include "ui/rhythm/QuorNoteRhythmPanel.h"
#include "ui/rhythm/QuorNoteStepsPanel.h"
#include "ui/rhythm/RhythmLibraryPicker.h"
#include "ui/sampler/QuorNoteInstrumentList.h"
#include "ui/sampler/QuorNoteTabLane.h"
#include "ui/sampler/QuorNoteWaveformEditor.h"
#include "ui/sampler/LoopPoints.h"
#include "ui/sampler/QuorNoteWaveformStrip.h"
#include "ui/sampler/SamplerViewShell.h"
#include "ui/sequence/QuorNoteSequenceStrip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>
#include <vector>

class QuorNoteEditor : public juce::AudioProcessorEditor,
                       public juce::FileDragAndDropTarget,
                       public juce::DragAndDropContainer
{
public:
    explicit QuorNoteEditor (QuorNoteAudioProcessor&);
    ~QuorNoteEditor() override;

    //============================================================================== component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    /** The window gives the focus back to the editor itself when nothing inside it had the focus:
        the editor has no use for keys of its own, so they go on to their owner. */
    void focusGained (FocusChangeType) override;
    /** The open dialogs and what holds the keys. */
    quornote::DialogHost& dialogHost() noexcept { return dialogs; }
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;

    /** The editor's smallest size at a zoom, which is also QuorStation's smallest window: 820 x 647,
        taller at a zoom where that would leave the grid fewer than `minimumGridRows` rows even with
        every panel above it folded, or fewer than `rowsBesideAnOpenedPanel` beside a panel opened
        by hand. */
    static juce::Point<int> smallestSizeAt (int zoomPercent);
    /** Called when a zoom changed the smallest size, after the editor has grown to it if it was smaller. */
    std::function<void()> onSmallestSizeChanged;

    /** Given by QuorStation's window content right after construction; never in the plug-in. */
    void setDeviceManager (juce::AudioDeviceManager* manager) noexcept { deviceManager = manager; }
    void saveSong();

    //============================================================================== QuorStation's quit
    /** The file a save running beside the window writes, or none when no save runs. */
    juce::File getFileBeingSaved() const { return backgroundLoader.getSavingFile(); }
    /** Runs `then` once no save runs beside the window (at once when none does). */
    void whenSavesEnd (std::function<void()> then) { backgroundLoader.whenWritesEnd (std::move (then)); }
    /** Stops the reads running beside the window without a word: the program is quitting. A
        sample edit stopped so is no longer being made, should the musician stay after all. */
    void stopReadsForQuit()
    {
        backgroundLoader.stopReads();
        sampleEditBeside.clear();
    }
    /** Runs `write` beside the window with the pill ("Saving the session"); false, saying why,
        when another save runs. */
    bool writeSessionBeside (const juce::File& settingsFile, quornote::BackgroundLoad::Read write)
    {
        return backgroundLoader.start (settingsFile, quornote::BackgroundLoader::Kind::session, std::move (write));
    }
    /** Reads QuorStation's session song beside the window with the pill, from the bytes `songBytes`
        gives on the read's thread, and puts it in place while the processor awaits it. */
    void readSessionSongBeside (const juce::File& settingsFile, quornote::EditorFileRules::SessionSongBytes songBytes)
    {
        fileRules.loadSessionSongBytes (settingsFile, std::move (songBytes));
    }
    /** Each job beside the window started from now on first calls `hold` on its own thread, with its
        watch, and does its work once it returns. Scripted sessions of the whole program hold the work
        there to see the window while it runs; nothing else sets it. */
    void holdWorkBesideTheWindow (std::function<void (const formats::LoadWatch&)> hold)
    {
        holdWorkBesideTheWindow ([hold = std::move (hold)] (quornote::BackgroundLoader::Kind, const formats::LoadWatch& watch)
        {
            hold (watch);
        });
    }
    /** The same, with the job's kind: a hold may let some kinds go. */
    void holdWorkBesideTheWindow (std::function<void (quornote::BackgroundLoader::Kind, const formats::LoadWatch&)> hold)
    {
        backgroundLoader.beforeWork = std::move (hold);
    }

    /** Makes the sampler's action on the active sample as one undo step: at once, or beside the
        window with the pill when its work grows with a long sample (its audio is copied before it
        changes, whatever the range), landing only on the sample as it was when it began. One edit
        at a time: another asked for meanwhile is refused, saying so. */
    void runSampleAction (commands::SampleAction action);

    /** Shows a failure on the status line, in place of the one there; empty clears it. A start
        notice not yet read stays in front of either. */
    void setStatusMessage (const juce::String& message);
    /** Shows what the program has to say of its start (a session it could not keep or restore
        whole, songs kept beside it: a line each) on the status line, where it stays until the user
        has read it, whatever comes in beside the window meanwhile: a song put in place, another
        message (shown after it). Only the status line's own ways of taking a read message away (a
        click or key once it was in view, its reading time) take it away. A notice the status line
        cannot show whole opens in a card of its own over the editor instead. `onSeen` runs once
        the musician has seen it: read on the status line, or the card answered. */
    void showStartNotice (const juce::String& notice, std::function<void()> onSeen = {});
    /** The failure the status line shows; empty when none. */
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    /** Whether the status line has the room to show its whole message, or would cut it. */
    bool showsStatusMessageWhole() const { return statusLine.fitsWhole (statusMessage); }
    /** Posts the opening of a confirmation or prompt over the editor; the modal answers through
        onResult at most once. A second request replaces an open modal unanswered. */
    void openModalAsync (const juce::String& title, const juce::String& message, bool withTextField,
                         const juce::String& initialText, const juce::String& confirmText,
                         const juce::String& cancelText, bool destructive,
                         std::function<void (const juce::String&)> onResult);

private:
    //============================================================================== nested classes

    /** The pill near the bottom that confirms an action for 2.2 s and fades out; never takes a
        click. Its clock is replaceable for tests. */
    class ActionToast : public juce::Component,
                        public quornote::TickTimer
    {
    public:
        ActionToast();

        static constexpr int periodMs = 33;
        static constexpr int opaqueMs = 1500;
        static constexpr int hideMs = 2200;

        juce::String message;
        juce::uint32 shownAt = 0;
        juce::Typeface::Ptr typeface;

        /** Millisecond counter the toast times itself by. */
        std::function<juce::uint32()> now;

        void show (const juce::String& text);
        void setTypeface (juce::Typeface::Ptr face) { typeface = std::move (face); }

        /** 1 while fresh, fading to 0 from 1500 to 2200 ms; negative once nothing is drawn. */
        float opacityAt (juce::uint32 nowMs) const;

        void paint (juce::Graphics&) override;
        void timerCallback() override;
    };

    /** The status line: the failure of a file action on a card in the middle of the editor, over
        the panels and the welcome card but never over a dialog, picker, palette or the help panel.
        Once it has been in view, the next click or key takes it away, and so does the time to
        read it (counted only while it is in view and its window has the focus). Clicks go through
        it. Paints the editor's statusMessage; its clock is replaceable for tests. */
    class StatusLine : public juce::Component,
                       public quornote::TickTimer,
                       public quornote::PartlyPaintedOverlay
    {
    public:
        explicit StatusLine (QuorNoteEditor&);

        static constexpr int periodMs = 200;

        /** How long a message stays in view: long enough to read it, 6 to 20 seconds. */
        static int readingTimeMs (const juce::String& message);

        /** The editor's message changed: it has not been seen yet and its time starts again. */
        void restart();
        /** The user clicked or pressed a key: a message already seen goes. */
        void userActed();
        /** A dialog, picker, the palette or the help panel is over the editor. */
        bool isCovered() const;
        /** The window the line shows in has the keyboard focus: no other window is in front of it. */
        bool windowHasFocus() const;
        /** The card of the message in this component's coordinates; empty without one. */
        juce::Rectangle<int> getCardBounds() const;
        /** Whether the message fits the card's lines whole at the width the card takes. */
        bool fitsWhole (const juce::String& message) const;
        /** The card with its shadow. */
        juce::Rectangle<int> getPaintedArea() const override;

        std::function<juce::uint32()> now;
        bool seen = false;
        int inViewMs = 0;
        juce::uint32 lastTick = 0;

        void paint (juce::Graphics&) override;
        void timerCallback() override;

        /** Hears the mouse-downs of the whole editor (a listener of its own: the line itself
            would hand the editor's wheel events back to the editor). */
        struct ClickListener : public juce::MouseListener
        {
            explicit ClickListener (StatusLine& l) : line (l) {}
            void mouseDown (const juce::MouseEvent&) override { line.userActed(); }
            StatusLine& line;
        };
        ClickListener clicks { *this };

    private:
        QuorNoteEditor& editor;
    };

    /** Lists SAMPLES, TRACKER and RHYTHM, snapshots their folds and carries the busy flag under
        which the fold callbacks make no changes of their own. */
    class FoldGroup
    {
    public:
        struct SnapshotEntry
        {
            quornote::FoldablePanel* panel = nullptr;
            bool folded = false;
        };

        /** Sets busy for its lifetime and puts the previous value back, so scopes nest. */
        class BusyScope
        {
        public:
            explicit BusyScope (FoldGroup& g) : group (g), previous (g.busy) { group.busy = true; }
            ~BusyScope() { group.busy = previous; }

        private:
            FoldGroup& group;
            bool previous;
            JUCE_DECLARE_NON_COPYABLE (BusyScope)
        };

        void add (quornote::FoldablePanel* panel);
        std::vector<SnapshotEntry> snapshot() const;

        std::vector<quornote::FoldablePanel*> panels;
        std::function<bool (quornote::FoldablePanel*, bool)> canFoldAny;
        bool busy = false;
    };

    /** The transparent cover behind the on-screen keyboard: a click anywhere closes it. */
    class KeyboardDismissCatcher : public juce::Component
    {
    public:
        KeyboardDismissCatcher() { setMouseClickGrabsKeyboardFocus (false); }
        std::function<void()> onClick;
        void mouseDown (const juce::MouseEvent&) override { if (onClick) onClick(); }
    };

    /** Hears dialogs, cards and pickers being added over the content: the welcome card sits
        above the content, so while it shows it makes way for them. */
    class DialogLayerWatch : public juce::ComponentListener
    {
    public:
        explicit DialogLayerWatch (QuorNoteEditor& e) : editor (&e) {}
        void componentChildrenChanged (juce::Component&) override;
        QuorNoteEditor* editor;
    };

    /** One runnable entry of the command registry (favourites run from it). */
    struct RunnableCommand
    {
        juce::String id;
        std::function<void()> action;
        std::function<bool()> isAvailable;   // empty: always available
    };

    using WelcomeCard = quornote::WelcomeCard;

    struct EditorTimer : public quornote::TickTimer
    {
        explicit EditorTimer (QuorNoteEditor& e) : editor (&e) {}
        QuorNoteEditor* editor;
    };

    struct PreviewRelease : EditorTimer     { using EditorTimer::EditorTimer; void timerCallback() override; };
    struct SensitivityPoll : EditorTimer    { using EditorTimer::EditorTimer; void timerCallback() override; };
    struct ProgramChangePoll : EditorTimer  { using EditorTimer::EditorTimer; void timerCallback() override; };
    struct UserZoomPoll : EditorTimer       { using EditorTimer::EditorTimer; void timerCallback() override; };
    struct TransportPoll : EditorTimer      { using EditorTimer::EditorTimer; void timerCallback() override; };

    /** Hears the pointer over the editor, for the tooltip window. */
    struct PointerMoves : juce::MouseListener
    {
        explicit PointerMoves (QuorNoteEditor& e) : editor (&e) {}
        void mouseMove (const juce::MouseEvent& e) override  { editor->pointerMovedForTips (e); }
        void mouseEnter (const juce::MouseEvent& e) override { editor->pointerMovedForTips (e); }
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        QuorNoteEditor* editor;
    };

    /** Hears the user's presses, drags, wheel turns and keys anywhere in the editor: while the
        user works, the polls follow at their own periods (at rest they only look now and then). */
    class InputWake : public juce::MouseListener,
                      public juce::KeyListener
    {
    public:
        void mouseDown (const juce::MouseEvent&) override                                  { tick->wake(); }
        void mouseDrag (const juce::MouseEvent&) override                                  { tick->wake(); }
        void mouseUp (const juce::MouseEvent&) override                                    { tick->wake(); }
        void mouseDoubleClick (const juce::MouseEvent&) override                           { tick->wake(); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { tick->wake(); }
        bool keyPressed (const juce::KeyPress&, juce::Component*) override                  { tick->wake(); return false; }
        bool keyStateChanged (bool, juce::Component*) override                              { tick->wake(); return false; }

        /** The components whose keys it hears: those that take the keyboard focus. */
        std::vector<juce::Component::SafePointer<juce::Component>> keySources;

    private:
        juce::SharedResourcePointer<quornote::SharedTick> tick;
    };

    /** Hears mouse-downs on the editor and all its children, for the host's window focus. */
    class WindowFocusReclaimer : public juce::MouseListener
    {
    public:
        explicit WindowFocusReclaimer (QuorNoteEditor& e) : editor (&e) {}
        void mouseDown (const juce::MouseEvent&) override;
        QuorNoteEditor* editor;
    };

    //============================================================================== layout, zoom, folds
    void applyUserZoom (int percent);
    void setUserZoom (float factor);

    void toggleOnScreenKeyboard();
    void updateWelcomeCardVisibility();
    /** Posts: a dialog, card, picker or call-out open in the window closes the welcome card, which would hide it. */
    void welcomeCardMakesWayAsync();

    //============================================================================== settings sync and theme
    void applyTheme (int themeIndex);
    void applyThemeAccents();
    void updateSongLength();
    /** Applies the settings that changed; true when any did. */
    bool syncSettingsFromProcessor();
    /** True when the parameter moved and reached the chrome bar. */
    bool pushSliceSensitivity();
    /** Selects the instrument a MIDI program change named, if one came since the last poll; true
        when one did. */
    bool followProgramChange();
    /** Hands the live-record events queued by the audio thread to the grid, oldest first; true
        when there were any or the take ended. */
    bool drainLiveRecordEvents();
    /** Whether the song played at the last drain: a change ends the recorded take. */
    bool recordTakePlaying = false;
    /** The theme index as stored (any value; those outside 0..3 show Bright). */
    int storedTheme() const;

    //============================================================================== focus, openers, palette
    /** Posts: the native window takes the system focus, then the grid the keyboard focus, unless
        something holds the keys by then (the action opened a dialog or Help): then it has them. */
    void refocusPatternEditorAsync();

    /** Posts the opening of a list picker at the mouse; layoutMode as QuorPicker's. */
    void openQuorPickerAsync (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                              std::function<void (int)> onPick, int layoutMode);

    /** Shows the grid's value request in a value picker beside the cell; always true. */
    bool openValuePickerFromSpec (const PatternEditor::ValuePickerSpec&);

    /** The preset chips of a value request, by its kind and clear offer. */
    static std::vector<quornote::ValuePicker::Chip> valuePickerChips (const PatternEditor::ValuePickerSpec&);

    /** Posts a catalogue build: it refills the registry and, unless rebuildOnly, opens the
        palette. A build that finds a palette open does nothing. */
    void postCommandPalette (bool rebuildOnly);
    void buildCommandCatalogue (bool rebuildOnly);
    /** Runs favourite n (1-based) of the palette when it exists and is available. */
    void runFavourite (int n);

    /** Commands a test adds after the fixed ones; empty in the program. */
    std::function<void (quornote::CatalogueBuilder&)> addTestCommands;
    /** Off in the palette's own tests, which run it over their commands alone. */
    bool registerFixedCommands = true;

    /** Shows the help panel over the editor with the focus: tab 1 is Settings; tab 0 opens the
        topic, or the help contents without one. */
    void showHelpPanel (int tab, const juce::String* topicId = nullptr);

    //============================================================================== transport
    /** The transport poll's body: pushes play state, position, time, tempo, loop, capture
        activity and meter levels to the strip, the folded header and the chrome bar's meter.
        True while something it shows moves (playback, a meter, the capture pulse, an open take). */
    bool updateTransportReadout();
    /** Stores the grid's view mode as the setting, after the grid's mode was changed here rather
        than by the settings sync. */
    void storeGridViewMode();

    /** Stops the internal transport and drops any pending start position; or, when stopped,
        starts it at the slot, from the top or from `row` when that is above 0. */
    void togglePlayback (int slot, int row);

    /** Starts the internal transport from the song's start, or stops it. */
    void togglePlayFromStart() { togglePlayback (0, 0); }

    /** Drops the newest capture take at the cursor (0) or into a new pattern (1). */
    void grabLastTake (int target);

    /** Arms or disarms live MIDI record; disarming drops the record events not yet written. */
    void toggleMidiRecordArm();

    /** The processor's captured events since the last clear, oldest first, as the grid takes them. */
    std::vector<PatternEditor::CaptureEvent> readCaptureEvents() const;

    //============================================================================== capture takes (EditorCapture.cpp)
    /** Cuts the snapshot in captureTakeEvents into takes (kept in captureTakes, newest first) and
        describes each for the capture flyout, in the same order. */
    std::vector<CaptureTake> listCaptureTakes (int splitBeats);

    /** Brings the capture chip's take count up to date from the processor's buffer (0 while capture is off). */
    void refreshCaptureTakeCount();

    /** The capture chip's click: snapshots the buffer and posts the flyout's opening (nothing while capture is off). */
    void openCaptureFlyout (juce::Point<int> screenPosition);

    /** The posted step of openCaptureFlyout: creates the flyout over everything and wires it. */
    void showCaptureFlyout (std::vector<CaptureTake> takes, const juce::String& keptText, juce::Point<int> screenPosition,
                            int splitBeats, double tempo);

    /** Auditions one take; through -1 plays each note with the instrument it was played with. */
    void previewCaptureTake (int take, int throughInstrument);

    /** Writes one take into the grid as one undoable edit: target 1 a new pattern, else at the
        cursor; mode 1 overwrites, else merges. */
    void captureTakeToPattern (int take, int target, int mode);

    /** The flyout's instrument chip: stops an audition and posts the "Preview through" picker. */
    void showPreviewThroughPicker (juce::Point<int> screenPosition);

    /** The posted step of showPreviewThroughPicker; nothing when the flyout closed meanwhile. */
    void openPreviewThroughPicker (std::vector<quornote::QuorPickerItem> items, juce::Point<int> screenPosition);

    /** The picker's choice: -1 "As recorded", else an instrument index of the song. */
    void applyPreviewThroughPick (int value);

    /** The picker's entries: "As recorded" and every instrument, the current choice marked. */
    static std::vector<quornote::QuorPickerItem> previewThroughItems (const core::Song&, int current);

    /** "just now" below 2 s, "12s ago" below a minute, then "3 min ago"; counted from the take's end. */
    static juce::String captureAgeText (std::uint64_t now, std::uint64_t endTime, double sampleRate);

    /** "2 bars · 24 lines · 9 notes". */
    static juce::String captureSummaryText (int lines, int noteCount, int linesPerBeat);

    /** "~3 min kept" for the age of the oldest event, at least one minute; empty with no events. */
    static juce::String captureKeptText (bool hasEvents, std::uint64_t oldest, std::uint64_t now, double sampleRate);

    /** The tempo as the folded header shows it: whole or one decimal, " BPM", padded to 9 characters. */
    static juce::String formatBpmText (double bpm);

    /** Paints the folded TRANSPORT header's readout, right-aligned in the area. */
    void paintFoldedTransportSummary (juce::Graphics&, juce::Rectangle<int> area);

    //============================================================================== instrument preview
    /** Plays instrument i at the C of the grid's octave: mode 0 for 2.5 s, 1 and 2 until stopped. */
    void previewInstrument (int instrument, int mode);
    void stopInstrumentPreview();

    //============================================================================== chrome bar
    void updateUndoRedoTooltips();

    //============================================================================== pattern editor (EditorPatternWiring.cpp)
    /** Space: stops playback, or starts the strip's current slot from the top (from the cursor
        row when the Space setting is 1). */
    void togglePlayFromSpace();
    /** Shift+Space: the same with the row rule the other way round; then the grid takes the focus back. */
    void togglePlayFromShiftSpace();
    /** An undone or redone instrument edit makes its instrument the active one. */
    void selectUndoLocusInstrument (const commands::EditLocus& locus);
    /** After every undo and redo: panels, active instrument, strip and shown pattern follow the song. */
    void refreshAfterUndoRedo();
    /** The loop of every sample, by instrument and sample index. */
    std::vector<std::vector<quornote::LoopPoints>> collectSampleLoops() const;
    /** The loops as they were before the undo or redo that runs now. */
    std::vector<std::vector<quornote::LoopPoints>> loopsBeforeStep;
    /** Tells the audio thread of every loop the step changed, once the song is published. */
    void refreshLoopsAfterStep();

    //============================================================================== rhythm (EditorRhythmWiring.cpp)
    /** Writes the rhythm down the cursor's lane from the cursor row as one undoable "Rhythm fill". */
    void stampRhythm (const quornote::RhythmState& state);
    /** One undoable change of the stored rhythm state; its applier holds the processor. */
    void performRhythmEdit (const quornote::RhythmState& before, const quornote::RhythmState& after, const juce::String& name);
    /** "-> track 2 Bass lane 3": where a stamp would go. */
    juce::String rhythmTargetText() const;
    void saveStepLaneFolds();
    void setRhythmModeFromToggle (bool on);
    void selectRhythmModeTab (int id);
    void openRhythmLibraryAsync (const juce::String& initialGroup);
    void showRhythmLibraryNow (const juce::String& initialGroup);
    void pickRhythmScale();
    /** A groove (all nine fields) or a shape (hits, steps, rotation) from the library as one edit;
        indices outside the tables change nothing. */
    void applyRhythmLibraryPick (bool isGroove, int tableIndex);
    void applyRhythmScale (int scale);

    //============================================================================== file choosers
    /** What the editor asks of a file chooser. `onResult` gets the chosen files (none when the
        user cancelled) and does nothing once the editor is gone. */
    using FileChooserRequest = quornote::FileChooserRequest;

    /** Shows a request's chooser in front of the editor's window, asynchronously: every chooser
        the editor and its dialogs open passes here. Tests replace it and answer the request. */
    std::function<void (FileChooserRequest)> showFileChooser = [this] (FileChooserRequest request)
    {
        quornote::launchFileChooser (std::move (request), this);
    };

    //============================================================================== song files (EditorFileActions.cpp)
    /** Asks "New song?"; the confirmation starts the new song. */
    void confirmNewSong();
    void saveSongAs();
    void showOpenSongDialog();
    /** Opens the song file, first asking whether to replace a song changed since it was saved. */
    void openSong (const juce::String& path);
    /** Selection, cursor and views back to the start after the song was replaced. */
    void resetAfterSongChange();
    /** Publishes the song, tells the host and refreshes the views after instruments were added or removed. */
    void refreshAfterInstrumentChange();

    //============================================================================== instrument slots (EditorInstrumentSlots.cpp)
    /** Makes the slot active for the grid and every panel; from the list a running preview stops
        unless clicking a row auditions it. */
    void selectInstrument (int index, bool fromList);
    /** An empty slot "--" at the end, made active; nothing at 256 slots. */
    void addInstrument();
    /** A copy of the slot after it, made active; nothing out of range or from 255 slots on. */
    void duplicateInstrument (int index);
    /** Deletes the slot at once when no note uses it, else after "Delete instrument?". */
    void confirmDeleteInstrument (int index);
    juce::String deleteInstrumentQuestion (int index, int uses) const;
    /** Cells of every pattern whose instrument byte names the slot. */
    int countInstrumentNotes (int index) const;
    /** A file dropped on a chip replaces that slot; one dropped beside the chips is a new slot. The
        other files of the drop (`passedOver`) are named with why the bar did not take them. */
    void loadFileIntoSlot (int slot, const juce::File& file, const juce::StringArray& passedOver = {});
    void loadFileAsNewSlot (const juce::File& file, const juce::StringArray& passedOver = {});
    /** The list's thumbnail source: the selected sample (clamped per slot) of the instrument. */
    bool instrumentSampleView (int index, const float*& frames, int& frameCount, int& channels) const;

    //============================================================================== cell actions (EditorCellActions.cpp)
    /** Asks for a new name of instrument `index` (0-based); the answer, trimmed, is stored without
        an undo entry while the index is still valid. */
    void promptRenameInstrument (int index);
    void renameInstrument (int index, const juce::String& text);
    /** Gives every note of a lane of the aimed pattern the note (held to 0..119), as one edit.
        Like every edit aimed at a pattern, it lands there while the pattern exists, shown or not
        and wherever it stands by now; when it is gone nothing is written and the user is told. */
    void setLaneNote (core::PatternId aimed, int track, int laneInTrack, int note);
    /** Writes one cell of the aimed pattern as one "Step edit"; rows past the play length are left. */
    void writeStepCell (core::PatternId aimed, int track, int laneInTrack, int row, core::NoteColumn cell);
    /** Posts the opening of the effect picker for a request of the grid or a step. */
    void openEffectPickerAsync (const PatternEditor::EffectPickerSpec& spec);
    void showEffectPickerNow (const PatternEditor::EffectPickerSpec& spec);
    /** The steps panel's effect request: the picker's choice is written into that step. */
    void openStepEffectPicker (core::PatternId aimed, int track, int laneInTrack, int row, int code, int parameter);
    void writeStepEffect (core::PatternId aimed, int track, int laneInTrack, int row, int code, int parameter);
    void performCellEdit (int pattern, int firstRow, int firstColumn, int lastRow, int lastColumn,
                          commands::CellBlock cells, const juce::String& name);

    //============================================================================== module and instrument files
    void showImportModuleDialog();
    /** Imports a module as the pending song and posts the import dialog; failures go to the status line. */
    void importModule (const juce::String& path);
    void showImportInstrumentDialog();
    /** Opens the save chooser for a copy of the active instrument, or says the slot is empty. */
    void showExportInstrumentDialog();

    //============================================================================== sample folders and instrument deletion
    void showLoadSampleFolderDialog();
    void sampleFolderChosen (const juce::File& chosen);
    void loadSampleFolder (const juce::File& folder);
    struct SoundFilesLoaded;
    /** The report of a folder load, or of a drop that held folders (`dropped`): what came in and,
        in the same report, every file that did not load and every rate held. */
    void reportSoundFolder (const SoundFilesLoaded& done, bool noAudioFiles, bool dropped);
    /** Each file becomes a new instrument until the song holds 256, as loadSoundFiles loads them
        (`whenDone` and `notTaken` as there). */
    void appendSampleFiles (const juce::Array<juce::File>& files, std::function<void (const SoundFilesLoaded&)> whenDone,
                            std::vector<quornote::SoundFileProblem> notTaken = {});
    /** Deletes one instrument as an undoable command and keeps a sensible one active. */
    void deleteInstrument (int index);

    void clearStatusMessage() { setStatusMessage ({}); }
    /** The status line's message was read: it goes, a start notice too. */
    void statusMessageRead()
    {
        if (startNotice.isNotEmpty() && startNoticeSeen)
            std::exchange (startNoticeSeen, nullptr)();
        startNotice = {};
        clearStatusMessage();
    }

    //============================================================================== main menu and export openers (EditorMainMenu.cpp)
    /** The main menu's entries for these recent songs, this playback style, with or without
        "Audio settings...". */
    static juce::PopupMenu buildMainMenu (const juce::StringArray& recentPaths, core::ModuleStyle style,
                                          bool withAudioSettings);
    void showMainMenu();
    /** The display's scale of the editor times the user zoom. */
    float getMainMenuScale() const;
    /** The menu's result callback: runs the choice while the editor exists; ids 100 + i open
        recentPaths[i] as listed when the menu was built. */
    std::function<void (int)> makeMainMenuHandler (juce::StringArray recentPaths);
    void handleMainMenuResult (int id, const juce::StringArray& recentPaths = {});
    void showExportAudioDialog();
    void showAudioSettings();

    //============================================================================== sampler
    /** 1 lets the sampler view take over SAMPLES and folds TRACKER and RHYTHM away; 0 gives
        them back as they were. */
    void setSamplerMode (int on);

    /** Where a sound file read into the song goes: a new instrument made active (append), the
        active instrument's one sample (replace; appends when no instrument is active), or one more
        sample of the active instrument (add). */
    enum class SampleLoadMode { replace, append, add };
    /** A new instrument of one sample from the file: append adds it and makes it active, replace
        replaces the active instrument (appends when none is). True when it was loaded. */
    bool loadSampleFile (const juce::File& file, SampleLoadMode mode);
    /** One more sample of the active instrument, its samples laid out across the keyboard again;
        the active instrument and selected sample stay. With no active instrument it is
        loadSampleFile's append. True when it was loaded. */
    bool addSampleFile (const juce::File& file);
    // Each is a load of one file (loadSoundFiles): read at once or beside the window as the
    // loader's one rule says, waiting its turn behind another read. Beside the window the two
    // return true once the read has started or waits, and the song changes (one undo step) only
    // when it completes; what did not load is told as for any load.
    /** The sample choosers' filter, from the formats the editor reads. */
    juce::String buildAudioWildcard() const;
    /** A sample chooser (open, files, several); `onChosen` runs only while the editor exists. */
    void chooseSampleFiles (const juce::String& title,
                            std::function<void (QuorNoteEditor&, const juce::Array<juce::File>&)> onChosen);
    /** "Import sample(s)": each chosen file becomes a new instrument, up to 256. */
    void chooseSamplesToImport();
    void samplesToImportChosen (const juce::Array<juce::File>& chosen);
    /** "Add sample(s) to this instrument": each chosen file joins the active instrument. */
    void chooseSamplesToAdd();
    /** The files join the active instrument; `notTaken`: the files of a drop the sample list or
        keymap strip did not take, named with the others that did not load. */
    void addSampleFiles (const juce::Array<juce::File>& files, std::vector<quornote::SoundFileProblem> notTaken = {});
    /** "Load sample into slot": the first file replaces the slot (or appends past the last
        instrument, refused with a full kit), the others append up to 256. */
    void chooseSampleForSlot (int slot);
    void samplesForSlotChosen (int slot, const juce::Array<juce::File>& chosen);
    /** False, saying "Kit is full -- max 256 slots.", when the song holds 256 instruments. */
    bool kitHasRoom();

    //============================================================================== several sound files (EditorSoundFiles.cpp)
    /** One sound file of a load and where it goes, as the user aimed it: the instrument it
        replaces or joins (`target`), or a new one (append). */
    struct SoundFileAim
    {
        juce::File file;
        SampleLoadMode mode = SampleLoadMode::append;
        int target = -1;
    };
    /** What came of a load of several sound files. */
    struct SoundFilesLoaded
    {
        /** The files that became samples. */
        int loaded = 0;
        /** A file found the song holding 256 instruments: it and those after it were not loaded. */
        bool kitFull = false;
        /** Another song came in before the last file did: the load stopped there. */
        bool songReplaced = false;
        /** The files that did not load, and why, in order: those the load's route did not take
            first, then those it read. */
        std::vector<quornote::SoundFileProblem> notLoaded;
        /** The files that loaded at another rate than the one they state, and at which. */
        std::vector<quornote::SoundFileProblem> heldRates;
    };
    /** Loads the files in order as one: one file alone at once when the loader's one rule says it
        decodes to little (readsInTheBackground), else beside the window; several each beside the
        window one after another, the pill saying which of how many. Each waits for its turn on the
        loader rather than being refused. Once the last
        is in, or the load stopped (Cancel, another song, a full kit), `whenDone` hears what came of
        it and says so itself; without one, every file that did not load, those of `notTaken` (the
        files the route did not take) first, is named with its reason in one message
        (tellSoundFilesLoaded). A file waiting its turn keeps the instrument it was aimed at and
        is checked against the song again when its turn comes. */
    void loadSoundFiles (std::vector<SoundFileAim> files, std::function<void (const SoundFilesLoaded&)> whenDone,
                         std::vector<quornote::SoundFileProblem> notTaken = {});
    /** Says what a load of sound files did not load, the rates it held and a full kit: on the
        status line when the message fits there whole, else as a list that opens over the editor. */
    void tellSoundFilesLoaded (const SoundFilesLoaded& done);
    /** A load of one file (loadSampleFile, addSampleFile) aimed at the instrument active now, or a
        new one when none is, told as any load is. True when it came in, or is being read beside
        the window or waits its turn; false when it did not load. */
    bool loadOneSoundFile (const juce::File& file, SampleLoadMode mode);

    void refreshInstrumentPanels();
    void refreshSampleViews();
    void resetSampleViews();
    quornote::QuorNoteInspector::SampleInfo buildSampleInfo() const;
    quornote::QuorNoteInspector::UsageInfo countInstrumentUsage (int instrument) const;
    /** The grid cell under the pattern editor's cursor when it lies in a played row, else null. */
    const core::NoteColumn* cellUnderGridCursor() const;
    quornote::QuorNoteWaveformEditor::MarkerInfo offsetMarkerInfo() const;
    void openSamplerHelpAsync (int context);
    void wireSamplerRefresh();

    /** The selected sample, recorded for a deferred action (menu, gesture, picker): each write
        resolves it again, since undo can put another sample at the same indices. */
    core::SampleRef selectedSampleRef() const;

    void applyTuneAction (quornote::QuorNoteInspector::TuneAction);
    void setSelectedSampleFineTune (int cents);
    void setSelectedSampleCoarseTune (int semitones);
    void setSelectedSampleTuneComponent (int field, int value);
    /** Sets the cents (field 1) or semitones (field 0) of the selected sample's tune as one
        "Set tune"; a change below 1e-6 adds no step. */
    void setSelectedSampleTunePart (int field, int value);
    void commitTune (int instrument, int sample, float tune);
    static juce::PopupMenu buildRootNoteMenu (int root);
    void showRootNoteMenu (int instrument, juce::Point<int> screenPosition);
    void setSelectedSampleRoot (int result, const core::SampleRef&);
    /** Puts `before` back into the record and, when `after` differs, performs one "Set loop". */
    void setSampleLoop (const core::SampleRef&, quornote::LoopPoints before, quornote::LoopPoints after);
    /** Shows a loop not committed yet in the sample's record (the waveform and inspector read it). */
    void previewSampleLoop (const core::SampleRef&, quornote::LoopPoints);
    void loopSelection();
    void snapLoopPointNear (int frame);
    /** With auto-snap on, the zero crossing of the sample nearest the frame; else the frame. */
    std::int64_t autoSnapped (const core::SampleRef&, std::int64_t frame) const;
    /** A drawn or selected loop with both ends auto-snapped, unless snapping would close it up. */
    quornote::LoopPoints autoSnappedLoop (const core::SampleRef&, quornote::LoopPoints) const;
    /** Plays the selected sample once from the frame: nothing holds the note, so it never loops. */
    void auditionFromFrame (int frame);
    void sendSampleOffsetToGrid (int frame, bool useOxx);
    static juce::PopupMenu buildWaveformContextMenu (quornote::LoopPoints, bool selectionValid, bool autoZc,
                                                     bool preferOxx, int frame);
    void showWaveformContextMenu (int frame, juce::Point<int> screenPosition);
    void handleWaveformAction (int code, int frame);
    void previewGestureLoop (quornote::LoopPoints, quornote::QuorNoteWaveformEditor&);
    void commitGestureLoop (quornote::LoopPoints after);
    void wireLoopGestures (quornote::QuorNoteWaveformEditor&);
    void wireSampleEdits();
    /** Works the planned edit out beside the window, with the pill, and puts it in place after. */
    void makeSampleEditBeside (commands::SampleEditPlan plan);
    /** The sample edit being made beside the window ("Reverse"), or empty. */
    juce::String sampleEditBeside;
    /** Shows a sampler menu of the editor; empty: showStyledPopupMenu. Tests answer menus through it. */
    std::function<void (juce::PopupMenu, juce::Point<int>, std::function<void (int)>)> presentSamplerMenu;
    void showSamplerMenu (juce::PopupMenu, juce::Point<int>, std::function<void (int)>);

    /** A value picker of the command palette in a call-out bubble over the middle of the editor,
        reading its value in decimal; with `geometricFader` the fader's middle is the geometric
        mean of the range, and with `typedValue` it takes the value typed in digits too.
        `onCommit` gets the final value. */
    void openValuePickerAsync (const juce::String& title, const juce::String& subtitle, int value, int minimum, int maximum,
                               int defaultValue, const std::vector<int>& chipValues, bool geometricFader,
                               std::function<void (int)> onCommit, bool typedValue = false);
    /** The one call-out launch of every value picker: look, owner, bubble colours, focus. */
    void launchValuePicker (std::unique_ptr<quornote::ValuePicker>, juce::Rectangle<int> anchor, juce::Component& parent,
                            juce::Colour outline);
    static juce::Rectangle<int> centreOf (const juce::Component&);

    /** What a loop-point picker's callbacks share: the sample and its loop when it opened. */
    struct LoopPointPicker
    {
        core::SampleRef sample;
        quornote::LoopPoints before;
        bool start = true;
        double rate = 44100.0;
        std::int64_t frames = 0;
        int initialValue = 0;
        bool committed = false;
        juce::Component::SafePointer<quornote::ValuePicker> picker;
    };
    /** The open loop-point picker, so that closing the editor puts its previewed loop back. */
    std::shared_ptr<LoopPointPicker> loopPointPicker;
    void showLoopPointPicker (bool start);
    static juce::String formatLoopPoint (bool start, int w, double rate, std::int64_t n);
    quornote::LoopPoints loopPointFromPicker (const LoopPointPicker&, int w) const;
    void previewLoopPoints (const LoopPointPicker&, quornote::LoopPoints);
    void updateLoopPointPicker (LoopPointPicker&, int w);
    void commitLoopPointPicker (LoopPointPicker&, int w);
    void closeLoopPointPicker (LoopPointPicker&);
    void restoreOpenLoopPointPicker();
    void wireWaveformEditor (quornote::QuorNoteWaveformEditor&);
    void primeAnalysisBuffer();
    void detectSlices();

    //============================================================================== inspector (EditorInspectorWiring.cpp)
    /** A tune drag on the inspector: shown while the mouse is down, committed once at mouse-up. */
    struct TuneDrag
    {
        bool active = false;
        core::SampleRef sample;
        float startTune = 0.0f;
        int startSemitones = 0, startCents = 0;
        float currentTune = 0.0f;
    };
    TuneDrag tuneDrag;

    void beginTuneDrag();
    /** field 0 PITCH, 1 FINE; distance in pixels since the mouse went down; precise with Shift. */
    void updateTuneDrag (int field, int distance, bool precise);
    void endTuneDrag();
    void cancelTuneDrag();
    /** The first playhead of the selected sample as a fraction 0..1, false when none plays. */
    bool previewPlayheadFraction (double& fraction) const;

    //============================================================================== members (in construction order)
    QuorNoteAudioProcessor& audioProcessor;
    quornote::QuorLookAndFeel mainLookAndFeel;
    quornote::CalloutBubbleLnf calloutLookAndFeel;
    quornote::QuorMenuLnf menuLookAndFeel;
    // Outlives the content and the panels: the content lets an open dialog go without handing
    // the focus on.
    quornote::DialogHost dialogs { *this, helpPanel, patternEditor };

    std::vector<RunnableCommand> runnableCommands;
    /** The song of the last module import, waiting for the user's decision in the import dialog;
        the song-file rules fill and free it (off this thread) through `fileRulesEditor`. */
    std::unique_ptr<engine::ReadySong> pendingImportedSong;
    /** Given by QuorStation's window content right after construction; null in the plug-in. */
    juce::AudioDeviceManager* deviceManager = nullptr;
    quornote::FontSet fonts;
    juce::Typeface::Ptr gridTypeface;
    quornote::FoldablePanel samplesFold;
    quornote::FoldablePanel trackerFold;
    quornote::FoldablePanel rhythmFold;
    quornote::QuorNoteRhythmPanel rhythmPanel;
    quornote::QuorNoteModeTabs modeTabs;
    quornote::QuorNoteStepsPanel stepsPanel;
    quornote::FoldablePanel transportFold;
    quornote::QuorNoteTransportStrip transportStrip;
    quornote::QuorNoteFoldedPlay foldedPlay;
    quornote::QuorNoteFoldedControls foldedControls;
    quornote::QuorNoteDock dock;
    quornote::QuorNoteInstrumentList instrumentList;
    quornote::QuorNoteManagerPanel managerPanel;
    quornote::QuorNoteInspector inspector;

    struct RhythmStamp
    {
        bool pending = false;
        int lane = -1, row = -1;
        float position = 0.0f, level = 0.0f;
    };
    RhythmStamp rhythmStamp;

    FoldGroup foldGroup;
    float splitRatio = 0.35f;
    quornote::QuorNoteSplitHandle splitHandle;
    int splitAreaTop = 0, splitAreaHeight = 0;
    bool savedEditMode = false;
    quornote::SamplerViewShell samplerView;
    bool samplerWaveformHidden = false;
    std::optional<std::vector<FoldGroup::SnapshotEntry>> savedFoldStates;
    /** Where the grid was scrolled when the sampler opened: it comes back there when it closes. */
    std::optional<PatternEditor::ViewPlace> gridPlaceBeforeSampler;
    /** Where the grid was scrolled before a layout made it shorter, how tall it was, and where
        the layout left it since: `keepGridPlace` gives the place back once the grid is that tall
        again, unless something else has moved it meanwhile. */
    struct KeptGridPlace
    {
        PatternEditor::ViewPlace place;
        int height = 0;
        PatternEditor::ViewPlace left;
    };
    std::optional<KeptGridPlace> keptGridPlace;
    void keepGridPlace (int heightBefore, const PatternEditor::ViewPlace& placeBefore);
    quornote::FoldablePanel* lastAutoFolded = nullptr;
    PatternEditor patternEditor;
    QuorNoteChromeBar chromeBar;
    QuorNoteTabLane tabLane;
    quornote::SurfaceShadow waveformShadow { 8.0f };
    quornote::SurfaceShadow gridShadow { 0.0f };
    QuorNoteWaveformStrip waveformStrip;
    quornote::QuorNoteWaveformEditor waveformEditor;

    /** A loop marker drag or a drawn loop in either waveform editor. */
    struct LoopGesture
    {
        quornote::LoopPoints before;
        core::SampleRef sample;
        bool active = false;
    };
    LoopGesture loopGesture;

    quornote::QuorNoteWaveformEditor samplerWaveformEditor;
    std::unique_ptr<QuorNoteSequenceStrip> sequenceStrip;
    juce::Component content;
    ActionToast toast;
    /** With tooltips on, the tooltip window: told of the pointer by `pointerMoves`, it runs
        nothing while the pointer rests, a tip showing or not. */
    std::unique_ptr<quornote::QuorTooltipWindow> tooltipWindow;
    void makeTooltipWindow();
    void pointerMovedForTips (const juce::MouseEvent&);
    QuorNoteHelpPanel helpPanel;
    WelcomeCard welcomeCard;
    KeyboardDismissCatcher keyboardDismissCatcher;
    QuorNoteKeyboard keyboard;
    float userZoom = 1.0f;
    juce::AudioFormatManager formatManager;
    bool filesDragHover = false;
    juce::String statusMessage;
    /** What the program said of its start, on the status line until it is read. */
    juce::String startNotice;
    /** Runs once the start notice on the status line has been read. */
    std::function<void()> startNoticeSeen;
    StatusLine statusLine { *this };

    /** What the MIDI drag-out reads of the editor. */
    struct DragOutSource : formats::PatternDragOut::Source
    {
        explicit DragOutSource (QuorNoteEditor& e) : editor (e) {}
        const core::Song& getDragOutSong() const override        { return editor.audioProcessor.getSong(); }
        int getDragOutPatternIndex() const override              { return editor.patternEditor.getPatternIndex(); }
        int getDragOutVelocitySetting() const override           { return editor.audioProcessor.getDragOutVelocity(); }
        QuorNoteEditor& editor;
    };
    DragOutSource dragOutSource { *this };
    /** Holds the editor's random identifier and the last dragged-out MIDI file, which it deletes. */
    formats::PatternDragOut dragOut { dragOutSource };

    std::unique_ptr<QuorNoteAuditioner> auditioner;
    int previewNote = -1;
    PreviewRelease previewRelease { *this };
    SensitivityPoll sensitivityPoll { *this };
    float lastSliceSensitivity = -1.0f;
    ProgramChangePoll programChangePoll { *this };
    UserZoomPoll userZoomPoll { *this };
    int lastUserZoomPercent = 100;
    TransportPoll transportPoll { *this };
    PointerMoves pointerMoves { *this };

    struct ReadoutCache
    {
        int slot = -1, row = -1;
        int captureCount = 0;
        float capturePulse = 0.0f;
        bool captureEnabled = true, takeOpen = false;
        juce::uint32 lastCaptureMs = 0;
        float holdLeft = 0.0f, holdRight = 0.0f, cpu = 0.0f;
        juce::String rhythmTarget;
    };
    ReadoutCache readoutCache;

    /** The millisecond counter the transport readout times the open take by; replaceable for tests. */
    std::function<juce::uint32()> readoutClock;

    /** The capture buffer as the open flyout saw it, and its takes (newest first). */
    std::vector<PatternEditor::CaptureEvent> captureTakeEvents;
    std::vector<quornote::CaptureTakeSpan> captureTakes;
    quornote::SequencePreviewPlayer sequencePreview;

    struct FoldedReadoutTexts
    {
        bool playing = false;
        juce::String positionText, tempoText, loopLabel;
        bool tempoFrozen = false;
    };
    FoldedReadoutTexts foldedReadoutTexts;

    struct SettingsCache
    {
        int autoNoteOff = 1, midiNoteOff = 1, chordFriendly = 1, recordPoly = 0;
        int autoPreviewOnClick = -1;
        int quantizeGrid = 1;
        int showTooltips = 1;
        int viewMode = 0;
        int theme = 1;
        int sequenceLocked = 0;
        int pageMode = 1;
        int insertScope = 0;
        int octave = -1;
        int editMode = 0;
    };
    SettingsCache settingsCache;
    /** The song the views were last reset for: a song the host restored behind the editor's back
        is met by the same reset as one the editor opened. */
    std::uint64_t seenSongIdentity = audioProcessor.getSongIdentity();
    /** The current instrument the instrument panels were last refreshed for: one made current by
        a route that did not refresh them (a load into a slot that failed) is shown on the next poll. */
    int shownInstrument = -1;
    /** The last state save problem the status line told of: a host's save that could not carry the song. */
    juce::String shownStateSaveProblem;
    /** What a restored song was missing, as last told. */
    juce::String shownStateRestoreNote;

    struct WelcomeFlags
    {
        bool transportPlaying = false;
        bool welcomeShown = true;
        bool cardDismissed = false;
        bool versionChanged = false;
    };
    WelcomeFlags welcomeFlags;

    bool focusPosted = false;

    struct UndoTooltipCache
    {
        bool canUndo = false, canRedo = false;
        juce::String undoName, redoName;
    };
    UndoTooltipCache undoTooltipCache;

    int spaceMode = 0;
    WindowFocusReclaimer focusReclaimer { *this };
    InputWake inputWake;
    DialogLayerWatch dialogLayerWatch { *this };

    /** The value picker open in its call-out box (the box owns it), abandoned if the editor goes first. */
    juce::Component::SafePointer<quornote::ValuePicker> openValuePicker;

    friend struct EditorInternals;
    friend struct EditorFileInternals;
    friend struct PaletteCatalogueInternals;

    /** The one background load at a time and its pill over the editor's foot. */
    quornote::BackgroundLoader backgroundLoader { audioProcessor.getReleaser(), [this] { return audioProcessor.getSongIdentity(); } };

    /** What the song-file rules ask of the editor (EditorFileActions.cpp). */
    struct FileRulesEditor : quornote::EditorFileRules::Editor
    {
        explicit FileRulesEditor (QuorNoteEditor& e) : editor (e) {}
        void setStatusMessage (const juce::String& message) override;
        void refocusPatternEditorAsync() override;
        void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                           std::function<void()> onConfirm) override;
        void showFileChooser (FileChooserRequest request) override;
        void resetAfterSongChange() override;
        void refreshAfterInstrumentChange() override;
        void showModuleImport (ModuleImportReport report, core::ModuleStyle style, core::AmigaResampling model, bool showAmiga,
                               std::function<void (core::ModuleStyle, core::AmigaResampling)> onImport,
                               std::function<void()> onReleased) override;
        std::unique_ptr<engine::ReadySong>& pendingImportedSong() override;
        QuorNoteEditor& editor;
    };
    FileRulesEditor fileRulesEditor { *this };
    /** New, open, save, recent songs, module and instrument imports, instrument export. */
    quornote::EditorFileRules fileRules { fileRulesEditor, audioProcessor, backgroundLoader };

    /** What the palette's commands ask of the editor (EditorCommandCatalogue.cpp). */
    struct CatalogueActions : quornote::PaletteCatalogue::Actions
    {
        explicit CatalogueActions (QuorNoteEditor& e) : editor (e) {}
        void confirmNewSong() override;
        void saveSong() override;
        void saveSongAs() override;
        void showOpenSongDialog() override;
        void openSong (const juce::String& path) override;
        void showImportModuleDialog() override;
        void chooseSamplesToImport() override;
        void showExportAudioDialog() override;
        void showExportInstrumentDialog() override;
        void showImportInstrumentDialog() override;
        void showLoadSampleFolderDialog() override;
        bool hasAudioSettings() const override;
        void showAudioSettings() override;
        void showHelpPanel (int tab, const juce::String* topicId) override;
        void setUserZoom (float factor) override;
        void toggleOnScreenKeyboard() override;
        void storeGridViewMode() override;
        QuorNoteSequenceStrip* sequenceStrip() override;
        bool samplerWaveformHidden() const override;
        void openValuePicker (const juce::String& title, const juce::String& subtitle, int value, int minimum, int maximum,
                              int defaultValue, const std::vector<int>& chipValues, bool geometricFader,
                              std::function<void (int)> onCommit, bool typedValue) override;
        void post (std::function<void()> call) override;
        void setFlag (core::Setting, bool) override;
        void setWhole (core::Setting, int) override;
        void setReal (core::Setting, float) override;
        void setModuleStyle (core::ModuleStyle) override;
        void setAmigaResampling (core::AmigaResampling) override;
        void cycleLoopMode() override;
        bool isMetronomeOn() const override;
        void setMetronomeOn (bool) override;
        void toggleMidiRecordArm() override;
        void startTransport (int slot, int row) override;
        void stopTransport() override;
        void requestPanic() override;
        void setTempo (double bpm) override;
        void setMonitorGain (float gain) override;
        int spaceMode() const override;
        void setSpaceMode (int mode) override;
        void grabLastTake (int target) override;
        void clearCapture() override;
        void stampRhythm (const quornote::RhythmState& state) override;
        void performRhythmEdit (const quornote::RhythmState& before, const quornote::RhythmState& after,
                                const juce::String& name) override;
        void openRhythmLibraryAsync (const juce::String& initialGroup) override;
        void pickRhythmScale() override;
        void runSampleEdit (commands::SampleAction action) override;
        void previewInstrument (int instrument, int mode) override;
        void stopInstrumentPreview() override;
        void applyTuneAction (quornote::QuorNoteInspector::TuneAction) override;
        void setSelectedSampleCoarseTune (int semitones) override;
        void setSelectedSampleFineTune (int cents) override;
        void showRootNoteMenu (int instrument) override;
        void loopSelection() override;
        void showLoopPointPicker (bool start) override;
        void promptRenameInstrument (int index) override;
        QuorNoteEditor& editor;
    };
    CatalogueActions catalogueActions { *this };
    /** The palette's fixed commands, over the editor's actions and the panels they drive. */
    quornote::PaletteCatalogue paletteCatalogue { catalogueActions,
                                                  { patternEditor, rhythmPanel, stepsPanel, rhythmFold, samplesFold, transportStrip,
                                                    inspector, samplerView, samplerWaveformEditor, waveformEditor, waveformStrip,
                                                    tabLane.bar, chromeBar },
                                                  audioProcessor };

    /** What came of one file read beside the window for a load of several. */
    enum class SoundFileEnd { loaded, notLoaded, kitFull, cancelled, songReplaced };
    using SoundFileHeard = std::function<void (SoundFileEnd, const quornote::SoundFileProblem&)>;
    /** Reads the file beside the window and puts it where it was aimed once read; `heard` is told
        how the file ended, whichever way. The pill says `pillText`, or what the loader says of a
        sound. False when the loader refused to start it (it said why). */
    bool startSoundLoad (const SoundFileAim& aim, SoundFileHeard heard, const juce::String& pillText = {});
    /** Puts a read sample where it was aimed, the aim checked against the song as it is now: an
        instrument that went away meanwhile is not replaced by another, the sound comes in new. */
    SoundFileEnd putSoundFile (const SoundFileAim& aim, core::Sample&& sample, quornote::SoundFileProblem& whyNot);
    /** A load of several sound files under way; the editor holds them until their last file is in. */
    struct SoundFileBatch
    {
        std::uint64_t id = 0, song = 0;
        std::vector<SoundFileAim> files;
        std::size_t next = 0;
        /** One of its files is being read beside the window. */
        bool reading = false;
        SoundFilesLoaded result;
        std::function<void (const SoundFilesLoaded&)> whenDone;

        /** Ends the load at the file of that index, naming it and those after it as not loaded
            for `reason`. */
        void stopAt (std::size_t index, const juce::String& reason);
        /** Books how the file last taken (read at once or beside the window) ended. */
        void book (SoundFileEnd end, const quornote::SoundFileProblem& whyNot);
    };
    std::vector<std::unique_ptr<SoundFileBatch>> soundBatches;
    std::uint64_t soundBatchesStarted = 0;
    /** Loads the batch's files from the next on, until one must wait beside the window or the
        last is in; then tells what did not load. Nothing when the batch has ended. */
    void continueSoundFiles (std::uint64_t batchId);
    /** The batch's file read beside the window ended as `end` says. */
    void soundFileEnded (std::uint64_t batchId, SoundFileEnd end, const quornote::SoundFileProblem& whyNot);
    bool installDecodedSample (const juce::File& file, SampleLoadMode mode, int index, core::Sample&& sample);
    bool addDecodedSample (int index, core::Sample&& sample);

    //============================================================================== construction, in the order the constructor runs them
    void wireFoldPanels();
    void wireSplitHandle();
    void restoreFolds();
    void wireTransportStrip();
    void wireFoldedTransport();
    void wireRhythmPanel();
    void restoreSamplerMode();
    void wireSamplesFold();
    void wireModeTabs();
    void wireStepsPanel();
    void setSamplerFonts();
    void wireSamplerView();
    void wirePatternEditor();
    void createSequenceStrip();
    void showFirstPattern();
    void addContentChildren();
    void wireDock();
    void wireManagerPanel();
    void wireInspector();
    void wireWaveformEditors();
    void wireInstrumentList();
    void addContentOverlays();
    void wireWelcomeCard();
    void dismissWelcomeCard();
    void wireKeyboard();
    void wireStatusLine();
    void wireChromeBar();
    void startPolls();
    void analyseFirstSample();
    void setUpPatternEditor();
    void wireInstrumentBar();
    void wireInstrumentListCallbacks();
    void wireInstrumentBarCallbacks();
    void wireInstrumentChanges();
    void wireAuditionAndRequests();
    void wireDialogRequests();
    void checkVersion();

    //============================================================================== openers (EditorOpeners.cpp)
    void showModalNow (const juce::String& title, const juce::String& message, bool withTextField,
                       const juce::String& initialText, const juce::String& confirmText,
                       const juce::String& cancelText, bool destructive,
                       std::function<void (const juce::String&)> onResult);
    void showPickerNow (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                        std::function<void (int)> onPick, int layoutMode);

    //============================================================================== file actions
    /** A chooser request whose result reaches `handler` with the first chosen file (an empty file
        when cancelled), only while the editor exists. */
    FileChooserRequest makeChooserRequest (const juce::String& title, const juce::File& initial, const juce::String& filter,
                                           int chooserFlags, std::function<void (QuorNoteEditor&, const juce::File&)> handler);
    /** Gives the component the keyboard focus on the next turn of the message loop, if it still exists. */
    static void postKeyboardFocus (juce::Component& component);

    //============================================================================== folds and split (EditorFolds.cpp)
    void samplesFoldChanged (bool folded);
    void trackerFoldChanged (bool folded);
    void rhythmFoldChanged (bool folded);
    void applyKeepOpenRule();
    void unfoldAtOnce (quornote::FoldablePanel&);
    void splitHandleDragged (const juce::MouseEvent&);
    void resetSplitRatio();

    /** Stores a fold state in the processor's settings tree (no undo) when it differs from the stored one. */
    void storeFold (const juce::Identifier& key, bool stored, bool folded);

    //============================================================================== layout pieces (QuorNoteEditor.cpp)
    /** What the frame's layout reads of the editor's size, zoom, folds, dock and split. */
    quornote::EditorLayout::Input layoutInput() const;
    void layoutTransport (const quornote::EditorLayout::Output&);
    void layoutFoldedTransport();
    void layoutSamples (const quornote::EditorLayout::Output&);
    void layoutRhythmContent (int width);
    void layoutModeTabs (int width);
    static juce::Rectangle<int> contentAreaOf (const quornote::FoldablePanel&);

    /** A window made small, or zoomed large, folds the panels above the grid (RHYTHM, SAMPLES,
        then TRANSPORT) until the grid shows `minimumGridRows`; such folds are not stored, and a
        larger size gives them back while the grid keeps its rows. */
    void makeRoomForTheGrid();
    std::vector<quornote::FoldablePanel*> foldedForRoom;
    /** The panels the user opened at this size, the earliest first, which no fold for room takes
        back but one beside a panel opened after it; opening or folding one asks for room again. */
    std::vector<quornote::FoldablePanel*> openedByHand;
    bool roomAskedByHand = false;
    /** Set while the keep-open rule opens RHYTHM or TRACKER: not the user's doing. */
    bool foldingByRule = false;
    bool isOpenedByHand (const quornote::FoldablePanel&) const;
    /** Whether every panel above the grid is folded or held open by the user. */
    bool noRoomLeftAbove() const;
    static constexpr int minimumGridRows = 8;
    /** The rows the grid keeps when the user has opened the panels above it: SAMPLES gives up its
        waveform before the grid gives up these. */
    static constexpr int fewestGridRows = 4;
    /** The rows the smallest window leaves the grid beside any one panel the user opens there,
        and the rows any panels the user opens leave it: the last opened folds the others first. */
    static constexpr int rowsBesideAnOpenedPanel = 3;
    /** What the grid shows besides its rows at the most: the header, a lane strip, the column
        labels, the status strip and the horizontal scroll bar. */
    static constexpr int tallestGridChrome = PatternEditor::headerHeight + PatternEditor::laneStripHeight
                                           + PatternEditor::columnLabelHeight + PatternEditor::statusHeight + 12;
    static constexpr int smallestWidth = 820, smallestHeight = 647, maximumWidth = 4000, maximumHeight = 3000;
    /** Sets the resize limits to the smallest size at the present zoom. */
    void followSmallestSize();
    bool makingRoom = false;
    juce::Point<int> roomMadeFor;

    bool relayingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteEditor)
};
