// What a test sees inside a sequence strip that the editor does not: the scroll, hover, drag and
// flash state, the values its boxes show, and the menus and operations a click would reach.
#pragma once

#include "ui/sequence/QuorNoteSequenceStrip.h"

#include <utility>

// One forwarder per private operation, overloads and defaults included.
#define QUOR_STRIP_CALL(name) \
    template <typename... Args> decltype (auto) name (Args&&... args) { return strip.name (std::forward<Args> (args)...); }
// These forwarders go through the class name and need no strip, so a test can call them on
// SequenceStripInternals itself.
#define QUOR_STRIP_STATIC(name) \
    template <typename... Args> static decltype (auto) name (Args&&... args) { return QuorNoteSequenceStrip::name (std::forward<Args> (args)...); }

// Gives a test direct access to one live sequence strip, holding references to its state and
// passing calls on to its operations. A test gets one from inside() and reads, sets or calls
// through it; since nothing of the state is copied, inside (s).scrollX = 40 changes the strip
// itself although the returned object is a temporary. Reaching the strip's private members depends
// on the friendship its class grants. The object owns nothing and must not be used after the strip
// is gone.
struct SequenceStripInternals
{
    // Binds each reference once, for the object's whole life. A new field needs both a declaration
    // below and an entry here, as a reference left without an initialiser does not compile.
    explicit SequenceStripInternals (QuorNoteSequenceStrip& s)
        : strip (s), song (s.song), scrollX (s.scrollX), lastPlaySlot (s.lastPlaySlot), pendingSlot (s.pendingSlot),
          copiedPattern (s.copiedPattern), hoverSlot (s.hoverSlot), hoverChevron (s.hoverChevron), hoverAdd (s.hoverAdd),
          hoverLengthBox (s.hoverLengthBox), hoverOctave (s.hoverOctave), hoverSeq (s.hoverSeq), editStep (s.editStep),
          octave (s.octave), pageMode (s.pageMode), insertScope (s.insertScope), autoNoteOff (s.autoNoteOff),
          editMode (s.editMode), pressedSlot (s.pressedSlot), dropIndex (s.dropIndex), slotDragActive (s.slotDragActive),
          previewLengthSlot (s.previewLengthSlot), previewLength (s.previewLength), playFlashTimes (s.playFlashTimes),
          editFlashTimes (s.editFlashTimes), openAlerts (s.openAlerts)
    {
    }

    // The list gives names without parameters, so a changed signature shows up only where a test
    // calls the operation. Results come back exactly as the strip returns them, references
    // included.
    QUOR_STRIP_CALL (reselectCurrentSlot)
    QUOR_STRIP_CALL (constrainScroll)
    QUOR_STRIP_CALL (buildOctaveMenu)
    QUOR_STRIP_CALL (buildLinesPerBeatMenu)
    QUOR_STRIP_CALL (buildPageMenu)
    QUOR_STRIP_CALL (buildStatusMenu)
    QUOR_STRIP_CALL (buildSlotMenu)
    QUOR_STRIP_CALL (buildStripMenu)
    QUOR_STRIP_CALL (buildLengthSizesMenu)
    QUOR_STRIP_CALL (buildPatternLengthMenu)
    QUOR_STRIP_CALL (handleOctaveMenuResult)
    QUOR_STRIP_CALL (handleLinesPerBeatMenuResult)
    QUOR_STRIP_CALL (handlePageMenuResult)
    QUOR_STRIP_CALL (handleInsertScopeMenuResult)
    QUOR_STRIP_CALL (handleStatusMenuResult)
    QUOR_STRIP_CALL (handleSlotMenuResult)
    QUOR_STRIP_CALL (handleStripMenuResult)
    QUOR_STRIP_CALL (handlePatternLengthMenuResult)
    QUOR_STRIP_CALL (showSlotMenu)
    QUOR_STRIP_CALL (showChangePatternPicker)
    QUOR_STRIP_CALL (promptRenamePattern)
    QUOR_STRIP_CALL (promptPatternLength)
    QUOR_STRIP_CALL (confirmClearPattern)
    QUOR_STRIP_CALL (confirmDeletePattern)
    QUOR_STRIP_CALL (insertSlot)
    QUOR_STRIP_CALL (deleteSlot)
    QUOR_STRIP_CALL (copySlot)
    QUOR_STRIP_CALL (pasteSlot)
    QUOR_STRIP_CALL (moveSlot)
    QUOR_STRIP_CALL (previousPatternInSlot)
    QUOR_STRIP_CALL (nextPatternInSlot)
    QUOR_STRIP_CALL (toggleLoopStart)
    QUOR_STRIP_CALL (toggleLoopEnd)
    QUOR_STRIP_CALL (clearLoopPoints)
    QUOR_STRIP_CALL (setSlotPattern)
    QUOR_STRIP_CALL (changePatternLength)
    QUOR_STRIP_CALL (duplicateSlot)
    QUOR_STRIP_CALL (makeSlotUnique)
    QUOR_STRIP_CALL (clearPattern)
    QUOR_STRIP_CALL (deletePattern)
    QUOR_STRIP_CALL (renamePattern)
    QUOR_STRIP_CALL (toggleSequenceLock)
    QUOR_STRIP_CALL (copiedPatternNumber)
    QUOR_STRIP_CALL (setMenuShower)
    QUOR_STRIP_CALL (setClock)
    QUOR_STRIP_CALL (isWide)
    QUOR_STRIP_CALL (visibleSlotWidth)
    QUOR_STRIP_CALL (slotViewportEnd)
    QUOR_STRIP_CALL (slotAtX)
    QUOR_STRIP_CALL (dropIndexAtX)
    QUOR_STRIP_CALL (isOverAddButton)
    QUOR_STRIP_CALL (canScrollLeft)
    QUOR_STRIP_CALL (canScrollRight)
    QUOR_STRIP_CALL (scrollRightArrowX)
    QUOR_STRIP_CALL (addButtonBounds)
    QUOR_STRIP_CALL (valueBoxBounds)
    int valueBoxAt (juce::Point<int> p) const { return strip.valueBoxAt (p); }
    // Written out with a Point parameter, like valueBoxAt above, so that a test can pass { x, y };
    // the template forwarders cannot deduce a type from braces. Being const, both also work on a
    // const SequenceStripInternals.
    juce::String tooltipAt (juce::Point<int> p) const { return strip.tooltipAt (p); }
    QUOR_STRIP_STATIC (patternLabel)
    QUOR_STRIP_STATIC (sizeItemText)
    QUOR_STRIP_STATIC (lengthLabel)
    QUOR_STRIP_STATIC (parseLeadingInteger)

    QuorNoteSequenceStrip& strip;
    // Read-only here: a test can check the song through this reference but has to edit it by
    // another path, such as the strip's own operations.
    const core::Song& song;
    // Assigning to this or the other plain values below runs none of the strip's code, so a test
    // that needs the scroll limited afterwards has to call constrainScroll itself.
    int& scrollX;
    int& lastPlaySlot;
    int& pendingSlot;
    core::PatternId& copiedPattern;
    int& hoverSlot;
    int& hoverChevron;
    bool& hoverAdd;
    bool& hoverLengthBox;
    bool& hoverOctave;
    bool& hoverSeq;
    int& editStep;
    int& octave;
    int& pageMode;
    int& insertScope;
    bool& autoNoteOff;
    bool& editMode;
    int& pressedSlot;
    int& dropIndex;
    bool& slotDragActive;
    int& previewLengthSlot;
    int& previewLength;
    // The element type and the size of 256 are part of the reference's type, so they must match
    // the strip's array exactly. Valid indices are 0 to 255, here and in editFlashTimes.
    std::array<juce::uint32, 256>& playFlashTimes;
    std::array<juce::uint32, 256>& editFlashTimes;
    // A SafePointer turns null when its window is deleted, so test an entry before using it; the
    // array's size alone does not tell how many alerts still exist.
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>>& openAlerts;
};

#undef QUOR_STRIP_CALL
#undef QUOR_STRIP_STATIC

/** The sequence strip's inside, for a test to set up or look at. */
inline SequenceStripInternals inside (QuorNoteSequenceStrip& s) { return SequenceStripInternals (s); }
