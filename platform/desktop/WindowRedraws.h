// How often the framework draws the program's windows. On Linux the framework draws what a window
// was asked to repaint from a timer of that window's, at the display's rate (100 a second where the
// X server names none), and the timer runs whether anything was asked or not: at rest it alone
// woke the program hundreds of times a second. Here a window's timer keeps the display's rate
// (at most `unnamedDisplayHz` where the server names none) while the window's components ask for
// repaints, and slows to `quietPeriodMs` once they have asked for none for `quietAfterMs`; the
// next repaint asked brings the display's rate back at once. What the window system itself asks
// (a part of the window that another window uncovered) is drawn within the quiet period.
//
// The framework gives no say over its timer, so the link wraps the timer's start and stop calls
// (see CMakeLists.txt) and the windows' timers are recognised among them by their type.
#pragma once

#include <functional>

namespace juce
{
class ComponentPeer;
}

namespace platform::windowRedraws
{
constexpr int quietPeriodMs = 100;
constexpr int quietAfterMs = 250;

/** The drawing rate of a window on a display whose rate the X server does not name. */
constexpr int unnamedDisplayHz = 60;

/** The period `peer`'s drawing timer runs at now; 0 where this code does not pace the window's
    drawing (another system, or a window whose top component buffers itself). */
int getPeriodMs (const juce::ComponentPeer& peer);

/** The millisecond clock the pacing reads; tests replace it. */
extern std::function<double()> clock;
} // namespace platform::windowRedraws
