// Transport figures that the live renderer writes and the user interface polls: play position,
// end of song, metronome switch, meters and activity times. A member of the processor.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace engine
{

/** Every field crosses threads, so every field is an atomic; each is read and written whole with
    relaxed order (no order between two fields is relied on). */
struct PlaybackState
{
    static constexpr int numTrackActivities = 64;
    static constexpr int numInstrumentActivities = 256;

    std::atomic<std::int32_t> sequenceSlot { 0 };
    std::atomic<std::int32_t> row { 0 };
    std::atomic<bool> playing { false };
    std::atomic<bool> ended { false };
    std::atomic<bool> metronomeOn { false };
    std::atomic<float> metronomeLevel { 0.6f };
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };
    std::atomic<float> cpuLoad { 0.0f };

    /** Millisecond times of the last note started: tracks 0..63, then instruments 0..255. */
    std::array<std::atomic<std::uint32_t>, numTrackActivities + numInstrumentActivities> activity {};

    void noteTrackActivity (int track, std::uint32_t ms) noexcept
    {
        if (track >= 0 && track < numTrackActivities)
            activity[(std::size_t) track].store (ms, std::memory_order_relaxed);
    }

    void noteInstrumentActivity (int instrument, std::uint32_t ms) noexcept
    {
        if (instrument >= 0 && instrument < numInstrumentActivities)
            activity[(std::size_t) (numTrackActivities + instrument)].store (ms, std::memory_order_relaxed);
    }

    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free);
};

} // namespace engine
