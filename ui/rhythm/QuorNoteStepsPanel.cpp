// The steps panel's model: the rows, the geometry every other part measures with, the pages and
// slots it shows, the lane notes, the folds, the timer and the cursor.
#include "QuorNoteStepsPanel.h"
#include "ui/look/ColourTheme.h"

#include <climits>

namespace quornote
{
namespace
{
constexpr std::uint64_t fnvStart = 0x14650fb0739d0383ull;
constexpr std::uint64_t fnvPrime = 0x100000001b3ull;

// Each value goes in whole with one xor and one multiply, so the order of calls matters. Even a
// zero changes the hash through the multiply, and overflow is the defined wrap of unsigned
// arithmetic.
void hashIn (std::uint64_t& h, std::uint64_t value) noexcept
{
    h = (h ^ value) * fnvPrime;
}

/** Reads a number as the C library's atol does (leading blanks, a sign, digits; none gives 0),
    but held within int instead of overflowing: the text comes back from a host. */
int parseLeadingInteger (const juce::String& piece)
{
    const auto utf8 = piece.toStdString();
    size_t i = 0;
    while (i < utf8.size() && (utf8[i] == ' ' || (utf8[i] >= '\t' && utf8[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-'))
        negative = utf8[i++] == '-';

    long long value = 0;
    // The cap is applied after each digit, so the multiply by ten cannot overflow however long the
    // text is. It sits one above INT_MAX so that "-2147483648" survives as INT_MIN. "99999999999"
    // stops at 2147483648 here and the final limit brings it down to INT_MAX.
    for (; i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9'; ++i)
        value = std::min (value * 10 + (utf8[i] - '0'), (long long) INT_MAX + 1);
    value = negative ? -value : value;
    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, value);
}
} // namespace

QuorNoteStepsPanel::QuorNoteStepsPanel()
    : now ([] { return juce::Time::getMillisecondCounter(); })
{
    setMouseClickGrabsKeyboardFocus (false);
    // tick() tests the idle time against its own literal 350, so a change here does not reach that
    // test.
    valueEdit.idleCommitMs = 350;
    // While a value is being edited just the preview cell changes. It is rebuilt each time from
    // the cell as it was before the edit, so successive values do not build on one another.
    valueEdit.onChange = [this] (int v)
    {
        liveCell = withEditValue (editCellBefore, v);
        repaint();
    };
    valueEdit.onCommit = [this] (int start, int end) { commitValueEdit (start, end); };
}

QuorNoteStepsPanel::~QuorNoteStepsPanel() = default;

//============================================================================== the editor's calls
void QuorNoteStepsPanel::attach (const core::Song* s, const engine::PlaybackState* p, std::function<int()> pattern,
                                 std::function<int()> cursorTrack, std::function<int()> instrument,
                                 std::function<int()> slot)
{
    // Song and playback are kept as plain pointers and not owned: they must outlive their use here
    // or be replaced by another attach(). The methods below read the song afresh on each call
    // instead of keeping a copy.
    song = s;
    playback = p;
    getCurrentPattern = std::move (pattern);
    getCursorTrack = std::move (cursorTrack);
    getCurrentInstrument = std::move (instrument);
    getCurrentSlot = std::move (slot);
}

void QuorNoteStepsPanel::setFonts (const FontSet& f)
{
    fonts = f;
    repaint();
}

void QuorNoteStepsPanel::restoreLaneFolds (const juce::String& text)
{
    // The stored folds replace the present ones, and onLaneFoldsChanged is not called, unlike in
    // the two methods that change folds. A number with no matching track may stay in the set:
    // isTrackFolded() sees one lane for it and ignores it.
    foldedTracks.clear();
    for (const auto& piece : juce::StringArray::fromTokens (text, ",", {}))
        if (piece.isNotEmpty())
            foldedTracks.insert (parseLeadingInteger (piece));
    clampFirstVisibleRow();
    repaint();
}

void QuorNoteStepsPanel::setAllLanesFolded (bool folded)
{
    if (song == nullptr)
        return;
    // Tracks showing a single lane are passed over, so a fold remembered for such a track is
    // neither added nor removed.
    for (int t = 0; t < (int) song->tracks.size(); ++t)
        if (visibleLaneCount (t) >= 2)
        {
            if (folded)
                foldedTracks.insert (t);
            else
                foldedTracks.erase (t);
        }
    clampFirstVisibleRow();
    if (onLaneFoldsChanged)
        onLaneFoldsChanged();
    repaint();
}

bool QuorNoteStepsPanel::hasMultiLaneTracks() const
{
    if (song == nullptr)
        return false;
    for (int t = 0; t < (int) song->tracks.size(); ++t)
        if (visibleLaneCount (t) >= 2)
            return true;
    return false;
}

//============================================================================== rows
std::vector<QuorNoteStepsPanel::StepRow> QuorNoteStepsPanel::buildRowList() const
{
    // A folded track gives one row, an open track with several lanes gives a band and then its
    // lanes, and any other track gives one lane row. Tracks with 1 lane, 3 open lanes and 2 folded
    // lanes make 1 + 4 + 1 = 6 rows. Lane -1 marks a row that stands for the whole track.
    std::vector<StepRow> rows;
    if (song == nullptr)
        return rows;
    for (int t = 0; t < (int) song->tracks.size(); ++t)
    {
        const int n = visibleLaneCount (t);
        if (n >= 2 && isTrackFolded (t))
            rows.push_back ({ t, -1, true, true, false });
        else if (n >= 2)
        {
            rows.push_back ({ t, -1, true, false, false });
            for (int j = 0; j < n; ++j)
                rows.push_back ({ t, j, false, false, false });
        }
        else
            rows.push_back ({ t, 0, false, false, true });
    }
    return rows;
}

int QuorNoteStepsPanel::rowHeight (const StepRow& row) noexcept
{
    // Just the band above open lanes is low. One single-lane track and one open track with 3 lanes
    // take 30 + 16 + 3 * 30 = 136 pixels.
    return row.band && ! row.folded ? 16 : 30;
}

int QuorNoteStepsPanel::contentHeight() const
{
    int total = 0;
    for (const auto& row : buildRowList())
        total += rowHeight (row);
    return total;
}

int QuorNoteStepsPanel::viewportHeight() const
{
    // A fixed height loses the 28 pixels that preferredHeight() adds back, but never falls below
    // 30, so one full row still fits. Without a fixed height all rows fit and nothing scrolls.
    return fixedHeight > 0 ? juce::jmax (fixedHeight - 28, 30) : contentHeight();
}

int QuorNoteStepsPanel::visibleRowCount() const
{
    const auto rows = buildRowList();
    const int viewport = viewportHeight();
    int total = 0, count = 0;
    // Rows count only when they fit whole. With heights 30, 16, 30, 30 and a viewport of 100, the
    // sum reaches 76 after three rows and the fourth would make 106, so the count is 3. The result
    // is at least 1 even for an empty list, so callers must still check against the row count.
    for (int i = juce::jlimit (0, (int) rows.size(), firstVisibleRow); i < (int) rows.size(); ++i)
    {
        if (total + rowHeight (rows[(size_t) i]) > viewport)
            break;
        total += rowHeight (rows[(size_t) i]);
        ++count;
    }
    return juce::jmax (1, count);
}

int QuorNoteStepsPanel::largestFirstRow() const
{
    const auto rows = buildRowList();
    const int viewport = viewportHeight();
    int total = 0, first = (int) rows.size();
    // Adding heights from the bottom finds the topmost row from which the rest still fits. For
    // heights 30, 16, 30, 30 and a viewport of 100, the sums 30, 60 and 76 fit and 106 does not,
    // so the answer is row 1.
    for (int i = (int) rows.size() - 1; i >= 0; --i)
    {
        total += rowHeight (rows[(size_t) i]);
        if (total > viewport)
            break;
        first = i;
    }
    // With no rows this gives 0, which keeps it a valid upper limit for the clamps that use it.
    return juce::jmin (first, juce::jmax (0, (int) rows.size() - 1));
}

int QuorNoteStepsPanel::preferredHeight() const
{
    return buildRowList().empty() ? 30 : viewportHeight() + 28;
}

int QuorNoteStepsPanel::rowAtOffset (int offset) const
{
    const auto rows = buildRowList();
    int top = 0;
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const int h = rowHeight (rows[(size_t) i]);
        // The switch to the next row comes at a row's middle, not its edge. With two rows of 30,
        // offsets up to 15 give 0, 16 to 45 give 1, and larger ones give 2. That last value is the
        // row count, so the result may not be used as an index unchecked.
        if (top + (h + 1) / 2 >= offset)
            return i;
        top += h;
    }
    return (int) rows.size();
}

void QuorNoteStepsPanel::clampFirstVisibleRow()
{
    // Has to run after anything that shortens the row list, such as a fold; otherwise the view
    // could start too far down and leave empty space below the last row.
    firstVisibleRow = juce::jlimit (0, largestFirstRow(), firstVisibleRow);
}

//============================================================================== horizontal geometry
int QuorNoteStepsPanel::labelColumnWidth() const noexcept
{
    if (getWidth() >= 560)
        return 150;
    return getWidth() < 430 ? 24 : 94;
}

int QuorNoteStepsPanel::linesPerBeat() const
{
    // The lower limit of 1 protects the divisions in stepGap() from a song whose value is 0.
    return song != nullptr ? juce::jmax (1, (int) song->lpb) : 4;
}

int QuorNoteStepsPanel::stepGap (int step) const
{
    if (step <= 0)
        return 0;
    const int lpb = linesPerBeat();
    // When beats do not divide 16 evenly, beat gaps would fall out of line with the 16-step
    // groups, so just the groups are set apart. With 4 lines per beat step 16 is moved by 12 + 3 =
    // 15 pixels; with 3 lines per beat it is moved by 6 and step 3 by nothing.
    if (song != nullptr && 16 % lpb != 0)
        return 6 * (step / 16);
    return 3 * (step / lpb) + 3 * (step / 16);
}

int QuorNoteStepsPanel::cellWidthFor (int width, int steps) const
{
    const int c = juce::jmax (1, steps);
    // This solves for the cell width in a row made of the cells, 3 pixels between neighbours and
    // the extra gaps. For 400 pixels, 16 steps and 4 lines per beat it is (400 - 48 + 3 - 9) / 16
    // = 21. Rounding down leaves the remainder unused at the right.
    return (width - 3 * c + 3 - stepGap (steps - 1)) / c;
}

int QuorNoteStepsPanel::stepX (int step) const
{
    // The spacing must match the one cellWidthFor() assumes, or the last cell would miss the edge.
    // With cells of 21 and 4 lines per beat, step 4 starts 4 * 24 + 3 = 99 pixels after gridX.
    return gridX + step * (cellWidth + 3) + stepGap (step);
}

int QuorNoteStepsPanel::pageCount() const
{
    const int per = juce::jmax (1, stepsPerPage);
    // Rounded up, so 20 steps at 16 a page make 2 pages. An empty pattern still has one page.
    return juce::jmax (1, (patternStepCount() + per - 1) / per);
}

int QuorNoteStepsPanel::pageStart() const noexcept
{
    return juce::jmax (1, stepsPerPage) * barPage;
}

int QuorNoteStepsPanel::stepsOnPage() const
{
    // The last page may be short: 20 steps at 16 a page leave 4 on page 1. A page beyond the end
    // of the pattern gives 0 rather than a negative count.
    return juce::jmin (juce::jmax (1, stepsPerPage), juce::jmax (0, patternStepCount() - pageStart()));
}

//============================================================================== pattern and slots
int QuorNoteStepsPanel::shownPattern() const
{
    // A result of 0 or more also proves that song is set. Other methods rely on this and use song
    // after testing just the pattern number.
    if (song == nullptr || ! getCurrentPattern)
        return -1;
    const int p = getCurrentPattern();
    return song->isValidPattern (p) ? p : -1;
}

core::PatternId QuorNoteStepsPanel::shownPatternId() const
{
    return song != nullptr ? song->getPatternId (shownPattern()) : core::PatternId {};
}

int QuorNoteStepsPanel::patternStepCount() const
{
    const int p = shownPattern();
    if (p < 0)
        return 0;
    const auto& pattern = song->patterns[(size_t) p];
    // A play length above 0 overrides the number of rows, so this can differ from
    // patternRowCount(). Code that reads cells must check against the rows, as readCell() does.
    return pattern.playLength > 0 ? pattern.playLength : pattern.getNumRows();
}

int QuorNoteStepsPanel::patternRowCount() const
{
    const int p = shownPattern();
    return p < 0 ? 0 : song->patterns[(size_t) p].getNumRows();
}

bool QuorNoteStepsPanel::following() const
{
    // With no callback set, the panel counts as following.
    return ! isFollowing || isFollowing();
}

int QuorNoteStepsPanel::playingSlot() const
{
    if (song == nullptr || playback == nullptr || ! playback->playing.load (std::memory_order_relaxed))
        return -1;
    // The two relaxed loads are not one consistent snapshot, and the sequence may be shorter than
    // the slot suggests, so the slot is checked before anyone uses it as an index.
    const int slot = playback->sequenceSlot.load (std::memory_order_relaxed);
    return slot >= 0 && slot < (int) song->sequence.size() ? slot : -1;
}

int QuorNoteStepsPanel::playingPattern() const
{
    const int slot = playingSlot();
    return slot < 0 ? -1 : song->sequence[(size_t) slot];
}

int QuorNoteStepsPanel::shownSlot() const
{
    if (song == nullptr || song->sequence.empty())
        return -1;
    const int length = (int) song->sequence.size();
    if (following())
        if (const int playing = playingSlot(); playing >= 0)
            return playing;

    // When no playing slot is followed, the current slot wins if it holds the current pattern,
    // then the first slot that does. In the sequence 2, 5, 2 with pattern 2, slot 2 stays 2 but
    // slot 1 gives 0. If no slot holds the pattern, the current slot is limited to the sequence.
    const int p = getCurrentPattern ? getCurrentPattern() : -1;
    const int s = getCurrentSlot ? getCurrentSlot() : -1;
    if (s >= 0 && s < length && song->sequence[(size_t) s] == p)
        return s;
    for (int i = 0; i < length; ++i)
        if (song->sequence[(size_t) i] == p)
            return i;
    return juce::jlimit (0, length - 1, s);
}

//============================================================================== tracks and lanes
int QuorNoteStepsPanel::visibleLaneCount (int track) const
{
    // An invalid track reports one lane, which keeps it out of every test for two or more lanes.
    if (song == nullptr || ! song->isValidTrack (track))
        return 1;
    const auto& header = song->tracks[(size_t) track];
    if (header.visibleColumns == 0)
        return 1;
    return juce::jmin ((int) header.noteColumns, (int) header.visibleColumns);
}

bool QuorNoteStepsPanel::isTrackFolded (int track) const
{
    // The set can still hold a track that now shows one lane. Its fold has no effect until a
    // second lane is visible again.
    return visibleLaneCount (track) >= 2 && foldedTracks.count (track) > 0;
}

bool QuorNoteStepsPanel::anyTrackFolded() const
{
    if (song == nullptr)
        return false;
    for (int t = 0; t < (int) song->tracks.size(); ++t)
        if (isTrackFolded (t))
            return true;
    return false;
}

void QuorNoteStepsPanel::toggleTrackFold (int track)
{
    if (visibleLaneCount (track) < 2)
        return;
    // insert() reports false when the track was already in the set, which means it was folded and
    // has to be opened.
    if (! foldedTracks.insert (track).second)
        foldedTracks.erase (track);
    clampFirstVisibleRow();
    if (onLaneFoldsChanged)
        onLaneFoldsChanged();
    repaint();
}

std::uint64_t QuorNoteStepsPanel::lanesFingerprint() const
{
    std::uint64_t h = fnvStart;
    if (song != nullptr)
        for (const auto& track : song->tracks)
            hashIn (h, track.visibleColumns);
    return h;
}

QuorNoteStepsPanel::LaneNoteSummary QuorNoteStepsPanel::laneNoteSummary (int track, int lane)
{
    const int pattern = shownPattern();
    // Cache entries are keyed by track and lane number, so they lose their meaning when the lane
    // layout changes. A change of pattern drops just the lane notes and leaves rememberedCells
    // alone.
    if (const auto lanes = lanesFingerprint(); lanes != lanesFingerprintSeen)
    {
        laneNoteCache.clear();
        rememberedCells.clear();
        lanesFingerprintSeen = lanes;
        laneNoteCachePattern = pattern;
    }
    else if (pattern != laneNoteCachePattern)
    {
        laneNoteCache.clear();
        laneNoteCachePattern = pattern;
    }

    LaneNoteSummary scan;
    if (pattern >= 0 && song->isValidTrack (track) && lane >= 0)
    {
        const auto& p = song->patterns[(size_t) pattern];
        const int column = song->getFirstColumnOfTrack (track) + lane;
        bool first = true;
        for (const auto& row : p.rows)
        {
            // The length test must come first, since it guards the index after it. Notes from
            // keyOff upwards do not count as hits.
            if (column >= (int) row.size() || row[(size_t) column].note >= core::NoteColumn::keyOff)
                continue;
            const auto& cell = row[(size_t) column];
            scan.hasHits = true;
            // The first hit supplies the note and the instrument; later ones can just set mixed.
            // Notes 36, 36, 38 give 36 and mixed.
            if (first)
            {
                scan.note = cell.note;
                if (cell.instrument != 0)
                    scan.instrument = cell.instrument;
                first = false;
            }
            else if (cell.note != scan.note)
                scan.mixed = true;
        }
    }

    auto& entry = laneNoteCache[{ track, lane }];
    // The entry takes the scanned note once and then holds on to it, whatever later edits do to
    // the cells.
    if (! entry.hasHits && scan.hasHits)
        entry = scan;
    // The lane keeps its note, but its instrument is that of its notes: once an undo, a clear or
    // any other edit has emptied it, new hits take the current instrument and the chip names none.
    if (! scan.hasHits)
        entry.instrument = 0;
    else if (entry.instrument == 0)
        entry.instrument = scan.instrument;
    // The note and instrument come from the entry, but mixed comes from the fresh scan. A lane
    // whose hits of note 36 were all erased still reports 36 with hasHits set, and instrument 0.
    if (entry.hasHits)
        return { entry.note, entry.instrument, scan.mixed, true };
    return scan;
}

void QuorNoteStepsPanel::setLaneNote (core::PatternId aimed, int track, int lane, int note)
{
    // A lane that went away since the chip was drawn takes no note.
    if (song == nullptr || ! aimed.isValid() || ! song->isValidTrack (track) || lane < 0 || lane >= song->tracks[(size_t) track].noteColumns)
        return;
    const int clamped = juce::jlimit (0, 119, note);
    // The aimed pattern may have been left since the edit began. The cache describes the shown
    // pattern, so it is left alone then, but the change is still reported with the aimed id.
    if (aimed == shownPatternId())
    {
        laneNoteSummary (track, lane);   // brings the cache up to the shown pattern first
        auto& entry = laneNoteCache[{ track, lane }];
        entry.note = clamped;
        entry.mixed = false;
        // Set even for a lane without notes, so that the next laneNoteSummary() keeps the chosen
        // note instead of replacing it with its scan.
        entry.hasHits = true;
    }
    if (onLaneNoteChanged)
        onLaneNoteChanged (aimed, track, lane, clamped);
    repaint();
    if (onInteractionDone)
        onInteractionDone();
}

juce::Colour QuorNoteStepsPanel::trackColour (int track) const
{
    if (song != nullptr && song->isValidTrack (track) && song->tracks[(size_t) track].color != 0)
        return juce::Colour ((juce::uint32) song->tracks[(size_t) track].color);
    // Adding 12 and taking the remainder again keeps negative numbers in range: -1 gives 11, and
    // 14 gives 2.
    return findAccentColour (*this, ((track % 12) + 12) % 12);
}

juce::String QuorNoteStepsPanel::trackName (int track) const
{
    // Needs a song and a valid track; neither is checked here. An unnamed track 0 reads "Track 1".
    const auto name = juce::String::fromUTF8 (song->tracks[(size_t) track].name.c_str());
    return name.isEmpty() ? "Track " + juce::String (track + 1) : name;
}

core::NoteColumn QuorNoteStepsPanel::readCell (int track, int lane, int step) const
{
    const int pattern = shownPattern();
    // Anything outside the pattern reads as a default cell, so callers can ask for any position
    // without checking first.
    if (pattern < 0 || ! song->isValidTrack (track) || lane < 0 || step < 0)
        return {};
    const auto& p = song->patterns[(size_t) pattern];
    const int column = song->getFirstColumnOfTrack (track) + lane;
    if (step >= p.getNumRows() || column >= (int) p.rows[(size_t) step].size())
        return {};
    return p.rows[(size_t) step][(size_t) column];
}

std::uint64_t QuorNoteStepsPanel::contentFingerprint() const
{
    // tick() compares this hash with the last one to notice edits made elsewhere, without any
    // notice from the song. Anything newly drawn from the song must be hashed here as well, or its
    // changes will not trigger a repaint.
    const auto rows = buildRowList();
    std::uint64_t h = fnvStart;
    hashIn (h, (std::uint64_t) rows.size());
    hashIn (h, lanesFingerprint());
    hashIn (h, (std::uint64_t) (std::int64_t) shownPattern());
    hashIn (h, (std::uint64_t) patternStepCount());
    hashIn (h, (std::uint64_t) linesPerBeat());
    hashIn (h, (std::uint64_t) barPage);
    hashIn (h, (std::uint64_t) firstVisibleRow);

    const int pattern = shownPattern();
    if (pattern < 0)
        return h;
    const auto& p = song->patterns[(size_t) pattern];
    const int first = juce::jlimit (0, (int) rows.size(), firstVisibleRow);
    const int last = juce::jmin ((int) rows.size(), first + visibleRowCount());
    for (int i = first; i < last; ++i)
    {
        const auto& row = rows[(size_t) i];
        for (auto c : song->tracks[(size_t) row.track].name)
            hashIn (h, (std::uint8_t) c);
        hashIn (h, (std::uint32_t) song->tracks[(size_t) row.track].color);
        hashIn (h, (std::uint64_t) (std::int64_t) row.lane);
        hashIn (h, row.band ? 1u : 0u);
        // These rows have lane -1, so the column worked out below would lie before the track's
        // first one.
        if (row.band || row.folded)
            continue;
        const int column = song->getFirstColumnOfTrack (row.track) + row.lane;
        for (const auto& patternRow : p.rows)
        {
            if (column >= (int) patternRow.size())
                continue;
            const auto& cell = patternRow[(size_t) column];
            // The shifts keep fields of up to 8 bits apart: note 60, instrument 2 and volume 64
            // become 0x3C0240.
            hashIn (h, ((std::uint64_t) cell.note << 16) | ((std::uint64_t) cell.instrument << 8) | cell.volume);
            hashIn (h, ((std::uint64_t) cell.effect << 24) | ((std::uint64_t) cell.param << 16)
                           | ((std::uint64_t) cell.effect2 << 8) | cell.param2);
        }
    }
    return h;
}

//============================================================================== timer and visibility
void QuorNoteStepsPanel::timerCallback()
{
    if (isShowing())
        tick();
}

void QuorNoteStepsPanel::tick()
{
    const auto ms = now();
    if (valueEdit.active)
    {
        if (shownPatternId() == editPattern)
        {
            // A drag keeps the run open however long the pointer rests; otherwise 350 ms without a
            // nudge end it.
            if (! valueEdit.dragging && ms - (juce::uint32) valueEdit.lastNudgeTime >= 350)
                valueEdit.finish();
        }
        else
            valueEdit.finish();   // the run ends once its pattern is no longer shown, and is kept there
    }

    bool changed = false;
    const int shown = shownPattern();
    const int playing = playingPattern();
    const int playRow = playback != nullptr ? playback->row.load (std::memory_order_relaxed) : 0;
    if (following() && playing >= 0 && playing == shown)
    {
        const int page = playRow / juce::jmax (1, stepsPerPage);
        // The page follows the playhead, but not until 2000 ms after lastPageClick, so a page
        // chosen by hand is not taken away at once. Row 18 at 16 steps a page leads to page 1.
        if (page != barPage && page >= 0 && page < pageCount() && ms - lastPageClick > 1999)
        {
            barPage = page;
            changed = true;
        }
    }

    // Worked out after the page may have turned, so it refers to the new page: row 18 on page 1 is
    // step 2. A playhead off the page gives -1.
    int head = -1;
    if (playing >= 0 && playing == shown && playRow >= pageStart() && playRow < pageStart() + stepsPerPage)
        head = playRow - pageStart();
    if (head != playheadStep)
    {
        playheadStep = head;
        changed = true;
    }

    const int slot = shownSlot(), playingNow = playingSlot();
    const bool followingNow = following();
    if (slot != lastShownSlot || playingNow != lastPlayingSlot || followingNow != lastFollowing)
    {
        lastShownSlot = slot;
        lastPlayingSlot = playingNow;
        lastFollowing = followingNow;
        changed = true;
    }

    if (const auto fingerprint = contentFingerprint(); fingerprint != lastFingerprint)
    {
        lastFingerprint = fingerprint;
        // Folding or adding lanes changes the row count and so the fingerprint, which is how the
        // new height gets reported from here.
        if (const int height = preferredHeight(); height != lastPreferredHeight)
        {
            lastPreferredHeight = height;
            if (onHeightChanged)
                onHeightChanged();
        }
        changed = true;
    }

    if (toastStart != 0)
    {
        // Set before the toast is ended, so the tick that clears it still repaints and removes it
        // from view.
        changed = true;
        if (ms - toastStart >= 1600)
            toastStart = 0;
    }

    if (changed)
        repaint();
    if (changed || valueEdit.active)
        wakeTick();
}

void QuorNoteStepsPanel::visibilityChanged()
{
    if (! isVisible())
    {
        // The run must be finished before the timer stops, because tick() would no longer be there
        // to end it.
        if (valueEdit.active)
            valueEdit.finish();
        stopTimer();
        return;
    }

    if (getCursorTrack)
    {
        const int track = getCursorTrack();
        const int lane = getCursorLane ? getCursorLane() : -1;
        const auto rows = buildRowList();
        int target = -1, firstOfTrack = -1;
        for (int i = 0; i < (int) rows.size(); ++i)
        {
            if (rows[(size_t) i].track != track)
                continue;
            if (firstOfTrack < 0)
                firstOfTrack = i;
            if (lane >= 0 && rows[(size_t) i].lane == lane && ! rows[(size_t) i].band && ! rows[(size_t) i].folded)
            {
                target = i;
                break;
            }
        }
        // A folded track has no row for the lane, so its single row is used instead. If the track
        // has no row at all, the view starts at the top.
        if (target < 0)
            target = juce::jmax (0, firstOfTrack);
        firstVisibleRow = juce::jlimit (0, largestFirstRow(), target);
    }

    // The reset values make the next tick() treat the content and the height as new; -1 can never
    // equal a preferred height.
    lastFingerprint = 0;
    lastPreferredHeight = -1;
    playheadStep = -1;
    setPollsAtRest (true);
    startTimer (33);
    repaint();

    // The call runs later from the message queue, when the panel may have been deleted or hidden
    // again, so both are checked then.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteStepsPanel> (this)]
    {
        if (safe != nullptr && safe->isShowing() && safe->onHeightChanged)
            safe->onHeightChanged();
    });
}

juce::MouseCursor QuorNoteStepsPanel::getMouseCursor()
{
    const auto pos = getMouseXYRelative();
    const auto hand = juce::MouseCursor::PointingHandCursor;
    for (const auto* r : { &scrollThumb, &scrollTrack, &previousSlot, &nextSlot, &upArrow, &downArrow })
        if (r->contains (pos))
            return hand;
    for (const auto& tab : pageTabs)
        if (tab.contains (pos))
            return hand;
    if (legendButton.contains (pos) || foldAllButton.contains (pos))
        return hand;
    for (const auto& tab : lensTabs)
        if (tab.contains (pos))
            return hand;
    if (stickyBandTrack >= 0 && stickyBand.contains (pos))
        return hand;
    // Just the vertical position counts, so the hand shows along the full width of a foldable row.
    // The lower edge belongs to the next row.
    for (const auto& row : drawnRows)
        if (pos.y >= row.y && pos.y < row.y + row.height
            && (row.folded || (row.band && visibleLaneCount (row.track) >= 2)))
            return hand;
    return juce::MouseCursor::NormalCursor;
}
} // namespace quornote
