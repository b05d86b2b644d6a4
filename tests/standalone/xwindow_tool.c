/* Test helper for the QuorStation start-up script: finds a top-level window by title and
   either prints its size, saves it as a PPM picture, or asks it to close as a window manager would. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

/* The framework sets the title as _NET_WM_NAME (UTF-8) only. */
static int hasTitle (Display* d, Window w, const char* name)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = NULL;
    int match = 0;
    if (XGetWindowProperty (d, w, XInternAtom (d, "_NET_WM_NAME", False), 0, 256, False,
                            XInternAtom (d, "UTF8_STRING", False), &type, &format, &count, &after, &value) == Success
        && value != NULL)
    {
        match = strcmp ((const char*) value, name) == 0;
        XFree (value);
    }
    return match;
}

static Window findByName (Display* d, Window w, const char* name)
{
    if (hasTitle (d, w, name))
        return w;

    Window root, parent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findByName (d, children[i], name);
        if (children != NULL)
            XFree (children);
    }
    return found;
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf (stderr, "usage: %s atoms|size|shot FILE|close TITLE\n", argv[0]);
        return 2;
    }

    const char* command = argv[1];
    const char* title = argv[argc - 1];
    Display* d = XOpenDisplay (NULL);
    if (d == NULL)
        return 3;

    if (strcmp (command, "atoms") == 0)
    {
        /* The framework looks the window-manager atoms up only if they exist when it starts;
           a bare virtual display has none until someone creates them. */
        XInternAtom (d, "WM_PROTOCOLS", False);
        XInternAtom (d, "WM_DELETE_WINDOW", False);
        XInternAtom (d, "WM_TAKE_FOCUS", False);
        XCloseDisplay (d);
        return 0;
    }

    Window w = findByName (d, DefaultRootWindow (d), title);
    if (w == 0)
    {
        /* Without a window manager the title may not be set as a property; on the private
           display of the test the program's window is the one mapped top-level window. */
        Window root, parent, *children = NULL;
        unsigned int count = 0;
        if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && w == 0; ++i)
            {
                XWindowAttributes a;
                if (XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable)
                    w = children[i];
            }
            if (children != NULL)
                XFree (children);
        }
    }
    if (w == 0)
        return 4;

    XWindowAttributes attributes;
    XGetWindowAttributes (d, w, &attributes);

    if (strcmp (command, "size") == 0)
    {
        printf ("%d %d\n", attributes.width, attributes.height);
    }
    else if (strcmp (command, "shot") == 0 && argc == 4)
    {
        XImage* image = XGetImage (d, w, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
        if (image == NULL)
            return 5;
        FILE* out = fopen (argv[2], "wb");
        if (out == NULL)
            return 6;
        fprintf (out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                unsigned long p = XGetPixel (image, x, y);
                unsigned char rgb[3] = { (unsigned char) ((p >> 16) & 0xff), (unsigned char) ((p >> 8) & 0xff), (unsigned char) (p & 0xff) };
                fwrite (rgb, 1, 3, out);
            }
        fclose (out);
        XDestroyImage (image);
    }
    else if (strcmp (command, "close") == 0)
    {
        XEvent e;
        memset (&e, 0, sizeof (e));
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent (d, w, False, NoEventMask, &e);
        XFlush (d);
    }
    else
    {
        return 2;
    }

    XCloseDisplay (d);
    return 0;
}
