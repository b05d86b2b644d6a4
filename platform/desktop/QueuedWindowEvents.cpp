// The framework's own X headers are asked for before anything of it is included: the display
// connection is its window system's.
#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "QueuedWindowEvents.h"

#if defined(__linux__)
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace quornote
{
#if defined(__linux__)
namespace
{
::Display* windowDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

bool QueuedWindowEvents::eventsAreWaiting()
{
    auto* display = windowDisplay();
    if (display == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what was read already: no request goes to the display for this.
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}

void QueuedWindowEvents::dispatchWaitingEvents()
{
    if (auto* display = windowDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

struct QueuedWindowEvents::Watch
{
    explicit Watch (juce::Component& component)
        : frames (&component, [this] { onFrame(); })
    {
    }

    void onFrame()
    {
        // The events go to the windows on a turn of their own, not inside the frame: a window
        // closed by one of them must not be painted after it.
        if (*posted || ! eventsAreWaiting())
            return;
        *posted = true;
        juce::MessageManager::callAsync ([flag = std::weak_ptr<bool> (posted)]
        {
            if (auto stillWatched = flag.lock())
                *stillWatched = false;
            dispatchWaitingEvents();
        });
    }

    std::shared_ptr<bool> posted = std::make_shared<bool> (false);
    juce::VBlankAttachment frames;
};
#else
bool QueuedWindowEvents::eventsAreWaiting() { return false; }
void QueuedWindowEvents::dispatchWaitingEvents() {}

struct QueuedWindowEvents::Watch
{
    explicit Watch (juce::Component&) {}
};
#endif

QueuedWindowEvents::QueuedWindowEvents (juce::Component& windowComponent)
    : watch (std::make_unique<Watch> (windowComponent))
{
}

QueuedWindowEvents::~QueuedWindowEvents() = default;
} // namespace quornote
