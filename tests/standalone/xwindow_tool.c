/* Test helper for the QuorStation start-up script: finds a top-level window by title and
   either prints its size, saves it as a PPM picture, or asks it to close as a window manager would. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static Window findByName (Display* d, Window w, const char* name)
{
    char* title = NULL;
    if (XFetchName (d, w, &title) && title != NULL)
    {
        int match = strcmp (title, name) == 0;
        XFree (title);
        if (match)
            return w;
    }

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
        fprintf (stderr, "usage: %s size|shot FILE|close TITLE\n", argv[0]);
        return 2;
    }

    const char* command = argv[1];
    const char* title = argv[argc - 1];
    Display* d = XOpenDisplay (NULL);
    if (d == NULL)
        return 3;

    Window w = findByName (d, DefaultRootWindow (d), title);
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
