// Moving what a window shows on the display itself: where a part of a window only scrolled, the
// display copies its pixels to their new place, and the program paints and sends only what came
// into view. On Linux the copy goes through the framework's own display connection, in order with
// the painting it sends, and never waits for the display. Elsewhere nothing moves and the caller
// paints as before.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform::displayScroll
{
/** Whether the display can move the pixels of `peer`'s window. */
bool canMove (const juce::ComponentPeer& peer);

/** Moves the pixels of `area` (in the window's physical pixels) of `peer`'s window up by `dy`
    (down where negative) on the display; what the window is sent afterwards lands over the moved
    pixels. The parts the display could not copy faithfully - their source hidden by another
    window, or exposed and not painted yet - are repainted in the window when the display has
    answered. False where nothing was moved (the display has not answered the previous move yet). */
bool moveArea (juce::ComponentPeer& peer, juce::Rectangle<int> area, int dy);
} // namespace platform::displayScroll
