// Tab and Shift+Tab inside pickers and dialogs: keyboard focus moves round the container's
// focusable children, wrapping at both ends.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** Moves focus to the next (or previous) focusable component inside the container. False, and
    focus left alone, when the container has nothing focusable. */
bool cycleKeyboardFocus (juce::Component& container, bool forward);
} // namespace quornote
