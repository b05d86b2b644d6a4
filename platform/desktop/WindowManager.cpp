#include "platform/desktop/WindowManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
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
            Display* display = XOpenDisplay (nullptr);
            ~Connection()
            {
                if (display != nullptr)
                    XCloseDisplay (display);
            }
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
#else
void keepInFrontOf (juce::Component&, juce::Component&) {}
void askForTheSameSize (juce::Component&) {}
#endif
} // namespace platform
