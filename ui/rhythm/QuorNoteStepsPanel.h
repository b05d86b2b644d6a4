// The step grid shown in RHYTHM in mode 1: one row of steps per track and lane of the pattern the
// grid shows, a bar page at a time, edited through four lenses. It reads the song and reports every
// edit through its callbacks. Owned by QuorNoteEditor.
#pragma once

#include "model/Song.h"
#include "engine/PlaybackState.h"
#include "ui/look/SharedTick.h"
#include "ui/look/FontSet.h"
#include "ui/look/QuorPicker.h"
#include "ui/look/ValueDragSession.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace quornote
{
//============================================================================== texts
/** The value clamped to 0..255 as two upper-case hexadecimal digits. */
juce::String hexByte (int value);

/** An effect as the grid writes it: letter and two hex digits; empty for effect 0 with parameter 0. */
juce::String effectText (std::uint8_t effect, std::uint8_t parameter);

/** The value readout's text for a cell in a lens: note name, effect text or the volume three ways. */
juce::String stepReadoutText (const core::NoteColumn& cell, int lens);

/** A lane note chip's text: the instrument's name when it has one, the note, and "  ~" when mixed. */
juce::String laneNoteLabel (const core::Song& song, int instrument, int note, bool mixed);

/** The header's one-line hint of a lens; empty for any other value. */
juce::String lensHint (int lens);

/** A bar page tab's label: its first bar, or first and last bar ("3-4") when it holds more. */
juce::String barPageLabel (int page, int stepsPerPage, int stepCount);

/** The 120 notes 0..119 as picker items, the current one marked. */
std::vector<QuorPickerItem> makeStepNoteItems (int current);

//==============================================================================
class QuorNoteStepsPanel : public juce::Component,
                           public juce::TooltipClient,
                           public quornote::TickTimer
{
public:
    struct StepRow
    {
        int track = 0;
        int lane = 0;   // -1 for a band or a folded row
        bool band = false;
        bool folded = false;
        bool singleLane = false;
    };

    struct DrawnRow
    {
        int track = 0;
        int lane = 0;
        int y = 0;
        int height = 0;
        bool band = false;   // also set for folded rows
        bool folded = false;
        bool singleLane = false;
    };

    struct LaneNoteChip
    {
        int track = 0, lane = 0, x = 0, y = 0, width = 0, height = 0;
        juce::Rectangle<int> bounds() const   { return { x, y, width, height }; }
    };

    struct LaneNoteSummary
    {
        int note = 60;
        int instrument = 0;
        bool mixed = false;
        bool hasHits = false;
    };

    QuorNoteStepsPanel();
    ~QuorNoteStepsPanel() override;

    //============================================================================== callbacks (the editor fills them)
    std::function<void()> onInteractionDone;
    std::function<int()> getCursorLane;
    std::function<void (int)> onSelectSlot;
    std::function<bool()> isFollowing;
    // Each edit carries the pattern it was aimed at: the editor writes there while it exists.
    std::function<void (core::PatternId aimed, int track, int lane, int step, core::NoteColumn)> onSetCell;
    std::function<void (core::PatternId aimed, int track, int lane, int note)> onLaneNoteChanged;
    std::function<void (const juce::String&, std::vector<QuorPickerItem>, std::function<void (int)>)> onOpenPicker;
    std::function<void()> onHeightChanged;
    std::function<void()> onLaneFoldsChanged;
    std::function<void (int lens)> onOpenLensLegend;
    std::function<void (core::PatternId aimed, int track, int lane, int step, int effect, int parameter)> onOpenEffectPicker;

    //============================================================================== hit map of the last paint
    std::vector<DrawnRow> drawnRows;
    std::vector<LaneNoteChip> laneNoteChips;

    //============================================================================== lane notes and cleared cells
    std::map<std::pair<int, int>, LaneNoteSummary> laneNoteCache;
    int laneNoteCachePattern = -1;
    std::uint64_t lanesFingerprintSeen = 0;
    std::map<std::tuple<std::uint64_t, int, int, int>, core::NoteColumn> rememberedCells;   // by pattern identity

    //============================================================================== value edits and presses
    ValueDragSession valueEdit;
    int editTrack = -1, editLane = 0, editStep = -1, editLens = 0;
    core::PatternId editPattern;
    core::NoteColumn editCellBefore, liveCell;
    bool pressPending = false, valueDragging = false;
    int pressTrack = -1, pressLane = 0, pressStep = -1;
    core::PatternId pressPattern;   // the pattern shown when the step was pressed
    int pressX = 0, pressY = 0;
    juce::ModifierKeys pressModifiers;

    //============================================================================== header and scroll rectangles
    juce::Rectangle<int> upArrow, downArrow, rowScroller;
    std::vector<juce::Rectangle<int>> pageTabs;
    juce::Rectangle<int> scrollTrack, scrollThumb;
    bool thumbDragging = false;
    int thumbGrabOffset = 0;
    std::array<juce::Rectangle<int>, 4> lensTabs;
    juce::Rectangle<int> legendButton, sequenceNavigator, previousSlot, nextSlot;
    juce::Rectangle<int> readoutArea;   // the value readout of the last paint; empty when none

    //============================================================================== state
    int lens = 0;
    const core::Song* song = nullptr;
    const engine::PlaybackState* playback = nullptr;
    std::function<int()> getCurrentPattern, getCursorTrack, getCurrentInstrument, getCurrentSlot;
    int barPage = 0;
    int firstVisibleRow = 0;
    std::set<int> foldedTracks;
    juce::Rectangle<int> stickyBand;
    int stickyBandTrack = -1;
    juce::Rectangle<int> foldAllButton;
    juce::String toastText;
    juce::uint32 toastStart = 0;   // 0 = no toast
    int toastX = 0, toastY = 0;
    int stepsPerPage = 16;
    int previousStepsPerPage = 0;
    /** Height the editor's layout grants the panel; 0 = none. */
    int fixedHeight = 0;
    int gridX = 0, cellWidth = 0, gridTop = 0;
    int playheadStep = -1;
    juce::uint32 lastPageClick = 0;
    int lastShownSlot = -2, lastPlayingSlot = -2;
    bool lastFollowing = true;
    std::uint64_t lastFingerprint = 0;
    int lastPreferredHeight = -1;
    FontSet fonts;

    /** Millisecond clock of the page-click hold, the toast and the wheel idle time; tests replace it. */
    std::function<juce::uint32()> now;

    //============================================================================== the editor's calls
    void attach (const core::Song* s, const engine::PlaybackState* p, std::function<int()> pattern,
                 std::function<int()> cursorTrack, std::function<int()> instrument, std::function<int()> slot);
    void setFonts (const FontSet& f);
    void restoreLaneFolds (const juce::String& text);
    void setAllLanesFolded (bool folded);
    bool hasMultiLaneTracks() const;
    int getLens() const noexcept   { return lens; }

    //============================================================================== rows and geometry
    std::vector<StepRow> buildRowList() const;
    static int rowHeight (const StepRow& row) noexcept;
    int contentHeight() const;
    int viewportHeight() const;
    int visibleRowCount() const;
    int largestFirstRow() const;
    int preferredHeight() const;
    int rowAtOffset (int offset) const;
    int labelColumnWidth() const noexcept;
    int stepGap (int step) const;
    int cellWidthFor (int width, int steps) const;
    int stepX (int step) const;
    int pageCount() const;
    int pageStart() const noexcept;
    int stepsOnPage() const;
    int linesPerBeat() const;

    //============================================================================== pattern and slots
    int shownPattern() const;
    core::PatternId shownPatternId() const;
    int patternStepCount() const;
    int patternRowCount() const;
    int shownSlot() const;
    int playingSlot() const;
    int playingPattern() const;
    bool following() const;

    //============================================================================== tracks and lanes
    int visibleLaneCount (int track) const;
    bool isTrackFolded (int track) const;
    bool anyTrackFolded() const;
    void toggleTrackFold (int track);
    LaneNoteSummary laneNoteSummary (int track, int lane);
    void setLaneNote (core::PatternId aimed, int track, int lane, int note);
    juce::Colour trackColour (int track) const;
    std::uint64_t lanesFingerprint() const;
    std::uint64_t contentFingerprint() const;

    /** The cell at a step of a track's lane in the shown pattern; the empty cell where none is. */
    core::NoteColumn readCell (int track, int lane, int step) const;

    //============================================================================== gestures
    bool hitTestStep (int x, int y, int& track, int& lane, int& step) const;
    void beginValueEdit (int track, int lane, int step);
    void openStepNotePicker (int track, int lane, int step, const core::NoteColumn& cell);
    void openLaneNotePicker (int track, int lane);
    void clickStep (int track, int lane, int step, juce::ModifierKeys mods);

    /** Hands a cell to onSetCell with the pattern it was aimed at, shown or not; false, writing
        nothing, when the track, lane or step has gone from that pattern. A pattern that has gone
        is handed on too: the editor tells the user nothing was written. */
    bool writeCell (core::PatternId aimed, int track, int lane, int step, const core::NoteColumn& cell);

    //============================================================================== component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;
    /** The tooltip for a point of the panel, from the last paint's hit map. */
    juce::String tooltipAt (juce::Point<int> position);
    void timerCallback() override;
    /** One tick of the timer's work; the timer runs it only while the panel is showing. */
    void tick();
    /** The row scroller's counter: first and last row shown, and the number of rows ("1-8/12"). */
    juce::String rowCounterText() const;

    //============================================================================== drawing
    void paintHeader (juce::Graphics&, juce::Rectangle<int> area);
    void paintFoldAllGlyph (juce::Graphics&, juce::Rectangle<int> button, bool collapse);
    void paintLensTabs (juce::Graphics&, juce::Rectangle<int>& space);
    void paintSequenceNavigator (juce::Graphics&, juce::Rectangle<int>& slot);
    void paintTrackBand (juce::Graphics&, juce::Rectangle<int> r, int track);
    void paintFoldedRow (juce::Graphics&, juce::Rectangle<int> r, int track);
    void paintSingleLaneTrackRow (juce::Graphics&, juce::Rectangle<int> r, int track);
    void paintLaneRow (juce::Graphics&, juce::Rectangle<int> r, int track, int lane);
    void paintStepCell (juce::Graphics&, juce::Rectangle<int> cell, int track, int lane, int step,
                        const LaneNoteSummary& summary, bool beatStart);
    void paintSummaryCell (juce::Graphics&, juce::Rectangle<int> cell, int rowY, int rowH, int track, int step);
    void paintLaneNoteChip (juce::Graphics&, juce::Rectangle<int> slot, int track, int lane);
    void paintLaneCountBadge (juce::Graphics&, juce::Rectangle<int> slot, int track, int lanes);
    void paintFoldMarker (juce::Graphics&, juce::Rectangle<int> slot, int track, bool folded);
    void paintCellBox (juce::Graphics&, juce::Rectangle<int> cell, juce::Colour fill, juce::Colour outline);

private:
    void paintTrackLabelBase (juce::Graphics&, juce::Rectangle<int> r, int track);
    void paintValueReadout (juce::Graphics&);
    void paintToast (juce::Graphics&);
    void showToast (const juce::String& text, int x, int y);
    void clampFirstVisibleRow();
    void commitValueEdit (int start, int end);
    int editValueOf (const core::NoteColumn& cell, int editLensValue) const;
    /** The cell with the edit lens's field set to the value, clamped to that field's range. */
    core::NoteColumn withEditValue (core::NoteColumn cell, int value) const;
    bool isEditable (const core::NoteColumn& cell) const;
    juce::String trackName (int track) const;
    juce::Font font (juce::Typeface::Ptr face, float height) const;

    JUCE_DECLARE_NON_COPYABLE (QuorNoteStepsPanel)
};
} // namespace quornote
