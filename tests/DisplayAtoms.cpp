// What the tests ask of the display outside the framework, through a connection of their own.
// A bare virtual display has no window manager, and the framework uses the window manager's
// atoms only when they exist as it starts: the tests create them before it starts, so that
// their windows can be put on the display. The connection stays open: a virtual display that
// loses its last client resets and forgets its atoms; it is held in a static so that a leak
// checker does not take it for a lost one. Keys are sent to windows and their pixels read back
// through it too, as another program on the display would.
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <vector>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
Display* testDisplay()
{
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

void createWindowManagerAtoms()
{
    auto* display = testDisplay();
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

/** Sends a press or a release of the key symbol to the window, as the display delivers a typed key
    with the modifiers it says were down then (Xlib's state bits), and waits until the display has
    handed it on. False without a display or the key. */
bool sendKeyEventToWindow (unsigned long window, unsigned long keySymbol, bool press, unsigned int modifierState)
{
    auto* display = testDisplay();
    if (display == nullptr)
        return false;
    const auto code = XKeysymToKeycode (display, (KeySym) keySymbol);
    if (code == 0)
        return false;

    XEvent event {};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = (Window) window;
    event.xkey.root = DefaultRootWindow (display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.x = event.xkey.y = 1;
    event.xkey.x_root = event.xkey.y_root = 1;
    event.xkey.state = modifierState;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    if (XSendEvent (display, (Window) window, True, press ? KeyPressMask : KeyReleaseMask, &event) == 0)
        return false;
    XSync (display, False);
    return true;
}

namespace
{
/** A window on the display, 320 x 240, made through the tests' own connection, that says it comes
    from `process`. Shown; 0 without a display. */
unsigned long openWindowOfProcess (unsigned long process, const char* name)
{
    auto* display = testDisplay();
    if (display == nullptr)
        return 0;
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 600, 100, 320, 240, 0, 0,
                                             WhitePixel (display, DefaultScreen (display)));
    XStoreName (display, window, name);
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&process), 1);
    XSelectInput (display, window, KeyPressMask | FocusChangeMask);
    XMapRaised (display, window);
    XSync (display, False);
    return (unsigned long) window;
}
} // namespace

/** A window of another program on the display (its process is not this one). */
unsigned long openWindowOfAnotherProgram()
{
    return openWindowOfProcess ((unsigned long) getppid(), "Another program");
}

/** A window of this process that holds none of the program's windows: as a plug-in host's own
    windows beside the one the plug-in's editor lies in (its arrangement, its mixer). */
unsigned long openWindowOfTheHost()
{
    return openWindowOfProcess ((unsigned long) getpid(), "The host's arrangement");
}

void closeWindowOfAnotherProgram (unsigned long window)
{
    if (auto* display = testDisplay(); display != nullptr && window != 0)
    {
        XDestroyWindow (display, (Window) window);
        XSync (display, False);
    }
}

/** Gives the window the keyboard focus as a window manager does for a click into it or Alt+Tab,
    once the window shows (a window manager frames a new window first). False when it never shows. */
bool giveWindowTheFocus (unsigned long window)
{
    auto* display = testDisplay();
    if (display == nullptr || window == 0)
        return false;
    for (int tries = 0;; ++tries)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, (Window) window, &attributes) && attributes.map_state == IsViewable)
            break;
        if (tries >= 500)
            return false;
        XSync (display, False);
        struct timespec pause = { 0, 10 * 1000 * 1000 };
        nanosleep (&pause, nullptr);
    }
    XRaiseWindow (display, (Window) window);
    XSetInputFocus (display, (Window) window, RevertToParent, CurrentTime);
    XSync (display, False);
    return true;
}

/** The window that holds the keyboard focus, 0 for none. */
unsigned long windowWithTheFocus()
{
    auto* display = testDisplay();
    if (display == nullptr)
        return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    return focus == PointerRoot ? 0 : (unsigned long) focus;
}

/** Sends a key press and release of the key symbol to the window, as the display delivers a typed
    key, and waits until the display has handed them on. False without a display or the key. */
bool sendKeyToWindow (unsigned long window, unsigned long keySymbol)
{
    return sendKeyEventToWindow (window, keySymbol, true, 0) && sendKeyEventToWindow (window, keySymbol, false, 0);
}

/** The pixels of an area of the window as the display shows them (0x00RRGGBB, row by row), empty
    when they cannot be read. */
std::vector<std::uint32_t> windowPixels (unsigned long window, int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    auto* display = testDisplay();
    if (display == nullptr || width <= 0 || height <= 0)
        return pixels;
    auto* image = XGetImage (display, (Window) window, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve ((size_t) (width * height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back ((std::uint32_t) XGetPixel (image, column, row) & 0xffffffu);
    XDestroyImage (image);
    return pixels;
}

// The framework reads its display connection only when the connection has something new to read.
// Events that arrived while it asked the display a question outside its reading loop (the focus
// moving away after a window took it, say) wait in its queue until the next event comes, which on
// a real display is the user's next move or key. A test that delivers an input itself sends the
// window an empty message first: the framework then reads what waited, as it would before that input.
void sendEmptyDisplayMessage (unsigned long window)
{
    auto* const display = testDisplay();
    if (display == nullptr || window == 0)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom (display, "QUOR_TEST_WAKE", False);
    event.xclient.format = 32;
    XSendEvent (display, (Window) window, False, NoEventMask, &event);
    XSync (display, False);
}

/** Has the display ask for the whole window to be drawn again, as when a window that covered it
    goes, and waits until the display has sent the request. */
void exposeWindow (unsigned long window)
{
    auto* const display = testDisplay();
    if (display == nullptr || window == 0)
        return;
    XClearArea (display, (Window) window, 0, 0, 0, 0, True);
    XSync (display, False);
}
