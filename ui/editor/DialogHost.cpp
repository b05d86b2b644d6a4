#include "DialogHost.h"

#include "ui/look/WindowFocus.h"

namespace quornote
{
namespace
{
/** Whether the topmost modal component is a pop-up menu's window. */
bool blockedByAMenuOnly()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    auto* handler = modal != nullptr ? modal->getAccessibilityHandler() : nullptr;
    return handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu;
}

} // namespace

DialogHost::DialogHost (juce::Component& e, juce::Component& help, juce::Component& g)
    : editor (e), helpPanel (help), grid (g)
{
    for (auto* slot : { &modal.onReleased, &picker.onReleased, &effectPicker.onReleased, &rhythmLibrary.onReleased,
                        &lensLegend.onReleased, &flyout.onReleased })
        *slot = [this] { refocusAsync(); };

    // After a run the grid takes the keys back, unless the command gave them to the help panel
    // or opened another modal: that one keeps them.
    for (auto* slot : { &palette.onReleased, &samplerHelp.onReleased, &exportAudio.onReleased, &audioSettings.onReleased })
        *slot = [this] { giveKeysToTheirOwner(); };

    juce::Desktop::getInstance().addFocusChangeListener (&keyOwnerWatch);
}

DialogHost::~DialogHost()
{
    juce::Desktop::getInstance().removeFocusChangeListener (&keyOwnerWatch);
}

void DialogHost::refocusAsync()
{
    // The window takes the focus back from the question that had it, and the keys go to their owner
    // each time it is asked for (at most about 2 s).
    juce::MessageManager::callAsync ([this, safe = juce::Component::SafePointer<juce::Component> (&editor)]
    {
        if (safe != nullptr)
            askForWindowFocus (*safe, 100, [this] { giveKeysToTheirOwner(); });
    });
}

void DialogHost::giveKeysToTheirOwnerAsync()
{
    // The keys only: the native window is not asked to come forward.
    juce::MessageManager::callAsync ([this, safe = juce::Component::SafePointer<juce::Component> (&editor)]
    {
        if (safe != nullptr)
            giveKeysToTheirOwner();
    });
}

juce::Component* DialogHost::openDialog() const
{
    // Every dialog, card, picker, call-out and the palette is modal while it is open; some are
    // children of the editor's content, call-outs of its window. The topmost of them in this
    // window is the one the user looks at. Menus are windows of their own and hold nothing here.
    auto* window = editor.getTopLevelComponent();
    for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
        if (auto* modalComponent = juce::Component::getCurrentlyModalComponent (i);
            modalComponent != nullptr && modalComponent != window && modalComponent != &editor
            && window->isParentOf (modalComponent) && modalComponent->isVisible())
            return modalComponent;
    return nullptr;
}

juce::Component* DialogHost::keyHolder() const
{
    if (auto* dialog = openDialog())
        return dialog;
    if (helpPanel.isVisible())
        return &helpPanel;

    // A field of a panel being typed into keeps every key it is given, Delete and Backspace too.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (dynamic_cast<juce::TextEditor*> (focused) != nullptr && editor.isParentOf (focused))
        return focused;
    return nullptr;
}

void DialogHost::giveKeysToTheirOwner()
{
    auto* holder = keyHolder();
    if (holder == nullptr)
    {
        // A question in a window of its own (a file chooser, an alert) blocks the grid and keeps
        // the keys: grabbing them would pull the system's focus back behind it. A pop-up menu
        // leaves the window its focus and takes its keys while it is open, whoever holds them:
        // the grid gets them now, and has them when the menu closes.
        if (! grid.isCurrentlyBlockedByAnotherModalComponent() || blockedByAMenuOnly())
            grid.grabKeyboardFocus();
        return;
    }

    // A window resized, zoomed or folded leaves the keys where they are; a holder that has lost
    // them to another control of the window gets them back. While the window is without the
    // system's focus (nothing of this program focused), nothing is asked of it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* window = editor.getTopLevelComponent();
    const bool inWindow = focused != nullptr && (focused == window || window->isParentOf (focused));
    if (! inWindow || focused == holder || holder->isParentOf (focused) || givingKeysBack)
        return;

    // A holder without a control that wants the keys passes the focus to its parents, which
    // would ask again.
    const juce::ScopedValueSetter<bool> once (givingKeysBack, true);
    if (auto* question = dynamic_cast<QuorModal*> (holder))
        question->focusInitialControl();
    else if (auto* callout = dynamic_cast<juce::CallOutBox*> (holder); callout != nullptr && callout->getNumChildComponents() > 0)
        callout->getChildComponent (0)->grabKeyboardFocus();
    else
        holder->grabKeyboardFocus();
}

void DialogHost::KeyOwnerWatch::globalFocusChanged (juce::Component* focused)
{
    // Told after the focus has moved, on a later turn of the message loop: the focus of that
    // moment counts, and only inside this editor's window.
    auto* window = host.editor.getTopLevelComponent();
    if (focused == nullptr || ! (focused == window || window->isParentOf (focused)))
        return;

    auto* holder = host.keyHolder();
    if (holder == nullptr)
    {
        // Nothing holds the keys: they are the grid's. A button that took the focus (the first
        // control of the window, handed the focus when what had it went) uses none of them.
        landedOutside = nullptr;
        if (dynamic_cast<juce::Button*> (focused) != nullptr && host.editor.isParentOf (focused))
            host.giveKeysToTheirOwner();
        return;
    }
    if (focused == holder || holder->isParentOf (focused))
    {
        landedOutside = nullptr;
        return;
    }
    if (focused == landedOutside.getComponent())
        return;

    host.giveKeysToTheirOwner();
    auto* landed = juce::Component::getCurrentlyFocusedComponent();
    landedOutside = landed != nullptr && landed != holder && ! holder->isParentOf (landed) ? landed : nullptr;
}
} // namespace quornote
