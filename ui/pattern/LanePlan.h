// Chooses lanes (note columns) of one track for notes that must share rows: chords, live record
// and captured takes. Pure planners; the callers grow the track and write the cells.
#pragma once

#include <cstdint>
#include <vector>

struct LanePlan
{
    std::vector<std::int32_t> lanes;   // one per note in the given order; -1 when not placed
    std::int32_t notPlaced = 0;
    std::int32_t maxLane = -1;
    std::int32_t newLaneCount = 1;
    std::int32_t newVisibleCount = 1;
};

struct TimedNote
{
    std::int32_t startRow = 0;
    std::int32_t endRow = 0;   // exclusive
};

/** A track never grows past this many lanes, whatever the song's allowance. */
constexpr int maxLanesPerTrack = 10;

/** Notes that start in the same row: each takes the lowest free lane below
    min(10, laneCount + growth). Occupied lanes are true; lanes past the list are free. */
LanePlan planLaneAssignment (const std::vector<bool>& occupied, int laneCount, int visibleCount,
                             int noteCount, int growth);

/** Notes with start and end rows: a lane is reused once its last note has ended.
    Lanes marked occupied are never used; lanes are reported in the order of the list. */
LanePlan planTimedLaneAssignment (const std::vector<TimedNote>& notes, int laneCount, int visibleCount,
                                  int growth, const std::vector<bool>& occupied);
