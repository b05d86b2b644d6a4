// What the host test does to the plug-in's own window through the display, as the windowing
// system would on a user's behalf. Apart from the test itself: Xlib's names clash with JUCE's.
#include <initializer_list>
#include <X11/Xlib.h>

namespace
{
Display* display()
{
    // Kept open for the whole run, as the window manager's atoms are (see DisplayAtoms.cpp).
    static Display* const connection = XOpenDisplay (nullptr);
    return connection;
}
} // namespace

unsigned long firstChildWindow (unsigned long parent)
{
    Display* d = display();
    if (d == nullptr || parent == 0)
        return 0;

    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long child = 0;
    if (XQueryTree (d, (Window) parent, &root, &parentOfParent, &children, &count) != 0 && count > 0)
        child = children[0];
    if (children != nullptr)
        XFree (children);
    return child;
}

/** Starts counting the changes of a window's geometry or stacking that the display reports. */
void watchWindowChanges (unsigned long window)
{
    if (Display* d = display(); d != nullptr && window != 0)
    {
        XSelectInput (d, (Window) window, StructureNotifyMask);
        XFlush (d);
    }
}

/** How many changes of watched windows the display has reported since the last call. */
int windowChangesSinceLastCall()
{
    Display* d = display();
    if (d == nullptr)
        return 0;

    int changes = 0;
    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);
        if (event.type == ConfigureNotify)
            ++changes;
    }
    return changes;
}

bool windowSize (unsigned long window, int& width, int& height)
{
    Display* d = display();
    XWindowAttributes attributes {};
    if (d == nullptr || window == 0 || XGetWindowAttributes (d, (Window) window, &attributes) == 0)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

/** One notch of the mouse wheel, up or down, at (x, y) in the window with Ctrl held. */
bool sendCtrlWheel (unsigned long window, int x, int y, bool up)
{
    Display* d = display();
    if (d == nullptr || window == 0)
        return false;

    for (const int type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = d;
        event.xbutton.window = (Window) window;
        event.xbutton.root = DefaultRootWindow (d);
        event.xbutton.subwindow = 0;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = x;
        event.xbutton.y_root = y;
        event.xbutton.state = ControlMask;
        event.xbutton.button = up ? Button4 : Button5;
        event.xbutton.same_screen = True;
        if (XSendEvent (d, (Window) window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event) == 0)
            return false;
    }
    XFlush (d);
    return true;
}
