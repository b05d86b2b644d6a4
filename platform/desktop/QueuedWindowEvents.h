// Keeps the window's input from waiting in the display connection's queue: the framework reads the
// display's events when its connection has bytes to read, but its own requests (painting, the mouse
// position) read incoming events into the queue too, where a typed key then waits for the next
// event to arrive. Owned by a window's top component (the editor), for as long as it shows.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quornote
{
class QueuedWindowEvents
{
public:
    /** Watches the display of the component's window at every frame of it. */
    explicit QueuedWindowEvents (juce::Component& windowComponent);
    ~QueuedWindowEvents();

    /** Whether events wait in the display connection's queue with nothing left to read on it. */
    static bool eventsAreWaiting();

    /** Hands the waiting events to the windows as the framework does when they arrive. */
    static void dispatchWaitingEvents();

private:
    struct Watch;
    std::unique_ptr<Watch> watch;
};
} // namespace quornote
