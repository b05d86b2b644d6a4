// A sample's audio (interleaved floats) in a buffer that the snapshots for the audio thread share
// instead of copying. Held by value in core::Sample; the snapshots hold the same buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace core
{

/** Reading is free and never copies. Writing goes through edit() (or the vector-like changers
    below, which use it): when anything else still holds the buffer — a published snapshot, an
    undo step, a copy of the sample — the sample first takes a copy of its own, so a buffer that
    has been shared never changes. Copying a SampleFrames shares the buffer.

    Each SampleFrames also carries the identity of its store, which lets a deferred edit find the
    sample it was aimed at (SampleRef): a change of the values, in place or by assignment, keeps
    it, a copy gets a new one, and a move takes it along with the values. */
class SampleFrames
{
public:
    using Buffer = std::vector<float>;
    using const_iterator = Buffer::const_iterator;

    SampleFrames() noexcept : store (newStore()) {}
    SampleFrames (Buffer values) : buffer (share (std::move (values))), store (newStore()) {}
    SampleFrames (std::initializer_list<float> values) : SampleFrames (Buffer (values)) {}
    SampleFrames (const SampleFrames& other) noexcept : buffer (other.buffer), store (newStore()) {}
    SampleFrames (SampleFrames&& other) noexcept
        : buffer (std::move (other.buffer)), store (other.store)
    {
        other.store = newStore();
    }

    SampleFrames& operator= (const SampleFrames& other) noexcept
    {
        buffer = other.buffer;
        return *this;
    }

    SampleFrames& operator= (SampleFrames&& other) noexcept
    {
        if (this != &other)
        {
            buffer = std::move (other.buffer);
            store = other.store;
            other.store = newStore();
        }
        return *this;
    }

    SampleFrames& operator= (Buffer values)
    {
        buffer = share (std::move (values));
        return *this;
    }

    SampleFrames& operator= (std::initializer_list<float> values) { return *this = Buffer (values); }

    //==============================================================================
    std::size_t size() const noexcept            { return buffer != nullptr ? buffer->size() : 0; }
    bool empty() const noexcept                  { return size() == 0; }
    const float* data() const noexcept           { return buffer != nullptr ? buffer->data() : nullptr; }
    const float& operator[] (std::size_t i) const noexcept { return (*buffer)[i]; }
    const float& front() const noexcept          { return buffer->front(); }
    const float& back() const noexcept           { return buffer->back(); }
    const_iterator begin() const noexcept        { return values().begin(); }
    const_iterator end() const noexcept          { return values().end(); }

    const Buffer& values() const noexcept        { return buffer != nullptr ? *buffer : emptyBuffer(); }
    operator const Buffer&() const noexcept      { return values(); }

    /** The buffer as it stands, for a snapshot: it never changes while anybody holds it. */
    std::shared_ptr<const Buffer> shared() const noexcept { return buffer; }

    /** Whether the buffer is held by nothing but this sample: an edit now changes it in place. */
    bool isUnshared() const noexcept             { return buffer == nullptr || buffer.use_count() == 1; }

    /** Identity of the store: see the class comment. */
    std::uint64_t getStoreId() const noexcept    { return store; }

    //==============================================================================
    /** The values to change; copied first when anything else holds them. */
    Buffer& edit()
    {
        if (buffer == nullptr)
            buffer = std::make_shared<Buffer>();
        else if (buffer.use_count() != 1)
            buffer = std::make_shared<Buffer> (*buffer);
        else
            std::atomic_thread_fence (std::memory_order_acquire);   // after whoever let go last
        return *buffer;
    }

    /** Replaces the values [from, to) with [first, last): in place when the buffer is the sample's
        alone, else straight into a new buffer, so that the values kept are copied only once. */
    void replace (std::size_t from, std::size_t to, const float* first, const float* last)
    {
        if (isUnshared())
        {
            auto& v = edit();
            const auto at = v.erase (v.begin() + (std::ptrdiff_t) from, v.begin() + (std::ptrdiff_t) to);
            v.insert (at, first, last);
            return;
        }

        const auto& old = values();
        Buffer result;
        result.reserve (old.size() - (to - from) + (std::size_t) (last - first));
        result.insert (result.end(), old.begin(), old.begin() + (std::ptrdiff_t) from);
        result.insert (result.end(), first, last);
        result.insert (result.end(), old.begin() + (std::ptrdiff_t) to, old.end());
        buffer = share (std::move (result));
    }

    void erase (std::size_t from, std::size_t to)              { replace (from, to, nullptr, nullptr); }

    void assign (std::size_t count, float value)               { edit().assign (count, value); }
    template <typename Iterator>
    void assign (Iterator first, Iterator last)                { edit().assign (first, last); }
    void resize (std::size_t count)                            { edit().resize (count); }
    void resize (std::size_t count, float value)               { edit().resize (count, value); }
    void reserve (std::size_t count)                           { edit().reserve (count); }
    void push_back (float value)                               { edit().push_back (value); }
    void clear()                                               { edit().clear(); }
    void shrink_to_fit()                                       { edit().shrink_to_fit(); }

    /** Equal values, whether shared or not. */
    bool operator== (const SampleFrames& other) const noexcept
    {
        return buffer == other.buffer || values() == other.values();
    }

private:
    std::shared_ptr<Buffer> buffer;     // null while nothing was ever stored
    std::uint64_t store;

    static std::shared_ptr<Buffer> share (Buffer&& values)
    {
        return std::make_shared<Buffer> (std::move (values));
    }

    static std::uint64_t newStore() noexcept
    {
        static std::atomic<std::uint64_t> next { 1 };
        return next.fetch_add (1, std::memory_order_relaxed);
    }

    static const Buffer& emptyBuffer() noexcept
    {
        static const Buffer none;
        return none;
    }
};

} // namespace core
