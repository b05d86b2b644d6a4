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

/** A tune in semitones split into whole semitones (-48..48) and cents (-50..50), halves to even. */
struct TuneParts
{
    int semitones = 0;
    int cents = 0;
};

TuneParts splitTune (float tune) noexcept;
float joinTune (TuneParts parts) noexcept;
} // namespace quornote
