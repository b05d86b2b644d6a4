/* Test helper for the QuorStation scripts: finds a top-level window by title and either prints
   its size, tells whose window the screen shows at its centre, waits until it shows or goes, saves
   it as a PPM picture, asks it to close as a window manager would, asks for a new size as a user's
   drag of its frame does, drops a file on it as a file manager would (XDND), or types keys and
   clicks into it through the X server (those two built with -DWITH_XTEST and -lXtst); or waits
   until a window manager runs, counts the windows of a title, tells whose window holds the
   keyboard focus, or plays another program beside QuorStation that writes down what is typed into it.
   A TITLE of the form "QuorStation#1234" names the window of process 1234, where several programs of
   one title run. */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#ifdef WITH_XTEST
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#endif

static void pause (int ms)
{
    struct timespec t = { ms / 1000, (long) (ms % 1000) * 1000000L };
    nanosleep (&t, NULL);
}

/* The window's title as the framework set it: _NET_WM_NAME where the display has that atom (a
   window manager made it), else WM_NAME, both UTF-8; the caller frees it. */
static char* titleOf (Display* d, Window w)
{
    const char* names[] = { "_NET_WM_NAME", "WM_NAME" };
    for (int i = 0; i < 2; ++i)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* value = NULL;
        if (XGetWindowProperty (d, w, XInternAtom (d, names[i], False), 0, 256, False, AnyPropertyType,
                                &type, &format, &count, &after, &value) == Success
            && value != NULL)
        {
            if (format == 8)
                return (char*) value;
            XFree (value);
        }
    }
    return NULL;
}

/* The process a window says it comes from (_NET_WM_PID), 0 when it says none. */
static unsigned long processOf (Display* d, Window w)
{
    Atom type;
    int format;
    unsigned long count, after, process = 0;
    unsigned char* value = NULL;
    if (XGetWindowProperty (d, w, XInternAtom (d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                            &type, &format, &count, &after, &value) == Success
        && value != NULL)
    {
        if (format == 32 && count == 1)
            process = *(unsigned long*) value;
        XFree (value);
    }
    return process;
}

/* Whether the window has that title; "TITLE#PID" names the window of that title of one process
   among several programs of one name. */
static int hasTitle (Display* d, Window w, const char* name)
{
    const char* hash = strrchr (name, '#');
    const size_t length = hash != NULL ? (size_t) (hash - name) : strlen (name);
    char* title = titleOf (d, w);
    int match = title != NULL && strlen (title) == length && strncmp (title, name, length) == 0;
    if (title != NULL)
        XFree (title);
    if (match && hash != NULL)
        match = processOf (d, w) == strtoul (hash + 1, NULL, 10);
    return match;
}

static int isViewable (Display* d, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes (d, w, &a) && a.map_state == IsViewable;
}

/* Whether a window manager runs on the display: one that follows the desktop standards marks the
   root window with the window it keeps for the purpose. */
static int windowManagerRuns (Display* d)
{
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* value = NULL;
    const Atom check = XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", True);
    int runs = check != None
               && XGetWindowProperty (d, DefaultRootWindow (d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                      &after, &value) == Success
               && value != NULL && count == 1;
    if (value != NULL)
        XFree (value);
    return runs;
}

/* The title of the window or of the first titled window inside it; the caller frees it. */
static char* titleInside (Display* d, Window w)
{
    char* title = titleOf (d, w);
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    if (title == NULL && XQueryTree (d, w, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && title == NULL; ++i)
            title = titleInside (d, children[i]);
        if (children != NULL)
            XFree (children);
    }
    return title;
}

/* The viewable window of that title, else 0. */
static Window findByName (Display* d, Window w, const char* name)
{
    if (hasTitle (d, w, name) && isViewable (d, w))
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

/* How many viewable windows have that title (a window's own children are not looked into). */
static int countByName (Display* d, Window w, const char* name)
{
    if (hasTitle (d, w, name) && isViewable (d, w))
        return 1;

    Window root, parent, *children = NULL;
    unsigned int count = 0;
    int found = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count; ++i)
            found += countByName (d, children[i], name);
        if (children != NULL)
            XFree (children);
    }
    return found;
}

/* The window of that title; without one, when the title may not be set as a property (no window
   manager), the one mapped top-level window on the private display of the test. */
static Window findWindow (Display* d, const char* title)
{
    Window w = findByName (d, DefaultRootWindow (d), title);
    if (w != 0 || strchr (title, '#') != NULL)
        return w;

    Window root, parent, *children = NULL;
    unsigned int count = 0;
    int viewable = 0;
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable && a.width > 1 && a.height > 1)
            {
                w = children[i];
                ++viewable;
            }
        }
        if (children != NULL)
            XFree (children);
    }
    return viewable == 1 ? w : 0;
}

/* Lists the titles of the viewable top-level windows, one a line (what a user sees). */
static void listWindows (Display* d)
{
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    if (! XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a;
        if (! XGetWindowAttributes (d, children[i], &a) || a.map_state != IsViewable || a.width <= 1)
            continue;
        char* value = titleOf (d, children[i]);
        printf ("%s (%d x %d at %d, %d)\n", value != NULL ? value : "", a.width, a.height, a.x, a.y);
        if (value != NULL)
            XFree (value);
    }
    if (children != NULL)
        XFree (children);
}

/* The file manager's side of a drag and drop: offers FILE (several files when their paths are
   joined by '|') as a text/uri-list from a window of its own, enters the target at the point X, Y
   of it, answers the target's request for the data and drops; succeeds when the target reports
   the drop finished within a few seconds. */
static int dropFile (Display* d, Window target, const char* file, int x, int y)
{
    Window source = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom (d, "XdndSelection", False);
    Atom uriList = XInternAtom (d, "text/uri-list", False);
    Atom copy = XInternAtom (d, "XdndActionCopy", False);
    XSetSelectionOwner (d, selection, source, CurrentTime);

    char uri[8400];
    size_t used = 0;
    for (const char* path = file; *path != 0 && used < sizeof (uri);)
    {
        const char* end = strchr (path, '|');
        const int length = end != NULL ? (int) (end - path) : (int) strlen (path);
        used += (size_t) snprintf (uri + used, sizeof (uri) - used, "file://%.*s\r\n", length, path);
        path += length + (end != NULL);
    }

    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates (d, target, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);

    const char* steps[] = { "XdndEnter", "XdndPosition", "XdndDrop" };
    int finished = 0, accepted = 0;
    for (int step = 0; step < 3 && ! finished; ++step)
    {
        XEvent e;
        memset (&e, 0, sizeof (e));
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = XInternAtom (d, steps[step], False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long) source;
        if (step == 0)
        {
            e.xclient.data.l[1] = 3L << 24;   /* protocol version 3, at most three types given here */
            e.xclient.data.l[2] = (long) uriList;
        }
        else if (step == 1)
        {
            e.xclient.data.l[2] = (rootX << 16) | (rootY & 0xffff);
            e.xclient.data.l[3] = CurrentTime;
            e.xclient.data.l[4] = (long) copy;
        }
        else
        {
            e.xclient.data.l[2] = CurrentTime;
        }
        XSendEvent (d, target, False, NoEventMask, &e);
        XFlush (d);

        /* Serve the target's requests until it answers this step (status after a position,
           finished after the drop), for at most 5 s. */
        for (int waited = 0; waited < 5000 && step > 0; waited += 10)
        {
            if (! XPending (d))
            {
                pause (10);
                continue;
            }
            XEvent in;
            XNextEvent (d, &in);
            if (in.type == SelectionRequest)
            {
                XSelectionRequestEvent* r = &in.xselectionrequest;
                XEvent reply;
                memset (&reply, 0, sizeof (reply));
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r->requestor;
                reply.xselection.selection = r->selection;
                reply.xselection.target = r->target;
                reply.xselection.time = r->time;
                reply.xselection.property = None;
                if (r->target == uriList && r->property != None)
                {
                    XChangeProperty (d, r->requestor, r->property, uriList, 8, PropModeReplace,
                                     (const unsigned char*) uri, (int) strlen (uri));
                    reply.xselection.property = r->property;
                }
                XSendEvent (d, r->requestor, False, NoEventMask, &reply);
                XFlush (d);
            }
            else if (in.type == ClientMessage && in.xclient.message_type == XInternAtom (d, "XdndStatus", False))
            {
                accepted = (in.xclient.data.l[1] & 1) != 0;
                if (step == 1)
                    break;
            }
            else if (in.type == ClientMessage && in.xclient.message_type == XInternAtom (d, "XdndFinished", False))
            {
                finished = 1;
                break;
            }
        }
        if (step == 1 && ! accepted)
        {
            fprintf (stderr, "the window does not accept the file there\n");
            return 0;
        }
    }
    XDestroyWindow (d, source);
    XFlush (d);
    if (! finished)
        fprintf (stderr, "the drop was not finished\n");
    return finished;
}

static int ignoreErrors (Display* d, XErrorEvent* e)
{
    (void) d;
    (void) e;
    return 0;
}

#ifdef WITH_XTEST
static void fakeKeysym (Display* d, KeySym sym, int down)
{
    XTestFakeKeyEvent (d, XKeysymToKeycode (d, sym), down ? True : False, CurrentTime);
    XFlush (d);
}

static KeySym keysymNamed (const char* name)
{
    KeySym sym = XStringToKeysym (name);
    if (sym == NoSymbol)
    {
        fprintf (stderr, "unknown key %s\n", name);
        exit (7);
    }
    return sym;
}

/* Types one printable character as a user would: with Shift when the key gives it shifted. */
static void typeCharacter (Display* d, char c)
{
    KeySym sym = (KeySym) (unsigned char) c;
    KeyCode code = XKeysymToKeycode (d, sym);
    if (code == 0)
    {
        fprintf (stderr, "no key types '%c'\n", c);
        exit (7);
    }
    int shifted = XkbKeycodeToKeysym (d, code, 0, 0) != sym;
    if (shifted)
        fakeKeysym (d, XK_Shift_L, 1);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XFlush (d);
    pause (20);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    if (shifted)
        fakeKeysym (d, XK_Shift_L, 0);
    XFlush (d);
    pause (30);
}

/* Moves the pointer to the point X, Y of the window. */
static void movePointer (Display* d, Window w, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates (d, w, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (d, -1, rootX, rootY, CurrentTime);
    XFlush (d);
}

static void clickAt (Display* d, Window w, int x, int y, int button, int clicks)
{
    movePointer (d, w, x, y);
    pause (60);
    for (int i = 0; i < clicks; ++i)
    {
        XTestFakeButtonEvent (d, (unsigned) button, True, CurrentTime);
        XFlush (d);
        pause (40);
        XTestFakeButtonEvent (d, (unsigned) button, False, CurrentTime);
        XFlush (d);
        pause (clicks > 1 ? 60 : 150);
    }
    pause (100);
}

/* The share (in 1/1000) of the pixels of the marked rectangle of the window that look different
now from when it was marked. */
static XImage* marked = NULL;
static const int patienceMs = 30000;
static int markX, markY;

static int changedPermille (Display* d, Window w)
{
    XImage* now = XGetImage (d, w, markX, markY, (unsigned) marked->width, (unsigned) marked->height, AllPlanes, ZPixmap);
    if (now == NULL)
        return 0;
    long changed = 0;
    for (int y = 0; y < marked->height; ++y)
        for (int x = 0; x < marked->width; ++x)
        {
            unsigned long a = XGetPixel (marked, x, y), b = XGetPixel (now, x, y);
            int difference = 0;
            for (int shift = 0; shift < 24; shift += 8)
                difference += abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff));
            changed += difference > 24;
        }
    XDestroyImage (now);
    return (int) (changed * 1000 / ((long) marked->width * marked->height));
}

static double monotonicMs (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

static int compareDoubles (const void* a, const void* b)
{
    const double x = *(const double*) a, y = *(const double*) b;
    return x < y ? -1 : x > y;
}

/* Presses Down (the I-th key even) or Up to the window and waits, at most WAIT_MS, until the
   rectangle looks different from before the press (the grid's cursor moved): the milliseconds that
   took, -1 when it did not, or -2 when the window went before the press. */
static double pressAndAwait (Display* d, Window w, int i, int x, int y, int width, int height, double waitMs)
{
    if (marked != NULL)
        XDestroyImage (marked);
    markX = x;
    markY = y;
    marked = XGetImage (d, w, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (marked == NULL)
        return -2.0;
    const KeySym key = i % 2 == 0 ? XK_Down : XK_Up;
    const double pressed = monotonicMs();
    fakeKeysym (d, key, 1);
    fakeKeysym (d, key, 0);
    while (changedPermille (d, w) == 0)
    {
        if (monotonicMs() - pressed >= waitMs)
            return -1.0;
        pause (2);
    }
    return monotonicMs() - pressed;
}

/* "answers SECONDS X,Y,W,H": how long the program takes to answer a key, measured from outside as
   a user sees it. For SECONDS (or until the window goes) Down and Up are pressed in turn, each once
   the one before showed, and each is timed from its press until the rectangle looks different
   (the grid's cursor moved). Prints the keys answered, the longest and the median time, and the
   keys not answered within 10 s. */
static void measureAnswers (Display* d, Window w, double seconds, int x, int y, int width, int height)
{
    static double times[100000];
    int count = 0, unanswered = 0;
    XSetErrorHandler (ignoreErrors);
    const double start = monotonicMs();
    for (int i = 0; monotonicMs() - start < seconds * 1000.0 && count < 100000; ++i)
    {
        const double answer = pressAndAwait (d, w, i, x, y, width, height, 10000.0);
        if (answer == -2.0)
            break;   /* the window went */
        if (answer >= 0.0)
            times[count++] = answer;
        else
            ++unanswered;
        pause (20);
    }
    qsort (times, (size_t) count, sizeof (double), compareDoubles);
    printf ("keys %d, longest %.0f ms, median %.0f ms, unanswered %d\n", count, count > 0 ? times[count - 1] : 0.0,
            count > 0 ? times[count / 2] : 0.0, unanswered);
}

/* "answerswhile PATH X,Y,W,H [KEYS]": whether the program answers keys while a piece of its work
   runs, as long as PATH exists (that work's thread, /proc/PID/task/TID). While it does, Down and Up
   are pressed in turn (KEYS of them at most, 1000 when not given), each once the one before showed
   (the rectangle looked different), waiting as long as patienceMs for each; prints how many keys
   were answered with PATH still there after the answer, then how many were answered in all.
   Nothing is timed but the patience. A Down last is followed by an Up, so that the cursor ends
   where it began. */
static void answersWhile (Display* d, Window w, const char* path, int x, int y, int width, int height, int keys)
{
    int during = 0, all = 0;
    XSetErrorHandler (ignoreErrors);
    struct stat there;
    int i = 0;
    for (; stat (path, &there) == 0 && i < keys; ++i)
    {
        const double answer = pressAndAwait (d, w, i, x, y, width, height, patienceMs);
        if (answer < 0.0)
        {
            i += answer == -1.0;   /* a key pressed but not answered still moves the cursor later */
            break;
        }
        ++all;
        during += stat (path, &there) == 0;
    }
    if (i % 2 == 1)
    {
        fakeKeysym (d, XK_Up, 1);
        fakeKeysym (d, XK_Up, 0);
    }
    printf ("%d %d\n", during, all);
}

/* Types space-separated keys such as "Escape z ctrl+z shift+space hold:z:400": every key is
   pressed, held 40 ms (or the given milliseconds) and released, with modifiers around it;
   "text:CHARACTERS" types the characters one by one (no spaces), "click:X,Y", "rclick:X,Y" and
   "dclick:X,Y" click the left button, the right button or the left one twice at that point of the
   window, "ctrl+wheel:X,Y,N" turns the wheel N notches there with Ctrl held (negative: towards the
   user), "drag:X1,Y1,X2,Y2" drags with the left button from one point to the other, "drop:X,Y:FILE"
   drops the file there (several: their paths joined by '|', see dropFile), "hover:X,Y" moves the pointer there and "wait:MS" pauses. "mark:X,Y,W,H" remembers how that
   rectangle of the window looks, and a later "changed" waits until it looks different (a fiftieth of
   its pixels or more) for at most patienceMs (30 s: a loaded machine can keep a program from
   drawing for seconds), failing otherwise: the way to know that a click or key
   showed what it should before going on; "steady:X,Y,W,H" waits (as long) until that rectangle
   stays the same for half a second, the program done with what it was doing. */
static void typeKeys (Display* d, Window w, const char* spec)
{
    /* Under a window manager the keys go where it and the program put the focus, as a user's do.
       Without one, a program that already holds the focus keeps it where it put it; only a window
       without the focus gets it, as a click of the user's would give it. */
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
    if (! inside && ! windowManagerRuns (d))
        XSetInputFocus (d, w, RevertToParent, CurrentTime);
    XFlush (d);
    pause (300);

    char* copy = strdup (spec);
    for (char* token = strtok (copy, " "); token != NULL; token = strtok (NULL, " "))
    {
        int x = 0, y = 0;
        if (sscanf (token, "click:%d,%d", &x, &y) == 2)
        {
            clickAt (d, w, x, y, 1, 1);
            continue;
        }
        if (sscanf (token, "hover:%d,%d", &x, &y) == 2)
        {
            /* The pointer moved there, as a hand rests it on the window, without a click. */
            movePointer (d, w, x, y);
            pause (100);
            continue;
        }
        if (sscanf (token, "rclick:%d,%d", &x, &y) == 2)
        {
            clickAt (d, w, x, y, 3, 1);
            continue;
        }
        if (sscanf (token, "dclick:%d,%d", &x, &y) == 2)
        {
            clickAt (d, w, x, y, 1, 2);
            continue;
        }
        int notches = 0;
        if (sscanf (token, "ctrl+wheel:%d,%d,%d", &x, &y, &notches) == 3)
        {
            /* Turns the wheel with Ctrl held at that point: away from the user for a positive
               count (button 4), towards them for a negative one (button 5), a notch at a time. */
            int rootX = 0, rootY = 0;
            Window child;
            XTranslateCoordinates (d, w, DefaultRootWindow (d), x, y, &rootX, &rootY, &child);
            XTestFakeMotionEvent (d, -1, rootX, rootY, CurrentTime);
            fakeKeysym (d, XK_Control_L, 1);
            pause (60);
            for (int i = 0; i < abs (notches); ++i)
            {
                XTestFakeButtonEvent (d, notches > 0 ? 4 : 5, True, CurrentTime);
                XTestFakeButtonEvent (d, notches > 0 ? 4 : 5, False, CurrentTime);
                XFlush (d);
                pause (80);
            }
            fakeKeysym (d, XK_Control_L, 0);
            pause (150);
            continue;
        }
        char path[4096];
        if (sscanf (token, "drop:%d,%d:%4095s", &x, &y, path) == 3)
        {
            if (! dropFile (d, w, path, x, y))
                exit (8);
            continue;
        }
        int width = 0, height = 0;
        if (sscanf (token, "mark:%d,%d,%d,%d", &x, &y, &width, &height) == 4)
        {
            if (marked != NULL)
                XDestroyImage (marked);
            markX = x;
            markY = y;
            marked = XGetImage (d, w, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
            continue;
        }
        if (sscanf (token, "steady:%d,%d,%d,%d", &x, &y, &width, &height) == 4)
        {
            /* Until the rectangle looks the same for half a second: the program has settled. */
            for (int waited = 0;; waited += 500)
            {
                if (marked != NULL)
                    XDestroyImage (marked);
                markX = x;
                markY = y;
                marked = XGetImage (d, w, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
                pause (500);
                if (marked != NULL && changedPermille (d, w) == 0)
                    break;
                if (waited >= patienceMs)
                {
                    fprintf (stderr, "the window did not settle at %d, %d (%d x %d) within %d s\n", x, y, width, height, patienceMs / 1000);
                    exit (9);
                }
            }
            continue;
        }
        if (strcmp (token, "changed") == 0)
        {
            int waited = 0;
            while (marked != NULL && changedPermille (d, w) < 20)
            {
                if (waited >= patienceMs)
                {
                    fprintf (stderr, "the window did not change at %d, %d (%d x %d) within %d s\n", markX, markY, marked->width, marked->height, patienceMs / 1000);
                    exit (9);
                }
                pause (50);
                waited += 50;
            }
            pause (100);
            continue;
        }
        int ms = 0;
        if (sscanf (token, "wait:%d", &ms) == 1)
        {
            pause (ms);
            continue;
        }
        if (strncmp (token, "text:", 5) == 0)
        {
            for (const char* c = token + 5; *c != 0; ++c)
                typeCharacter (d, *c);
            pause (120);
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

        KeySym mods[4];
        int numMods = 0;
        char* plus;
        while ((plus = strchr (token, '+')) != NULL && plus != token && numMods < 4)
        {
            *plus = 0;
            mods[numMods++] = strcmp (token, "ctrl") == 0 ? XK_Control_L : strcmp (token, "shift") == 0 ? XK_Shift_L : XK_Alt_L;
            token = plus + 1;
        }

        const KeySym key = keysymNamed (token);
        for (int i = 0; i < numMods; ++i)
            fakeKeysym (d, mods[i], 1);
        if (numMods > 0)
            pause (60);   /* as a hand would: the modifier is down a moment before the key */
        fakeKeysym (d, key, 1);
        pause (holdMs);
        fakeKeysym (d, key, 0);
        for (int i = numMods; --i >= 0;)
            fakeKeysym (d, mods[i], 0);
        pause (150);
    }
    free (copy);
}
#endif

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf (stderr, "usage: %s atoms|norepeat|list|count TITLE|wm SECONDS|focused|beside FILE X,Y TITLE|size|at|resize W H|shot FILE|close|focus|wait SECONDS|gone SECONDS|drop FILE X,Y|keys STEPS TITLE|answers SECONDS X,Y,W,H TITLE|answerswhile PATH X,Y,W,H [KEYS] TITLE\n", argv[0]);
        return 2;
    }

    const char* command = argv[1];
    const char* title = argv[argc - 1];
    Display* d = XOpenDisplay (NULL);
    if (d == NULL)
        return 3;
    /* Where several programs of one title run, the windows of one come and go while the tree is
       walked for another's. */
    if (strchr (title, '#') != NULL)
        XSetErrorHandler (ignoreErrors);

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
    /* "count TITLE": prints how many windows of that title show (two programs of one name). */
    if (strcmp (command, "count") == 0 && argc == 3)
    {
        /* A window may go while the tree is walked. */
        XSetErrorHandler (ignoreErrors);
        printf ("%d\n", countByName (d, DefaultRootWindow (d), title));
        XCloseDisplay (d);
        return 0;
    }
    /* "norepeat": keys held do not repeat on the display: a key the tool holds down for a
       moment on a machine so busy that the tool runs again only after the display's repeat delay
       would otherwise be pressed twice (Alt+Tab would go round twice). */
    if (strcmp (command, "norepeat") == 0)
    {
        XAutoRepeatOff (d);
        XCloseDisplay (d);
        return 0;
    }
    if (strcmp (command, "list") == 0)
    {
        listWindows (d);
        XCloseDisplay (d);
        return 0;
    }

    /* "wm SECONDS": waits until a window manager runs on the display. */
    if (strcmp (command, "wm") == 0 && argc == 3)
    {
        const int limitMs = (int) (atof (argv[2]) * 1000.0);
        for (int waited = 0; ! windowManagerRuns (d); waited += 50)
        {
            if (waited >= limitMs)
            {
                fprintf (stderr, "no window manager within %s s\n", argv[2]);
                return 4;
            }
            pause (50);
        }
        XCloseDisplay (d);
        return 0;
    }

    /* "focused": the title of the window that holds the keyboard focus (or of the window around
       it that has one), empty when none does. */
    if (strcmp (command, "focused") == 0 && argc == 2)
    {
        XSetErrorHandler (ignoreErrors);
        Window focus = 0, root, parent, *children = NULL;
        int revert = 0;
        unsigned int count = 0;
        XGetInputFocus (d, &focus, &revert);
        char* title = NULL;
        for (Window w = focus; title == NULL && w != None && w != PointerRoot; w = parent)
        {
            title = titleOf (d, w);
            if (! XQueryTree (d, w, &root, &parent, &children, &count))
                break;
            if (children != NULL)
                XFree (children);
            if (parent == root)
                break;
        }
        printf ("%s\n", title != NULL ? title : "");
        if (title != NULL)
            XFree (title);
        XCloseDisplay (d);
        return 0;
    }

    /* "beside FILE X,Y TITLE": another program on the desktop, a window of 320 x 240 that asks to
       be placed at X, Y, takes the keyboard focus as any window does when clicked, and appends the
       text of every key typed into it to FILE. Runs until the window is closed or it is stopped. */
    if (strcmp (command, "beside") == 0 && argc == 5)
    {
        int x = 0, y = 0;
        if (sscanf (argv[3], "%d,%d", &x, &y) != 2)
            return 2;
        FILE* typed = fopen (argv[2], "a");
        if (typed == NULL)
            return 6;
        Window w = XCreateSimpleWindow (d, DefaultRootWindow (d), x, y, 320, 240, 0, 0, WhitePixel (d, DefaultScreen (d)));
        XStoreName (d, w, title);
        XChangeProperty (d, w, XInternAtom (d, "_NET_WM_NAME", False), XInternAtom (d, "UTF8_STRING", False), 8,
                         PropModeReplace, (const unsigned char*) title, (int) strlen (title));
        XSizeHints* size = XAllocSizeHints();
        size->flags = USPosition | PPosition;
        size->x = x;
        size->y = y;
        XSetWMNormalHints (d, w, size);
        XFree (size);
        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints (d, w, hints);
        XFree (hints);
        Atom close = XInternAtom (d, "WM_DELETE_WINDOW", False);
        XSetWMProtocols (d, w, &close, 1);
        XSelectInput (d, w, KeyPressMask | ButtonPressMask | ExposureMask | FocusChangeMask);
        XMapWindow (d, w);
        XFlush (d);
        for (;;)
        {
            XEvent e;
            XNextEvent (d, &e);
            if (e.type == KeyPress)
            {
                char text[32];
                KeySym sym;
                const int length = XLookupString (&e.xkey, text, (int) sizeof (text), &sym, NULL);
                fwrite (text, 1, (size_t) length, typed);
                fflush (typed);
            }
            else if (e.type == ClientMessage && (Atom) e.xclient.data.l[0] == close)
            {
                break;
            }
        }
        fclose (typed);
        XCloseDisplay (d);
        return 0;
    }

    /* "wait" and "gone" look for the titled window only, every 50 ms up to the given seconds. */
    if ((strcmp (command, "wait") == 0 || strcmp (command, "gone") == 0) && argc == 4)
    {
        const int wantShown = strcmp (command, "wait") == 0;
        const int limitMs = (int) (atof (argv[2]) * 1000.0);
        /* A starting program's windows (and the manager's frames around them) come and go while
           the tree is looked through: one that went meanwhile is simply not the one looked for. */
        XSetErrorHandler (ignoreErrors);
        for (int waited = 0;; waited += 50)
        {
            Window w = findByName (d, DefaultRootWindow (d), title);
            if ((w != 0) == wantShown)
            {
                if (w != 0)
                {
                    XWindowAttributes a;
                    XGetWindowAttributes (d, w, &a);
                    printf ("%d %d\n", a.width, a.height);
                }
                XCloseDisplay (d);
                return 0;
            }
            if (waited >= limitMs)
                break;
            pause (50);
        }
        fprintf (stderr, "window \"%s\" %s within %s s\n", title, wantShown ? "did not show" : "did not go", argv[2]);
        XCloseDisplay (d);
        return 4;
    }

    if (argc < 3)
        return 2;
    Window w = findWindow (d, title);
    if (w == 0)
    {
        fprintf (stderr, "no window \"%s\"\n", title);
        return 4;
    }

    XWindowAttributes attributes;
    XGetWindowAttributes (d, w, &attributes);

    int result = 0;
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
    else if (strcmp (command, "drop") == 0 && argc == 5)
    {
        int x = 0, y = 0;
        if (sscanf (argv[3], "%d,%d", &x, &y) != 2)
            return 2;
        result = dropFile (d, w, argv[2], x, y) ? 0 : 8;
    }
    else if (strcmp (command, "at") == 0)
    {
        /* Whose pixel the screen shows at the window's centre: the title of the topmost viewable
           top-level window there (the window manager's frames hold the programs' windows). */
        int cx = 0, cy = 0;
        Window child;
        XTranslateCoordinates (d, w, DefaultRootWindow (d), attributes.width / 2, attributes.height / 2, &cx, &cy, &child);
        Window root, parent, *children = NULL;
        unsigned int count = 0;
        Window top = 0;
        if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
        {
            for (unsigned int i = count; i-- > 0 && top == 0;)
            {
                XWindowAttributes a;
                if (XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable
                    && cx >= a.x && cy >= a.y && cx < a.x + a.width + 2 * a.border_width && cy < a.y + a.height + 2 * a.border_width)
                    top = children[i];
            }
            if (children != NULL)
                XFree (children);
        }
        /* The title is the program's window's, inside the frame. */
        char* found = top != 0 ? titleInside (d, top) : NULL;
        printf ("%s\n", found != NULL ? found : "");
        if (found != NULL)
            XFree (found);
    }
    else if (strcmp (command, "resize") == 0 && argc == 5)
    {
        /* Asks for a new size the way a user's drag of the frame's corner does: the window manager
           weighs it against what the window said it needs, the program gets what is left. */
        XResizeWindow (d, w, (unsigned) atoi (argv[2]), (unsigned) atoi (argv[3]));
        XFlush (d);
    }
    else if (strcmp (command, "focus") == 0)
    {
        /* What a window manager does when a dialog closes: the main window gets the focus. */
        XSetInputFocus (d, w, RevertToParent, CurrentTime);
        XFlush (d);
    }
#ifdef WITH_XTEST
    else if (strcmp (command, "keys") == 0 && argc == 4)
    {
        typeKeys (d, w, argv[2]);
    }
    else if (strcmp (command, "answers") == 0 && argc == 5)
    {
        int x = 0, y = 0, width = 0, height = 0;
        if (sscanf (argv[3], "%d,%d,%d,%d", &x, &y, &width, &height) != 4)
            return 2;
        measureAnswers (d, w, atof (argv[2]), x, y, width, height);
    }
    else if (strcmp (command, "answerswhile") == 0 && (argc == 5 || argc == 6))
    {
        int x = 0, y = 0, width = 0, height = 0;
        if (sscanf (argv[3], "%d,%d,%d,%d", &x, &y, &width, &height) != 4)
            return 2;
        answersWhile (d, w, argv[2], x, y, width, height, argc == 6 ? atoi (argv[4]) : 1000);
    }
#endif
    else
    {
        return 2;
    }

    XCloseDisplay (d);
    return result;
}
