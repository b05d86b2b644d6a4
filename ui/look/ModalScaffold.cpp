/*
 * Supplies a dialog's shared sizing, outside-press and key handling, acting on the dialog by
 * reference and through the callbacks it was given.
 */
#include "ModalScaffold.h"

#include "FocusCycle.h"
#include "QuorModalShell.h"

namespace quornote
{
ModalScaffold::ModalScaffold (juce::Component& d, std::function<juce::Rectangle<int>()> card, std::function<void()> closeDialog)
    : dialog (d), cardBounds (std::move (card)), close (std::move (closeDialog))
{
}

void ModalScaffold::parentSizeChanged() const
{
    fillParent (dialog);
}

bool ModalScaffold::closeOnPressOutside (const juce::MouseEvent& e) const
{
    // The card is asked for at each press, so it may move or resize; the event must be relative to
    // the dialog, as the card is.
    if (cardBounds().contains (e.getPosition()))
        return false;
    close();
    return true;
}

bool ModalScaffold::keyPressed (const juce::KeyPress& key, const std::function<void()>& onReturn,
                                const std::function<bool()>& other) const
{
    if (key.getKeyCode() == juce::KeyPress::tabKey)
        return cycleKeyboardFocus (dialog, ! key.getModifiers().isShiftDown());
    if (hasNoModifier (key) && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (onReturn && hasNoModifier (key) && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        onReturn();
        return true;
    }
    // Without an onReturn, a plain Return gets here too; an empty `other` leaves the key unused.
    return other && other();
}
} // namespace quornote
