// A sample's loop as the sampler's views and the editor pass it, with the two rules every loop
// edit from a frame follows, and the split of a tune into semitones and cents. Pure values.
#pragma once

#include <cstdint>

namespace quornote
{
struct LoopPoints
{
    std::uint8_t type = 0;      // 0 none, 1 forward, 2 ping-pong
    std::uint32_t start = 0;
    std::uint32_t end = 0;      // exclusive

    bool isActive() const noexcept { return type != 0 && start < end; }
    bool operator== (const LoopPoints&) const = default;
};

/** The loop with its start moved to frame x of a sample of n frames: kept below the end; a sample
    without a loop gets a forward loop from x to its end. Unchanged when n <= 0. */
LoopPoints loopWithStartAt (LoopPoints before, std::int64_t x, std::int64_t n) noexcept;

/** The loop with its end moved to frame x: kept above the start; a loop type of none becomes
    forward. Unchanged when n <= 0. */
LoopPoints loopWithEndAt (LoopPoints before, std::int64_t x, std::int64_t n) noexcept;

/** The frame a whole millisecond falls on in a sample of n frames at `rate` frames a second
    (rounded to the nearest, within 0..n): how the loop-point pickers turn their value into a point. */
std::int64_t frameAtMillisecond (int ms, double rate, std::int64_t n) noexcept;

/** The whole milliseconds from 0 to `length` a loop-point picker may set, opened over the loop
    `before` of a sample of n frames: those whose frame the rules above keep as it is, so that the
    point lands where the picker's readout says. A start stays before the end of an ordered loop
    and inside the sample, an end after the start: the shortest loop they leave is a frame.
    Empty (lowest above highest) when no millisecond is kept. */
struct MillisecondSpan
{
    int lowest = 0;
    int highest = -1;
};
MillisecondSpan loopPointSpan (LoopPoints before, bool start, double rate, std::int64_t n, int length) noexcept;

/** A tune in semitones split into whole semitones (-48..48) and cents (-50..50), halves to even. */
struct TuneParts
{
    int semitones = 0;
    int cents = 0;
};

TuneParts splitTune (float tune) noexcept;
float joinTune (TuneParts parts) noexcept;
} // namespace quornote
