// The capture buffer: the last 8192 notes played (MIDI input), which the user can drop into the
// grid as a take. The audio thread writes it; the message thread copies it. Member of the processor.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace core
{

/** One captured note. */
struct CapturedEvent
{
    std::int64_t time = 0;           // sample time: samples rendered before the block + offset in it
    std::int16_t instrument = -1;    // -1 for a note off
    std::uint8_t note = 0;
    std::uint8_t on = 0;
    float velocity = 0.0f;           // 0 for a note off
};

/** A ring that never refuses: the newest event overwrites the oldest once 8192 are held.

    The writer never waits, so a reader that copies while more than a full ring of events arrives
    could copy an entry in the middle of being replaced. The writer therefore announces each
    entry (startedCount) before it writes it and publishes it (captureCount) after; the reader
    copies, then looks at how far the announcements have gone and drops from the front of its
    copy every entry that may have been replaced in the meantime. Entries are stored as atomic
    words so that this check is well defined. */
class CaptureBuffer
{
public:
    static constexpr std::uint32_t capacity = 8192;

    /** Audio thread only. */
    void add (const CapturedEvent& event) noexcept;

    /** Message thread: the events since the last clear, oldest first, at most the newest 8192;
        out is replaced. Returns their count. */
    std::uint32_t getCapturedEvents (std::vector<CapturedEvent>& out) const;

    /** Message thread: forgets every event captured so far (only a mark moves). */
    void clear() noexcept { captureClearMark.store (captureCount.load (std::memory_order_acquire), std::memory_order_release); }

    /** Events ever written (wraps around uint32). */
    std::uint32_t getCaptureCount() const noexcept { return captureCount.load (std::memory_order_acquire); }

    /** Note-ons captured, and the velocity of the latest; for the capture indicator. */
    std::int32_t getCapturedNoteOns() const noexcept { return capturedNoteOns.load (std::memory_order_acquire); }
    float getLastCapturedVelocity() const noexcept { return lastCapturedVelocity.load (std::memory_order_acquire); }

private:
    struct Entry
    {
        std::atomic<std::uint64_t> time { 0 };
        std::atomic<std::uint64_t> rest { 0 };   // instrument, note, on, velocity bits
    };

    static std::uint64_t pack (const CapturedEvent&) noexcept;
    static CapturedEvent unpack (std::uint64_t time, std::uint64_t rest) noexcept;

    std::array<Entry, capacity> entries;
    std::atomic<std::uint32_t> startedCount { 0 };
    std::atomic<std::uint32_t> captureCount { 0 };
    std::atomic<std::uint32_t> captureClearMark { 0 };
    std::atomic<std::int32_t> capturedNoteOns { 0 };
    std::atomic<float> lastCapturedVelocity { 0.0f };

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free);
};

} // namespace core
