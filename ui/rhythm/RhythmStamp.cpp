/*
 * Turns a rhythm state into the cells a stamp would write down one lane, and leaves the song
 * itself untouched. The target is first fitted into the song, then the masks from
 * composeRhythmMasks are read step by step from the start row. Each early return hands back a plan
 * whose valid flag is still false, so callers must test that flag before using the rows or the
 * column.
 */
#include "RhythmStamp.h"
#include "RhythmTables.h"

namespace quornote
{
RhythmStampPlan planRhythmStamp (const core::Song& song, const RhythmStampTarget& target, const RhythmState& state)
{
    RhythmStampPlan plan;
    if (target.pattern < 0 || target.pattern >= (int) song.patterns.size() || song.tracks.empty())
        return plan;

    const auto& pattern = song.patterns[(size_t) target.pattern];
    // A play length longer than the stored rows would write past them; the stored rows win.
    const int rows = juce::jmin (pattern.getPlayLength(), pattern.getNumRows());
    const int trackCount = (int) song.tracks.size();
    const int track = target.cursorTrack < 0 ? 0 : juce::jmin (target.cursorTrack, trackCount - 1);
    // In a pattern without rows the inner limit keeps start at 0, so n becomes 0 and the plan
    // stays invalid.
    const int start = target.cursorRow < 0 ? 0 : juce::jmin (target.cursorRow, juce::jmax (rows - 1, 0));
    const int n = rows - start;
    if (n <= 0)
        return plan;

    const auto& header = song.tracks[(size_t) track];
    const int lanes = juce::jmax (1, juce::jmin ((int) header.noteColumns, (int) header.visibleColumns));
    const int lane = target.cursorLane < 0 ? 0 : juce::jmin (target.cursorLane, lanes - 1);
    const int column = song.getFirstColumnOfTrack (track) + lane;
    if (column < 0 || column >= pattern.getNumColumns())
        return plan;

    const auto masks = composeRhythmMasks (state);
    const auto instrument = (std::uint8_t) juce::jlimit (1, 255, target.instrumentNumber);

    // Each row starts as a default cell, so a rest overwrites what the lane held.
    plan.cells.assign ((size_t) n, core::PatternRow (1));
    int hit = 0;
    for (int j = 0; j < n; ++j)
    {
        // Step 0 lies on the start row, not on the pattern's row 0: with 8 steps and a start at
        // row 5, rows 5, 13 and 21 all read step 0.
        if (! isStepHit (masks.hits, state.steps, j))
            continue;

        auto& cell = plan.cells[(size_t) j].front();
        // The hit number runs on through the repeats, so a note sequence does not restart with the
        // rhythm.
        cell.note = (std::uint8_t) juce::jlimit (0, 119, state.baseNote + state.noteOffsetForHit (hit));
        cell.instrument = instrument;
        // Without accents the volume stays at the cell's default.
        if (state.accents != 0)
            cell.volume = isStepHit (masks.accents, state.steps, j) ? 127 : 80;
        ++hit;
    }

    plan.valid = true;
    plan.pattern = target.pattern;
    plan.firstRow = start;
    plan.lastRow = rows - 1;
    plan.column = column;
    plan.track = track;
    plan.lane = lane;
    plan.written = hit;
    plan.report = "wrote " + juce::String (hit) + " notes, track " + juce::String (track + 1);
    if (lanes > 1)
        plan.report << " lane " << (lane + 1);
    if (n > state.steps)
        plan.report << " (repeated to fill)";
    return plan;
}
} // namespace quornote
