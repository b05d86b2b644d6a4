/*
 * Builds the state pairs behind each undoable pattern edit and writes one or the other into the
 * song. Several constructors read the old state from the song itself, so those commands must be
 * built before the song is changed; the sequence, LPB and song structure commands are handed both
 * states by the caller. Cells and patterns are addressed by index and looked up again at each
 * write, so an address that no longer fits makes the write do nothing. Edits that could make a
 * pattern too long set a refusal text in perform. The helpers at the top find cells, check
 * sequences, fit row widths, estimate memory and compare pattern lengths.
 */
#include "edits/PatternCommands.h"

#include <algorithm>

namespace commands
{

namespace
{
    /** The cell a track-relative address names, or nullptr when the song has no such cell. */
    core::NoteColumn* findCell (core::Song& song, int pattern, int row, int track, int column)
    {
        // The pattern and track tests must come first: the last test indexes song.tracks, and ||
        // stops before it when the track is not valid.
        if (! song.isValidPattern (pattern) || ! song.isValidTrack (track)
            || column < 0 || column >= song.tracks[(size_t) track].noteColumns)
            return nullptr;

        auto& rows = song.patterns[(size_t) pattern].rows;
        // From here on the column is absolute within the row. It is checked against this row's own
        // size as well, since a row is a separate vector and may be narrower than the tracks ask
        // for.
        const int cell = song.getColumnIndex (track, column);
        if (row < 0 || row >= (int) rows.size() || cell >= (int) rows[(size_t) row].size())
            return nullptr;

        // Points into the row's own storage, so it is good only until the rows are resized or
        // replaced. Use it at once and look it up again next time.
        return &rows[(size_t) row][(size_t) cell];
    }

    /** Restored rows must be as wide as the song's tracks, even if the tracks changed meanwhile. */
    void fitRowsToWidth (std::vector<core::PatternRow>& rows, int width)
    {
        // Cells beyond the width are dropped and missing ones are added with default values: a
        // saved row of 8 cells becomes 10 when the song has grown by two columns. A negative width
        // counts as 0, because the cast to size_t would turn it into a huge size.
        for (auto& row : rows)
            row.resize ((size_t) std::max (0, width));
    }

    // Whether each slot names an existing pattern. With 3 patterns {0, 2, 2} fits, while {0, 3}
    // and {-1} do not. An empty sequence fits only a song without patterns.
    bool sequenceFits (const std::vector<std::int32_t>& sequence, size_t numPatterns)
    {
        if (sequence.empty())
            return numPatterns == 0;

        return std::all_of (sequence.begin(), sequence.end(),
                            [numPatterns] (std::int32_t entry) { return entry >= 0 && (size_t) entry < numPatterns; });
    }

    // An estimate, not an exact count: the node overhead is an assumption about std::map, 32 bytes
    // with 8-byte pointers, and the text is counted by its capacity.
    std::uint64_t getMemorySize (const Bookmarks& bookmarks)
    {
        // A map node holds the pair plus about three pointers and a colour.
        constexpr std::uint64_t nodeOverhead = 4 * sizeof (void*);
        std::uint64_t bytes = 0;
        for (const auto& entry : bookmarks)
            bytes += sizeof (entry) + nodeOverhead + entry.second.capacity();
        return bytes;
    }
} // namespace

std::string tooManyRowsRefusal()
{
    return "A pattern can hold at most " + std::to_string (core::maxPatternRows) + " rows.";
}

std::string lockedRowsRefusal()
{
    return "The sequence is locked. Unlock it to change a pattern's rows.";
}

// Take this before the edit and hand it to changesPatternLengths afterwards. It copies three small
// values per pattern and no cells, so it is cheap beside a copy of the patterns.
PatternLengths patternLengthsOf (const core::Song& song)
{
    PatternLengths lengths;
    lengths.entries.reserve (song.patterns.size());
    for (const auto& pattern : song.patterns)
        lengths.entries.push_back ({ pattern.id, (std::int32_t) pattern.getNumRows(), pattern.playLength });
    return lengths;
}

bool changesPatternLengths (const PatternLengths& before, const core::Song& song)
{
    // Most edits keep the patterns where they were: each is looked for at its own index first.
    for (size_t i = 0; i < before.entries.size(); ++i)
    {
        const auto& entry = before.entries[i];
        // If the first of patterns A, B, C was deleted, index 0 now holds B. The ids differ there,
        // so A is searched for by id, not found and skipped, while B is found at its new index and
        // compared.
        auto index = i < song.patterns.size() && song.patterns[i].id == entry.id ? (int) i : song.findPattern (entry.id);
        if (index < 0)
            continue;
        const auto& pattern = song.patterns[(size_t) index];
        if (pattern.getNumRows() != entry.rows || pattern.playLength != entry.playLength)
            return true;
    }
    return false;
}

// Counts capacity rather than size, since that is what the vectors really hold. The sizeof terms
// cover the pattern and row objects themselves; the loops add the memory these own elsewhere.
std::uint64_t getMemorySize (const std::vector<core::Pattern>& patterns)
{
    std::uint64_t bytes = patterns.capacity() * sizeof (core::Pattern);

    for (const auto& pattern : patterns)
    {
        bytes += pattern.name.capacity() + getMemorySize (pattern.bookmarks);
        bytes += pattern.rows.capacity() * sizeof (core::PatternRow);
        for (const auto& row : pattern.rows)
            bytes += row.capacity() * sizeof (core::NoteColumn);
    }

    return bytes;
}

//==============================================================================
NoteEditCommand::NoteEditCommand (core::Song& s, int p, int r, int t, const core::NoteColumn& cell,
                                  std::string commandName, int c)
    : song (&s), pattern (p), row (r), track (t), column (c), newCell (cell), name (std::move (commandName))
{
    // The old cell is read here, not in perform, so the song must still hold it when the command
    // is built. Without such a cell captured stays false and both perform and undo do nothing.
    if (auto* current = findCell (s, pattern, row, track, column))
    {
        oldCell = *current;
        captured = true;
    }
}

void NoteEditCommand::write (const core::NoteColumn& cell)
{
    if (! captured)
        return;

    // Looked up anew at each write instead of keeping the constructor's pointer, which a resized
    // row or a replaced pattern would leave dangling.
    if (auto* target = findCell (*song, pattern, row, track, column))
        *target = cell;
}

void NoteEditCommand::perform() { write (newCell); }
void NoteEditCommand::undo()    { write (oldCell); }

//==============================================================================
RangeEditCommand::RangeEditCommand (core::Song& s, int p, int r0, int c0, int r1, int c1,
                                    CellBlock afterBlock, std::string commandName)
    : song (&s), pattern (p), firstRow (r0), firstColumn (c0), lastRow (r1), lastColumn (c1),
      after (std::move (afterBlock)), name (std::move (commandName))
{
    // The rectangle is tested first, and both tests must pass before the copy below, which indexes
    // the rows unchecked. The test reads the member after, as the parameter has already been moved
    // from.
    if (! rectangleFits() || ! blockCovers (after))
        return;

    const auto& rows = song->patterns[(size_t) pattern].rows;
    for (int r = firstRow; r <= lastRow; ++r)
    {
        const auto& source = rows[(size_t) r];
        // The end of an iterator range is exclusive, hence the + 1: columns 2 to 4 copy the cells
        // 2, 3 and 4. Row r lands in before at index r - firstRow, the layout write expects.
        before.emplace_back (source.begin() + firstColumn, source.begin() + lastColumn + 1);
    }
    captured = true;
}

bool RangeEditCommand::rectangleFits() const
{
    if (! song->isValidPattern (pattern) || firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn)
        return false;

    const auto& rows = song->patterns[(size_t) pattern].rows;
    if (lastRow >= (int) rows.size())
        return false;

    // Each row's width is checked on its own, because nothing in the type makes the rows of a
    // pattern equally wide.
    for (int r = firstRow; r <= lastRow; ++r)
        if (lastColumn >= (int) rows[(size_t) r].size())
            return false;

    return true;
}

// Both ends are inclusive, so rows 4 to 7 need a block of height 4. A larger block is accepted and
// its surplus cells are never read.
bool RangeEditCommand::blockCovers (const CellBlock& block) const
{
    const int height = lastRow - firstRow + 1;
    const int width = lastColumn - firstColumn + 1;
    if (height <= 0 || width <= 0 || (int) block.size() < height)
        return false;

    for (int i = 0; i < height; ++i)
        if ((int) block[(size_t) i].size() < width)
            return false;

    return true;
}

// All or nothing: the rectangle is checked again in full before the first cell is written, so a
// pattern that shrank meanwhile is not changed in part. The block needs no new check, since
// captured means that after covers the rectangle and before was cut to it.
void RangeEditCommand::write (const CellBlock& block)
{
    if (! captured || ! rectangleFits())
        return;

    auto& rows = song->patterns[(size_t) pattern].rows;
    for (int i = 0; i <= lastRow - firstRow; ++i)
        for (int j = 0; j <= lastColumn - firstColumn; ++j)
            rows[(size_t) (firstRow + i)][(size_t) (firstColumn + j)] = block[(size_t) i][(size_t) j];
}

void RangeEditCommand::perform() { write (after); }
void RangeEditCommand::undo()    { write (before); }

//==============================================================================
SetSequenceCommand::SetSequenceCommand (core::Song& s, std::vector<std::int32_t> beforeSeq, int beforeStart, int beforeEnd,
                                        std::vector<std::int32_t> afterSeq, int afterStart, int afterEnd)
    : song (&s), beforeSequence (std::move (beforeSeq)), afterSequence (std::move (afterSeq)),
      beforeLoopStart (beforeStart), beforeLoopEnd (beforeEnd), afterLoopStart (afterStart), afterLoopEnd (afterEnd) {}

// Sequence and loop range change together or not at all. The check is against the patterns the
// song has now, not those it had when the command was built.
void SetSequenceCommand::apply (const std::vector<std::int32_t>& sequence, int loopStart, int loopEnd)
{
    // A slot naming a pattern that is gone would reach the player.
    if (! sequenceFits (sequence, song->patterns.size()))
        return;

    song->sequence = sequence;
    song->seqLoopStart = loopStart;
    song->seqLoopEnd = loopEnd;
}

void SetSequenceCommand::perform() { apply (afterSequence, afterLoopStart, afterLoopEnd); }
void SetSequenceCommand::undo()    { apply (beforeSequence, beforeLoopStart, beforeLoopEnd); }

//==============================================================================
SetPatternNameCommand::SetPatternNameCommand (core::Song& s, int p, std::string name)
    : song (&s), pattern (p), newName (std::move (name))
{
    // Remembers the name for undo, so the command must be built before the pattern is renamed.
    if (song->isValidPattern (pattern))
        oldName = song->patterns[(size_t) pattern].name;
}

void SetPatternNameCommand::perform()
{
    if (song->isValidPattern (pattern))
        song->patterns[(size_t) pattern].name = newName;
}

void SetPatternNameCommand::undo()
{
    if (song->isValidPattern (pattern))
        song->patterns[(size_t) pattern].name = oldName;
}

std::unique_ptr<SetPatternNameCommand> makeSetPatternNameCommand (core::Song& song, int pattern, std::string newName)
{
    return std::make_unique<SetPatternNameCommand> (song, pattern, std::move (newName));
}

//==============================================================================
SetLpbCommand::SetLpbCommand (core::Song& s, int before, int after)
    : song (&s), beforeLpb (std::clamp (before, 1, 256)), afterLpb (std::clamp (after, 1, 256)) {}

// Needs no check of its own, as the constructor has clamped both values: 0 is stored as 1 and 300
// as 256.
void SetLpbCommand::perform() { song->lpb = afterLpb; }
void SetLpbCommand::undo()    { song->lpb = beforeLpb; }

//==============================================================================
SetSongStructureCommand::SetSongStructureCommand (core::Song& s,
                                                  std::vector<core::Pattern> beforePats, std::vector<std::int32_t> beforeSeq,
                                                  int beforeStart, int beforeEnd,
                                                  std::vector<core::Pattern> afterPats, std::vector<std::int32_t> afterSeq,
                                                  int afterStart, int afterEnd)
    : song (&s), beforePatterns (std::move (beforePats)), afterPatterns (std::move (afterPats)),
      beforeSequence (std::move (beforeSeq)), afterSequence (std::move (afterSeq)),
      beforeLoopStart (beforeStart), beforeLoopEnd (beforeEnd), afterLoopStart (afterStart), afterLoopEnd (afterEnd) {}

void SetSongStructureCommand::apply (const std::vector<core::Pattern>& patterns, const std::vector<std::int32_t>& sequence,
                                     int loopStart, int loopEnd)
{
    // Checked against the incoming patterns, not the song's, because both are about to be
    // replaced. This has to happen before the first assignment, or a refused sequence would leave
    // new patterns under the old sequence.
    if (! sequenceFits (sequence, patterns.size()))
        return;

    // Copied, not moved: the command needs both states again for later undos and redos. The width
    // fitting below therefore touches only the song's copy, and cells cut there survive in the
    // command.
    song->patterns = patterns;
    const int width = song->getTotalNoteColumns();
    for (auto& pattern : song->patterns)
        fitRowsToWidth (pattern.rows, width);

    song->sequence = sequence;
    song->seqLoopStart = loopStart;
    song->seqLoopEnd = loopEnd;
}

void SetSongStructureCommand::perform()
{
    // Cleared on each run so that getRefusal speaks of the latest perform and not of an earlier
    // one.
    refusal.clear();
    // Both the row count and the play length are held to the limit; one pattern beyond it refuses
    // the whole edit.
    const bool tooLong = std::any_of (afterPatterns.begin(), afterPatterns.end(), [] (const core::Pattern& p)
                                      { return p.getNumRows() > core::maxPatternRows || p.getPlayLength() > core::maxPatternRows; });
    if (tooLong)
    {
        refusal = tooManyRowsRefusal();
        apply (beforePatterns, beforeSequence, beforeLoopStart, beforeLoopEnd);
        return;
    }

    apply (afterPatterns, afterSequence, afterLoopStart, afterLoopEnd);
}

void SetSongStructureCommand::undo()    { apply (beforePatterns, beforeSequence, beforeLoopStart, beforeLoopEnd); }

std::uint64_t SetSongStructureCommand::getSizeInBytes() const
{
    return getMemorySize (beforePatterns) + getMemorySize (afterPatterns)
         + (beforeSequence.capacity() + afterSequence.capacity()) * sizeof (std::int32_t);
}

std::unique_ptr<SetSongStructureCommand> makeSetSongStructureCommand (core::Song& song,
                                                                      std::vector<core::Pattern> beforePatterns,
                                                                      std::vector<std::int32_t> beforeSequence,
                                                                      int beforeLoopStart, int beforeLoopEnd,
                                                                      const std::vector<core::Pattern>& afterPatterns,
                                                                      const std::vector<std::int32_t>& afterSequence,
                                                                      int afterLoopStart, int afterLoopEnd)
{
    // The before state is moved along, while the after state arrives as const references and is
    // copied into the constructor's by-value parameters. Moving it would empty the song's own
    // patterns when the caller passes those.
    return std::make_unique<SetSongStructureCommand> (song, std::move (beforePatterns), std::move (beforeSequence),
                                                      beforeLoopStart, beforeLoopEnd, afterPatterns, afterSequence,
                                                      afterLoopStart, afterLoopEnd);
}

//==============================================================================
SetBookmarksCommand::SetBookmarksCommand (core::Song& s, int p, Bookmarks newBookmarks)
    : song (&s), pattern (p), afterBookmarks (std::move (newBookmarks))
{
    // The whole map is saved and later swapped as one, so adding, moving and removing bookmarks
    // all undo the same way.
    if (song->isValidPattern (pattern))
        beforeBookmarks = song->patterns[(size_t) pattern].bookmarks;
}

void SetBookmarksCommand::perform()
{
    if (song->isValidPattern (pattern))
        song->patterns[(size_t) pattern].bookmarks = afterBookmarks;
}

void SetBookmarksCommand::undo()
{
    if (song->isValidPattern (pattern))
        song->patterns[(size_t) pattern].bookmarks = beforeBookmarks;
}

//==============================================================================
SetAllBookmarksCommand::SetAllBookmarksCommand (core::Song& s, std::vector<Bookmarks> newBookmarks)
    : song (&s), afterBookmarks (std::move (newBookmarks))
{
    beforeBookmarks.reserve (song->patterns.size());
    for (const auto& pattern : song->patterns)
        beforeBookmarks.push_back (pattern.bookmarks);
}

void SetAllBookmarksCommand::apply (const std::vector<Bookmarks>& bookmarks)
{
    // Maps are matched to patterns by position, so the counts must agree: with maps for 3 patterns
    // and a song that now has 4, nothing is written.
    if (song->patterns.empty() || bookmarks.size() != song->patterns.size())
        return;

    for (size_t i = 0; i < bookmarks.size(); ++i)
        song->patterns[i].bookmarks = bookmarks[i];
}

void SetAllBookmarksCommand::perform() { apply (afterBookmarks); }
void SetAllBookmarksCommand::undo()    { apply (beforeBookmarks); }

//==============================================================================
PatternRescaleCommand::PatternRescaleCommand (core::Song& s, int p, bool shrinkRows)
    : song (&s), pattern (p), shrink (shrinkRows)
{
    if (! song->isValidPattern (pattern))
        return;

    const auto& source = song->patterns[(size_t) pattern];
    // Saves everything that undo puts back. Undo restores this copy instead of rescaling the other
    // way, so it does not depend on halving and doubling being exact opposites.
    rows = source.rows;
    playLength = source.playLength;
    bookmarks = source.bookmarks;
    captured = true;
}

void PatternRescaleCommand::perform()
{
    if (! captured || ! song->isValidPattern (pattern))
        return;

    refusal.clear();
    auto& target = song->patterns[(size_t) pattern];
    // Works on the pattern as it is now, not on the saved copy. Only doubling can be refused,
    // which doubleRows reports by returning false.
    if (shrink)
        target.halveRows();
    else if (! target.doubleRows())
        refusal = tooManyRowsRefusal();
}

void PatternRescaleCommand::undo()
{
    if (! captured || ! song->isValidPattern (pattern))
        return;

    auto& target = song->patterns[(size_t) pattern];
    target.rows = rows;
    fitRowsToWidth (target.rows, song->getTotalNoteColumns());
    // Must follow the restoring of the rows, because it caps the saved play length at their
    // number: a saved length of 64 over 48 rows comes back as 48.
    target.playLength = std::min (playLength, (std::int32_t) target.rows.size());
    target.bookmarks = bookmarks;
}

//==============================================================================
SongResolutionCommand::SongResolutionCommand (core::Song& s, bool halveRows)
    : song (&s), halve (halveRows), patterns (s.patterns), lpb (s.lpb) {}

void SongResolutionCommand::perform()
{
    // The saved copy only undoes this pattern set; once the set changed the command stands aside.
    refusal.clear();
    if (song->patterns.size() != patterns.size())
        return;

    // Every pattern is asked before the first one is changed. Finding a pattern that is too long
    // halfway through the loop would leave some doubled, others not, and the lines per beat
    // unchanged.
    if (! halve && ! std::all_of (song->patterns.begin(), song->patterns.end(),
                                  [] (const core::Pattern& p) { return p.canDoubleRows(); }))
    {
        refusal = tooManyRowsRefusal();
        return;
    }

    for (auto& pattern : song->patterns)
    {
        if (halve)
            pattern.halveRows();
        else
            pattern.doubleRows();
    }

    // Computed from the saved lines per beat, so a redo gives the same result as the first run. 4
    // becomes 2 or 8; halving 1 gives 0, which is raised to 1, and doubling 200 gives 400, which
    // is held at 256. The 64-bit product cannot overflow before the clamp.
    song->lpb = (std::int32_t) std::clamp<std::int64_t> (halve ? lpb / 2 : (std::int64_t) lpb * 2, 1, 256);
}

void SongResolutionCommand::undo()
{
    if (song->patterns.size() != patterns.size())
        return;

    song->patterns = patterns;
    const int width = song->getTotalNoteColumns();
    for (auto& pattern : song->patterns)
        fitRowsToWidth (pattern.rows, width);

    // The saved value is put back rather than computed, since halving loses the remainder: 5
    // becomes 2, and doubling that would give 4.
    song->lpb = lpb;
}

// Counts the full copy of the patterns taken at construction, by far the largest thing this
// command can hold.
std::uint64_t SongResolutionCommand::getSizeInBytes() const
{
    return getMemorySize (patterns);
}

} // namespace commands
