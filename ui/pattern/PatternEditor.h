// The tracker grid: shows the current pattern as rows, tracks, lanes and sub-columns, keeps cursor,
// view, selection and edit settings, and turns every change into an undoable command. Owned by the editor.
#pragma once

#include "edits/Command.h"
#include "model/Song.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/look/SharedTick.h"
#include "ui/look/WheelSteps.h"
#include "ui/pattern/EffectVocabulary.h"
#include "ui/pattern/GridPaintCache.h"
#include "ui/pattern/PatternStatusStrip.h"
#include "ui/pattern/TrackHeaderBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace commands { class EditDoor; }
namespace core { class ActiveInstrument; }
namespace gridedits { struct GridCursor; }
namespace gridkeys { struct Binding; }
struct PresetPatch;
namespace engine { struct PlaybackState; }

/** The computer-keyboard note map shared with the auditioners: a character (upper case folded to
    lower) to a semitone offset, -1 for keys that are no note. */
int semitoneForComputerKey (unsigned int character);

/** MIDI velocity 0..1 to a volume byte: 255 (none) at or below 0, else velocity x 127 rounded. */
std::uint8_t velocityToVolume (float velocity);

class PatternEditor : public juce::Component,
                      public juce::SettableTooltipClient,
                      public juce::DragAndDropTarget,
                      public quornote::TickTimer
{
public:
    //============================================================================== Requests to the editor
    struct QuorModalSpec
    {
        juce::String title;
        juce::String message;
        bool withTextField = false;
        juce::String initialText;
        juce::String confirmText = "OK";
        juce::String cancelText = "Cancel";
        bool destructive = false;
        std::function<void (const juce::String& text)> onConfirm;
    };

    /** What a value picker edits; it picks the picker's chips, colour and readout. A plain value in
        0..255 is read with its hexadecimal beside it. */
    enum class PickerKind { volume = 0, pan = 1, amount = 2, plain = 3, plainByte = 4 };

    struct ValuePickerSpec
    {
        int kind = 3;                 // 0 volume, 1 pan, 2 amount, 3 plain
        juce::String title;
        juce::String subtitle;
        int value = 0;
        int minimum = 0;
        int maximum = 127;
        int defaultValue = 0;
        juce::Rectangle<int> anchor;  // in the grid's coordinates
        std::function<void (int)> onChange;
        std::function<void (int)> onCommit;
        bool offerClear = false;
        std::function<void()> onClear;

        /** The request carries the kind as its number. */
        void setKind (PickerKind picked) noexcept { kind = static_cast<int> (picked); }
    };

    struct EffectPickerSpec
    {
        std::vector<EffectDescriptor> descriptors;
        std::int32_t currentCode = -1;   // -1 preselects "no effect"
        std::int32_t currentParam = 0;
        std::function<void (int code, int param)> onApply;
    };

    //============================================================================== Popup looks
    /** Menus and fallback windows at the editor's zoom (up to 1.5) in the current theme. */
    class ScaledPopupLnf : public quornote::QuorLookAndFeel
    {
    public:
        juce::Font getPopupMenuFont() override;
        juce::Font getAlertWindowTitleFont() override;
        juce::Font getAlertWindowMessageFont() override;
        juce::Font getAlertWindowFont() override;

        float scale = 1.0f;
    };

    /** The small quantize menu, following the zoom up to 3. */
    class CompactPopupLnf : public quornote::QuorLookAndFeel
    {
    public:
        juce::Font getPopupMenuFont() override;

        float scale = 1.0f;
    };

    //============================================================================== Held notes
    struct HeldNoteKey
    {
        std::uint8_t note = 0;
        int track = 0;
        int pattern = 0;
        int lane = 0;
    };

    struct HeldRecordNote
    {
        int pattern = 0;
        int row = 0;
        int track = 0;
        int lane = 0;
    };

    /** One event of the capture buffer as the editor hands it over, in time order. */
    struct CaptureEvent
    {
        std::int64_t position = 0;   // sample position at the processor's rate
        std::int32_t note = 0;       // negative entries are ignored
        float velocity = 0.0f;
        std::int32_t instrument = -1;
        bool isNoteOn = false;
    };

    /** One note of a captured take: rows count from the take's first note. */
    struct CaptureNote
    {
        int note = 0;
        float velocity = 0.0f;
        int instrument = -1;
        int startRow = 0;
        int length = 1;   // rows, at least 1
    };

    //==============================================================================
    /** Every edit of the song goes through `door`; new notes name the instrument `current` holds. */
    PatternEditor (const core::Song& song, const engine::PlaybackState& transport, commands::EditDoor& door,
                   core::ActiveInstrument& current);
    ~PatternEditor() override;

    //============================================================================== Layout constants
    static constexpr int gutterWidth = 44;
    static constexpr int headerHeight = 20;
    /** The band at the top of the headers (and Folded columns) where the activity lights show. */
    static constexpr int activityLightHeight = 2;
    static constexpr int laneStripHeight = 11;
    static constexpr int columnLabelHeight = 12;
    static constexpr int rowHeight = 16;
    static constexpr int statusHeight = 22;
    static constexpr int fullLaneUnit = 192;
    static constexpr int effectsFoldedLaneUnit = 104;
    static constexpr int foldedTrackWidth = 32;
    static constexpr int laneGap = 10;
    static constexpr int maxTracks = core::maxSongTracks;
    static constexpr int maxSongColumns = core::maxSongNoteColumns;

    enum FoldState { foldFull = 0, foldEffects = 1, foldFolded = 2 };
    enum ViewMode { viewCinema = 0, viewClassic = 1, viewLocked = 2 };

    //============================================================================== State and cursor rules
    bool hasSelection() const noexcept { return selectionAnchorRow >= 0; }
    /** Ends the selection: the block of every operation is the cell under the cursor again. */
    void dropSelection();

    /** Makes the instrument of this number (1-based) the current one, where the current instrument
        is kept, and reports it through onInstrumentChanged; 0 and below name none and change nothing. */
    void setCurrentInstrumentNumber (int number);
    void clampCursor();
    void setPatternIndex (int index);
    /** The one rule for an edit aimed at a pattern: the number the pattern has now (deleting a
        pattern before it moves it down), or -1 once it is gone, when the status line says nothing
        was written. Every panel's late edit asks it at the moment it writes. */
    int findAimedPattern (core::PatternId aimed);
    void undo();
    void redo();
    void showStatus (const juce::String& text);
    /** A clipboard message: the text, and what it took or wrote (`extent`) of which part of
        the cells (`scope`), as the strip names them after it. */
    void showClipboardStatus (const juce::String& text, int scope, ClipboardExtent extent = ClipboardExtent::cell);
    /** The message the status strip shows as it reads ("Copied: pattern", "Nothing to paste"),
        empty when it shows none. */
    juce::String getStatusMessage() const;
    void flashTrackHeader (int track);
    void advanceByEditStep();

    /** Writes one MIDI event from the live-record queue: at the play position while recording, as
        step entry at the cursor (edit mode on) while stopped. instrument is 0-based; velocity 0..1. */
    void recordLiveNote (int note, bool isNoteOn, float velocity, int instrument, int playRow, int sequenceSlot,
                         bool recording);

    /** Writes the newest take of the events into the grid: at the cursor (merged into free lanes, or
        overwriting), or into a new pattern appended to the sequence (toNewPattern). */
    void captureToPattern (const std::vector<CaptureEvent>& events, double sampleRate, bool toNewPattern,
                           bool overwrite, int splitBeats);

    //============================================================================== Settings the editor pushes
    void setChordNames (int style);
    void setEditStep (int step);
    void setPageMode (int mode);
    void setInsertScope (int scope);
    void setOnSongEdited (std::function<void()> callback);
    void setRecordQuantize (int lines);
    void setViewMode (int mode);
    /** The view mode shown: viewCinema, viewClassic or viewLocked. */
    int getViewMode() const noexcept { return cinemaMode ? viewCinema : (followPlayback ? viewClassic : viewLocked); }
    void enableEmptyCellCache();
    void refreshAfterSongChange();
    void setGridTypeface (juce::Typeface::Ptr typeface);

    /** Where the grid is scrolled: what a panel that hides the grid for a while keeps, so that the
        grid shows the same rows when it comes back, whatever sizes it passed through meanwhile. */
    struct ViewPlace
    {
        int topRow = 0;
        int cinemaAnchorRow = 0;
        int firstVisibleTrack = 0;

        bool operator== (const ViewPlace&) const = default;
    };
    ViewPlace getViewPlace() const noexcept { return { topRow, cinemaAnchorRow, firstVisibleTrack }; }
    /** Scrolls back to a kept place (kept inside the pattern and the tracks), the cursor's row and
        track still in view. */
    void restoreViewPlace (const ViewPlace& place);

    //============================================================================== Geometry
    int getVisibleRowCount() const noexcept;

    //============================================================================== Track headers
    juce::Rectangle<int> getTrackHeaderBounds (int track) const noexcept;
    juce::Rectangle<int> getRemoveLaneButtonBounds (int track) const noexcept;
    juce::Rectangle<int> getAddLaneButtonBounds (int track) const noexcept;
    juce::Rectangle<int> getFoldButtonBounds (int track) const noexcept;
    juce::Rectangle<int> getMuteButtonBounds (int track) const noexcept;
    juce::Rectangle<int> getSoloButtonBounds (int track) const noexcept;
    juce::Rectangle<int> getAddTrackButtonBounds() const noexcept;

    //============================================================================== Scrolling
    void scrollToCursor();
    void timerCallback() override;

    //============================================================================== Cell writes
    void setCellAtCursor (const core::NoteColumn& cell, bool flash, const std::string& name);
    void writeCell (const core::NoteColumn& cell, int row, int track, int lane) { writeCell (shownPatternId(), cell, row, track, lane); }
    void writeCell (core::PatternId pattern, const core::NoteColumn& cell, int row, int track, int lane);
    void writeNoteAtCursor (int instrumentIndex, int note, float velocity);
    int quantizeRecordRow (int playRow) const noexcept;

    //============================================================================== Blocks and clipboard
    // Each edit names the pattern it writes; the forms without one act on the pattern shown.
    void copySelection()                        { copySelectionWithScope (shownPatternId(), 0); }
    void cutSelection()                         { cutSelection (shownPatternId()); }
    void cutSelection (core::PatternId pattern);
    void cutSelectionWithScope (int scope)      { cutSelectionWithScope (shownPatternId(), scope); }
    void cutSelectionWithScope (core::PatternId pattern, int scope);
    void pasteAtCursor()                        { pasteAtCursor (shownPatternId()); }
    void pasteAtCursor (core::PatternId pattern);
    void pasteWithScope (int scope)             { pasteWithScope (shownPatternId(), scope); }
    void pasteWithScope (core::PatternId pattern, int scope);
    void pasteAlignedToScope();
    void clearSelection (int scope)             { clearSelection (shownPatternId(), scope); }
    void clearSelection (core::PatternId pattern, int scope);
    void insertRow()                            { shiftRowsAtCursor (shownPatternId(), true); }
    void deleteRow()                            { shiftRowsAtCursor (shownPatternId(), false); }
    void interpolateSelection()                 { interpolateSelection (shownPatternId()); }
    void interpolateSelection (core::PatternId pattern);
    void transposeSelection (int semitones)     { transposeSelection (shownPatternId(), semitones); }
    void transposeSelection (core::PatternId pattern, int semitones);
    void showGoToLineDialog();
    void selectAll();

    //============================================================================== Tracks
    void toggleMute (int track);
    void toggleTrackSolo (int track);
    void toggleSolo (int track);
    void toggleMuteAll();
    void addLane (int track);
    void removeLane (int track);
    void keepLanesWithNotes (int track);

    //============================================================================== Cell menu and effect dialogs
    juce::PopupMenu buildCellMenu (int row, int track, int lane);
    void handleCellMenuResult (int id, int row, int track, int lane) { handleCellMenuResult (shownPatternId(), id, row, track, lane); }
    void handleCellMenuResult (core::PatternId pattern, int id, int row, int track, int lane);

    //============================================================================== Bookmarks
    void toggleBookmarkAtCursor();
    void jumpToNextBookmark();

    //============================================================================== Mouse
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    /** The tooltip for a pointer position; empty for none. */
    juce::String getTooltipAt (juce::Point<int> position) const;
    /** True where the pointer becomes the pointing hand. */
    bool wantsPointingHandAt (juce::Point<int> position) const;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;

    //============================================================================== Component
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    //============================================================================== State the editor reads and sets
    int getPatternIndex() const noexcept                { return patternIndex; }
    int getCursorRow() const noexcept                   { return cursorRow; }
    int getCursorTrack() const noexcept                 { return cursorTrack; }
    int getCursorLane() const noexcept                  { return cursorLane; }
    /** Puts the cursor on a row; clampCursor keeps it inside the pattern. */
    void setCursorRow (int row) noexcept                { cursorRow = row; }
    /** The first row the Classic and Locked views show. */
    void setTopRow (int row) noexcept                   { topRow = row; }
    bool isFollowingPlayback() const noexcept           { return followPlayback; }
    /** Ctrl+F: Locked, or back to the following mode it left. */
    void toggleFollowPlayback();
    /** Rows of the sequence slots before the shown one, counted by the painted row numbers. */
    int getSongRowOffset() const noexcept               { return songRowOffset; }
    void setSongRowOffset (int rows) noexcept           { songRowOffset = rows; }
    int getOctave() const noexcept                      { return octave; }
    void setOctave (int newOctave) noexcept             { octave = newOctave; }
    int getEditStep() const noexcept                    { return editStep; }
    int getPageMode() const noexcept                    { return pageMode; }
    int getInsertScope() const noexcept                 { return insertScope; }
    /** The current instrument's number, 1-based: what new notes are written with. */
    int getCurrentInstrument() const noexcept;
    bool isEditMode() const noexcept                    { return editMode; }
    void setEditMode (bool on) noexcept                 { editMode = on; }
    bool isAutoNoteOff() const noexcept                 { return autoNoteOff; }
    void setAutoNoteOff (bool on) noexcept              { autoNoteOff = on; }
    bool isMidiNoteOff() const noexcept                 { return midiNoteOff; }
    void setMidiNoteOff (bool on) noexcept              { midiNoteOff = on; }
    bool isRecordPoly() const noexcept                  { return recordPoly; }
    void setRecordPoly (bool on) noexcept               { recordPoly = on; }
    int getRecordQuantize() const noexcept              { return recordQuantize; }
    /** Forgets where held recorded notes were written: their releases then write no key-off. */
    void clearHeldRecordNotes()                         { heldRecordNotes.clear(); }

    //============================================================================== Clocks (tests replace them)
    /** The millisecond counter of time stamps; the audio side stamps track triggers with the same. */
    std::function<std::uint32_t()> millisecondClock = [] { return juce::Time::getMillisecondCounter(); };
    /** The high-resolution clock of the row timing. */
    std::function<double()> hiResClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    //============================================================================== Callbacks
    std::function<int (const juce::var& description)> instrumentFromDrag;
    std::function<void()> onTogglePlay;
    std::function<void()> onTogglePlayFromCursor;
    std::function<void (int keyCode, int note)> onAuditionNote;
    /** The grid made another instrument current (a wheel over a cell's instrument, the cursor on a
        cell that names one): what shows it is told. */
    std::function<void (int instrumentIndex)> onInstrumentChanged;
    /** True while something else holds the keys (a dialog, Help, a field being typed into): the
        grid then acts on no key it is given and lets it travel on. Empty: the grid always acts. */
    std::function<bool()> keysHeldElsewhere;
    std::function<bool (const ValuePickerSpec&)> requestValuePicker;
    std::function<bool (const QuorModalSpec&)> requestModal;
    std::function<bool (const EffectPickerSpec&)> requestEffectPicker;
    std::function<void (int slot)> onCapturedToNewPattern;
    std::function<void (juce::String)> showMessage;
    std::function<void()> onStructureRestored;
    std::function<void (const commands::EditLocus&)> onUndoLocus;
    std::function<void (const juce::String&)> showToast;
    std::function<void()> onSongEdited;
    /** Runs first in every undo and redo: an edit still being gathered elsewhere (a wheel run of
        another panel) lands now, so that the step taken back is the newest one. */
    std::function<void()> onBeforeUndoRedo;
    /** The grid's own keys changed the view mode; the stored setting is the editor's to write. */
    std::function<void (int mode)> onViewModeChanged;
    /** Shows a built menu and hands its result (0 when dismissed) to the function. Shows the menu
        at the given screen point unless a test replaced it. */
    std::function<void (juce::PopupMenu, juce::Point<int> screenPosition, std::function<void (int)>)> showMenu;

private:
    friend struct PatternEditorInternals;

    //============================================================================== Capture
    /** The notes of the newest take of the events: the run of note-ons, counted back from the last,
        whose neighbours are no more than gapSamples apart, with the note-offs that follow them.
        Starts are quantized to quantize (2 or more), lengths are not. Empty when nothing was played. */
    static std::vector<CaptureNote> buildLastTake (const std::vector<CaptureEvent>& events, double samplesPerRow,
                                                   std::uint64_t gapSamples, int quantize);

    //============================================================================== State and cursor rules
    bool hasCurrentPattern() const noexcept;
    /** Rows of the current pattern as painted and played: its play length, else its stored rows; 0 without a pattern. */
    int getCurrentRowCount() const noexcept;
    int getVisibleLaneCount (int track) const noexcept;
    int getSubColumnCount (int track) const noexcept;
    const core::NoteColumn& getCellAt (const core::Pattern& pattern, int row, int track, int lane) const;
    void clearSelectionAnchor() noexcept { selectionAnchorRow = -1; selectionAnchorColumn = -1; }
    void selectInstrumentUnderCursor();
    /** Wraps a late answer (a menu choice, a picker's commit or clear) so that it writes into the
        pattern shown when it was asked, wherever that pattern stands by then and whatever the grid
        shows (following playback moves the view). The write gets the grid and that pattern's
        identity; once the grid is gone it does nothing, once the pattern is gone it writes nothing
        and the status line says so. */
    template <typename Write>
    auto aimedAtShownPattern (Write write) { return aimedAt (shownPatternId(), std::move (write)); }
    /** As aimedAtShownPattern, for the pattern a dialog already carries. */
    template <typename Write>
    auto aimedAt (core::PatternId aimed, Write write)
    {
        return [safe = juce::Component::SafePointer<PatternEditor> (this), aimed, write] (auto... values)
        {
            if (safe != nullptr && safe->findAimedPattern (aimed) >= 0)
                write (*safe, aimed, values...);
        };
    }
    void notifySongEdited();

    //============================================================================== Look
    juce::Font makeGridFont (float height) const;

    //============================================================================== Geometry
    int getLaneStripHeight() const noexcept;
    int getGridTop() const noexcept { return headerHeight + columnLabelHeight + getLaneStripHeight(); }
    /** Where the rows are drawn: below the header's strips and above the status strip. */
    juce::Rectangle<int> getRowsArea() const noexcept
    {
        const int l = getLaneStripHeight();
        return { 0, 32 + l, getWidth(), juce::jmax (0, getHeight() - l - 54) };
    }
    int getColumnLabelTop() const noexcept { return headerHeight + getLaneStripHeight(); }
    int getFirstVisibleRow() const noexcept;
    int getAnchorRow() const noexcept;
    int rowAtY (int y) const noexcept;
    bool needsHorizontalBar() const noexcept;
    int getTotalTracksWidth() const noexcept;
    int getHorizontalScrollOffset() const noexcept;
    int getMaxFirstVisibleTrack() const noexcept;
    int getVisibleTrackCount() const noexcept;
    /** The last track drawn: one partly visible track beyond the visible count, never past the song. */
    int getLastPaintedTrack() const noexcept;
    int getTrackX (int track) const noexcept;
    int getTrackWidth (int track) const noexcept;
    int getLaneX (int track, int lane) const noexcept;
    int getLaneUnitWidth (int track) const noexcept;
    static int getSubColumnX (int subColumn) noexcept;
    static int getSubColumnWidth (int subColumn) noexcept;
    int trackAtX (int x) const noexcept;
    bool cellAtX (int x, int& track, int& lane) const noexcept;
    bool hasVerticalBar() const noexcept;
    juce::Rectangle<int> getHorizontalBarBounds() const noexcept;
    juce::Rectangle<int> getHorizontalThumbBounds() const noexcept;
    juce::Rectangle<int> getVerticalBarBounds() const noexcept;
    juce::Rectangle<int> getVerticalThumbBounds() const noexcept;

    //============================================================================== Track headers
    juce::Colour getTrackColour (int track) const;

    //============================================================================== Scrolling
    void ensureRowVisible (int row);
    void ensureTrackVisible (int track);
    void scrollToFraction (double fraction);
    /** A vertical thumb dragged so that its top follows pointer y minus the grab offset. */
    void dragVerticalThumbTo (int y, int grabOffset);
    /** A horizontal thumb dragged so that its left edge follows pointer x minus the grab offset. */
    void dragHorizontalThumbTo (int x, int grabOffset);

    //============================================================================== Blocks and clipboard
    void setBlockVolume (int volume, int row, int track) { setBlockVolume (shownPatternId(), volume, row, track); }
    void setBlockVolume (core::PatternId pattern, int volume, int row, int track);
    void applyEffect (int code, int parameter, int row, int track) { applyEffect (shownPatternId(), code, parameter, row, track); }
    void applyEffect (core::PatternId pattern, int code, int parameter, int row, int track);

    //============================================================================== Tracks
    juce::PopupMenu buildTrackMenu (int track);
    void handleTrackMenuResult (int track, int id);
    void insertTrackAt (int index);
    void duplicateTrack (int track);
    void moveTrack (int from, int to);
    void deleteTrack (int track);
    void removeTrack (int track);
    void promptRenameTrack (int track);
    void openTrackVolumePicker (int track);
    void openTrackPanPicker (int track);
    /** "C", "L 25", "R 50": a pan of 0..1 as the menu and picker show it. */
    static juce::String formatPanLabel (float pan);

    //============================================================================== Cell menu and effect dialogs
    /** Writes a ready-made pattern or effect for a Presets or Quick FX item of the cell menu. */
    void insertPreset (int id, int row, int column) { insertPreset (shownPatternId(), id, row, column); }
    void insertPreset (core::PatternId pattern, int id, int row, int column);

    //============================================================================== Bookmarks
    juce::PopupMenu buildBookmarkMenu (int row) const;
    void showBookmarkMenu (int row);
    void handleBookmarkMenuResult (int result, int row) { handleBookmarkMenuResult (shownPatternId(), result, row); }
    void handleBookmarkMenuResult (core::PatternId pattern, int result, int row);
    void promptSectionName (int row) { promptSectionName (shownPatternId(), row); }
    void promptSectionName (core::PatternId pattern, int row);
    /** What the auto-mark prompt proposes: the lines per beat, 1 below 2. */
    int getProposedAutoMarkStep() const noexcept;
    /** Adds unnamed bookmarks every N lines of the played rows, N read from the prompt's text. */
    void autoMarkFromText (const juce::String& text) { autoMarkFromText (shownPatternId(), text); }
    void autoMarkFromText (core::PatternId pattern, const juce::String& text);
    /** The auto-mark prompt's number: a saturating decimal read, limited to 1..512. */
    static int parseAutoMarkStep (const juce::String& text);

    //============================================================================== Mouse
    int trackDropSlotAt (int x, int dragged) const noexcept;
    juce::Rectangle<int> getScrollLeftButtonBounds() const noexcept;
    juce::Rectangle<int> getScrollRightButtonBounds() const noexcept;

    //============================================================================== Popups
    ScaledPopupLnf& prepareScaledPopupLnf();
    CompactPopupLnf& prepareCompactPopupLnf();

    //============================================================================== State the grid reads
    int getCursorSubColumn() const noexcept             { return cursorSubColumn; }
    int getTopRow() const noexcept                      { return topRow; }
    int getChordNames() const noexcept                  { return chordNames; }

    //============================================================================== The grid's own menus, keys and dialogs
    /** The cursor's absolute note column. */
    int getCursorColumn() const noexcept;
    /** Keeps the cursor on a lane and sub-column its track shows: a typed digit never reaches a
        hidden lane or a folded effect byte. */
    void keepCursorInShownColumns() noexcept;
    /** The identity of the pattern shown; an edit names the pattern it writes by it. */
    core::PatternId shownPatternId() const noexcept { return song.getPatternId (patternIndex); }
    /** The pattern of an identity wherever it stands now, or nullptr once it is gone. */
    const core::Pattern* findPatternById (core::PatternId aimed) const noexcept;
    void showTrackJumpMenu (int first, int last, juce::Rectangle<int> screenArea);
    gridedits::GridCursor getCursor() const noexcept;
    /** Page jump target from the cursor row: direction -1 up, +1 down. */
    int getPageTarget (int direction) const noexcept;
    /** Asks the editor for a value picker over one cell; false when none was raised. */
    bool requestCellValuePicker (PickerKind kind, const juce::String& title, const juce::String& subtitle, int value,
                                 int minimum, int maximum, int defaultValue, int row, int track,
                                 std::function<void (int)> onCommit);
    void copySelectionWithScope (int scope)     { copySelectionWithScope (shownPatternId(), scope); }
    void copySelectionWithScope (core::PatternId pattern, int scope);
    void getInsertScopeColumns (core::PatternId pattern, int& first, int& last) const;
    /** Moves the cursor to the row a Go To Line answer names, read as a saturating decimal. */
    void goToLineFromText (const juce::String& text);
    /** Writes an effect picker's answer as applyEffect does, read by readPickedEffect. */
    void applyPickedEffect (core::PatternId pattern, int code, int parameter, int row, int track);
    /** The scope (1 note, 2 volume, 3 effects) of the part of the cell under the cursor. */
    int getCursorScopeGroup() const noexcept;
    void showTrackMenu (int track, juce::Rectangle<int> screenArea);
    void appendTrack();
    void showCellMenu (juce::Point<int> screenPosition, int row, int track, int lane);
    void chooseEffect (core::PatternId pattern, int row, int track);
    bool openEffectPicker (core::PatternId pattern, int code, int parameter, int row, int track);
    void editEffectValue (core::PatternId pattern, int code, int row, int track);
    void editNoteVolume (core::PatternId pattern, int row, int track);
    void promptEffectAmount (core::PatternId pattern, int subEffect, const juce::String& name, int row, int track);
    /** Writes a preset's cells as one "Insert preset", clipped to its pattern; an invalid patch writes nothing. */
    void applyPresetPatch (core::PatternId pattern, const PresetPatch& patch);
    /** Shows a value popup in a bubble pointing at one lane of a row. */
    void showPopupAtCell (std::unique_ptr<juce::Component> popup, int row, int track);
    /** The one road by which a pattern's bookmarks change: one "Edit bookmarks" step. */
    void editBookmarks (core::PatternId pattern, const std::function<void (std::map<std::int32_t, std::string>&)>& change);
    void promptAutoMark (core::PatternId pattern);
    void showQuantizeMenu();
    /** The Alt+wheel step on the cursor cell; the readout it shows, empty for none. */
    juce::String wheelEditCursorCell (int direction);
    /** The block and tick moves of a drag selection held outside the grid; true when the view moved. */
    bool autoScrollDragSelection();
    /** The tick's scroll of the tracks while a header is dragged near an edge; true when they moved. */
    bool autoScrollHeaderDrag();

    //============================================================================== References
    const core::Song& song;
    const engine::PlaybackState& transport;
    commands::EditDoor& door;
    core::ActiveInstrument& activeInstrument;

    //============================================================================== Cursor and view
    int patternIndex = 0;
    int cursorRow = 0;
    int cursorTrack = 0;
    int cursorLane = 0;
    int cursorSubColumn = 0;
    int topRow = 0;
    int firstVisibleTrack = 0;
    int lastPlayRow = -1;
    bool followPlayback = true;
    bool cinemaMode = true;
    int followRestoreMode = 1;
    int cinemaAnchorRow = 0;
    bool cinemaGlideRequested = false;
    bool cinemaGliding = false;
    int cinemaGlideTarget = 0;
    int songRowOffset = 0;
    double rowStartTime = 0.0;
    double msPerRow = 120.0;
    int playRowFraction = 0;
    int timedPlayRow = -1;
    bool wasPlaying = false;

    //============================================================================== Edit settings
    int octave = 4;
    int editStep = 1;
    int pageMode = 1;
    int insertScope = 0;
    bool editMode = false;
    bool autoNoteOff = true;
    bool midiNoteOff = true;
    bool recordPoly = true;
    int recordQuantize = 1;
    int chordNames = 0;

    //============================================================================== Selection and clipboard
    int selectionAnchorRow = -1;
    int selectionAnchorColumn = -1;
    std::vector<core::PatternRow> clipboard;
    int clipboardScope = 0;

    //============================================================================== Transient highlights
    int flashRow = -1;
    int flashTrack = -1;
    int flashLane = 0;
    float flashAlpha = 0.0f;
    bool flashWholeRow = false;
    int flashFirstSubColumn = -1;
    int flashLastSubColumn = -1;
    int flashedHeaderTrack = -1;
    std::uint32_t headerFlashTime = 0;
    juce::String statusText;
    std::uint32_t statusTime = 0;
    bool statusIsPlain = true;
    int statusScope = 0;
    ClipboardExtent statusExtent = ClipboardExtent::cell;

    //============================================================================== Keys, chords, live record
    std::unordered_map<int, HeldNoteKey> heldNoteKeys;
    bool pendingChord = false;
    int chordRow = 0;
    int chordTrack = 0;
    std::vector<core::NoteColumn> chordCells;
    std::set<int> chordKeys;
    std::map<int, HeldRecordNote> heldRecordNotes;

    //============================================================================== Mouse state
    bool horizontalBarDragging = false;
    int horizontalBarGrabOffset = 0;
    bool verticalBarDragging = false;
    int verticalBarGrabOffset = 0;
    bool headerPressed = false;
    bool headerDragging = false;
    int draggedTrack = -1;
    int headerPressX = 0, headerPressY = 0;
    int headerDragX = 0;
    int headerGrabOffset = 0;
    int dropSlot = -1;
    bool dragSelectArmed = false;
    int dragStartRow = -1, dragStartTrack = -1, dragStartLane = 0;
    juce::Point<int> dragPointer;
    int dragSelectThreshold = 24;
    bool valueDragActive = false;
    int valueDragStartY = 0;
    int valueDragStartValue = 0;
    int valueDragSubColumn = 0;
    int valueDragSteps = 0;
    bool horizontalThumbHovered = false;
    int dropHoverRow = -1, dropHoverTrack = -1;
    bool addTrackHovered = false;
    int laneButtonHoverTrack = -1;
    bool laneButtonHoverIsAdd = false;
    int hoverRow = -1, hoverTrack = -1;
    /** Wheel fractions carried between events: rows, and tracks with Shift. */
    quornote::WheelSteps wheelRows, wheelTracks;
    int hoverBookmarkRow = -1;
    juce::Rectangle<int> quantizeButtonBounds;

    /** Fallback windows and bubbles still open; closed with the grid, whose song and look they borrow. */
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> openAlerts;
    juce::Array<juce::Component::SafePointer<juce::CallOutBox>> openCallOuts;

    //============================================================================== Look
    juce::Font gridFont;
    juce::Typeface::Ptr gridTypeface;
    juce::Image emptyCellImage;
    int emptyCellImageScale = 0;
    bool emptyCellImageDirty = true;
    bool emptyCellCacheEnabled = true;
    /** Rows as painted, while what they show stays the same, and the buffered picture that moves
        what only scrolled. */
    GridPaintCache paintCache;
    /** What the rows show for the scroll picture; nothing while something drawn over them forbids moving. */
    std::optional<GridScrollCache::View> getScrollView() const;
    ScaledPopupLnf scaledPopupLnf;
    CompactPopupLnf compactPopupLnf;


    //============================================================================== Painting
    /** The strips above the rows are the header bar's, painted over the grid; what the grid draws
        over them (Folded columns, drag feedback, scroll bars, the edit-mode border) comes after it. */
    void paintOverChildren (juce::Graphics&) override;
    /** What the header bar shows now. */
    TrackHeaderBar::Strip describeHeaderStrip (int trackCount) const;
    void wireHeaderBar();
    /** Paints the strips above the rows and hands the pointer over them to the grid's handlers. */
    TrackHeaderBar headerBar;
    void paintRow (juce::Graphics&, const core::Pattern& pattern, int row, int y, bool isCursorRow, bool isPlayRow,
                   bool drawSelection, int songRow);
    void paintCell (juce::Graphics&, const core::NoteColumn& cell, int x, int y, int foldState);
    /** Paints a row as paintRow does, from its kept picture when the row shows nothing that moves;
        a dimmed row (a neighbouring slot's) is composited at 0.35 over the background. */
    void paintGridRow (juce::Graphics&, int pattern, int row, int y, bool isCursorRow, bool isPlayRow,
                       bool drawSelection, int songRow, bool dimmed);
    /** Whether a row shows only its cells and place: no cursor, play band, selection, hover or flash. */
    bool isPlainRow (int row, bool isCursorRow, bool isPlayRow, bool drawSelection) const noexcept;
    GridRowPictures::Layout getRowPictureLayout() const;
    void paintRowsClassic (juce::Graphics&);
    void paintRowsCinema (juce::Graphics&);
    void paintPatternBoundaries (juce::Graphics&, int slot, int anchor, int third, int visibleRows, int glide);
    void paintFoldedColumns (juce::Graphics&);
    /** The empty cell's placeholders as a picture in pixels `scale` times the component's. */
    void buildEmptyCellImage (int scale);
    /** An empty cell's placeholders at (x, y): from the picture, kept at the context's pixel scale so
        that it is copied, not resampled; drawn as text at a scale that is not a whole number. */
    void paintEmptyCell (juce::Graphics&, int x, int y);
    void paintEmptyCellText (juce::Graphics&, int x, int y) const;
    void drawPlayBandAt (juce::Graphics&, int y);

    struct SequenceRow
    {
        int pattern = -1;
        int row = 0;
        bool isSlotItself = false;
    };
    bool findSequenceRow (int slot, int offset, SequenceRow& result) const;
    int getDisplaySlot() const noexcept;

    //============================================================================== Keys
    /** The key map, walked in order by keyPressed. */
    static const std::vector<gridkeys::Binding>& keyBindings();
    bool handleValueEntry (juce::juce_wchar character);
    bool handleNoteKey (const juce::KeyPress&, juce::juce_wchar character, bool shift, bool alt);
    void clearAtCursor();
    void releaseHeldNoteKeys();
    bool addToPendingChord (int keyCode, int note);
    void commitPendingChord();
    void captureAtCursor (const std::vector<CaptureNote>& notes, int track, bool overwrite);
    void captureIntoNewPattern (const std::vector<CaptureNote>& notes, int track, int lpb);
    void moveCursorHorizontally (int direction);
    void moveCursorByTab (int direction);
    void extendSelection (const juce::KeyPress&);

    //============================================================================== Helpers
    const core::Pattern* getCurrentPattern() const noexcept;
    bool isPlaying() const noexcept;
    std::uint32_t stampNow() const;
    void deliverMessage (const juce::String& text);
    /** Undo (false) or redo (true) with its message, locus and refresh. */
    void stepHistory (bool forward);
    void repaintStatusStrip();
    void repaintHeaderStrip();
    void repaintGridBody();
    /** The rows followed the song: what only scrolled is moved in the picture, not painted again. */
    void scrollGridBody();
    void repaintRowBand (int row);
    bool isTrackPainted (int track) const noexcept;
    void setFlash (int row, int track, int lane);
    int sumTrackWidths (int from, int to) const noexcept;
    /** Header buttons counted from the header's right edge: 0 solo, 1 mute, 2 fold, 3 add lane, 4 remove lane. */
    juce::Rectangle<int> getHeaderButtonBounds (int track, int fromRight) const noexcept;
    void applyCinemaAnchorRule();

    //============================================================================== Blocks, tracks, mouse
    struct Block { int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1; bool isEmpty() const noexcept { return lastRow < firstRow || lastColumn < firstColumn; } };
    /** The selection block (or the cursor cell), clipped to the pattern's stored rows and the song's columns. */
    Block getClippedBlock (core::PatternId pattern) const;
    /** How much of the pattern the block is, as a clipboard message names it. */
    ClipboardExtent extentOf (core::PatternId pattern, const Block&) const;
    /** The target cells of an effect or volume write: the selection, else the given row at the cursor lane. */
    Block getTargetBlock (core::PatternId pattern, int row, int track) const;
    std::vector<core::PatternRow> readBlock (core::PatternId pattern, const Block&) const;
    /** The edit that writes the cells into the block of the pattern; none once the pattern is gone. */
    std::unique_ptr<commands::Command> makeBlockEdit (core::Song& edited, core::PatternId pattern, const Block&, std::vector<core::PatternRow> cells,
                                                      const std::string& name);
    void commitBlock (core::PatternId pattern, const Block&, std::vector<core::PatternRow> cells, const std::string& name);
    /** Has the door build an edit over its song and perform it, and tells the editor; false when
        there was no edit. */
    bool performEdit (const std::function<std::unique_ptr<commands::Command> (core::Song&)>& build);
    /** Opens (insert) or closes an empty row at the cursor within the play length and the insert scope. */
    void shiftRowsAtCursor (core::PatternId pattern, bool insert);
    void setScopeFlash (int row, int track, int scope);
    void columnToTrackLane (int column, int& track, int& lane) const noexcept;
    void setFoldState (int track, int state);
    void setAllFoldStates (int state);
    void performMuteSolo (std::vector<std::uint8_t> mutes, std::vector<std::uint8_t> solos);
    void performLanes (int track, int columnsAfter, int visibleAfter, const std::string& name);
    juce::Rectangle<int> getCellAnchorRect (int row, int track, bool oneLane) const;
    void launchCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> areaInGrid);
    void runPromptWindow (std::unique_ptr<juce::AlertWindow> window, std::function<void (int, juce::AlertWindow&)> onClose);
    /** A one-line text prompt: the editor's modal when it takes the request, else the grid's own window
        (fallback message, one field of the given name, "OK" and "Cancel"). Called only on confirm. */
    void promptForText (const juce::String& title, const juce::String& message, const juce::String& fallbackMessage,
                        const juce::String& fieldName, const juce::String& initialText, const juce::String& confirmText,
                        std::function<void (const juce::String&)> onText);
    void pressCell (const juce::MouseEvent&, int row, int track, int lane, int subColumn);
    void pressHeaderRow (const juce::MouseEvent&);
    void pressFoldAllCorner (const juce::MouseEvent&);
    void pressScrollBar (bool horizontal, juce::Point<int> position);
    void dragValue (int y);
    void dragSelection (juce::Point<int> position, juce::Point<float> fromPress);
    void locateCell (juce::Point<int> position, int& row, int& track, int& lane, int& subColumn) const;
    void paintDropMarker (juce::Graphics&);

    //============================================================================== Status strip and overlays
    void paintStatusStrip (juce::Graphics&);
    /** Paint steps after the rows: status strip, drag feedback, bubbles and scroll bars. */
    void paintOverlays (juce::Graphics&);
    void paintStatusPill (juce::Graphics&);
    void paintDropPreview (juce::Graphics&);
    void paintBookmarkBubble (juce::Graphics&);
    void paintChordBubble (juce::Graphics&, const std::vector<int>& notes, int track, int y);
    void paintHorizontalBar (juce::Graphics&);
    void paintVerticalBar (juce::Graphics&);
    /** The drop target's cell under a point; false outside the grid's rows and tracks. */
    bool dropCellAt (juce::Point<int> position, int& row, int& track) const;
    void setDropHover (int row, int track);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternEditor)
};
