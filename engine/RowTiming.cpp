/*
 * Turns tempo, lines per beat and ticks per row into lengths in samples, then walks tickPhase and
 * tickCounter through the blocks to place the ticks. The event methods give nothing while
 * samplesPerTick is 0, so update comes first. collectEvents takes a whole block at once, while
 * nextEvent only looks and passEvent moves on.
 */
#include "engine/RowTiming.h"

#include <algorithm>
#include <cmath>

namespace engine
{

double usableTempo (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0;
}

int usableLinesPerBeat (int linesPerBeat) noexcept
{
    return linesPerBeat >= 1 ? linesPerBeat : 4;
}

int RowTiming::effectiveTicksPerRow (int linesPerBeat, int ticksPerRowSetting) noexcept
{
    if (ticksPerRowSetting >= 1)
        return ticksPerRowSetting;
    return std::max (1, (int) std::lround (24.0 / (double) usableLinesPerBeat (linesPerBeat)));
}

void RowTiming::update (double sampleRate, double bpm, int linesPerBeat, int ticksPerRowSetting) noexcept
{
    const int lines = usableLinesPerBeat (linesPerBeat);
    const bool usableRate = sampleRate > 0.0 && std::isfinite (sampleRate);
    ticksPerRow = effectiveTicksPerRow (lines, ticksPerRowSetting);

    if (classicTicks)
    {
        // At 44100 Hz and 125 BPM a tick is 882 samples, and 6 ticks make a row of 5292.
        samplesPerTick = usableRate ? std::max (1.0, std::floor (sampleRate * 2.5 / usableTempo (bpm))) : 0.0;
        samplesPerRow = samplesPerTick * (double) ticksPerRow;
        return;
    }

    samplesPerRow = usableRate ? sampleRate * 60.0 / ((double) lines * usableTempo (bpm)) : 0.0;
    samplesPerTick = samplesPerRow / (double) ticksPerRow;
}

int RowTiming::collectEvents (int blockLength, int* offsets, int* ticks) noexcept
{
    if (! (samplesPerTick > 0.0))
        return 0;

    // update may have lowered ticksPerRow below the running counter; the next event then starts a
    // row.
    if (tickCounter >= ticksPerRow)
        tickCounter = 0;

    int count = 0;
    double t = tickPhase;
    while (t < (double) blockLength && count < maxEventsPerBlock)
    {
        // The phase is negative when the last block hit the event limit, so the events left over
        // land on offset 0.
        offsets[count] = std::max (0, (int) t);
        ticks[count] = tickCounter;
        ++count;
        if (++tickCounter >= ticksPerRow)
            tickCounter = 0;
        t += samplesPerTick;
    }

    // Carries the remainder over, fraction included, so tick lengths that are not whole do not
    // drift.
    tickPhase = t - (double) blockLength;
    return count;
}

bool RowTiming::nextEvent (int blockLength, int taken, int& offset, int& tick) noexcept
{
    if (! (samplesPerTick > 0.0) || taken >= maxEventsPerBlock || tickPhase >= (double) blockLength)
        return false;

    if (tickCounter >= ticksPerRow)
        tickCounter = 0;
    offset = std::max (0, (int) tickPhase);
    tick = tickCounter;
    return true;
}

void RowTiming::passEvent() noexcept
{
    if (++tickCounter >= ticksPerRow)
        tickCounter = 0;
    tickPhase += samplesPerTick;
}

} // namespace engine
