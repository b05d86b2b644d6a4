// Row and tick lengths of a renderer and the collection of the row and tick events that fall in
// a block. Owned by each renderer's state (the processor live, the offline renderer for export).
#pragma once

#include <cstdint>

namespace engine
{

struct RowTiming
{
    static constexpr int maxEventsPerBlock = 128;

    double samplesPerRow = 0.0;
    double samplesPerTick = 0.0;
    double tickPhase = 0.0;       // samples from the start of the next block to the next tick
    std::int32_t ticksPerRow = 6; // effective, >= 1
    std::int32_t tickCounter = 0; // tick of the next event within its row, 0 = row start

    /** Set by the driver for songs imported from modules: a tick lasts 2.5 / bpm seconds rounded
        down to whole samples, as the classic players count it, and a row lasts ticksPerRow of
        them whatever the lines per beat. Events are then taken one at a time (nextEvent,
        passEvent), so a speed or tempo change re-times the ticks right after the event that
        made it. Native songs keep rows of 60 / (bpm x lines per beat) seconds. */
    std::uint8_t classicTicks = 0;

    /** Effective ticks per row: the setting when it is 1 or more, else derived from the lines per
        beat (24 ticks a beat, rounded: 4 lines give 6, 16 give 2, 48 and more give 1). */
    static int effectiveTicksPerRow (int linesPerBeat, int ticksPerRowSetting) noexcept;

    /** Re-times the rows and ticks; the phase and the tick counter keep running. Tempo and lines
        per beat that are not usable (not finite, 0 or negative) fall back to 120 BPM and 4 lines,
        so no division by zero and no endless tick can come out of it. */
    void update (double sampleRate, double bpm, int linesPerBeat, int ticksPerRowSetting) noexcept;

    /** Records the events of the next block (offset in samples, tick number; at most 128) and
        returns their count. Events that do not fit are taken at the start of the next block. */
    int collectEvents (int blockLength, int* offsets, int* ticks) noexcept;

    /** Classic ticks: the next event of the block (offset, tick) when one falls before
        blockLength and fewer than 128 were taken; false when the block has no more. */
    bool nextEvent (int blockLength, int taken, int& offset, int& tick) noexcept;

    /** Classic ticks: moves past the event just processed, by the tick length as it stands now. */
    void passEvent() noexcept;
};

/** Tempo and lines per beat as the timing uses them: not finite or <= 0 gives 120; < 1 gives 4. */
double usableTempo (double bpm) noexcept;
int usableLinesPerBeat (int linesPerBeat) noexcept;

} // namespace engine
