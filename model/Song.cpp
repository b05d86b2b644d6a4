/*
 * Keeps a song's pattern cells, track layout and play sequence in step while they are edited. A
 * row is a flat list of cells with no mark of where a track begins, so a track's place is found by
 * summing the note columns of the tracks before it, and adding, removing, moving or widening a
 * track shifts the matching cells in the patterns' rows. Halving and doubling rebuild a pattern's
 * rows and move its bookmarks with them. Pattern indices shift when a pattern is removed, so the
 * sequence is renumbered then, while a PatternId still finds the same pattern.
 */
#include "model/Song.h"

#include <algorithm>
#include <atomic>

namespace core
{

//==============================================================================
PatternId PatternId::next() noexcept
{
    static std::atomic<std::uint64_t> last { 0 };
    // fetch_add gives the count before the addition, so the first identity is 1 and 0 stays free
    // for "no pattern". Relaxed order is enough: the numbers must differ, but they order no other
    // memory.
    return PatternId { last.fetch_add (1, std::memory_order_relaxed) + 1 };
}

//==============================================================================
Pattern::Pattern (int numRows, int numColumns)
{
    resize (numRows, numColumns);
}

int Pattern::getPlayLength() const noexcept
{
    return playLength > 0 ? playLength : (int) rows.size();
}

void Pattern::resize (int numRows, int numColumns)
{
    numRows = std::clamp (numRows, 0, maxPatternRows);
    numColumns = std::max (0, numColumns);

    // Rows are added here but not cut. Shortening 64 rows to 32 only sets playLength, and rows 32
    // to 63 keep their notes for a later lengthening.
    if (numRows > (int) rows.size())
        rows.resize ((size_t) numRows);

    playLength = numRows;

    // Rows past the play length are resized too, because getNumColumns reads the first row and
    // answers for them all.
    for (auto& row : rows)
        row.resize ((size_t) numColumns);
}

int Pattern::getNumColumns() const noexcept
{
    return rows.empty() ? 0 : (int) rows.front().size();
}

void Pattern::insertColumn (int index)
{
    const int width = getNumColumns();
    if (index < 0 || index > width)
        return;

    // The minimum keeps the insertion point inside a row narrower than the first one; such a row
    // gets its new cell at its end.
    for (auto& row : rows)
        row.insert (row.begin() + std::min (index, (int) row.size()), NoteColumn {});
}

void Pattern::removeColumn (int index)
{
    const int width = getNumColumns();
    // The last remaining column is kept, so removing columns does not leave the rows without
    // cells.
    if (index < 0 || index >= width || width <= 1)
        return;

    for (auto& row : rows)
        if (index < (int) row.size())
            row.erase (row.begin() + index);
}

// Looks at rows 1, 3, 5 and so on within the play length, which are the odd rows halveRows leaves
// out. Notes on rows past the play length do not count.
bool Pattern::hasContentOnOddRows() const
{
    const int length = std::min (getPlayLength(), (int) rows.size());
    if (length <= 1)
        return false;

    for (int r = 1; r < length; r += 2)
        for (const auto& cell : rows[(size_t) r])
            if (! cell.isEmpty())
                return true;

    return false;
}

void Pattern::halveRows()
{
    const int length = getPlayLength();
    if (length <= 1)
        return;

    const auto width = (size_t) getNumColumns();
    // Integer division: 5 rows give 2, filled from rows 0 and 2.
    const int newLength = length / 2;
    std::vector<PatternRow> newRows ((size_t) newLength, PatternRow (width));

    // The play length may exceed the rows stored; a row that has no source stays blank.
    for (int i = 0; i < newLength; ++i)
        if (2 * i < (int) rows.size())
            newRows[(size_t) i] = rows[(size_t) (2 * i)];

    rows = std::move (newRows);
    playLength = newLength;

    // Walking in ascending order lets the lower row keep its label when two meet. A bookmark
    // on the dropped last row of an odd length lands past the end and is dropped with it.
    std::map<std::int32_t, std::string> moved;
    for (const auto& [row, label] : bookmarks)
        if (row >= 0 && row < length && row / 2 < newLength)
            moved.emplace (row / 2, label);

    bookmarks = std::move (moved);
}

bool Pattern::doubleRows()
{
    // Nothing to double counts as success, so false is left for a length that would pass the
    // limit: 2048 rows become 4096, 2049 are refused.
    const int length = getPlayLength();
    if (length <= 0)
        return true;
    if (! canDoubleRows())
        return false;

    const auto width = (size_t) getNumColumns();
    std::vector<PatternRow> newRows ((size_t) (2 * length), PatternRow (width));

    // Row i moves to 2 * i and the rows between stay blank: 3 rows land on 0, 2 and 4 of 6.
    // halveRows picks the same rows out again.
    for (int i = 0; i < length && i < (int) rows.size(); ++i)
        newRows[(size_t) (2 * i)] = rows[(size_t) i];

    rows = std::move (newRows);
    playLength = 2 * length;

    std::map<std::int32_t, std::string> moved;
    for (const auto& [row, label] : bookmarks)
        if (row >= 0 && row < length)
            moved.emplace (row * 2, label);

    bookmarks = std::move (moved);
    return true;
}

//==============================================================================
std::int32_t Instrument::findSampleForNote (std::uint8_t note) const noexcept
{
    // Both bounds are inclusive. Where regions overlap, the earlier one in the list wins, so their
    // order matters.
    for (const auto& region : regions)
        if (region.lowNote <= note && note <= region.highNote)
            return region.sampleIndex;

    return -1;
}

//==============================================================================
int Song::getFirstColumnOfTrack (int track) const noexcept
{
    // With tracks 1, 3 and 2 columns wide, track 2 starts at column 4. An index past the last
    // track gives the sum of them all, which getTotalNoteColumns relies on; a negative one gives
    // 0.
    const int count = std::min (track, (int) tracks.size());
    int first = 0;
    for (int t = 0; t < count; ++t)
        first += tracks[(size_t) t].noteColumns;
    return first;
}

int Song::getTotalNoteColumns() const noexcept
{
    return getFirstColumnOfTrack ((int) tracks.size());
}

int Song::getColumnIndex (int track, int column) const noexcept
{
    return getFirstColumnOfTrack (track) + column;
}

bool Song::noteColumnHasContent (int track, int column) const
{
    if (! isValidTrack (track) || column < 0 || column >= tracks[(size_t) track].noteColumns)
        return false;

    const int c = getFirstColumnOfTrack (track) + column;

    for (const auto& pattern : patterns)
    {
        if (pattern.getNumColumns() <= c)
            continue;

        // Goes through every stored row, so notes hidden past the play length count as content as
        // well.
        for (const auto& row : pattern.rows)
            if (c < (int) row.size() && ! row[(size_t) c].isEmpty())
                return true;
    }

    return false;
}

void Song::addTrack (const std::string& trackName)
{
    Track track;
    track.name = trackName;
    tracks.push_back (std::move (track));

    // An index equal to the width appends. One cell per row matches the single note column a new
    // Track has.
    for (auto& pattern : patterns)
        pattern.insertColumn (pattern.getNumColumns());
}

void Song::insertTrack (int index, const std::string& trackName)
{
    index = std::clamp (index, 0, (int) tracks.size());

    Track track;
    track.name = trackName;
    tracks.insert (tracks.begin() + index, std::move (track));

    // Only the tracks before index are summed, so the new track starts at the column where the one
    // it pushed right began.
    const int first = getFirstColumnOfTrack (index);
    for (auto& pattern : patterns)
        pattern.insertColumn (first);
}

void Song::removeTrack (int index)
{
    if (! isValidTrack (index) || tracks.size() < 2)
        return;

    // Start and width must be read before the erase, which takes the track's column count with it.
    const int first = getFirstColumnOfTrack (index);
    const int count = std::max (1, (int) tracks[(size_t) index].noteColumns);
    tracks.erase (tracks.begin() + index);

    // After each removal the cells to the right close up, so the same index is removed count
    // times.
    for (auto& pattern : patterns)
        for (int i = 0; i < count; ++i)
            pattern.removeColumn (first);
}

void Song::removeLastTrack()
{
    if (tracks.size() < 2)
        return;

    const int count = std::max (1, (int) tracks.back().noteColumns);
    tracks.pop_back();

    for (int i = 0; i < count; ++i)
        for (auto& pattern : patterns)
            for (auto& row : pattern.rows)
                if (row.size() >= 2)
                    row.pop_back();
}

void Song::moveTrack (int from, int to)
{
    if (! isValidTrack (from) || ! isValidTrack (to) || from == to)
        return;

    const int width = std::max (1, (int) tracks[(size_t) from].noteColumns);
    const int begin = getFirstColumnOfTrack (from);

    Track moving = std::move (tracks[(size_t) from]);
    tracks.erase (tracks.begin() + from);
    tracks.insert (tracks.begin() + to, std::move (moving));

    // begin was taken before the move and end after it: where the block stands and where it must
    // go. For widths 1, 2, 1 and track 0 moved to 2, begin is 0, width 1 and end 3.
    const int end = getFirstColumnOfTrack (to);

    for (auto& pattern : patterns)
    {
        const int columns = pattern.getNumColumns();
        if (columns < begin + width || columns < end + width)
            continue;

        for (auto& row : pattern.rows)
        {
            if ((int) row.size() < begin + width || (int) row.size() < end + width)
                continue;

            // Rotating trades the moved block with the cells it passes and leaves the rest of the
            // row alone. In that example cells A B C D become B C D A; moving the track back
            // rotates the other way and restores them.
            auto first = row.begin();
            if (end < begin)
                std::rotate (first + end, first + begin, first + begin + width);
            else
                std::rotate (first + begin, first + begin + width, first + end + width);
        }
    }
}

void Song::duplicateTrack (int index)
{
    if (! isValidTrack (index))
        return;

    Track copy = tracks[(size_t) index];
    if (! copy.name.empty())
        copy.name += " copy";

    const int count = std::max (1, (int) tracks[(size_t) index].noteColumns);
    const int first = getFirstColumnOfTrack (index);
    tracks.insert (tracks.begin() + index + 1, std::move (copy));

    // The new block goes directly right of the source, so the source cells keep their indices and
    // can be copied once the room is made.
    for (auto& pattern : patterns)
    {
        for (int i = 0; i < count; ++i)
            pattern.insertColumn (first + count + i);

        for (auto& row : pattern.rows)
            for (int i = 0; i < count; ++i)
                if (first + count + i < (int) row.size())
                    row[(size_t) (first + count + i)] = row[(size_t) (first + i)];
    }
}

void Song::setNoteColumnCount (int track, int count)
{
    if (! isValidTrack (track))
        return;

    count = std::clamp (count, 1, maxNoteColumns);
    const int current = tracks[(size_t) track].noteColumns;
    if (count == current)
        return;

    const int first = getFirstColumnOfTrack (track);

    // New columns go after the track's existing ones, and removal runs from the highest index down
    // so the lower ones stay valid. With the track starting at 3, growing from 1 to 3 inserts at 4
    // and 5; shrinking back removes 5, then 4.
    if (count > current)
    {
        for (int i = current; i < count; ++i)
            for (auto& pattern : patterns)
                pattern.insertColumn (first + i);
    }
    else
    {
        for (int i = current - 1; i >= count; --i)
            for (auto& pattern : patterns)
                pattern.removeColumn (first + i);
    }

    tracks[(size_t) track].noteColumns = (std::uint8_t) count;
    tracks[(size_t) track].visibleColumns = (std::uint8_t) count;
}

void Song::setVisibleColumns (int track, int count)
{
    if (! isValidTrack (track))
        return;

    auto& t = tracks[(size_t) track];
    // At least one column shows and no more than the track has: of 4 columns, a request for 0
    // shows 1 and a request for 9 shows 4.
    t.visibleColumns = (std::uint8_t) std::min ((int) t.noteColumns, std::max (1, count));
}

int patternIndexAtSlot (const std::vector<std::int32_t>& sequence, int numPatterns, int slot) noexcept
{
    if (sequence.empty() || numPatterns <= 0)
        return 0;

    // Slot 5 of the sequence {2, 7} is held to slot 1, and its entry 7 with 4 patterns is held to
    // 3.
    const int entry = sequence[(std::size_t) std::clamp (slot, 0, (int) sequence.size() - 1)];
    return entry < 0 ? 0 : std::min (entry, numPatterns - 1);
}

int Song::addPattern (int rows)
{
    patterns.emplace_back (std::clamp (rows, 0, maxPatternRows), getTotalNoteColumns());
    return (int) patterns.size() - 1;
}

int Song::addPatternCopy (int source)
{
    if (! isValidPattern (source))
        return -1;

    auto copy = patterns[(size_t) source];
    // The copy arrives with the source's identity. Left so, findPattern would stop at whichever of
    // the two comes first.
    copy.id = PatternId::next();
    patterns.push_back (std::move (copy));
    return (int) patterns.size() - 1;
}

int Song::findPattern (PatternId id) const noexcept
{
    if (! id.isValid())
        return -1;
    for (size_t i = 0; i < patterns.size(); ++i)
        if (patterns[i].id == id)
            return (int) i;
    return -1;
}

void Song::setPatternLength (int pattern, int rows)
{
    if (! isValidPattern (pattern))
        return;

    // The least length is 1, because getPlayLength reads 0 as "all stored rows".
    patterns[(size_t) pattern].resize (std::clamp (rows, 1, maxPatternRows), getTotalNoteColumns());
}

void Song::removePattern (int pattern)
{
    if (! isValidPattern (pattern) || patterns.size() < 2)
        return;

    patterns.erase (patterns.begin() + pattern);

    std::vector<std::int32_t> remapped;
    remapped.reserve (sequence.size());
    // Slots playing the removed pattern go, and higher entries drop by one to follow their
    // patterns: removing 1 turns {0, 1, 2, 1} into {0, 1}.
    for (auto entry : sequence)
    {
        if (entry == pattern)
            continue;
        remapped.push_back (entry > pattern ? entry - 1 : entry);
    }

    // A sequence left with no slots gets pattern 0, which exists because the last pattern cannot
    // be removed.
    if (remapped.empty())
        remapped.push_back (0);

    sequence = std::move (remapped);
}

} // namespace core
