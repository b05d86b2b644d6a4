// A thread of its own that frees what the message thread lets go of when freeing it takes long: a
// replaced song with its audio, patterns and undo steps, a snapshot nobody reads any more. One
// per processor, owned by it; never used by the audio thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace core
{

class BackgroundRelease
{
public:
    BackgroundRelease();

    /** Frees what is still handed over, then ends the thread. */
    ~BackgroundRelease();

    /** Takes the object over and frees it on the release thread. The object must own what it
        holds (or share it through atomic counts): nothing it refers to may go before it does.
        When not even the hand-over can be allocated, the caller frees the object at once. */
    template <typename Object>
    void release (Object&& object) noexcept
    {
        static_assert (! std::is_lvalue_reference_v<Object>, "hand the object over: release (std::move (object))");

        struct Holder final : Held
        {
            explicit Holder (Object&& o) : object (std::move (o)) {}
            Object object;
        };

        try
        {
            hand (std::make_unique<Holder> (std::move (object)));
        }
        catch (...) {}
    }

    /** Returns once everything handed over before the call is freed. */
    void waitUntilFreed();

    BackgroundRelease (const BackgroundRelease&) = delete;
    BackgroundRelease& operator= (const BackgroundRelease&) = delete;

private:
    struct Held
    {
        virtual ~Held() = default;
    };

    void hand (std::unique_ptr<Held> held);
    void run();

    std::mutex lock;
    std::condition_variable wake, done;
    std::vector<std::unique_ptr<Held>> queue;
    bool freeing = false, stopping = false;
    std::thread thread;
};

} // namespace core
