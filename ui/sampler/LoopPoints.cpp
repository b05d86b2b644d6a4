/*
 * Moves the ends of a sample's loop, finds the milliseconds at which such a move lands unaltered,
 * and splits a tune value into semitones and cents. loopPointSpan tests candidates with the same
 * two move functions, so a change to their limits carries over to the span, as long as the
 * accepted milliseconds stay one unbroken run.
 */
#include "LoopPoints.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
LoopPoints loopWithStartAt (LoopPoints before, std::int64_t x, std::int64_t n) noexcept
{
    if (n <= 0)
        return before;
    // The start needs a frame after it, hence n - 1. With a loop end at 100, a request for 150
    // gives 99.
    auto s = std::clamp<std::int64_t> (x, 0, n - 1);
    if (before.start < before.end && s >= (std::int64_t) before.end)
        s = (std::int64_t) before.end - 1;
    // Type 0 becomes type 1, and its loop runs to the sample's end.
    if (before.type == 0)
        return { 1, (std::uint32_t) s, (std::uint32_t) n };
    return { before.type, (std::uint32_t) s, before.end };
}

LoopPoints loopWithEndAt (LoopPoints before, std::int64_t x, std::int64_t n) noexcept
{
    if (n <= 0)
        return before;
    auto e = std::clamp<std::int64_t> (x, 0, n);
    // An end at or before the start moves to one frame past it: start 50 and a request for 30 give
    // 51.
    if ((std::int64_t) before.start >= e)
        e = std::min<std::int64_t> ((std::int64_t) before.start + 1, n);
    return { before.type == 0 ? (std::uint8_t) 1 : before.type, before.start, (std::uint32_t) e };
}

std::int64_t frameAtMillisecond (int ms, double rate, std::int64_t n) noexcept
{
    // At a rate of 44100, 10 ms is frame 441.
    return std::clamp<std::int64_t> (std::llround ((double) ms * rate / 1000.0), 0, std::max<std::int64_t> (0, n));
}

MillisecondSpan loopPointSpan (LoopPoints before, bool start, double rate, std::int64_t n, int length) noexcept
{
    const auto kept = [&] (int ms)
    {
        const auto frame = frameAtMillisecond (ms, rate, n);
        return start ? (std::int64_t) loopWithStartAt (before, frame, n).start == frame
                     : (std::int64_t) loopWithEndAt (before, frame, n).end == frame;
    };

    // The milliseconds kept are a run from 0 for a start and a run to the end for an end: their
    // frames rise with them, and the rules move only points past the other one or the sample.
    if (n <= 0 || length < 0 || ! kept (start ? 0 : length))
        return {};
    int low = 0, high = length;
    if (start)
    {
        while (low < high)   // kept (low) holds
        {
            // Rounds up because low = middle must make progress: with low 4 and high 5, rounding
            // down would test 4 forever.
            const int middle = low + (high - low + 1) / 2;
            if (kept (middle))
                low = middle;
            else
                high = middle - 1;
        }
        return { 0, low };
    }
    while (low < high)       // kept (high) holds
    {
        // Rounds down for the mirrored reason, since here high = middle must shrink the range.
        const int middle = low + (high - low) / 2;
        if (kept (middle))
            high = middle;
        else
            low = middle + 1;
    }
    return { high, length };
}

TuneParts splitTune (float tune) noexcept
{
    const auto semitones = (int) std::clamp (std::nearbyint ((double) tune), -48.0, 48.0);
    // Cents are relative to the rounded semitone and may be negative: 1.75 splits into 2 and -25.
    // Beyond the semitone limit they saturate, so 50 gives 48 and 50.
    const auto cents = (int) std::clamp (std::nearbyint (((double) tune - semitones) * 100.0), -50.0, 50.0);
    return { semitones, cents };
}

float joinTune (TuneParts parts) noexcept
{
    return (float) parts.cents / 100.0f + (float) parts.semitones;
}
} // namespace quornote
