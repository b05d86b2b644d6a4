// What the program tells the window manager beyond what the framework does: which window a dialog
// window belongs to, and that a window's limits changed; and what it asks of it: whether another
// program holds the keyboard focus, which decides whether a window of the program may take it.
#pragma once

namespace juce
{
class Component;
}

namespace platform
{
/** Marks `dialog`'s desktop window as belonging to the top-level window that holds `owner` (in a
    plug-in, the host's window around the editor). Call it after `dialog` is on the desktop and
    before it shows: the window manager reads the mark when the window appears. Does nothing when
    either has no window of its own or the system keeps no such mark. */
void keepInFrontOf (juce::Component& dialog, juce::Component& owner);

/** Asks the window manager for the size `window`'s desktop window has: the manager answers with
    the window's place and size, and the framework, handling the answer, tells the manager the
    window's limits again. The way to have new limits told where the framework tells them only
    when the window moves or resizes. Does nothing where there is no window manager to ask. */
void askForTheSameSize (juce::Component& window);

/** Whether a window of another program holds the system's keyboard focus at this moment: the
    musician gave it the keys (a click into it, the window manager's Alt+Tab). False while a window
    of this program holds it (one closing this moment too), or the window around the program's own
    (a plug-in host's), or the window manager's own or none (as between a closing window of the
    program and the next), and where it cannot be told. */
bool anotherProgramHasFocus();

/** The rule for every window of the program, whatever asks it for the system's focus (a card, a
    dialog or a question opened at the end of work beside the window, a refocus after a chooser, a
    menu, a load or a save, any component grabbing the keys): while another program holds the
    focus (anotherProgramHasFocus), no window takes it or asks the window manager to be made the
    active one. What asked waits; the musician's click or Alt+Tab brings the focus back. The
    framework's windows ask this before each (patch 12). Call it once before the first window
    shows; again changes nothing. Does nothing where the system has no such question. */
void leaveFocusWithOtherPrograms();
} // namespace platform
