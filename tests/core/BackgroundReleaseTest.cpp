// What is handed to the release thread is freed there, all of it, and before the thread ends.
#include "model/BackgroundRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace background_release_test
{
namespace
{
/** Records the thread that destroys it. */
struct Witness
{
    std::thread::id* freedOn;
    std::atomic<int>* freed;

    Witness (std::thread::id& where, std::atomic<int>& count) : freedOn (&where), freed (&count) {}
    Witness (Witness&& other) noexcept : freedOn (std::exchange (other.freedOn, nullptr)), freed (other.freed) {}

    ~Witness()
    {
        if (freedOn == nullptr)
            return;
        *freedOn = std::this_thread::get_id();
        ++*freed;
    }
};
} // namespace

TEST (BackgroundRelease, FreesWhatItIsHandedOnItsOwnThread)
{
    core::BackgroundRelease release;
    std::thread::id where;
    std::atomic<int> freed { 0 };

    release.release (Witness (where, freed));
    release.waitUntilFreed();

    EXPECT_EQ (freed.load(), 1);
    EXPECT_NE (where, std::thread::id());
    EXPECT_NE (where, std::this_thread::get_id());
}

TEST (BackgroundRelease, FreesEverythingHandedOverBeforeItEnds)
{
    std::vector<std::thread::id> where (100);
    std::atomic<int> freed { 0 };
    {
        core::BackgroundRelease release;
        for (auto& w : where)
            release.release (Witness (w, freed));
    }
    EXPECT_EQ (freed.load(), 100);
}
} // namespace background_release_test
