// Transport figures that the audio thread writes and the user interface polls: play position,
// meters, load and activity times. One instance lives in the processor; the live renderer writes it.
#pragma once

#include <atomic>
#include <cstdint>

namespace core
{

struct PlaybackState
{
    static constexpr int numTrackActivities = 64;
    static constexpr int numInstrumentActivities = 256;

    std::atomic<std::int32_t> sequenceSlot { 0 };
    std::atomic<std::int32_t> row { 0 };
    std::atomic<bool> playing { false };
    std::atomic<bool> ended { false };
    std::atomic<bool> metronomeOn { false };      // written by the user interface
    std::atomic<float> metronomeLevel { 0.6f };
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };
    std::atomic<float> cpuLoad { 0.0f };

    /** Millisecond time of the last note started on each track, then on each instrument. */
    std::atomic<std::uint32_t> activityTimes[numTrackActivities + numInstrumentActivities] {};

    std::atomic<std::uint32_t>& trackActivity (int track) noexcept { return activityTimes[track]; }
    std::atomic<std::uint32_t>& instrumentActivity (int instrument) noexcept
    {
        return activityTimes[numTrackActivities + instrument];
    }
};

} // namespace core
