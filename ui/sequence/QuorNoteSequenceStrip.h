// The strip above the grid: the song's sequence as a scrollable row of slots with the SEQ lock and
// EDIT badges, loop markers, the "+" button and the editing-status boxes. Owned by QuorNoteEditor.
#pragma once

#include "edits/EditDoor.h"
#include "model/Song.h"
#include "engine/PlaybackState.h"
#include "ui/look/FontSet.h"
#include "ui/look/QuorMenuLnf.h"
#include "ui/look/QuorPicker.h"
#include "ui/look/SharedTick.h"
#include "ui/look/ValueDragSession.h"
#include "ui/look/WheelSteps.h"

#include <array>
#include <functional>
#include <vector>

class QuorNoteSequenceStrip : public juce::Component,
                              public juce::DragAndDropContainer,
                              public juce::DragAndDropTarget,
                              public juce::TooltipClient,
                              public quornote::TickTimer
{
public:
    /** Ids of the values that can be dragged or Alt+wheeled. */
    enum ValueTarget { octaveTarget = 0, stepTarget = 1, lpbTarget = 2, pageTarget = 3, lengthTarget = 4, insertTarget = 5 };

    /** Every edit of the song goes through `door`. */
    QuorNoteSequenceStrip (const core::Song& songToShow, const engine::PlaybackState& playback, commands::EditDoor& door);
    /** An Alt+wheel or drag run still open ends unrecorded: its previews never reached the song. */
    ~QuorNoteSequenceStrip() override;

    //============================================================================== callbacks
    std::function<void (int)> onPlayFromSlot;
    std::function<void (int)> onQueueSlot;
    std::function<void()> onAddPattern;
    /** The song changed (through the door): the editor brings its other views in line. */
    std::function<void()> onEdit;
    std::function<void (int)> onEditStepChanged;
    std::function<void (int)> onOctaveChanged;
    std::function<void (int)> onPageModeChanged;
    std::function<void (int)> onInsertScopeChanged;
    std::function<void (bool)> onAutoNoteOffChanged;
    std::function<void (bool)> onEditModeChanged;
    std::function<void (bool)> onSequenceLockChanged;
    /** An arrangement edit was refused because the sequence is locked: the sentence to show. */
    std::function<void (const juce::String&)> onLockedRefusal;
    /** A late answer (a prompt, a confirmation, the pattern picker) found its pattern gone and
        wrote nothing: the sentence to show. */
    std::function<void (const juce::String&)> onPatternGone;
    std::function<void (int)> onSelectPattern;
    std::function<void()> onReturnFocus;
    std::function<bool (const juce::String& title, const juce::String& message, bool withTextField,
                        const juce::String& initialText, const juce::String& confirmText, bool destructive,
                        std::function<void (const juce::String&)> onConfirm)> onTextPrompt;
    std::function<void (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                        std::function<void (int)> onPick)> onShowPicker;

    //============================================================================== what the editor calls
    void setOctave (int value);
    void setEditStep (int value);
    void setPageMode (int value);
    void setInsertScope (int value);
    void setAutoNoteOff (bool on);
    void setEditMode (bool on);
    void setSequenceLocked (bool locked);
    bool isSequenceLocked() const noexcept { return sequenceLocked; }
    void setFonts (const quornote::FontSet& newFonts);

    /** Selects a slot (clamped into the sequence); `notify` reports its pattern. The slot already
        current changes nothing. */
    void setCurrentSlot (int slot, bool notify);
    /** The slot selected in the strip. */
    int getCurrentSlot() const noexcept { return currentSlot; }
    void clampScroll();
    /** The song's lines per beat, at least 1; while an LPB drag or wheel run is open, the value
        it shows. */
    int getLinesPerBeat() const noexcept { return juce::jmax (1, previewLinesPerBeat > 0 ? previewLinesPerBeat : (int) song.lpb); }

    /** A new song was installed in place of the one the strip showed: an open value run is
        dropped without being recorded (its previews went into the song that was replaced), and
        the copied and queued slots, which named that song's patterns, are forgotten. */
    void songReplaced();

    /** From and to are held within 1..256; equal values set the song directly, others are one
        "Change LPB" step. The strip's refresh follows either way. */
    void setLinesPerBeat (int from, int to);
    /** Doubles every pattern with the lines per beat, or halves them, asking first when notes
        on odd rows would be lost. */
    void confirmHalveGrid (bool doubleGrid);
    /** The "+" action, also the palette's "Append pattern": a new pattern in a new slot at the end,
        refused while the sequence is locked with a word through onLockedRefusal. */
    void addPatternAtEnd();
    void rescalePattern (int pattern, int slot, bool expand);
    void confirmShrinkPattern (int pattern, int slot);

    //============================================================================== geometry (strip pixels)
    static constexpr int wideWidth = 468;
    static constexpr int slotLeft = 80;
    static constexpr int slotPitch = 34;
    static constexpr int slotWidth = 32;
    static constexpr std::array<int, 6> sizeList { 16, 32, 48, 64, 96, 128 };

    //============================================================================== component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    juce::String getTooltip() override;

    void timerCallback() override;

private:
    friend struct SequenceStripInternals;

    //============================================================================== the strip's own steps
    /** The strip's refresh after one of its edits: tells the editor, shows the current slot's
        pattern, keeps the scroll in range and returns the keyboard focus. */
    void songChanged();
    /** The millisecond counter both flash arrays and the wheel runs are timed with; tests give
        a clock of their own. */
    void setClock (std::function<juce::uint32()> clock) { now = std::move (clock); }
    /** Shows a built menu and hands its result (0 when dismissed) to the function; without one,
        menus show at the mouse in the strip's theme and scale. Tests answer them instead. */
    void setMenuShower (std::function<void (juce::PopupMenu, std::function<void (int)>)> shower) { showMenu = std::move (shower); }

    //============================================================================== texts
    /** 0..255 as two upper-case hexadecimal digits; values past the range read "FF" or "00". */
    static juce::String patternLabel (int value);
    /** "16 rows  (1 bar)", or "24 rows" when the bars do not divide the size. */
    static juce::String sizeItemText (int rows, int linesPerBeat);
    /** The length a slot shows: bars with "B" when whole, else rows with "r". */
    static juce::String lengthLabel (int rows, int linesPerBeat);
    /** The integer at the start of a text as the C library reads it (blanks, a sign, digits;
        0 without digits), held within the int range instead of overflowing. */
    static int parseLeadingInteger (const juce::String& text);

    //============================================================================== geometry (strip pixels)
    bool isWide() const noexcept { return getWidth() >= wideWidth; }
    int visibleSlotWidth() const noexcept;
    /** Right end (excluded) of the slot viewport. */
    int slotViewportEnd() const noexcept { return getWidth() - (isWide() ? 332 : 38); }
    int slotAtX (int x) const noexcept;
    int dropIndexAtX (int x) const noexcept;
    bool isOverAddButton (int x) const noexcept;
    bool canScrollLeft() const noexcept;
    bool canScrollRight() const noexcept;
    int scrollRightArrowX() const noexcept { return getWidth() - (isWide() ? 364 : 70); }
    juce::Rectangle<int> addButtonBounds() const noexcept;
    /** The drawn box of a value target in the wide layout (empty for the length target). */
    juce::Rectangle<int> valueBoxBounds (int targetId) const noexcept;
    /** The value box under a point in the wide layout, or -1. */
    int valueBoxAt (juce::Point<int> p) const noexcept;
    /** The tooltip for a point in strip pixels. */
    juce::String tooltipAt (juce::Point<int> p) const;

    /** The fallback alert windows' fonts, grown with the display scale (1..1.5). */
    class ScaledPopupLnf : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getAlertWindowTitleFont() override;
        juce::Font getAlertWindowMessageFont() override;
        juce::Font getAlertWindowFont() override;
        juce::Font getPopupMenuFont() override;

        float scale = 1.0f;

    private:
        float clampedScale() const noexcept { return juce::jlimit (1.0f, 1.5f, scale); }
    };

    /** Selects the current slot again, reporting its pattern even when it did not change. */
    void reselectCurrentSlot();

    //============================================================================== geometry
    int numSlots() const noexcept { return (int) song.sequence.size(); }
    void scrollSlotIntoView (int slot);
    void constrainScroll();
    juce::Rectangle<int> noteReleaseBounds() const noexcept { return { getWidth() - 28, 6, 22, 22 }; }
    juce::Rectangle<int> statusButtonBounds() const noexcept { return { getWidth() - 32, 3, 26, 29 }; }
    bool isOnLengthBox (int slot, juce::Point<int> p) const noexcept;
    /** -1 on the slot's left chevron zone, +1 on its right one, 0 elsewhere (any y). */
    int chevronAt (int slot, int x) const noexcept;

    //============================================================================== status controls
    juce::PopupMenu buildOctaveMenu() const;
    juce::PopupMenu buildEditStepMenu() const;
    juce::PopupMenu buildLinesPerBeatMenu() const;
    juce::PopupMenu buildPageMenu() const;
    juce::PopupMenu buildInsertScopeMenu() const;
    juce::PopupMenu buildStatusMenu() const;
    void handleOctaveMenuResult (int id);
    void handleEditStepMenuResult (int id);
    void handleLinesPerBeatMenuResult (int id);
    void handlePageMenuResult (int id);
    void handleInsertScopeMenuResult (int id);
    void handleStatusMenuResult (int id);

    void showOctaveMenu();
    void showEditStepMenu();
    void showLinesPerBeatMenu();
    void showPageMenu();
    void showInsertScopeMenu();
    void showStatusMenu();
    void promptCustomLinesPerBeat();

    /** Whether every pattern can double without passing core::maxPatternRows. */
    bool canDoubleEveryPattern() const;

    //============================================================================== slot and pattern menus
    juce::PopupMenu buildSlotMenu (int slot, int pattern) const;
    juce::PopupMenu buildStripMenu() const;
    /** The six sizes and "Custom...": the slot menu's submenu. */
    juce::PopupMenu buildLengthSizesMenu (int pattern) const;
    /** The sizes with the expand and shrink items: the length box's own menu. */
    juce::PopupMenu buildPatternLengthMenu (int pattern) const;
    void handleSlotMenuResult (int id, int slot, int pattern);
    void handleStripMenuResult (int id);
    void handlePatternLengthMenuResult (int id, int slot, int pattern);

    void showSlotMenu (int slot);
    void showStripMenu();
    void showPatternLengthMenu (int slot);
    void showChangePatternPicker (int slot, int pattern);
    void promptRenamePattern (int pattern);
    void promptPatternLength (int slot);
    void confirmClearPattern (int pattern);
    void confirmDeletePattern() { confirmDeletePattern (currentSlot); }
    void confirmDeletePattern (int slot);

    //============================================================================== sequence and pattern operations
    /** Runs the mutation on a copy of the sequence and its loop markers (applySequenceEdit) or of
        the patterns as well (applyStructureEdit), then performs the one undo step that makes the
        change ("Edit sequence", "Edit patterns") and refreshes. The song is written only by it. */
    void applySequenceEdit (const std::function<void (core::Song& arrangement)>& mutation);
    void applyStructureEdit (const std::function<void (core::Song& arrangement)>& mutation);
    void insertSlot (int position) { insertSlot (position, isValidSlot (currentSlot) ? patternOfSlot (currentSlot) : 0); }
    void insertSlot (int position, int pattern);
    void deleteSlot (int slot);
    void copySlot() { copySlot (currentSlot); }
    void copySlot (int slot);
    /** Pastes the copied pattern into a new slot after the given one, or at the end when it is no slot. */
    void pasteSlot() { pasteSlot (currentSlot); }
    void pasteSlot (int after);
    void moveSlot (int from, int to);
    void previousPatternInSlot();
    void nextPatternInSlot();
    void toggleLoopStart() { toggleLoopStart (currentSlot); }
    void toggleLoopEnd()   { toggleLoopEnd (currentSlot); }
    void toggleLoopStart (int slot);
    void toggleLoopEnd (int slot);
    void clearLoopPoints();
    void setSlotPattern (int slot, int pattern);
    void changePatternLength (int slot, int pattern, int rows);
    void duplicateSlot() { duplicateSlot (currentSlot); }
    void makeSlotUnique() { makeSlotUnique (currentSlot); }
    void duplicateSlot (int slot);
    void makeSlotUnique (int slot);
    void clearPattern (int pattern);
    void deletePattern (int pattern);
    void renamePattern (int pattern, const juce::String& name);
    void playFromSlot (int slot);
    void queueSlot (int slot);
    void toggleSequenceLock();
    void repaintAsync();
    void returnFocusAsync();

    bool isValidSlot (int slot) const noexcept    { return slot >= 0 && slot < numSlots(); }
    bool isValidPattern (int pattern) const noexcept { return song.isValidPattern (pattern); }
    int copiedPatternNumber() const noexcept { return song.findPattern (copiedPattern); }
    /** The pattern a slot names, or -1 for an invalid slot. */
    int patternOfSlot (int slot) const noexcept   { return isValidSlot (slot) ? (int) song.sequence[(size_t) slot] : -1; }
    /** The pattern's length (play length, else rows), 0 for an invalid pattern. */
    int patternLength (int pattern) const noexcept;

    /** The binding a value zone builds when it is pressed or wheeled (slot: the length box's). */
    quornote::ValueBinding makeBinding (int targetId, int slot);

    //============================================================================== state
    static constexpr int numFlashSlots = 256;
    /** The step of a length in sizeList (below 32 → 0 … 128 and above → 5). */
    static int sizeStepOf (int length) noexcept;

    int scrollX = 0;
    /** Wheel fractions carried between scrolling events. */
    quornote::WheelSteps wheelScroll;
    /** The song shown; the strip changes it only through commands performed by `door`. */
    const core::Song& song;
    const engine::PlaybackState& transport;
    commands::EditDoor& door;
    quornote::FontSet fonts;
    int currentSlot;
    int lastPlaySlot = -1;
    int pendingSlot = -1;
    core::PatternId copiedPattern;   // the copied slot's pattern by identity: deleting one before it shifts its number
    int hoverSlot = -1;
    bool hoverAdd = false, hoverLengthBox = false, hoverOctave = false, hoverStatusMenu = false, hoverStep = false,
         hoverLpb = false, hoverPage = false, hoverInsertScope = false, hoverNoteRelease = false, hoverEdit = false,
         hoverSeq = false, hoverScrollLeft = false, hoverScrollRight = false;
    bool sequenceLocked = false;
    int editStep = 1;
    int octave = 4;
    int pageMode = 1;
    int insertScope = 0;
    bool autoNoteOff = true;
    bool editMode = false;
    int hoverChevron = 0;
    int pressedSlot = -1;
    int dropIndex = -1;
    bool slotDragActive = false;
    juce::Point<int> mouseDownPos;
    quornote::WheelEditSession valueEdit;
    int previewLengthSlot = -1;
    int previewLength = -1;
    /** The lines per beat an open drag or wheel run shows; the song keeps its own until the run commits. */
    int previewLinesPerBeat = -1;
    std::array<juce::uint32, numFlashSlots> playFlashTimes {};
    std::array<juce::uint32, numFlashSlots> editFlashTimes {};
    ScaledPopupLnf popupLnf;
    quornote::QuorMenuLnf menuLnf;

    std::function<juce::uint32()> now;
    std::function<void (juce::PopupMenu, std::function<void (int)>)> showMenu;

    /** The fallback alert windows open now (none while the editor answers the prompts). */
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> openAlerts;

    /** Every hover field for one mouse position. */
    struct Hover
    {
        int slot = -1, chevron = 0;
        bool add = false, lengthBox = false, octave = false, statusMenu = false, step = false, lpb = false, page = false,
             insertScope = false, noteRelease = false, edit = false, seq = false, scrollLeft = false, scrollRight = false;
        bool operator== (const Hover&) const = default;
    };
    Hover hoverAt (juce::Point<int> p) const;
    Hover currentHover() const;
    void applyHover (const Hover&);

    void showMenuAtMouse (juce::PopupMenu menu, std::function<void (int)> result);
    /** Asks through onTextPrompt, or, when the editor does not answer, a framework alert window. */
    void requestDialog (const juce::String& title, const juce::String& message, const juce::String& textFieldName,
                        const juce::String& initialText, const juce::String& confirmText, bool destructive,
                        std::function<void (const juce::String&)> onConfirm);
    void performHalveGrid();
    /** The song's tracks, sequence, loop markers and loop flag, with its patterns when asked:
        what an arrangement edit works on before its command makes the change. */
    core::Song copyArrangement (bool withPatterns) const;
    /** The number the aimed pattern has now (deleting one before it moves it down), or -1 once
        it is gone, when onPatternGone says that nothing was written. */
    int findAimedPattern (core::PatternId aimed);
    void toggleLoopMarker (std::int32_t core::Song::* marker, int slot);
    void stampEditFlash (int slot);
    /** The playing slot as the timer sees it: -1 when stopped. */
    int playingSlot() const noexcept;
    void paintValueBox (juce::Graphics&, juce::Rectangle<int> box, const juce::String& label, const juce::String& value,
                        bool hovered) const;
    void paintArrowButton (juce::Graphics&, juce::Rectangle<int> r, bool pointsLeft, bool hovered) const;
    juce::Colour themeColour (int id, juce::uint32 fallback) const;

    JUCE_DECLARE_NON_COPYABLE (QuorNoteSequenceStrip)
};
