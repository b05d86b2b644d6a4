// The system's focus for the program's windows: a window asks for it back once another window of
// the program it handed it to (a file chooser, a pop-up menu) has gone. Free functions; message
// thread. Whatever asks, here or anywhere, one rule holds (platform::leaveFocusWithOtherPrograms):
// no window takes the focus while another program holds it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quornote
{

/** Whether another window of the program on screen (a chooser, a menu) has the system's focus. */
bool anotherWindowFocused (const juce::ComponentPeer& mine);

/** The window of a question of the program open in a window of its own (a file chooser, an
    alert), or null. Pop-up menus are not questions: they leave the focus where it is. */
juce::ComponentPeer* questionInAnotherWindow (const juce::ComponentPeer& mine);

/** Asks the system's focus for the window `component` stands in. The system hands a window its
    focus back a moment after another window of the program has gone, later than asked when it is
    busy, and may take it away again once that window is gone; so it is looked at again every 20 ms,
    at most `tries` more times, and asked again while neither it nor another window of the program
    has the focus; `afterAsking` follows each look at which none of the others had it. A question
    opened meanwhile in a window of its own ends the asking: the keys are that window's, and it is
    given the focus should the system have handed it elsewhere. Once another program holds the
    focus, given it by the musician since (a click into it, Alt+Tab), nothing more is asked: the
    keys are that program's. Nothing is done once `component` is gone. */
void askForWindowFocus (juce::Component& component, int tries, std::function<void()> afterAsking = {});

} // namespace quornote
