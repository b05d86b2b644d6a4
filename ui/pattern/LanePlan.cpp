/*
 * Decides which lane each of a set of notes gets and how many lanes the track must then have,
 * without touching the song. Both planners clamp the counts, hand out the lowest free lane below a
 * cap, then raise the counts to cover the highest lane used. A note that finds no lane gets -1 and
 * is counted, so the caller can report it.
 */
#include "ui/pattern/LanePlan.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace
{
// Clamps the caller's counts in place through the references, so the later steps work on at least
// one lane.
LanePlan startPlan (int& laneCount, int& visibleCount)
{
    laneCount = std::max (1, laneCount);
    visibleCount = std::min (std::max (1, visibleCount), laneCount);
    LanePlan plan;
    plan.newLaneCount = laneCount;
    plan.newVisibleCount = visibleCount;
    return plan;
}

int laneCap (int laneCount, int growth)
{
    // With 9 lanes and a growth of 4 this gives 10, not 13; a negative growth counts as none.
    return std::max (1, std::min (maxLanesPerTrack, laneCount + std::max (0, growth)));
}

void finishPlan (LanePlan& plan, int laneCount, int visibleCount)
{
    if (plan.maxLane >= 0)
    {
        plan.newLaneCount = std::max (laneCount, plan.maxLane + 1);
        plan.newVisibleCount = std::max (visibleCount, plan.maxLane + 1);
    }
}
}

LanePlan planLaneAssignment (const std::vector<bool>& occupied, int laneCount, int visibleCount,
                             int noteCount, int growth)
{
    auto plan = startPlan (laneCount, visibleCount);
    if (noteCount <= 0)
        return plan;

    const int cap = laneCap (laneCount, growth);
    std::vector<bool> taken (static_cast<size_t> (cap), false);
    for (int i = 0; i < cap && i < static_cast<int> (occupied.size()); ++i)
        taken[static_cast<size_t> (i)] = occupied[static_cast<size_t> (i)];

    plan.lanes.reserve (static_cast<size_t> (noteCount));
    for (int n = 0; n < noteCount; ++n)
    {
        // With lanes 0 and 2 occupied and a cap of 4, three notes get 1, 3 and -1.
        const auto free = std::find (taken.begin(), taken.end(), false);
        if (free == taken.end())
        {
            plan.lanes.push_back (-1);
            ++plan.notPlaced;
            continue;
        }
        *free = true;
        const auto lane = static_cast<std::int32_t> (free - taken.begin());
        plan.lanes.push_back (lane);
        plan.maxLane = std::max (plan.maxLane, lane);
    }

    finishPlan (plan, laneCount, visibleCount);
    return plan;
}

LanePlan planTimedLaneAssignment (const std::vector<TimedNote>& notes, int laneCount, int visibleCount,
                                  int growth, const std::vector<bool>& occupied)
{
    auto plan = startPlan (laneCount, visibleCount);
    if (notes.empty())
        return plan;

    plan.lanes.assign (notes.size(), -1);
    const int cap = laneCap (laneCount, growth);

    // Holds, for each lane, the first row at which it is free again; the maximum marks an occupied
    // lane.
    std::vector<std::int32_t> freeFrom (static_cast<size_t> (cap), std::numeric_limits<std::int32_t>::min());
    for (int i = 0; i < cap && i < static_cast<int> (occupied.size()); ++i)
        if (occupied[static_cast<size_t> (i)])
            freeFrom[static_cast<size_t> (i)] = std::numeric_limits<std::int32_t>::max();

    std::vector<size_t> order (notes.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    // Lanes are handed out in start order, but results are stored by original index. Stability
    // keeps the list's order for notes that start together.
    std::stable_sort (order.begin(), order.end(),
                      [&notes] (size_t a, size_t b) { return notes[a].startRow < notes[b].startRow; });

    for (const auto index : order)
    {
        const auto& note = notes[index];
        // Notes over rows 0-4, 2-6 and 4-8 get lanes 0, 1 and 0: the end is exclusive, so lane 0
        // is free again at row 4.
        const auto lane = std::find_if (freeFrom.begin(), freeFrom.end(),
                                        [&note] (std::int32_t from) { return from <= note.startRow; });
        if (lane == freeFrom.end())
        {
            ++plan.notPlaced;
            continue;
        }
        // A note that ends where it starts still holds its lane for its own row.
        *lane = std::max (note.endRow, note.startRow + 1);
        const auto laneIndex = static_cast<std::int32_t> (lane - freeFrom.begin());
        plan.lanes[index] = laneIndex;
        plan.maxLane = std::max (plan.maxLane, laneIndex);
    }

    finishPlan (plan, laneCount, visibleCount);
    return plan;
}
