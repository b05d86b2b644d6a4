// Clicks and pop-up menu answers delivered the way a real X display delivers them: a press brings
// its window forward and gives it the system focus before the window's peer hears of it, and a
// menu is answered by clicking its item in the menu's own window or with the arrow keys and Return
// pressed to the window that has the keys. Needs windows on the desktop ("…OnDesktop" tests).
#pragma once

#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Sends the window an empty message through the test's own display connection (DisplayAtoms.cpp). */
void sendEmptyDisplayMessage (unsigned long window);

namespace testing_support
{
/** Lets the window's peer read what the display sent it and is waiting in the framework's queue:
    a real input arrives after those events, and the framework reads them first. */
inline void readPendingDisplayEvents (juce::ComponentPeer& peer)
{
    sendEmptyDisplayMessage ((unsigned long) (juce::pointer_sized_int) peer.getNativeHandle());
    pumpMessages();
}

/** Runs the message loop until `done` holds twice in a row, or ten seconds pass; whether it did.
    Asking the display (who has the focus) reads what it sent meanwhile into the framework's queue,
    so a condition about the queue may hold and not the moment after: then the loop runs on and
    hands that on before asking again. */
template <typename Condition>
bool pumpUntilHolds (Condition done)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
    bool held = false;
    for (pumpMessages(); ! (held = done() && done()) && juce::Time::getMillisecondCounter() < giveUp; pumpMessages())
        juce::Thread::sleep (2);
    return held;
}

/** Puts `component` on the desktop in a window of its own and waits until the window is where a
    user meets it: framed by the window manager (which moves the frame it made as it places it) and
    holding the focus, with nothing of that left to be handed on. A window used sooner hears of its
    own placing afterwards, as if the user had moved it: the framework then closes the window's
    pop-up menus, as it does for a window dragged by its title bar. */
inline bool placeOnDesktop (juce::Component& component)
{
    component.addToDesktop (0);
    component.setVisible (true);
    return pumpUntilHolds ([&component]
    {
        auto* peer = component.getPeer();
        if (peer != nullptr && ! peer->isFocused())
            peer->grabFocus();
        return peer != nullptr && peer->isFocused() && ! juce::LinuxEventLoop::isQueuedInputWaiting();
    });
}

/** A press and release of a mouse button at the centre of `target` (or at `at`, in the target's
    coordinates), as the display delivers them: the pointer moves there, the press raises the
    target's window and gives it the system focus, then press and release go to the window's peer. */
inline void clickOnDisplay (juce::Component& target, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier,
                            juce::Point<int> at = { -1, -1 })
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;

    const auto local = at.x < 0 ? target.getLocalBounds().getCentre() : at;
    const auto position = peer->getComponent().getLocalPoint (&target, local).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();

    readPendingDisplayEvents (*peer);
    auto& mods = juce::ModifierKeys::currentModifiers;
    mods = mods.withoutMouseButtons();
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time);
    pumpMessages();

    // The peer may go away during any of these (a menu item's click closes the menu's window).
    const juce::WeakReference<juce::Component> window (&peer->getComponent());
    mods = mods.withFlags (button);
    peer->toFront (true);
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
    readPendingDisplayEvents (*peer);

    // A hand holds the button down for a moment, long enough for the display to move the focus
    // to the window pressed: what had it has heard of the loss before the release comes.
    pumpUntilHolds ([&window]
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return window == nullptr || focused == nullptr || focused == window.get() || window->isParentOf (focused);
    });
    mods = mods.withoutMouseButtons();
    if (window != nullptr && juce::ComponentPeer::isValidPeer (peer))
        peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 60);
    pumpMessages();
}

/** The pop-up menu open on the desktop (the innermost, when a submenu is open), or null. */
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
            if (auto* handler = window->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu)
                return window;
    return nullptr;
}

/** The item of an open menu window that reads `text`, or null. */
inline juce::Component* menuItem (juce::Component& menu, const juce::String& text)
{
    for (auto* child : menu.getChildren())
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
    return nullptr;
}

/** Waits for a pop-up menu to open and for it to take clicks: a menu ignores a release that comes
    within a quarter of a second of its opening (the release of the click that opened it). */
inline juce::Component* waitForMenu()
{
    pumpUntilHolds ([] { return openMenuWindow() != nullptr; });
    const auto shown = juce::Time::getMillisecondCounter();
    pumpUntilHolds ([shown] { return juce::Time::getMillisecondCounter() > shown + 300; });
    return openMenuWindow();
}

/** Clicks the item `text` of the menu that opens, in the menu's own window. False when no menu
    opened or it has no such item. */
inline bool clickMenuItem (const juce::String& text)
{
    auto* menu = waitForMenu();
    auto* item = menu != nullptr ? menuItem (*menu, text) : nullptr;
    if (item == nullptr)
        return false;
    clickOnDisplay (*item);
    return pumpUntilHolds ([] { return openMenuWindow() == nullptr; });
}

/** Picks the item `text` of the menu that opens with Down, then Return, pressed to `window`'s peer
    (the window that keeps the keys while its menu is open). */
inline bool chooseMenuItemByKeys (juce::Component& window, const juce::String& text)
{
    auto* menu = waitForMenu();
    auto* item = menu != nullptr ? menuItem (*menu, text) : nullptr;
    auto* peer = window.getPeer();
    if (item == nullptr || peer == nullptr)
        return false;

    const auto highlighted = [item]
    {
        auto* handler = item->getAccessibilityHandler();
        return handler != nullptr && handler->hasFocus (false);
    };
    for (int presses = 0; presses < menu->getNumChildComponents() && ! highlighted(); ++presses)
    {
        readPendingDisplayEvents (*peer);
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        pumpMessages();
    }
    if (! highlighted())
        return false;
    readPendingDisplayEvents (*peer);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    return pumpUntilHolds ([] { return openMenuWindow() == nullptr; });
}
} // namespace testing_support
