// The display server absent at the start (a start over ssh without a forwarded display, a display
// named that no server answers) or going away under the program (a logout that ends the X server
// before its programs are asked to end): the first is said before any window is made, the second
// ends the program as at a termination, its own shutdown run, instead of inside the display
// library's call that found the connection broken. Standalone program only.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** Why no window can be shown, in words for the user: no display is named, or the one named
    cannot be opened; empty when it can (or where windows need no display server). Opens the
    framework's connection to the display, which its windows then use; call before the first
    window is made. */
juce::String whyNoDisplay();

/** From now on a broken connection to the display ends the program's message loop, as the
    framework's handler of it asks, and the application's shutdown keeps what it keeps at any end;
    left to itself the display library ends the process in the call that found the connection gone,
    and no shutdown runs. Call once the program's first window shows (its connection is open).
    False where there is no such connection. */
bool endNormallyWhenDisplayGoes();
} // namespace platform
