// The grid's state rules: construction, the cursor, undo and redo, the settings the editor pushes,
// status messages, flashes and the popup looks.
#include "ui/pattern/PatternEditor.h"

#include "ui/pattern/GridCellEdits.h"

#include "core/ActiveInstrument.h"
#include "edits/EditDoor.h"
#include "engine/PlaybackState.h"

PatternEditor::PatternEditor (const core::Song& s, const engine::PlaybackState& t, commands::EditDoor& editDoor,
                              core::ActiveInstrument& current)
    : song (s), transport (t), door (editDoor), activeInstrument (current),
      gridFont (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain)
{
    setWantsKeyboardFocus (true);
    setOpaque (true);
    // The lambda is run when the cache wants a scroll position, so it reads the view as it is
    // then, not as it was during construction. It captures this and so must not be called after
    // the editor is gone.
    paintCache.installScrollPicture (*this, [this] { return getScrollView(); });
    wireHeaderBar();
    setPollsAtRest (true);
    // An interval of 16 ms gives roughly 60 ticks a second.
    startTimer (16);
}

PatternEditor::~PatternEditor()
{
    // Ticks stop first, so none can reach the editor while its windows are being taken down.
    stopTimer();

    // A fallback window must not outlive the look it borrows; an answer that comes later finds no grid.
    for (auto& alert : openAlerts)
        delete alert.getComponent();
    // An entry reads as null once its bubble has closed by itself, hence the check. Unlike the
    // alerts above, a bubble is only told to leave its modal state and is not deleted here.
    for (auto& box : openCallOuts)
        if (box != nullptr)
            box->exitModalState (0);   // the bubble belongs to its launcher, which deletes it after this
}

//==============================================================================
const core::Pattern* PatternEditor::getCurrentPattern() const noexcept
{
    // The pointer leads into the song's own pattern list and is null for an invalid index. Fetch
    // it again after an edit instead of keeping it, since adding or removing patterns can move the
    // elements.
    return song.isValidPattern (patternIndex) ? &song.patterns[(size_t) patternIndex] : nullptr;
}

bool PatternEditor::hasCurrentPattern() const noexcept
{
    return song.isValidPattern (patternIndex);
}

// Counts the rows that play, which is a different figure from the stored rows given by
// getNumRows(). Without a valid pattern it is 0, so callers that compute rows - 1 must cope with
// -1.
int PatternEditor::getCurrentRowCount() const noexcept
{
    const auto* pattern = getCurrentPattern();
    return pattern != nullptr ? pattern->getPlayLength() : 0;
}

bool PatternEditor::isPlaying() const noexcept
{
    // Relaxed order is enough because only the flag itself is read; a true result says nothing
    // about whether other transport data is up to date.
    return transport.playing.load (std::memory_order_relaxed);
}

std::uint32_t PatternEditor::stampNow() const
{
    const auto ms = millisecondClock();
    return ms == 0 ? 1u : ms;   // 0 means "no stamp"
}

// The result is at least 1, even for an invalid track, so "count - 1" stays a usable upper limit
// for the cursor lane. A track showing 3 columns but owning 2 yields 2.
int PatternEditor::getVisibleLaneCount (int track) const noexcept
{
    if (! song.isValidTrack (track))
        return 1;
    const auto& t = song.tracks[(size_t) track];
    return juce::jmax (1, juce::jmin ((int) t.visibleColumns, (int) t.noteColumns));
}

int PatternEditor::getSubColumnCount (int track) const noexcept
{
    if (song.isValidTrack (track) && song.tracks[(size_t) track].foldState == foldEffects)
        return 5;
    return 11;
}

// The lane counts within the track and is turned into a song-wide column: lane 1 of a track whose
// first column is 6 reads column 7. Nothing is range-checked here, so row, track and lane must
// already be valid.
const core::NoteColumn& PatternEditor::getCellAt (const core::Pattern& pattern, int row, int track, int lane) const
{
    return pattern.getCell (row, song.getFirstColumnOfTrack (track) + lane);
}

int PatternEditor::getCursorColumn() const noexcept
{
    return song.getFirstColumnOfTrack (cursorTrack) + cursorLane;
}

//==============================================================================
int PatternEditor::getCurrentInstrument() const noexcept
{
    return activeInstrument.getActiveInstrumentNumber();
}

// Takes the one-based number found in cells, while the active instrument and the callback use a
// zero-based index: number 5 becomes index 4. Zero or less means the cell names no instrument and
// leaves the choice alone. Repeating the current number does not fire the callback.
void PatternEditor::setCurrentInstrumentNumber (int number)
{
    if (number <= 0 || number == getCurrentInstrument())
        return;
    activeInstrument.setActiveInstrument (number - 1);
    if (onInstrumentChanged)
        onInstrumentChanged (number - 1);
}

void PatternEditor::selectInstrumentUnderCursor()
{
    const auto* pattern = getCurrentPattern();
    // The row is checked against the stored rows rather than the play length, because the stored
    // row list is indexed directly below.
    if (pattern == nullptr || cursorRow < 0 || cursorRow >= pattern->getNumRows() || ! song.isValidTrack (cursorTrack))
        return;

    const int column = getCursorColumn();
    const auto& row = pattern->rows[(size_t) cursorRow];
    if (column < 0 || column >= (int) row.size())
        return;

    const int instrument = row[(size_t) column].instrument;
    setCurrentInstrumentNumber (instrument);
}

void PatternEditor::clampCursor()
{
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr)
        return;

    const int rows = getCurrentRowCount();
    const int tracks = (int) song.tracks.size();
    // With no rows, rows - 1 is -1; taking the minimum first and the maximum last still lands on
    // 0. The same order covers a song without tracks.
    cursorRow = juce::jmax (0, juce::jmin (cursorRow, rows - 1));
    cursorTrack = juce::jmax (0, juce::jmin (cursorTrack, tracks - 1));
    // Must follow the track clamp, since the allowed lanes and sub-columns depend on which track
    // the cursor ended up in.
    keepCursorInShownColumns();

    // An anchor left behind by a shrunk pattern or a removed track would make every block
    // operation reach outside the song.
    if (hasSelection())
    {
        // The anchor may lie anywhere in the stored rows, even past the play length that limits
        // the cursor.
        const int storedRows = pattern->getNumRows();
        const int columns = song.getTotalNoteColumns();
        if (storedRows <= 0 || columns <= 0)
        {
            clearSelectionAnchor();
        }
        else
        {
            selectionAnchorRow = juce::jlimit (0, storedRows - 1, selectionAnchorRow);
            selectionAnchorColumn = juce::jlimit (0, columns - 1, selectionAnchorColumn);
        }
    }
}

void PatternEditor::keepCursorInShownColumns() noexcept
{
    cursorLane = juce::jlimit (0, getVisibleLaneCount (cursorTrack) - 1, cursorLane);
    // Folding a track from 11 sub-columns to 5 moves a cursor at sub-column 8 back to 4, the last
    // one still shown.
    cursorSubColumn = juce::jlimit (0, getSubColumnCount (cursorTrack) - 1, cursorSubColumn);
}

void PatternEditor::setPatternIndex (int index)
{
    // The index is stored unchecked; an invalid one makes getCurrentPattern() return null, and
    // clampCursor() then leaves the cursor as it was.
    patternIndex = index;
    topRow = 0;
    clampCursor();
    scrollToCursor();
    repaint();
}

// Resolves an id to the pattern's present index, which may have changed since the id was taken. A
// negative result has already been reported to the user, so the caller only has to stop.
// findPatternById() is the silent counterpart.
int PatternEditor::findAimedPattern (core::PatternId aimed)
{
    const int pattern = song.findPattern (aimed);
    if (pattern < 0)
        showStatus ("That pattern is gone - nothing was written");
    return pattern;
}

const core::Pattern* PatternEditor::findPatternById (core::PatternId aimed) const noexcept
{
    const int pattern = song.findPattern (aimed);
    return pattern >= 0 ? &song.patterns[(size_t) pattern] : nullptr;
}

void PatternEditor::notifySongEdited()
{
    // The door has handed the edit to the audio thread and the host; the editor updates its views.
    if (onSongEdited)
        onSongEdited();
}

void PatternEditor::deliverMessage (const juce::String& text)
{
    if (showToast)
        showToast (text);
    else
        showStatus (text);
}

void PatternEditor::undo() { stepHistory (false); }
void PatternEditor::redo() { stepHistory (true); }

void PatternEditor::stepHistory (bool forward)
{
    // Runs before the history moves, and also when there turns out to be nothing to step to.
    if (onBeforeUndoRedo)
        onBeforeUndoRedo();

    const auto step = forward ? door.redo() : door.undo();
    if (! step.taken)
    {
        deliverMessage (forward ? "Nothing to redo" : "Nothing to undo");
        return;
    }

    const auto name = juce::String::fromUTF8 (step.name.c_str());
    // The restored song may have fewer rows or tracks, so the cursor is brought back inside it
    // before any callback can use it.
    clampCursor();
    if (onUndoLocus)
        onUndoLocus (step.locus);
    if (name.isEmpty())
        deliverMessage (forward ? "Redo" : "Undo");
    else
        deliverMessage ((forward ? "Redid: " : "Undid: ") + name);

    notifySongEdited();
    if (onStructureRestored)
        onStructureRestored();
    repaint();
}

//==============================================================================
void PatternEditor::setChordNames (int style)
{
    if (style == chordNames)
        return;
    chordNames = style;
    repaint();
}

void PatternEditor::setEditStep (int step)           { editStep = juce::jlimit (0, 16, step); }
void PatternEditor::setPageMode (int mode)           { pageMode = juce::jlimit (0, 5, mode); }
void PatternEditor::setInsertScope (int scope)       { insertScope = juce::jlimit (0, 2, scope); }
void PatternEditor::setOnSongEdited (std::function<void()> callback) { onSongEdited = std::move (callback); }

void PatternEditor::setRecordQuantize (int lines)
{
    // An unsupported value falls back to 1 instead of the nearest choice: 3 becomes 1, not 2 or 4.
    recordQuantize = (lines == 1 || lines == 2 || lines == 4 || lines == 8) ? lines : 1;
    repaint();
}

void PatternEditor::enableEmptyCellCache()
{
    emptyCellCacheEnabled = true;
    repaint();
}

void PatternEditor::refreshAfterSongChange()
{
    clampCursor();
    firstVisibleTrack = juce::jlimit (0, getMaxFirstVisibleTrack(), firstVisibleTrack);

    // At least one row is assumed, so the upper limits below never drop under 0 when there is no
    // pattern.
    const int rows = hasCurrentPattern() ? juce::jmax (1, getCurrentRowCount()) : 1;
    cinemaAnchorRow = juce::jlimit (0, rows - 1, cinemaAnchorRow);
    cinemaGlideTarget = juce::jlimit (0, rows - 1, cinemaGlideTarget);
    // With 64 rows and 20 visible, the top row can be at most 44; a pattern shorter than the view
    // is pinned to 0.
    topRow = juce::jlimit (0, juce::jmax (0, rows - getVisibleRowCount()), topRow);
    scrollToCursor();
    repaint();
}

//==============================================================================
void PatternEditor::repaintStatusStrip()  { repaint (0, getHeight() - statusHeight, getWidth(), statusHeight); }
void PatternEditor::repaintHeaderStrip()  { repaint (0, 0, getWidth(), headerHeight); }

void PatternEditor::repaintGridBody()
{
    repaint (getRowsArea());
}

void PatternEditor::scrollGridBody()
{
    // The horizontal bar and the status strip below the rows stay as they are.
    const int top = getGridTop();
    const int bottom = needsHorizontalBar() ? getHorizontalBarBounds().getY() : getHeight() - statusHeight;
    // The cache is asked to shift the picture it already has; when it declines, the whole body is
    // painted again. The height is held at 0 or more for a window too small to show rows.
    if (! paintCache.scrolled ({ 0, top, getWidth(), juce::jmax (0, bottom - top) }))
        repaintGridBody();
}

void PatternEditor::repaintRowBand (int row)
{
    repaint (0, getGridTop() + rowHeight * (row - getFirstVisibleRow()), getWidth(), rowHeight);
}

void PatternEditor::showStatus (const juce::String& text)
{
    statusText = text;
    statusIsPlain = true;
    statusTime = stampNow();
    repaintStatusStrip();
    wakeTick();
}

void PatternEditor::showClipboardStatus (const juce::String& text, int scope, ClipboardExtent extent)
{
    statusText = text;
    statusScope = scope;
    statusExtent = extent;
    statusIsPlain = false;
    statusTime = stampNow();
    repaintStatusStrip();
    wakeTick();
}

// The clipboard wording is put together on each call from the stored scope and extent, so only a
// plain message is returned exactly as it was set. A zero stamp means there is no message.
juce::String PatternEditor::getStatusMessage() const
{
    if (statusTime == 0)
        return {};
    return statusIsPlain ? statusText : statusText + ": " + clipboardStatusWord (statusScope, statusExtent);
}

void PatternEditor::flashTrackHeader (int track)
{
    flashedHeaderTrack = track;
    headerFlashTime = stampNow();
    repaintHeaderStrip();
    wakeTick();
}

// Resets the flash to a single cell at full strength. A caller wanting a whole row or a span of
// sub-columns must set those fields after this call, because it clears them.
void PatternEditor::setFlash (int row, int track, int lane)
{
    flashRow = row;
    flashTrack = track;
    flashLane = lane;
    flashAlpha = 1.0f;
    flashWholeRow = false;
    flashFirstSubColumn = -1;
    flashLastSubColumn = -1;
    wakeTick();
}

void PatternEditor::dropSelection()
{
    if (! hasSelection())
        return;
    clearSelectionAnchor();
    repaint();
}

void PatternEditor::advanceByEditStep()
{
    clearSelectionAnchor();
    cursorRow = gridedits::rowAfterEditStep (getCurrentRowCount(), cursorRow, editStep);
    scrollToCursor();
    repaint();
}

//==============================================================================

//==============================================================================
namespace
{
// Text never shrinks below its base size: a scale of 0.5 counts as 1, and anything above the given
// top counts as the top.
float clampedScale (float scale, float top) { return juce::jlimit (1.0f, top, scale); }
} // namespace

// The cap of 1.5 keeps menu text between 16 and 24 units high.
juce::Font PatternEditor::ScaledPopupLnf::getPopupMenuFont()        { return getUiFont().withHeight (16.0f * clampedScale (scale, 1.5f)); }
juce::Font PatternEditor::ScaledPopupLnf::getAlertWindowTitleFont() { return getUiFont().withHeight (17.0f * clampedScale (scale, 1.5f)).boldened(); }
juce::Font PatternEditor::ScaledPopupLnf::getAlertWindowMessageFont() { return getUiFont().withHeight (15.0f * clampedScale (scale, 1.5f)); }
juce::Font PatternEditor::ScaledPopupLnf::getAlertWindowFont()      { return getUiFont().withHeight (15.0f * clampedScale (scale, 1.5f)); }
// This look may grow up to three times, from 13.6 to 40.8 units.
juce::Font PatternEditor::CompactPopupLnf::getPopupMenuFont()       { return getUiFont().withHeight (13.6f * clampedScale (scale, 3.0f)); }

namespace
{
/** Menus and windows follow the zoom and the theme in force at the moment they open. */
template <typename Lnf>
Lnf& preparePopupLnf (Lnf& popup, juce::Component& owner)
{
    popup.scale = juce::Component::getApproximateScaleFactorForComponent (&owner);
    // If the owner uses another kind of look, the cast gives null and the popup keeps the theme it
    // already had.
    if (auto* quor = dynamic_cast<quornote::QuorLookAndFeel*> (&owner.getLookAndFeel()))
        popup.setTheme (quor->getTheme());   // copies the theme and publishes its colours
    return popup;
}
} // namespace

// Call this each time a popup opens, as scale and theme are refreshed only here. The returned look
// is a member shared by every popup that uses it, so it must outlive them.
PatternEditor::ScaledPopupLnf& PatternEditor::prepareScaledPopupLnf()   { return preparePopupLnf (scaledPopupLnf, *this); }
PatternEditor::CompactPopupLnf& PatternEditor::prepareCompactPopupLnf() { return preparePopupLnf (compactPopupLnf, *this); }
