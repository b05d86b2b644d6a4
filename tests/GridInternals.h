// What a test sees inside the pattern grid that the program does not: the view, highlight, drag
// and hover state its painting and pointer handling keep, to set up a case or look at its outcome.
#pragma once

#include "ui/pattern/PatternEditor.h"

#include <utility>

// One forwarder per private operation, overloads and defaults included.
#define QUOR_GRID_CALL(name) \
    template <typename... Args> decltype (auto) name (Args&&... args) { return grid.name (std::forward<Args> (args)...); }
// Works like the macro above, but calls through the class name and not through `grid`, because a
// static member function has no instance to reach that reference from. The `decltype (auto)`
// return hands back exactly what the grid's function returns, so a reference stays a reference and
// is not turned into a copy.
#define QUOR_GRID_STATIC(name) \
    template <typename... Args> static decltype (auto) name (Args&&... args) { return PatternEditor::name (std::forward<Args> (args)...); }

// Mirrors a PatternEditor for tests: data members become references into the live grid, and
// operations become forwarders that run the grid's own code on it. Nothing is copied and no state
// is kept here, so several of these over one grid all see the same values. Private members can be
// reached only through friendship, which is tied to this struct's name and namespace, so renaming
// or moving it must be matched in PatternEditor. It must not be used after the grid is destroyed,
// for instance when a test resets the fixture's `grid` while still holding one.
struct PatternEditorInternals
{
    // Binds each reference to the member of the same name. Members are initialised in the order
    // they are declared, not the order written here, and `grid` is declared last; that is why the
    // initialisers read from the parameter `g`, as `grid` is not yet bound while they run. A new
    // mirrored member needs both a declaration below and an entry here, since a reference left
    // unbound does not compile.
    explicit PatternEditorInternals (PatternEditor& g)
        : patternIndex (g.patternIndex), cursorTrack (g.cursorTrack), cursorLane (g.cursorLane), cursorSubColumn (g.cursorSubColumn),
          firstVisibleTrack (g.firstVisibleTrack), lastPlayRow (g.lastPlayRow), followPlayback (g.followPlayback), cinemaMode (g.cinemaMode),
          followRestoreMode (g.followRestoreMode), cinemaAnchorRow (g.cinemaAnchorRow), cinemaGlideRequested (g.cinemaGlideRequested), cinemaGliding (g.cinemaGliding),
          cinemaGlideTarget (g.cinemaGlideTarget), msPerRow (g.msPerRow), playRowFraction (g.playRowFraction), timedPlayRow (g.timedPlayRow),
          recordQuantize (g.recordQuantize), selectionAnchorRow (g.selectionAnchorRow), selectionAnchorColumn (g.selectionAnchorColumn), clipboard (g.clipboard),
          clipboardScope (g.clipboardScope), flashRow (g.flashRow), flashTrack (g.flashTrack), flashAlpha (g.flashAlpha),
          flashWholeRow (g.flashWholeRow), flashFirstSubColumn (g.flashFirstSubColumn), flashLastSubColumn (g.flashLastSubColumn), flashedHeaderTrack (g.flashedHeaderTrack),
          headerFlashTime (g.headerFlashTime), statusText (g.statusText), statusTime (g.statusTime), statusIsPlain (g.statusIsPlain),
          statusScope (g.statusScope), heldNoteKeys (g.heldNoteKeys), pendingChord (g.pendingChord), chordRow (g.chordRow),
          chordTrack (g.chordTrack), chordCells (g.chordCells), heldRecordNotes (g.heldRecordNotes), horizontalBarDragging (g.horizontalBarDragging),
          headerPressed (g.headerPressed), headerDragging (g.headerDragging), draggedTrack (g.draggedTrack), headerDragX (g.headerDragX),
          headerGrabOffset (g.headerGrabOffset), dropSlot (g.dropSlot), dragSelectArmed (g.dragSelectArmed), dragSelectThreshold (g.dragSelectThreshold),
          valueDragActive (g.valueDragActive), horizontalThumbHovered (g.horizontalThumbHovered), dropHoverRow (g.dropHoverRow), dropHoverTrack (g.dropHoverTrack), addTrackHovered (g.addTrackHovered),
          laneButtonHoverTrack (g.laneButtonHoverTrack), hoverRow (g.hoverRow), hoverTrack (g.hoverTrack), hoverBookmarkRow (g.hoverBookmarkRow), quantizeButtonBounds (g.quantizeButtonBounds),
          openAlerts (g.openAlerts), openCallOuts (g.openCallOuts), paintCache (g.paintCache),
          scaledPopupLnf (g.scaledPopupLnf), grid (g)
    {
    }

    // Returns the grid's own table by reference, so looking at the bindings copies nothing and
    // needs no grid instance. The class name in front is required: a bare `keyBindings()` would
    // find this wrapper and call itself without end.
    static const std::vector<gridkeys::Binding>& keyBindings() { return PatternEditor::keyBindings(); }
    QUOR_GRID_CALL (getCurrentRowCount)
    QUOR_GRID_CALL (getVisibleLaneCount)
    QUOR_GRID_CALL (getSubColumnCount)
    QUOR_GRID_CALL (clearSelectionAnchor)
    QUOR_GRID_CALL (getLaneStripHeight)
    QUOR_GRID_CALL (getGridTop)
    QUOR_GRID_CALL (getColumnLabelTop)
    QUOR_GRID_CALL (getFirstVisibleRow)
    QUOR_GRID_CALL (rowAtY)
    QUOR_GRID_CALL (needsHorizontalBar)
    QUOR_GRID_CALL (getTotalTracksWidth)
    QUOR_GRID_CALL (getHorizontalScrollOffset)
    QUOR_GRID_CALL (getMaxFirstVisibleTrack)
    QUOR_GRID_CALL (getVisibleTrackCount)
    QUOR_GRID_CALL (getLastPaintedTrack)
    QUOR_GRID_CALL (getTrackX)
    QUOR_GRID_CALL (getTrackWidth)
    QUOR_GRID_CALL (getLaneX)
    QUOR_GRID_CALL (trackAtX)
    QUOR_GRID_CALL (cellAtX)
    QUOR_GRID_CALL (hasVerticalBar)
    QUOR_GRID_CALL (getHorizontalBarBounds)
    QUOR_GRID_CALL (getHorizontalThumbBounds)
    QUOR_GRID_CALL (getVerticalBarBounds)
    QUOR_GRID_CALL (getVerticalThumbBounds)
    QUOR_GRID_CALL (getTrackColour)
    QUOR_GRID_CALL (ensureTrackVisible)
    QUOR_GRID_CALL (scrollToFraction)
    QUOR_GRID_CALL (dragVerticalThumbTo)
    QUOR_GRID_CALL (dragHorizontalThumbTo)
    QUOR_GRID_CALL (setBlockVolume)
    QUOR_GRID_CALL (applyEffect)
    QUOR_GRID_CALL (buildTrackMenu)
    QUOR_GRID_CALL (handleTrackMenuResult)
    QUOR_GRID_CALL (insertTrackAt)
    QUOR_GRID_CALL (duplicateTrack)
    QUOR_GRID_CALL (moveTrack)
    QUOR_GRID_CALL (deleteTrack)
    QUOR_GRID_CALL (removeTrack)
    QUOR_GRID_CALL (promptRenameTrack)
    QUOR_GRID_CALL (openTrackVolumePicker)
    QUOR_GRID_CALL (openTrackPanPicker)
    QUOR_GRID_CALL (insertPreset)
    QUOR_GRID_CALL (buildBookmarkMenu)
    QUOR_GRID_CALL (showBookmarkMenu)
    QUOR_GRID_CALL (handleBookmarkMenuResult)
    QUOR_GRID_CALL (promptSectionName)
    QUOR_GRID_CALL (getProposedAutoMarkStep)
    QUOR_GRID_CALL (autoMarkFromText)
    QUOR_GRID_CALL (trackDropSlotAt)
    QUOR_GRID_CALL (getScrollLeftButtonBounds)
    QUOR_GRID_CALL (getScrollRightButtonBounds)
    QUOR_GRID_CALL (prepareScaledPopupLnf)
    QUOR_GRID_CALL (prepareCompactPopupLnf)
    QUOR_GRID_CALL (getCursorSubColumn)
    QUOR_GRID_CALL (getChordNames)
    QUOR_GRID_CALL (getTopRow)
    static std::vector<PatternEditor::CaptureNote> buildLastTake (const std::vector<PatternEditor::CaptureEvent>& events, double samplesPerRow,
                                                                  std::uint64_t gapSamples, int quantize)
    {
        // The parameter types are written out in this wrapper, so a test can pass the events as a
        // braced list, which a forwarding template could not deduce a type from. The result is a
        // vector of its own, independent of the events passed in.
        return PatternEditor::buildLastTake (events, samplesPerRow, gapSamples, quantize);
    }
    // These forwarders can be called on the type itself, without building a grid first.
    QUOR_GRID_STATIC (getSubColumnX)
    QUOR_GRID_STATIC (getSubColumnWidth)
    QUOR_GRID_STATIC (formatPanLabel)
    QUOR_GRID_STATIC (parseAutoMarkStep)

    decltype (PatternEditor::patternIndex)& patternIndex;
    // A write lands straight in the grid: `inside (g).cursorTrack = 2` changes `g` even though the
    // temporary wrapper is gone at the end of the statement. No grid code runs with the
    // assignment, so anything that should follow from it, such as a repaint or a tick, has to be
    // asked for by the test.
    decltype (PatternEditor::cursorTrack)& cursorTrack;
    decltype (PatternEditor::cursorLane)& cursorLane;
    // This is the stored member itself, while the forwarder `getCursorSubColumn` runs the grid's
    // own function.
    decltype (PatternEditor::cursorSubColumn)& cursorSubColumn;
    decltype (PatternEditor::firstVisibleTrack)& firstVisibleTrack;
    decltype (PatternEditor::lastPlayRow)& lastPlayRow;
    decltype (PatternEditor::followPlayback)& followPlayback;
    decltype (PatternEditor::cinemaMode)& cinemaMode;
    decltype (PatternEditor::followRestoreMode)& followRestoreMode;
    decltype (PatternEditor::cinemaAnchorRow)& cinemaAnchorRow;
    decltype (PatternEditor::cinemaGlideRequested)& cinemaGlideRequested;
    decltype (PatternEditor::cinemaGliding)& cinemaGliding;
    decltype (PatternEditor::cinemaGlideTarget)& cinemaGlideTarget;
    // Taking the type from the grid with `decltype` keeps these declarations right when a member
    // changes type there; a type spelled by hand could stop binding.
    decltype (PatternEditor::msPerRow)& msPerRow;
    decltype (PatternEditor::playRowFraction)& playRowFraction;
    decltype (PatternEditor::timedPlayRow)& timedPlayRow;
    decltype (PatternEditor::recordQuantize)& recordQuantize;
    decltype (PatternEditor::selectionAnchorRow)& selectionAnchorRow;
    decltype (PatternEditor::selectionAnchorColumn)& selectionAnchorColumn;
    // To compare before and after, copy the value with `auto`; `auto&` would go on following the
    // grid and show the later state on both sides.
    decltype (PatternEditor::clipboard)& clipboard;
    decltype (PatternEditor::clipboardScope)& clipboardScope;
    decltype (PatternEditor::flashRow)& flashRow;
    decltype (PatternEditor::flashTrack)& flashTrack;
    decltype (PatternEditor::flashAlpha)& flashAlpha;
    decltype (PatternEditor::flashWholeRow)& flashWholeRow;
    decltype (PatternEditor::flashFirstSubColumn)& flashFirstSubColumn;
    decltype (PatternEditor::flashLastSubColumn)& flashLastSubColumn;
    decltype (PatternEditor::flashedHeaderTrack)& flashedHeaderTrack;
    decltype (PatternEditor::headerFlashTime)& headerFlashTime;
    decltype (PatternEditor::statusText)& statusText;
    decltype (PatternEditor::statusTime)& statusTime;
    decltype (PatternEditor::statusIsPlain)& statusIsPlain;
    decltype (PatternEditor::statusScope)& statusScope;
    // Even through a const wrapper this member can be changed, because const does not reach
    // through a reference. The non-static forwarders are not const, so they cannot be called on a
    // const wrapper.
    decltype (PatternEditor::heldNoteKeys)& heldNoteKeys;
    decltype (PatternEditor::pendingChord)& pendingChord;
    decltype (PatternEditor::chordRow)& chordRow;
    decltype (PatternEditor::chordTrack)& chordTrack;
    decltype (PatternEditor::chordCells)& chordCells;
    decltype (PatternEditor::heldRecordNotes)& heldRecordNotes;
    decltype (PatternEditor::horizontalBarDragging)& horizontalBarDragging;
    decltype (PatternEditor::headerPressed)& headerPressed;
    decltype (PatternEditor::headerDragging)& headerDragging;
    decltype (PatternEditor::draggedTrack)& draggedTrack;
    decltype (PatternEditor::headerDragX)& headerDragX;
    decltype (PatternEditor::headerGrabOffset)& headerGrabOffset;
    decltype (PatternEditor::dropSlot)& dropSlot;
    decltype (PatternEditor::dragSelectArmed)& dragSelectArmed;
    decltype (PatternEditor::dragSelectThreshold)& dragSelectThreshold;
    decltype (PatternEditor::valueDragActive)& valueDragActive;
    decltype (PatternEditor::horizontalThumbHovered)& horizontalThumbHovered;
    decltype (PatternEditor::dropHoverRow)& dropHoverRow;
    decltype (PatternEditor::dropHoverTrack)& dropHoverTrack;
    decltype (PatternEditor::addTrackHovered)& addTrackHovered;
    decltype (PatternEditor::laneButtonHoverTrack)& laneButtonHoverTrack;
    decltype (PatternEditor::hoverRow)& hoverRow;
    decltype (PatternEditor::hoverTrack)& hoverTrack;
    decltype (PatternEditor::hoverBookmarkRow)& hoverBookmarkRow;
    // Reads whatever the grid stored last, so a wrapper made earlier need not be made again to see
    // newer bounds.
    decltype (PatternEditor::quantizeButtonBounds)& quantizeButtonBounds;
    decltype (PatternEditor::openAlerts)& openAlerts;
    decltype (PatternEditor::openCallOuts)& openCallOuts;
    decltype (PatternEditor::paintCache)& paintCache;
    // Reading this does not prepare anything; `prepareScaledPopupLnf` is forwarded above for a
    // test that needs that step run first.
    decltype (PatternEditor::scaledPopupLnf)& scaledPopupLnf;
    // The instance that the non-static forwarders call. It is a plain reference and owns nothing,
    // and it lets a test that holds only the wrapper get back to the grid's public interface.
    PatternEditor& grid;
};

#undef QUOR_GRID_CALL
#undef QUOR_GRID_STATIC

/** The grid's inside, for a test to set up or look at. */
inline PatternEditorInternals inside (PatternEditor& g) { return PatternEditorInternals (g); }
