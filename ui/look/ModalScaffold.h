// What every dialog over the editor's content does alike, written once: it takes its parent's
// whole area, a press outside its card closes it, and it answers the dialog keys. Held by each
// dialog whose base classes are its own (the modal shell does the same for the cards built on it),
// and the press that brings the musician back from another program answers nothing.
#pragma once

#include "UnseenWhileAway.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class ModalScaffold
{
public:
    /** `cardBounds` gives the dialog's card in the dialog's own coordinates; `close` closes the
        dialog (a plain Escape and a press outside the card call it). */
    ModalScaffold (juce::Component& dialog, std::function<juce::Rectangle<int>()> cardBounds, std::function<void()> close);

    /** The dialog's parentSizeChanged: it takes its parent's whole area. */
    void parentSizeChanged() const;

    /** For the dialog's mouseDown: a press outside the card closes the dialog; true when it did. */
    bool closeOnPressOutside (const juce::MouseEvent&) const;

    /** The dialog's keys: Tab and Shift+Tab cycle the focus through its controls, a plain Escape
        closes it, a plain Return runs `onReturn` when there is one, and `other` may take further
        keys. Whether the key was used; the editor keeps the keys a dialog leaves from the song. */
    bool keyPressed (const juce::KeyPress&, const std::function<void()>& onReturn = {},
                     const std::function<bool()>& other = {}) const;

private:
    juce::Component& dialog;
    std::function<juce::Rectangle<int>()> cardBounds;
    std::function<void()> close;
    UnseenWhileAway unseen { dialog };

    JUCE_DECLARE_NON_COPYABLE (ModalScaffold)
};
} // namespace quornote
