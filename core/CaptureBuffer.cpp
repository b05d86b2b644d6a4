#include "core/CaptureBuffer.h"

#include <cstring>

namespace core
{

std::uint64_t CaptureBuffer::pack (const CapturedEvent& e) noexcept
{
    std::uint32_t velocityBits = 0;
    std::memcpy (&velocityBits, &e.velocity, sizeof velocityBits);
    return (std::uint64_t) (std::uint16_t) e.instrument
         | ((std::uint64_t) e.note << 16)
         | ((std::uint64_t) e.on << 24)
         | ((std::uint64_t) velocityBits << 32);
}

CapturedEvent CaptureBuffer::unpack (std::uint64_t time, std::uint64_t rest) noexcept
{
    CapturedEvent e;
    e.time = (std::int64_t) time;
    e.instrument = (std::int16_t) (std::uint16_t) (rest & 0xffff);
    e.note = (std::uint8_t) (rest >> 16);
    e.on = (std::uint8_t) (rest >> 24);
    const auto velocityBits = (std::uint32_t) (rest >> 32);
    std::memcpy (&e.velocity, &velocityBits, sizeof velocityBits);
    return e;
}

void CaptureBuffer::add (const CapturedEvent& event) noexcept
{
    const auto c = captureCount.load (std::memory_order_relaxed);
    // Announce before touching the entry: a reader that sees any part of the new contents is
    // then sure to see this count after its acquire fence.
    startedCount.store (c + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    auto& entry = entries[c % capacity];
    entry.time.store ((std::uint64_t) event.time, std::memory_order_relaxed);
    entry.rest.store (pack (event), std::memory_order_relaxed);

    if (event.on != 0)
    {
        capturedNoteOns.fetch_add (1, std::memory_order_relaxed);
        lastCapturedVelocity.store (event.velocity, std::memory_order_relaxed);
    }
    captureCount.store (c + 1, std::memory_order_release);
}

std::uint32_t CaptureBuffer::getCapturedEvents (std::vector<CapturedEvent>& out) const
{
    out.clear();

    const auto a = captureCount.load (std::memory_order_acquire);
    const auto b = captureClearMark.load (std::memory_order_acquire);

    // Distances back from a, so that the wrap of the counts does no harm.
    std::uint32_t count = a - b;
    if (count > capacity)
        count = capacity;
    const auto first = a - count;

    out.reserve (count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto& entry = entries[(first + i) % capacity];
        const auto time = entry.time.load (std::memory_order_relaxed);
        const auto rest = entry.rest.load (std::memory_order_relaxed);
        out.push_back (unpack (time, rest));
    }

    // Entry c is overwritten by the write of c + capacity; every write announced by now may have
    // touched what was copied, so the copies of those entries are dropped.
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto started = startedCount.load (std::memory_order_relaxed);
    const auto overrun = started - a;   // writes begun since a was read
    const auto untouched = capacity - count;  // the first writes land on entries not copied
    std::uint32_t lost = overrun > untouched ? overrun - untouched : 0;
    if (lost > count)
        lost = count;
    out.erase (out.begin(), out.begin() + (std::ptrdiff_t) lost);
    return (std::uint32_t) out.size();
}

} // namespace core
