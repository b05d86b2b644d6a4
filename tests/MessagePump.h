// Lets a test run the message loop's pending work (asynchronous calls, deferred releases)
// without a modal loop, which the build does not permit.
#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
/** Dispatches every message that is waiting, including those posted while dispatching. */
inline void pumpMessages (int maxMessages = 1000)
{
    for (int i = 0; i < maxMessages; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}
} // namespace testing_support
