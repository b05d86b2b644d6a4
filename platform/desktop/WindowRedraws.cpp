#include "platform/desktop/WindowRedraws.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

namespace platform::windowRedraws
{
std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
}

#if JUCE_LINUX

// The framework's own calls, under the names the link's wrapping gives them.
extern "C" void __real__ZN4juce5Timer12startTimerHzEi (juce::Timer*, int);
extern "C" void __real__ZN4juce5Timer9stopTimerEv (juce::Timer*);

namespace platform::windowRedraws
{
namespace
{
class RepaintWatch;

/** A window whose drawing is paced: its peer, the peer's drawing timer and the rate the framework
    wants for it. */
struct PacedWindow final : juce::ComponentPeer::VBlankListener
{
    PacedWindow (juce::Timer& t, juce::ComponentPeer& p, int hz) : timer (t), peer (p), displayHz (hz)
    {
        peer.addVBlankListener (this);
    }

    ~PacedWindow() override { peer.removeVBlankListener (this); }

    /** Called on each of the timer's ticks, before the framework draws what was asked. */
    void onVBlank() override
    {
        // A window whose watch went (its top component buffers itself now) keeps the display's rate.
        if (watch == nullptr)
        {
            keepUp();
            return;
        }
        if (! quiet && clock() - lastAsked > quietAfterMs)
        {
            quiet = true;
            timer.startTimer (quietPeriodMs);
        }
    }

    void asked()
    {
        lastAsked = clock();
        keepUp();
    }

    void keepUp()
    {
        if (! quiet)
            return;
        quiet = false;
        __real__ZN4juce5Timer12startTimerHzEi (&timer, displayHz);
    }

    juce::Timer& timer;
    juce::ComponentPeer& peer;
    int displayHz;
    RepaintWatch* watch = nullptr;
    double lastAsked = clock();
    bool quiet = false;
};

std::vector<std::unique_ptr<PacedWindow>> windows; // message thread only

/** Hears each repaint asked of anything in a window: every repaint passes through the window's
    top component on its way to the window system, and a component's cached image is told first.
    Draws nothing of its own: where the component is a child, it is painted as it would be without. */
class RepaintWatch final : public juce::CachedComponentImage
{
public:
    explicit RepaintWatch (juce::Component& c) : component (c) {}
    ~RepaintWatch() override
    {
        if (window != nullptr)
            window->watch = nullptr;
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override { return asked(); }
    bool invalidate (const juce::Rectangle<int>&) override { return asked(); }
    void releaseResources() override {}

    PacedWindow* window = nullptr;

private:
    bool asked()
    {
        if (window != nullptr)
            window->asked();
        return true;
    }

    juce::Component& component;
};

/** The rate to draw `peer`'s window at: the display's, as the framework found it, or where the X
    server names none (the framework then asks for 100 a second), the 60 of most displays: the
    editor's animations ask for no more. */
int displayRate (const juce::ComponentPeer& peer, int askedHz)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (peer.getBounds());
    const bool named = display != nullptr && display->verticalFrequencyHz.has_value() && *display->verticalFrequencyHz >= 1.0;
    return named ? askedHz : std::min (askedHz, unnamedDisplayHz);
}

bool isDrawingTimer (juce::Timer& timer)
{
    return std::strstr (typeid (timer).name(), "LinuxVBlankManager") != nullptr;
}

PacedWindow* findWindow (const juce::Timer* timer)
{
    const auto w = std::find_if (windows.begin(), windows.end(), [timer] (const auto& p) { return &p->timer == timer; });
    return w == windows.end() ? nullptr : w->get();
}

/** Starts pacing the window whose timer this is. The framework starts a window's timer as the last
    step of making its peer, which it has added to the list of peers by then: the newest peer is
    the timer's. Returns nullptr where the window can't be followed. */
PacedWindow* follow (juce::Timer& timer, int hz)
{
    const int count = juce::ComponentPeer::getNumPeers();
    auto* peer = count > 0 ? juce::ComponentPeer::getPeer (count - 1) : nullptr;
    if (peer == nullptr || reinterpret_cast<const char*> (&timer) < reinterpret_cast<const char*> (peer))
        return nullptr;

    auto& component = peer->getComponent();
    auto* watch = dynamic_cast<RepaintWatch*> (component.getCachedComponentImage());
    if (watch == nullptr)
    {
        if (component.getCachedComponentImage() != nullptr)
            return nullptr;
        watch = new RepaintWatch (component);
        component.setCachedComponentImage (watch);
    }

    windows.push_back (std::make_unique<PacedWindow> (timer, *peer, displayRate (*peer, hz)));
    auto* window = windows.back().get();
    window->watch = watch;
    watch->window = window;
    return window;
}

void forget (const juce::Timer* timer)
{
    const auto w = std::find_if (windows.begin(), windows.end(), [timer] (const auto& p) { return &p->timer == timer; });
    if (w == windows.end())
        return;
    if ((*w)->watch != nullptr)
        (*w)->watch->window = nullptr;
    windows.erase (w);
}

// The framework starts a window's drawing timer when it makes the window's peer and again when the
// window moves or resizes; a quiet window stays quiet until something in it asks for a repaint.
void startTimerHz (juce::Timer& timer, int hz)
{
    if (isDrawingTimer (timer))
    {
        auto* window = findWindow (&timer);
        if (window == nullptr)
            window = follow (timer, hz);
        if (window != nullptr)
        {
            hz = window->displayHz = displayRate (window->peer, hz);
            if (window->quiet)
                return;
        }
    }
    __real__ZN4juce5Timer12startTimerHzEi (&timer, hz);
}

// A window's drawing timer is stopped only as its peer goes.
void stopTimer (juce::Timer& timer)
{
    if (! windows.empty())
        forget (&timer);
    __real__ZN4juce5Timer9stopTimerEv (&timer);
}
} // namespace

int getPeriodMs (const juce::ComponentPeer& peer)
{
    for (const auto& w : windows)
        if (&w->peer == &peer)
            return w->timer.getTimerInterval();
    return 0;
}
} // namespace platform::windowRedraws

extern "C" void __wrap__ZN4juce5Timer12startTimerHzEi (juce::Timer* timer, int hz)
{
    platform::windowRedraws::startTimerHz (*timer, hz);
}

extern "C" void __wrap__ZN4juce5Timer9stopTimerEv (juce::Timer* timer)
{
    platform::windowRedraws::stopTimer (*timer);
}

#else

namespace platform::windowRedraws
{
int getPeriodMs (const juce::ComponentPeer&) { return 0; }
} // namespace platform::windowRedraws

#endif
