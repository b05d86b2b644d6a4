// The grid's block operations: the selection block, the clipboard with its four scopes, clearing,
// block volumes and effects, row insertion and deletion, interpolation, transposition and Go To Line.
#include "ui/pattern/PatternEditor.h"
#include "ui/pattern/PatternDialogs.h"

#include "edits/PatternCommands.h"
#include "edits/EditDoor.h"

#include <cmath>
#include <limits>

namespace
{
/** Resets the bytes a scope owns: 1 note and instrument, 2 volume, 3 both effect pairs, 0 the whole cell. */
void resetScope (core::NoteColumn& cell, int scope)
{
    switch (scope)
    {
        case 1: cell.note = core::NoteColumn::emptyNote; cell.instrument = 0; break;
        case 2: cell.volume = core::NoteColumn::noVolume; break;
        case 3: cell.effect = cell.param = cell.effect2 = cell.param2 = 0; break;
        default: cell = core::NoteColumn(); break;
    }
}

/** Takes the bytes a scope owns from the source. */
void takeScope (core::NoteColumn& target, const core::NoteColumn& source, int scope)
{
    switch (scope)
    {
        case 1: target.note = source.note; target.instrument = source.instrument; break;
        case 2: target.volume = source.volume; break;
        case 3: target.effect = source.effect; target.param = source.param;
                target.effect2 = source.effect2; target.param2 = source.param2; break;
        default: target = source; break;
    }
}
} // namespace

// Skips white space, reads an optional sign and digits, and stops at the first other character:
// "12x" gives 12, and text with no digits gives 0. Values too large for long long stay at the
// maximum instead of overflowing, so the caller can clamp the result.
long long parseDecimalSaturating (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    constexpr long long top = std::numeric_limits<long long>::max();
    long long value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        const int digit = (int) (p.getAndAdvance() - '0');
        // The limit is tested before multiplying, as signed overflow is undefined. Once the top
        // value is reached the test keeps succeeding, so further digits change nothing.
        value = value > (top - digit) / 10 ? top : value * 10 + digit;
    }
    return negative ? -value : value;
}

//============================================================================== Blocks
int PatternEditor::getCursorScopeGroup() const noexcept
{
    // Maps the cursor's sub-column to a clipboard scope: 0 to 2 is the note group, 3 and 4 volume,
    // the rest effects. setScopeFlash and pasteAlignedToScope use the same boundaries and must
    // change with it.
    return cursorSubColumn <= 2 ? 1 : cursorSubColumn <= 4 ? 2 : 3;
}

// Turns the selection, or the cursor's cell when there is none, into an ordered block with
// inclusive ends, clipped to the pattern. A position past the end isn't moved back but yields a
// last index below the first: row 70 in 64 rows gives 70 to 63, which the methods using the block
// must handle as empty.
PatternEditor::Block PatternEditor::getClippedBlock (core::PatternId aimed) const
{
    Block block;
    const auto* pattern = findPatternById (aimed);
    if (pattern == nullptr)
        return block;

    const int cursorColumn = getCursorColumn();
    const int anchorRow = hasSelection() ? selectionAnchorRow : cursorRow;
    const int anchorColumn = hasSelection() ? selectionAnchorColumn : cursorColumn;
    const int columns = juce::jmin (song.getTotalNoteColumns(), pattern->getNumColumns());

    block.firstRow = juce::jmax (0, juce::jmin (anchorRow, cursorRow));
    block.lastRow = juce::jmin (pattern->getNumRows() - 1, juce::jmax (anchorRow, cursorRow));
    block.firstColumn = juce::jmax (0, juce::jmin (anchorColumn, cursorColumn));
    block.lastColumn = juce::jmin (columns - 1, juce::jmax (anchorColumn, cursorColumn));
    return block;
}

// Chooses what a dialog's result is written to. A selection takes precedence over the given row
// and track; without one, the single cell at that row and track is used, in the lane the cursor is
// in now. A place that no longer exists gives a default block, which callers treat as nothing to
// do.
PatternEditor::Block PatternEditor::getTargetBlock (core::PatternId aimed, int row, int track) const
{
    if (hasSelection())
        return getClippedBlock (aimed);

    Block block;
    const auto* pattern = findPatternById (aimed);
    // The row, track and lane were fixed when a menu or picker opened; they may be gone by now.
    if (pattern == nullptr || ! song.isValidTrack (track) || row < 0 || row >= pattern->getNumRows()
        || cursorLane < 0 || cursorLane >= song.tracks[(size_t) track].noteColumns)
        return block;

    const int column = song.getFirstColumnOfTrack (track) + cursorLane;
    if (column >= juce::jmin (song.getTotalNoteColumns(), pattern->getNumColumns()))
        return block;

    block.firstRow = block.lastRow = row;
    block.firstColumn = block.lastColumn = column;
    return block;
}

ClipboardExtent PatternEditor::extentOf (core::PatternId aimed, const Block& block) const
{
    const auto* pattern = findPatternById (aimed);
    if (pattern == nullptr)
        return ClipboardExtent::block;

    std::vector<TrackColumns> tracks;
    for (int t = 0; t < (int) song.tracks.size(); ++t)
        tracks.push_back ({ song.getFirstColumnOfTrack (t), getVisibleLaneCount (t) });
    const int rows = juce::jmin (pattern->getPlayLength(), pattern->getNumRows());
    return clipboardExtentOf (block.firstRow, block.lastRow, block.firstColumn, block.lastColumn, rows, tracks);
}

// Copies the block's cells out, so callers can change them and hand them to commitBlock without
// touching the song. The block must already be clipped to the pattern, since rows and columns are
// indexed without checks here.
std::vector<core::PatternRow> PatternEditor::readBlock (core::PatternId aimed, const Block& block) const
{
    std::vector<core::PatternRow> cells;
    const auto* pattern = findPatternById (aimed);
    if (pattern == nullptr || block.isEmpty())
        return cells;

    for (int r = block.firstRow; r <= block.lastRow; ++r)
    {
        const auto& row = pattern->rows[(size_t) r];
        cells.emplace_back (row.begin() + block.firstColumn, row.begin() + block.lastColumn + 1);
    }
    return cells;
}

// Looks up the pattern's index when the command is built and returns null for an empty block or a
// deleted pattern, which performEdit reports as no edit.
std::unique_ptr<commands::Command> PatternEditor::makeBlockEdit (core::Song& edited, core::PatternId aimed, const Block& block,
                                                                 std::vector<core::PatternRow> cells, const std::string& name)
{
    const int pattern = song.findPattern (aimed);
    if (block.isEmpty() || pattern < 0)
        return {};
    return std::make_unique<commands::RangeEditCommand> (edited, pattern, block.firstRow, block.firstColumn, block.lastRow,
                                                         block.lastColumn, std::move (cells), name);
}

void PatternEditor::commitBlock (core::PatternId aimed, const Block& block, std::vector<core::PatternRow> cells,
                                 const std::string& name)
{
    // The builder moves the cells out of the captured vector, so it can be run just once.
    performEdit ([&] (core::Song& edited) { return makeBlockEdit (edited, aimed, block, std::move (cells), name); });
}

// Runs a builder through the edit door and tells whether it produced a command. The song-edited
// notice is sent just when it did. The flag is a local captured by reference, so the builder has
// to run before performBuilt returns.
bool PatternEditor::performEdit (const std::function<std::unique_ptr<commands::Command> (core::Song&)>& build)
{
    bool built = false;
    door.performBuilt ([&] (core::Song& edited)
    {
        auto edit = build (edited);
        built = edit != nullptr;
        return edit;
    });
    if (! built)
        return false;
    notifySongEdited();
    return true;
}

// Marks the sub-columns a scope covers for flashing: scope 2 flashes 3 to 4 and scope 3 flashes 5
// to 10. Scope 0 uses -1 for both ends, as it has no sub-range of its own.
void PatternEditor::setScopeFlash (int row, int track, int scope)
{
    static constexpr int firstSub[4] = { -1, 0, 3, 5 };
    static constexpr int lastSub[4] = { -1, 2, 4, 10 };
    const int s = juce::jlimit (0, 3, scope);

    flashRow = row;
    flashTrack = track;
    flashAlpha = 1.0f;
    flashWholeRow = false;
    flashFirstSubColumn = firstSub[s];
    flashLastSubColumn = lastSub[s];
    wakeTick();
}

// Undoes the sum of a track's first column and a lane by walking the track widths. With widths 1
// and 3, column 2 passes the first track and becomes track 1, lane 1. A column past the end falls
// on the last lane of the last track.
void PatternEditor::columnToTrackLane (int column, int& track, int& lane) const noexcept
{
    int first = 0;
    for (int t = 0; t < (int) song.tracks.size(); ++t)
    {
        const int width = juce::jmax ((int) song.tracks[(size_t) t].noteColumns, 1);
        if (column >= first && column < first + width)
        {
            track = t;
            lane = column - first;
            return;
        }
        first += width;
    }
    track = juce::jmax (0, (int) song.tracks.size() - 1);
    lane = song.tracks.empty() ? 0 : juce::jmax (0, (int) song.tracks.back().noteColumns - 1);
}

//============================================================================== Value picker over a cell
juce::Rectangle<int> PatternEditor::getCellAnchorRect (int row, int track, bool oneLane) const
{
    const int width = oneLane ? getLaneUnitWidth (track) : getTrackWidth (track);
    // Rows are placed relative to the first visible one: row 20 with row 15 on top lies five row
    // heights below the grid's top. The x position is the track's left edge even when the width is
    // one lane.
    return { getTrackX (track), getGridTop() + (row - getFirstVisibleRow()) * rowHeight, width, rowHeight };
}

bool PatternEditor::requestCellValuePicker (PickerKind kind, const juce::String& title, const juce::String& subtitle, int value,
                                            int minimum, int maximum, int defaultValue, int row, int track,
                                            std::function<void (int)> onCommit)
{
    if (! requestValuePicker)
        return false;

    ValuePickerSpec spec;
    spec.setKind (kind);
    spec.title = title;
    spec.subtitle = subtitle;
    spec.value = value;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.defaultValue = defaultValue;
    spec.onCommit = std::move (onCommit);
    spec.offerClear = false;
    spec.anchor = getCellAnchorRect (row, track, false);
    return requestValuePicker (spec);
}

//============================================================================== Copy, cut, paste, clear
void PatternEditor::copySelectionWithScope (core::PatternId aimed, int scope)
{
    const auto block = getClippedBlock (aimed);
    if (block.isEmpty())
        return;

    // Whole cells are stored whatever the scope, and the scope is applied on pasting. That is what
    // lets pasteWithScope take the volumes from a note-only copy later.
    clipboard = readBlock (aimed, block);
    clipboardScope = juce::jlimit (0, 3, scope);
    setScopeFlash (cursorRow, cursorTrack, clipboardScope);
    repaint();
    showClipboardStatus ("Copied", clipboardScope, extentOf (aimed, block));
}

void PatternEditor::cutSelection (core::PatternId aimed)
{
    const auto block = getClippedBlock (aimed);
    if (block.isEmpty())
        return;

    // Copying comes first, because the write below wipes the cells the clipboard needs.
    copySelectionWithScope (aimed, 0);
    commitBlock (aimed, block, std::vector<core::PatternRow> ((size_t) (block.lastRow - block.firstRow + 1),
                                                       core::PatternRow ((size_t) (block.lastColumn - block.firstColumn + 1))),
                 "Cut");
    clearSelectionAnchor();
    repaint();
    showClipboardStatus ("Cut", 0, extentOf (aimed, block));
}

// A scope of 0 or less is handed to the whole-cell cut. Otherwise the cells are copied first, then
// the scope's bytes are reset and the rest written back as they were; here the selection stays.
void PatternEditor::cutSelectionWithScope (core::PatternId aimed, int scope)
{
    if (scope <= 0)
    {
        cutSelection (aimed);
        return;
    }

    const auto block = getClippedBlock (aimed);
    if (block.isEmpty())
        return;

    copySelectionWithScope (aimed, scope);
    auto cells = readBlock (aimed, block);
    for (auto& row : cells)
        for (auto& cell : row)
            resetScope (cell, scope);
    commitBlock (aimed, block, std::move (cells), "Cut");
    repaint();
    showClipboardStatus ("Cut", scope, extentOf (aimed, block));
}

// Merges the clipboard into the pattern at the cursor, cut off at the play length and the last
// column, then moves the cursor to the last pasted cell. With the cursor on row 60 of 64 played
// rows, an eight-row clipboard pastes four.
void PatternEditor::pasteAtCursor (core::PatternId aimed)
{
    const auto* pattern = findPatternById (aimed);
    if (pattern == nullptr)
        return;
    if (clipboard.empty())
    {
        showStatus ("Nothing to paste");
        return;
    }

    const int playRows = juce::jmin (pattern->getPlayLength(), pattern->getNumRows());
    const int cellsPerRow = juce::jmin (song.getTotalNoteColumns(), pattern->getNumColumns());
    const int firstColumn = getCursorColumn();
    const int rows = juce::jmin (playRows - cursorRow, (int) clipboard.size());
    const int columns = juce::jmin (cellsPerRow - firstColumn, (int) clipboard.front().size());
    if (rows <= 0 || columns <= 0 || cursorRow < 0)
        return;

    Block block { cursorRow, cursorRow + rows - 1, firstColumn, firstColumn + columns - 1 };
    // The existing cells are the base, so bytes outside the scope survive: a volume paste keeps
    // the notes underneath.
    auto cells = readBlock (aimed, block);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            takeScope (cells[(size_t) r][(size_t) c], clipboard[(size_t) r][(size_t) c], clipboardScope);
    commitBlock (aimed, block, std::move (cells), "Paste");

    cursorRow = block.lastRow;
    columnToTrackLane (block.lastColumn, cursorTrack, cursorLane);
    keepCursorInShownColumns();
    scrollToCursor();
    repaint();
    showClipboardStatus ("Pasted", clipboardScope, extentOf (aimed, block));
}

void PatternEditor::pasteWithScope (core::PatternId aimed, int scope)
{
    if (clipboard.empty() || findPatternById (aimed) == nullptr)
        return;

    setScopeFlash (cursorRow, cursorTrack, scope);
    // pasteAtCursor reads its scope from the member, so the member is replaced for this one call
    // and then put back. A later plain paste still uses the scope of the copy.
    const int previous = clipboardScope;
    clipboardScope = juce::jlimit (0, 3, scope);
    pasteAtCursor (aimed);
    clipboardScope = previous;
}

void PatternEditor::pasteAlignedToScope()
{
    if (clipboard.empty() || ! hasCurrentPattern())
        return;

    // Moves the cursor to the first sub-column of the copied group when it is in another: 0 for
    // notes, 3 for volume, 5 for effects. Whole-cell copies leave it in place.
    if (clipboardScope != 0 && getCursorScopeGroup() != clipboardScope)
        cursorSubColumn = clipboardScope == 1 ? 0 : clipboardScope == 2 ? 3 : 5;
    setScopeFlash (cursorRow, cursorTrack, clipboardScope);
    pasteAtCursor();
}

// Resets one scope's bytes across the block and writes the rest back unchanged. The selection and
// the clipboard are kept.
void PatternEditor::clearSelection (core::PatternId aimed, int scope)
{
    const auto block = getClippedBlock (aimed);
    if (block.isEmpty())
        return;

    auto cells = readBlock (aimed, block);
    for (auto& row : cells)
        for (auto& cell : row)
            resetScope (cell, scope);
    commitBlock (aimed, block, std::move (cells), "Clear");
    setScopeFlash (cursorRow, cursorTrack, scope);
    repaint();
    showClipboardStatus ("Cleared", scope, extentOf (aimed, block));
}

//============================================================================== Volumes and effects of a block
void PatternEditor::setBlockVolume (core::PatternId aimed, int volume, int row, int track)
{
    const auto block = getTargetBlock (aimed, row, track);
    if (block.isEmpty())
        return;

    auto cells = readBlock (aimed, block);
    for (auto& r : cells)
        for (auto& cell : r)
            cell.volume = (std::uint8_t) (volume == core::NoteColumn::noVolume ? volume : juce::jlimit (0, 127, volume));
    commitBlock (aimed, block, std::move (cells), "Set volume");
    repaint();
}

void PatternEditor::applyPickedEffect (core::PatternId aimed, int code, int parameter, int row, int track)
{
    const auto picked = readPickedEffect (code, parameter);
    applyEffect (aimed, picked.code, picked.param, row, track);
}

// Writes the code and parameter into the first effect pair of the target cells and leaves the
// second pair alone. Both are narrowed to a byte without a check, so callers must pass 0 to 255; a
// code and parameter of 0 clear the effect.
void PatternEditor::applyEffect (core::PatternId aimed, int code, int parameter, int row, int track)
{
    const auto block = getTargetBlock (aimed, row, track);
    if (block.isEmpty())
        return;

    auto cells = readBlock (aimed, block);
    for (auto& r : cells)
        for (auto& cell : r)
        {
            cell.effect = (std::uint8_t) code;
            cell.param = (std::uint8_t) parameter;
        }
    commitBlock (aimed, block, std::move (cells), "Set effect");
    repaint();
}

//============================================================================== Rows
void PatternEditor::getInsertScopeColumns (core::PatternId aimed, int& first, int& last) const
{
    const auto* pattern = findPatternById (aimed);
    const int cellsPerRow = pattern == nullptr ? 0 : juce::jmin (song.getTotalNoteColumns(), pattern->getNumColumns());

    // A selection sets the columns regardless of insertScope. Otherwise scope 0 takes the cursor's
    // column, 2 the full row and any other value the cursor's track.
    if (hasSelection())
    {
        first = juce::jmin (selectionAnchorColumn, getCursorColumn());
        last = juce::jmax (selectionAnchorColumn, getCursorColumn());
    }
    else if (insertScope == 0)
    {
        first = last = getCursorColumn();
    }
    else if (insertScope == 2)
    {
        first = 0;
        last = cellsPerRow - 1;
    }
    else
    {
        const int track = juce::jlimit (0, juce::jmax (0, (int) song.tracks.size() - 1), cursorTrack);
        first = song.getFirstColumnOfTrack (track);
        last = first + (song.tracks.empty() ? 1 : juce::jmax ((int) song.tracks[(size_t) track].noteColumns, 1)) - 1;
    }

    // With no columns at all this still yields 0 to 0, so a caller has to rule that case out
    // first, as shiftRowsAtCursor does.
    first = juce::jlimit (0, juce::jmax (0, cellsPerRow - 1), first);
    last = juce::jlimit (first, juce::jmax (first, cellsPerRow - 1), last);
}

namespace
{
/** Shifts the rows from the cursor down (insert) or up (delete) within the play length. */
void shiftRows (std::vector<core::PatternRow>& cells, bool insert)
{
    const size_t width = cells.empty() ? 0 : cells.front().size();
    if (insert)
    {
        // Adding a blank row in front and dropping the last keeps the count equal to the block's
        // height; what the last row held is pushed out. Both branches need at least one row to be
        // there, which shiftRowsAtCursor ensures before calling.
        cells.insert (cells.begin(), core::PatternRow (width));
        cells.pop_back();
    }
    else
    {
        cells.erase (cells.begin());
        cells.emplace_back (width);
    }
}
} // namespace

// Shifts from the cursor's row to the end of the play length, in the columns chosen by
// getInsertScopeColumns; stored rows beyond that stay put. A selection affects the columns, while
// the starting row remains the cursor's.
void PatternEditor::shiftRowsAtCursor (core::PatternId aimed, bool insert)
{
    const auto* pattern = findPatternById (aimed);
    if (pattern == nullptr)
        return;

    const int length = juce::jmin (pattern->getPlayLength(), pattern->getNumRows());
    const int cellsPerRow = juce::jmin (song.getTotalNoteColumns(), pattern->getNumColumns());
    if (cursorRow < 0 || cursorRow >= length || cellsPerRow <= 0)
        return;

    Block block { cursorRow, length - 1, 0, -1 };
    getInsertScopeColumns (aimed, block.firstColumn, block.lastColumn);
    auto cells = readBlock (aimed, block);
    shiftRows (cells, insert);
    commitBlock (aimed, block, std::move (cells), insert ? "Insert row" : "Delete row");
    clearSelectionAnchor();
    repaint();
}

void PatternEditor::interpolateSelection (core::PatternId aimed)
{
    if (findPatternById (aimed) == nullptr)
        return;
    if (! hasSelection() || std::abs (cursorRow - selectionAnchorRow) < 2)
    {
        showStatus ("Select 3+ rows to interpolate");
        return;
    }

    const auto block = getClippedBlock (aimed);
    if (block.isEmpty() || block.lastRow - block.firstRow < 2)
        return;

    auto cells = readBlock (aimed, block);
    const int d = block.lastRow - block.firstRow;
    bool changed = false;
    for (size_t c = 0; c < cells.front().size(); ++c)
    {
        const int start = cells.front()[c].volume;
        const int end = cells.back()[c].volume;
        // Without a volume at both ends there is no line to draw, so this column is skipped while
        // others go on.
        if (start == core::NoteColumn::noVolume || end == core::NoteColumn::noVolume)
            continue;

        for (int j = 1; j < d; ++j)
        {
            // A straight line between the end volumes: from 0 to 100 over five rows d is 4, and
            // row 1 gets 0 + 1/4 * 100 = 25. The loop leaves the end rows as they are.
            const float value = (float) start + ((float) j / (float) d) * (float) (end - start);
            cells[(size_t) j][c].volume = (std::uint8_t) juce::jlimit (0, 127, (int) std::nearbyint (value));
        }
        changed = true;
    }

    if (changed)
    {
        commitBlock (aimed, block, std::move (cells), "Interpolate");
        repaint();
    }
}

void PatternEditor::transposeSelection (core::PatternId aimed, int semitones)
{
    const auto block = getClippedBlock (aimed);
    if (block.isEmpty())
        return;

    auto cells = readBlock (aimed, block);
    bool anyNote = false;
    for (auto& row : cells)
        for (auto& cell : row)
            if (cell.note < 120)
            {
                // Clamping keeps pitches in 0 to 119 but can't be reversed by transposing back:
                // 118 up an octave becomes 119, and an octave down again gives 107.
                cell.note = (std::uint8_t) juce::jlimit (0, 119, cell.note + semitones);
                anyNote = true;
            }

    if (anyNote)
    {
        commitBlock (aimed, block, std::move (cells), "Transpose");
        repaint();
    }
}

//============================================================================== Go To Line and select all
void PatternEditor::showGoToLineDialog()
{
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr)
        return;

    const auto last = juce::String (pattern->getNumRows() - 1);
    // The prompt is answered later, and the editor may be gone by then. SafePointer turns null
    // when the component is deleted, so the callback then does nothing.
    promptForText ("Go To Line", "Line number (decimal, 0 to " + last + ").", "Enter line number (decimal, 0 to " + last + "):",
                   "line", juce::String (cursorRow), "Go",
                   [safe = juce::Component::SafePointer<PatternEditor> (this)] (const juce::String& text)
                   {
                       if (safe != nullptr)
                           safe->goToLineFromText (text);
                   });
}

void PatternEditor::goToLineFromText (const juce::String& text)
{
    // The pattern may have been shortened or removed while the prompt was open.
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr || pattern->getNumRows() <= 0)
        return;

    const long long last = pattern->getNumRows() - 1;
    // Clamped as long long before narrowing, so a huge number can't wrap. In a 64-row pattern 999
    // goes to 63, and -5 or text without digits goes to 0.
    cursorRow = (int) juce::jlimit (0LL, last, parseDecimalSaturating (text));
    scrollToCursor();
    clearSelectionAnchor();
    repaint();
}

// Puts the anchor at the first cell and the cursor at the last played row and last visible lane of
// the last track, so the selection leaves out stored rows past the play length.
void PatternEditor::selectAll()
{
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr || song.tracks.empty())
        return;

    selectionAnchorRow = 0;
    selectionAnchorColumn = 0;
    cursorRow = juce::jmax (0, juce::jmin (pattern->getPlayLength(), pattern->getNumRows()) - 1);
    cursorTrack = (int) song.tracks.size() - 1;
    cursorLane = getVisibleLaneCount (cursorTrack) - 1;
    keepCursorInShownColumns();
    scrollToCursor();
    repaint();
}
