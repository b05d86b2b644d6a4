/* Test helper for the QuorStation scripts: finds a top-level window by title and either prints
   its size, saves it as a PPM picture, asks it to close as a window manager would, or types keys
   into it through the X server (built with -DWITH_XTEST and -lXtst). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#ifdef WITH_XTEST
#include <X11/extensions/XTest.h>
#endif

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

#ifdef WITH_XTEST
static void pause (int ms)
{
    struct timespec t = { ms / 1000, (long) (ms % 1000) * 1000000L };
    nanosleep (&t, NULL);
}

static void fakeKey (Display* d, const char* name, int down)
{
    KeySym sym = XStringToKeysym (name);
    if (sym == NoSymbol)
    {
        fprintf (stderr, "unknown key %s\n", name);
        exit (7);
    }
    XTestFakeKeyEvent (d, XKeysymToKeycode (d, sym), down ? True : False, CurrentTime);
    XFlush (d);
}

/* Types space-separated keys such as "Escape z ctrl+z shift+space hold:z:400": every key is
   pressed, held 40 ms (or the given milliseconds) and released, with modifiers around it;
   "click:X,Y" clicks the left button at that point of the window and "drag:X1,Y1,X2,Y2" drags
   with it from one point to the other. */
static void typeKeys (Display* d, Window w, const char* spec)
{
    XWindowAttributes a;
    XGetWindowAttributes (d, w, &a);
    XWarpPointer (d, None, w, 0, 0, 0, 0, a.width / 2, a.height / 2);

    /* A program that already holds the focus keeps it where it put it; only a window without the
       focus gets it, as a click of the user's would give it. */
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (d, &focused, &revert);
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    int inside = focused == w;
    for (Window f = focused; ! inside && f != 0 && f != PointerRoot && XQueryTree (d, f, &root, &parent, &children, &count); f = parent)
    {
        if (children != NULL)
            XFree (children);
        children = NULL;
        inside = parent == w;
        if (parent == root)
            break;
    }
    if (! inside)
        XSetInputFocus (d, w, RevertToParent, CurrentTime);
    XFlush (d);
    pause (300);

    char* copy = strdup (spec);
    for (char* token = strtok (copy, " "); token != NULL; token = strtok (NULL, " "))
    {
        int x = 0, y = 0;
        if (sscanf (token, "click:%d,%d", &x, &y) == 2)
        {
            int rootX = 0, rootY = 0;
            Window child;
            XTranslateCoordinates (d, w, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);
            XTestFakeMotionEvent (d, -1, rootX, rootY, CurrentTime);
            XTestFakeButtonEvent (d, 1, True, CurrentTime);
            XFlush (d);
            pause (40);
            XTestFakeButtonEvent (d, 1, False, CurrentTime);
            XFlush (d);
            pause (150);
            continue;
        }

        int toX = 0, toY = 0;
        if (sscanf (token, "drag:%d,%d,%d,%d", &x, &y, &toX, &toY) == 4)
        {
            // Pressed at the first point, moved in small steps to the second, released there.
            int rootX = 0, rootY = 0;
            Window child;
            XTranslateCoordinates (d, w, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);
            XTestFakeMotionEvent (d, -1, rootX, rootY, CurrentTime);
            XTestFakeButtonEvent (d, 1, True, CurrentTime);
            XFlush (d);
            pause (60);
            for (int step = 1; step <= 8; ++step)
            {
                XTestFakeMotionEvent (d, -1, rootX + (toX - x) * step / 8, rootY + (toY - y) * step / 8, CurrentTime);
                XFlush (d);
                pause (30);
            }
            XTestFakeButtonEvent (d, 1, False, CurrentTime);
            XFlush (d);
            pause (150);
            continue;
        }

        int holdMs = 40;
        if (strncmp (token, "hold:", 5) == 0)
        {
            token += 5;
            char* colon = strrchr (token, ':');
            if (colon != NULL)
            {
                holdMs = atoi (colon + 1);
                *colon = 0;
            }
        }

        const char* mods[4];
        int numMods = 0;
        char* plus;
        while ((plus = strchr (token, '+')) != NULL && plus != token && numMods < 4)
        {
            *plus = 0;
            mods[numMods++] = strcmp (token, "ctrl") == 0 ? "Control_L" : strcmp (token, "shift") == 0 ? "Shift_L" : "Alt_L";
            token = plus + 1;
        }

        for (int i = 0; i < numMods; ++i)
            fakeKey (d, mods[i], 1);
        fakeKey (d, token, 1);
        pause (holdMs);
        fakeKey (d, token, 0);
        for (int i = numMods; --i >= 0;)
            fakeKey (d, mods[i], 0);
        pause (150);
    }
    free (copy);
}
#endif

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf (stderr, "usage: %s atoms|size|shot FILE|close|keys SPEC TITLE\n", argv[0]);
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
#ifdef WITH_XTEST
    else if (strcmp (command, "keys") == 0 && argc == 4)
    {
        typeKeys (d, w, argv[2]);
    }
#endif
    else
    {
        return 2;
    }

    XCloseDisplay (d);
    return 0;
}
