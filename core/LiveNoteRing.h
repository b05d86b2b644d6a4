// The lock-free single-producer, single-consumer rings between the user interface and the audio
// thread: live notes going in, MIDI notes for live recording coming out. Members of the processor.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace core
{

/** One live note (keyboard audition, sample or instrument preview, sequence preview). */
struct PreviewEvent
{
    std::int16_t instrument = 0;     // 0-based
    std::uint8_t note = 0;           // 0..127, also the note's slot of the live voices
    std::uint8_t on = 0;             // 1 start, 0 release
    float velocity = 0.0f;           // 0..1
    std::uint32_t offsetFrames = 0;  // frame to start at; 0 = the sample's default start
    std::uint8_t oneShot = 0;        // 1 = to the end of the sample, no loop
    std::uint8_t lane = 0;           // PreviewLane: whose voices of the note it starts or ends
};

/** Live notes of one note number from different sources sound side by side: a key held on the
    on-screen keyboard must not end the instrument preview of the same note, nor the other way. */
enum PreviewLane : std::uint8_t
{
    playedLane = 0,            // keys (computer, on-screen, MIDI) and auditions
    instrumentPreviewLane = 1, // the editor's instrument preview
    numPreviewLanes = 2
};

/** One MIDI note as it arrived on the audio thread, for live recording into the pattern. */
struct LiveRecordEvent
{
    std::int32_t row = 0;
    std::int16_t slot = 0;
    std::int16_t instrument = -1;    // -1 for a note off
    std::uint8_t note = 0;
    std::uint8_t on = 0;
    std::uint8_t playing = 0;
    float velocity = 0.0f;           // 0 for a note off
};

/** A ring of Size entries with a write count and a read count that only grow (and wrap around
    uint32 harmlessly: only their difference and residues are used). The producer writes the
    entry before it advances the write count; the consumer copies the entries before it advances
    the read count, so neither side ever sees a half-written entry. A full ring refuses the new
    event and keeps everything it holds. */
template <typename Event, std::uint32_t Size>
class SpscRing
{
public:
    static constexpr std::uint32_t capacity = Size;
    static_assert (Size > 0 && (Size & (Size - 1)) == 0, "residues must survive the wrap of the counts");

    /** Producer: false (and nothing stored) when the ring is full. */
    bool push (const Event& event) noexcept
    {
        const auto w = writeCount.load (std::memory_order_relaxed);
        if (w - readCount.load (std::memory_order_acquire) >= Size)
            return false;
        entries[w % Size] = event;
        writeCount.store (w + 1, std::memory_order_release);
        return true;
    }

    /** Consumer: hands every event written so far to fn, oldest first, then frees their entries.
        Events pushed while this runs wait for the next call. Returns the number handed over. */
    template <typename Fn>
    std::uint32_t popAll (Fn&& fn)
    {
        const auto r = readCount.load (std::memory_order_relaxed);
        const auto w = writeCount.load (std::memory_order_acquire);
        for (auto c = r; c != w; ++c)
            fn (static_cast<const Event&> (entries[c % Size]));
        readCount.store (w, std::memory_order_release);
        return w - r;
    }

    /** Consumer (or either side while the other is known to be idle): drops the pending events. */
    void discardPending() noexcept
    {
        readCount.store (writeCount.load (std::memory_order_acquire), std::memory_order_release);
    }

    /** Events pending; exact on the consumer's side, a lower bound on the producer's. */
    std::uint32_t getNumPending() const noexcept
    {
        return writeCount.load (std::memory_order_acquire) - readCount.load (std::memory_order_acquire);
    }

private:
    std::array<Event, Size> entries {};
    std::atomic<std::uint32_t> writeCount { 0 };
    std::atomic<std::uint32_t> readCount { 0 };

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};

/** Live notes: the message thread produces, the audio thread consumes. */
using LiveNoteRing = SpscRing<PreviewEvent, 64>;

/** MIDI notes for live recording: the audio thread produces, the editor's poll consumes. */
using LiveRecordRing = SpscRing<LiveRecordEvent, 256>;

} // namespace core
