#include "platform/desktop/WindowManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <unistd.h>
 #include <vector>
#endif

namespace platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    /** A connection of this code's own: the framework keeps its display to itself. Properties are
        the server's, so a mark set through it holds for the framework's windows as well. */
    Display* display()
    {
        struct Connection
        {
            Connection()
            {
                // Its end never ends the program: where the display goes, the framework's handler
                // of a broken connection ends it in order (endNormallyWhenDisplayGoes).
                if (display != nullptr)
                    XSetIOErrorExitHandler (display, [] (Display*, void*) {}, nullptr);
            }
            ~Connection()
            {
                if (display == nullptr)
                    return;
                // Closed at the program's exit, perhaps once the display went (a logout): the
                // library's own handler of a broken connection would end the program with a failure.
                const auto handler = XSetIOErrorHandler ([] (Display*) { return 0; });
                XCloseDisplay (display);
                XSetIOErrorHandler (handler);
            }
            Display* display = XOpenDisplay (nullptr);
        };
        static Connection connection;
        return connection.display;
    }

    bool hasProperty (Display* d, Window w, Atom property)
    {
        int count = 0;
        Atom* properties = XListProperties (d, w, &count);
        bool found = false;
        for (int i = 0; i < count && ! found; ++i)
            found = properties[i] == property;
        if (properties != nullptr)
            XFree (properties);
        return found;
    }

    /** The window the window manager manages for `w`: the first one up from it that the manager
        marked (WM_STATE); with no manager, the one right below the root. An editor inside a
        plug-in host is a child of the host's window, which is the one a dialog belongs to. */
    Window managedWindowOf (Display* d, Window w)
    {
        const Atom managed = XInternAtom (d, "WM_STATE", True);
        for (Window current = w;;)
        {
            if (managed != None && hasProperty (d, current, managed))
                return current;

            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (! XQueryTree (d, current, &root, &parent, &children, &count))
                return w;
            if (children != nullptr)
                XFree (children);
            if (parent == 0 || parent == root)
                return current;
            current = parent;
        }
    }

    /** What a window says of the process that made it (_NET_WM_PID, as the framework sets it on
        each of its windows): the process, 0 when it says nothing, -1 when the window is gone. */
    long processOf (Display* d, Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        const Atom pid = XInternAtom (d, "_NET_WM_PID", False);
        if (XGetWindowProperty (d, w, pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &value) != Success)
            return -1;
        long process = 0;
        if (value != nullptr && format == 32 && count == 1)
            process = (long) *reinterpret_cast<unsigned long*> (value);
        if (value != nullptr)
            XFree (value);
        return process;
    }

    /** The window the window manager manages (marked WM_STATE) that `w` is or lies in; 0 for none:
        for the manager's own windows, a window gone, and every window where no manager runs. */
    Window managedWindowAround (Display* d, Window w)
    {
        const Atom managed = XInternAtom (d, "WM_STATE", True);
        if (managed == None)
            return 0;
        for (Window current = w;;)
        {
            if (hasProperty (d, current, managed))
                return current;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (! XQueryTree (d, current, &root, &parent, &children, &count))
                return 0;
            if (children != nullptr)
                XFree (children);
            if (parent == 0 || parent == root)
                return 0;
            current = parent;
        }
    }

    /** Whether `w` is a window `inner` lies in. */
    bool holds (Display* d, Window w, Window inner)
    {
        for (Window current = inner;;)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (! XQueryTree (d, current, &root, &parent, &children, &count))
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == w)
                return true;
            if (parent == 0 || parent == root)
                return false;
            current = parent;
        }
    }
} // namespace

void keepInFrontOf (juce::Component& dialog, juce::Component& owner)
{
    auto* dialogPeer = dialog.getPeer();
    auto* ownerPeer = owner.getTopLevelComponent()->getPeer();
    auto* d = display();
    if (dialogPeer == nullptr || ownerPeer == nullptr || dialogPeer == ownerPeer || d == nullptr)
        return;

    const auto dialogWindow = (Window) (juce::pointer_sized_uint) dialogPeer->getNativeHandle();
    const auto ownerWindow = managedWindowOf (d, (Window) (juce::pointer_sized_uint) ownerPeer->getNativeHandle());
    XSetTransientForHint (d, dialogWindow, ownerWindow);
    // Before the framework's request to show the window reaches the server.
    XSync (d, False);
}

void askForTheSameSize (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* d = display();
    if (peer == nullptr || d == nullptr)
        return;

    const auto w = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes;
    if (XGetWindowAttributes (d, w, &attributes))
    {
        XResizeWindow (d, w, (unsigned int) attributes.width, (unsigned int) attributes.height);
        XFlush (d);
    }
}

bool anotherProgramHasFocus()
{
    auto* d = display();
    if (d == nullptr)
        return false;

    Window focus = None;
    int revert = 0;
    XGetInputFocus (d, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == DefaultRootWindow (d))
        return false;

    // The managed window the focus is in tells whose it is. The window manager's own windows,
    // which it gives the focus between two windows, are in none; a window of this program (one
    // closing this moment too, until the display reverts the focus) says this process.
    const auto managed = managedWindowAround (d, focus);
    const auto process = managed != 0 ? processOf (d, managed) : -1;
    if (process < 0)
        return false;

    // The window the program's own lies in: a plug-in host's.
    std::vector<Window> mine;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            mine.push_back ((Window) (juce::pointer_sized_uint) peer->getNativeHandle());
    for (const auto w : mine)
        if (holds (d, focus, w))
            return false;
    if (process != (long) getpid())
        return true;

    // A window of this process is the program's when it is one of its windows or lies around one.
    // In a plug-in the host's other windows (its arrangement, its mixer) come from this process
    // too: typed into, they are another program's to the musician.
    for (const auto w : mine)
        if (w == focus || managedWindowAround (d, w) == managed)
            return false;
    return true;
}

void leaveFocusWithOtherPrograms()
{
    juce::LinuxWindowFocus::mayTake = [] { return ! anotherProgramHasFocus(); };
}
#else
void keepInFrontOf (juce::Component&, juce::Component&) {}
void askForTheSameSize (juce::Component&) {}
bool anotherProgramHasFocus() { return false; }
void leaveFocusWithOtherPrograms() {}
#endif
} // namespace platform
