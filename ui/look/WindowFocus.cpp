/*
 * Asks for the keyboard focus on behalf of a component's window, repeatedly for a short while.
 * askForWindowFocus() starts askAgain(), which on each round checks through the two helpers
 * whether another window of this program has a better claim, then reschedules itself by timer
 * until the tries run out.
 */
#include "WindowFocus.h"

#include "platform/desktop/WindowManager.h"

namespace quornote
{
namespace
{
void askAgain (juce::Component::SafePointer<juce::Component> component, int triesLeft, std::function<void()> afterAsking)
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    if (peer == nullptr)
        return;
    // The musician gave the keys to another program (a click into it, Alt+Tab): they stay there,
    // and the asking ends for good.
    if (platform::anotherProgramHasFocus())
        return;
    if (auto* question = questionInAnotherWindow (*peer))
    {
        if (! question->isFocused())
            question->grabFocus();
        // Ends the asking without afterAsking: the modal question keeps the keys.
        return;
    }
    if (! anotherWindowFocused (*peer))
    {
        if (! peer->isFocused())
            peer->grabFocus();
        if (afterAsking)
            afterAsking();
    }

    // Goes on even after a successful grab, so afterAsking can run several times: 5 tries mean up
    // to 6 rounds, 20 ms apart. The safe pointer ends it if the component is deleted in between.
    if (triesLeft > 0)
        juce::Timer::callAfterDelay (20, [component, triesLeft, afterAsking = std::move (afterAsking)]
        {
            askAgain (component, triesLeft - 1, afterAsking);
        });
}
} // namespace

bool anotherWindowFocused (const juce::ComponentPeer& mine)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* other = juce::ComponentPeer::getPeer (i); other != &mine && other->isFocused() && other->getComponent().isShowing())
            return true;
    return false;
}

juce::ComponentPeer* questionInAnotherWindow (const juce::ComponentPeer& mine)
{
    for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
    {
        auto* modal = juce::Component::getCurrentlyModalComponent (i);
        auto* handler = modal->getAccessibilityHandler();
        // Popup menus are modal too but don't count as questions; a modal component without an
        // accessibility handler does.
        if (auto* peer = modal->getPeer(); peer != nullptr && peer != &mine && modal->isShowing()
                                           && (handler == nullptr || handler->getRole() != juce::AccessibilityRole::popupMenu))
            return peer;
    }
    return nullptr;
}

void askForWindowFocus (juce::Component& component, int tries, std::function<void()> afterAsking)
{
    askAgain (&component, tries, std::move (afterAsking));
}

} // namespace quornote
