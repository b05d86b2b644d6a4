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
};

/** Tempo and lines per beat as the timing uses them: not finite or <= 0 gives 120; < 1 gives 4. */
double usableTempo (double bpm) noexcept;
int usableLinesPerBeat (int linesPerBeat) noexcept;

} // namespace engine
