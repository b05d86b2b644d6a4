// The display server going away under the program (a logout that ends the X server before its
// programs are asked to end): the program ends as at a termination, its own shutdown run, instead
// of inside the display library's call that found the connection broken. Standalone program only.
#pragma once

namespace platform
{
/** From now on a broken connection to the display ends the program's message loop, as the
    framework's handler of it asks, and the application's shutdown keeps what it keeps at any end;
    left to itself the display library ends the process in the call that found the connection gone,
    and no shutdown runs. Call once the program's first window shows (its connection is open).
    False where there is no such connection. */
bool endNormallyWhenDisplayGoes();
} // namespace platform
