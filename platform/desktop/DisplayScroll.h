// Moving what a window shows on the display itself: where a part of a window only scrolled, the
// display copies its pixels to their new place, and the program paints and sends only what came
// into view. On Linux the copy goes through the framework's own display connection, in order with
// the painting it sends. Elsewhere nothing moves and the caller paints as before.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform::displayScroll
{
/** Whether the display can move the pixels of `peer`'s window. */
bool canMove (const juce::ComponentPeer& peer);

/** Moves the pixels of `area` (in the window's physical pixels) of `peer`'s window up by `dy`
    (down where negative) on the display; what the window is sent afterwards lands over the moved
    pixels. The parts of `area` the display did not copy faithfully - their source was hidden by
    another window, or uncovered and not painted yet - are added to `notCopied`, in the same
    coordinates, for the caller to send again. False where nothing was moved. */
bool moveArea (juce::ComponentPeer& peer, juce::Rectangle<int> area, int dy, juce::RectangleList<int>& notCopied);
} // namespace platform::displayScroll
