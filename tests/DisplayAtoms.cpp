// A bare virtual display has no window manager, and the framework uses the window manager's
// atoms only when they exist as it starts: the tests create them before it starts, so that
// their windows can be put on the display. The connection stays open: a virtual display that
// loses its last client resets and forgets its atoms; it is held in a static so that a leak
// checker does not take it for a lost one.
#include <initializer_list>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void createWindowManagerAtoms()
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display != nullptr)
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO" })
            XInternAtom (display, name, False);
        XFlush (display);
    }
}

// Test programs share one virtual display and are not standalone applications, so the framework
// leaves Xlib's own error handler in place, which ends the process on any error. A window of a
// program running beside this one can vanish between the moment this one learns of it (as the
// window holding the focus) and the moment it asks about it: such errors are ignored, as the
// framework ignores them in the standalone program.
void ignoreErrorsOfVanishedWindows()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

// The window a window manager is told a window belongs to (WM_TRANSIENT_FOR), or 0 for none; both
// as the framework's native handles.
unsigned long windowOwnerOf (unsigned long window)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;
    Window owner = 0;
    if (! XGetTransientForHint (display, (Window) window, &owner))
        owner = 0;
    XCloseDisplay (display);
    return (unsigned long) owner;
}
