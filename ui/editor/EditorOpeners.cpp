// Work the editor posts to a later turn of the message loop: the grid's focus, confirmations,
// prompts, list pickers, value pickers and the command catalogue. Every posted call holds a safe
// pointer and does nothing once its editor (or dialog) is gone.
#include "QuorNoteEditor.h"

#include <cmath>

namespace QuorColourId = quornote::QuorColourId;

namespace
{
/** Gives the component the keyboard focus on the next turn of the message loop, if it still exists. */
template <typename ComponentType, typename Action>
void postToComponent (ComponentType* component, Action action)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ComponentType> (component), action]
    {
        if (safe != nullptr)
            action (*safe);
    });
}
} // namespace

//============================================================================== focus
void QuorNoteEditor::postKeyboardFocus (juce::Component& component)
{
    postToComponent (&component, [] (juce::Component& c) { c.grabKeyboardFocus(); });
}

void QuorNoteEditor::refocusPatternEditorAsync()
{
    postToComponent (this, [] (QuorNoteEditor& editor)
    {
        if (auto* peer = editor.getPeer())
            peer->grabFocus();
        editor.giveKeysToTheirOwner();
    });
}

void QuorNoteEditor::giveKeysToTheirOwnerAsync()
{
    // The keys only: the native window is not asked to come forward.
    postToComponent (this, [] (QuorNoteEditor& editor) { editor.giveKeysToTheirOwner(); });
}

void QuorNoteEditor::mouseDown (const juce::MouseEvent&)
{
    patternEditor.grabKeyboardFocus();
}

void QuorNoteEditor::parentHierarchyChanged()
{
    if (focusPosted || getPeer() == nullptr)
        return;

    focusPosted = true;
    postToComponent (this, [] (QuorNoteEditor& editor) { editor.patternEditor.grabKeyboardFocus(); });
}

void QuorNoteEditor::focusGained (FocusChangeType)
{
    giveKeysToTheirOwner();
}

juce::Component* QuorNoteEditor::openDialog() const
{
    // Every dialog, card, picker, call-out and the palette is modal while it is open; some are
    // children of the editor's content, call-outs of its window. The topmost of them in this
    // window is the one the user looks at. Menus are windows of their own and hold nothing here.
    auto* window = getTopLevelComponent();
    for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
        if (auto* modal = juce::Component::getCurrentlyModalComponent (i);
            modal != nullptr && modal != window && modal != this && window->isParentOf (modal) && modal->isVisible())
            return modal;
    return nullptr;
}

juce::Component* QuorNoteEditor::keyHolder() const
{
    if (auto* dialog = openDialog())
        return dialog;
    if (helpPanel.isVisible())
        return const_cast<QuorNoteHelpPanel*> (&helpPanel);

    // A field of a panel being typed into keeps every key it is given, Delete and Backspace too.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (dynamic_cast<juce::TextEditor*> (focused) != nullptr && isParentOf (focused))
        return focused;
    return nullptr;
}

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

void QuorNoteEditor::giveKeysToTheirOwner()
{
    auto* holder = keyHolder();
    if (holder == nullptr)
    {
        // A question in a window of its own (a file chooser, an alert) blocks the grid and keeps
        // the keys: grabbing them would pull the system's focus back behind it. A pop-up menu
        // leaves the window its focus and takes its keys while it is open, whoever holds them:
        // the grid gets them now, and has them when the menu closes.
        if (! patternEditor.isCurrentlyBlockedByAnotherModalComponent() || blockedByAMenuOnly())
            patternEditor.grabKeyboardFocus();
        return;
    }

    // A window resized, zoomed or folded leaves the keys where they are; a holder that has lost
    // them to another control of the window gets them back. While the window is without the
    // system's focus (nothing of this program focused), nothing is asked of it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* window = getTopLevelComponent();
    const bool inWindow = focused != nullptr && (focused == window || window->isParentOf (focused));
    if (! inWindow || focused == holder || holder->isParentOf (focused) || givingKeysBack)
        return;

    // A holder without a control that wants the keys passes the focus to its parents, which
    // would ask again.
    const juce::ScopedValueSetter<bool> once (givingKeysBack, true);
    if (auto* modal = dynamic_cast<quornote::QuorModal*> (holder))
        modal->focusInitialControl();
    else if (auto* callout = dynamic_cast<juce::CallOutBox*> (holder); callout != nullptr && callout->getNumChildComponents() > 0)
        callout->getChildComponent (0)->grabKeyboardFocus();
    else
        holder->grabKeyboardFocus();
}

void QuorNoteEditor::KeyOwnerWatch::globalFocusChanged (juce::Component* focused)
{
    // Told after the focus has moved, on a later turn of the message loop: the focus of that
    // moment counts, and only inside this editor's window.
    auto* window = editor->getTopLevelComponent();
    if (focused == nullptr || ! (focused == window || window->isParentOf (focused)))
        return;

    auto* holder = editor->keyHolder();
    if (holder == nullptr || focused == holder || holder->isParentOf (focused))
    {
        landedOutside = nullptr;
        return;
    }
    if (focused == landedOutside.getComponent())
        return;

    editor->giveKeysToTheirOwner();
    auto* landed = juce::Component::getCurrentlyFocusedComponent();
    landedOutside = landed != nullptr && landed != holder && ! holder->isParentOf (landed) ? landed : nullptr;
}

void QuorNoteEditor::WindowFocusReclaimer::mouseDown (const juce::MouseEvent&)
{
    // A plug-in window does not take the system's keyboard focus for a click by itself.
    postToComponent (editor, [] (QuorNoteEditor& e)
    {
        if (auto* peer = e.getPeer())
            peer->grabFocus();
    });
}

//============================================================================== requests of the panels
void QuorNoteEditor::wireDialogRequests()
{
    activeModal.onReleased = [this] { refocusPatternEditorAsync(); };
    activePicker.onReleased = [this] { refocusPatternEditorAsync(); };

    // After a run the grid takes the keys back, unless the command gave them to the help panel
    // or opened another modal: that one keeps them.
    commandPalette.onReleased = [this] { giveKeysToTheirOwner(); };

    // The grid acts on the keys it is given only while nothing else holds them: it may still have
    // the focus under a dialog or Help that a menu opened.
    patternEditor.keysHeldElsewhere = [this] { return keyHolder() != nullptr; };

    patternEditor.requestValuePicker = [this] (const PatternEditor::ValuePickerSpec& spec) { return openValuePickerFromSpec (spec); };
    effectPickerModal.onReleased = [this] { refocusPatternEditorAsync(); };
    patternEditor.requestEffectPicker = [this] (const PatternEditor::EffectPickerSpec& spec)
    {
        openEffectPickerAsync (spec);
        return true;
    };
    patternEditor.requestModal = [this] (const PatternEditor::QuorModalSpec& spec)
    {
        openModalAsync (spec.title, spec.message, spec.withTextField, spec.initialText, spec.confirmText,
                        spec.cancelText, spec.destructive, spec.onConfirm);
        return true;
    };

    sequenceStrip->onTextPrompt = [this] (const juce::String& title, const juce::String& message, bool withTextField,
                                          const juce::String& initialText, const juce::String& confirmText, bool destructive,
                                          std::function<void (const juce::String&)> onConfirm)
    {
        openModalAsync (title, message, withTextField, initialText, confirmText, "Cancel", destructive, std::move (onConfirm));
        return true;
    };
    sequenceStrip->onShowPicker = [this] (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                                          std::function<void (int)> onPick)
    {
        openQuorPickerAsync (title, std::move (items), std::move (onPick), quornote::QuorPicker::grid);
    };
}

//============================================================================== confirmations and prompts
void QuorNoteEditor::openModalAsync (const juce::String& title, const juce::String& message, bool withTextField,
                                     const juce::String& initialText, const juce::String& confirmText,
                                     const juce::String& cancelText, bool destructive,
                                     std::function<void (const juce::String&)> onResult)
{
    postToComponent (this, [=, onResult = std::move (onResult)] (QuorNoteEditor& editor)
    {
        editor.showModalNow (title, message, withTextField, initialText, confirmText, cancelText, destructive, onResult);
    });
}

void QuorNoteEditor::showModalNow (const juce::String& title, const juce::String& message, bool withTextField,
                                   const juce::String& initialText, const juce::String& confirmText,
                                   const juce::String& cancelText, bool destructive,
                                   std::function<void (const juce::String&)> onResult)
{
    auto& modal = activeModal.open (std::make_unique<quornote::QuorModal> (title, message, withTextField, initialText,
                                                                           confirmText, cancelText, destructive,
                                                                           findColour (QuorColourId::accent), fonts,
                                                                           std::move (onResult)),
                                    content);
    postToComponent (&modal, [] (quornote::QuorModal& m) { m.focusInitialControl(); });
}

//============================================================================== list pickers
void QuorNoteEditor::openQuorPickerAsync (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                                          std::function<void (int)> onPick, int layoutMode)
{
    postToComponent (this, [=, items = std::move (items), onPick = std::move (onPick)] (QuorNoteEditor& editor)
    {
        editor.showPickerNow (title, items, onPick, layoutMode);
    });
}

void QuorNoteEditor::showPickerNow (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                                    std::function<void (int)> onPick, int layoutMode)
{
    auto picker = std::make_unique<quornote::QuorPicker> (title, "::", juce::Colour (0xFF5F86C8), std::move (items), layoutMode,
                                                          findColour (QuorColourId::accent), fonts, std::move (onPick));
    picker->setBounds (content.getLocalBounds());

    // The picker opens where the mouse is, in the zoomed content's own coordinates.
    auto& desktop = juce::Desktop::getInstance();
    auto mouse = desktop.getMainMouseSource().getScreenPosition();
    if (const auto scale = desktop.getGlobalScaleFactor(); scale != 1.0f)
        mouse /= scale;
    picker->anchor = content.getLocalPoint (nullptr, mouse.roundToInt());

    auto& opened = activePicker.open (std::move (picker), content);
    postToComponent (&opened, [] (quornote::QuorPicker& p) { p.grabKeyboardFocus(); });
}

//============================================================================== value pickers
std::vector<quornote::ValuePicker::Chip> QuorNoteEditor::valuePickerChips (const PatternEditor::ValuePickerSpec& spec)
{
    std::vector<quornote::ValuePicker::Chip> chips;
    if (spec.kind == 0)
        chips = { { "Mute", spec.minimum },
                  { "Half", spec.minimum + (int) std::nearbyint ((spec.maximum - spec.minimum) * 0.31623) },
                  { "Full", spec.maximum } };
    else if (spec.kind == 1)
        chips = { { "L", spec.minimum }, { "C", 0 }, { "R", spec.maximum } };

    if (spec.offerClear)
    {
        if (chips.size() >= 2)
            chips = { chips.front(), chips.back() };
        chips.push_back ({ "Clear", 0, true });
    }
    return chips;
}

bool QuorNoteEditor::openValuePickerFromSpec (const PatternEditor::ValuePickerSpec& spec)
{
    const int colourId = spec.kind == 0 ? QuorColourId::volumeText
                       : spec.kind == 1 ? QuorColourId::instrumentText
                       : spec.kind == 2 ? QuorColourId::effectText
                                        : QuorColourId::accent;
    const auto colour = findColour (colourId);
    const int displayMode = spec.kind == 1 ? quornote::ValuePicker::pan
                          : spec.kind == 3 ? quornote::ValuePicker::decimalWithDefault
                                           : quornote::ValuePicker::decimalWithHex;

    auto picker = std::make_unique<quornote::ValuePicker> (spec.title, spec.subtitle, spec.value, spec.minimum, spec.maximum,
                                                           spec.defaultValue, colour, fonts, spec.kind == 1 ? 1 : 0,
                                                           displayMode, valuePickerChips (spec), spec.onChange,
                                                           spec.kind == 0, false);
    picker->onCommit = spec.onCommit;
    picker->onClear = spec.onClear;
    picker->onDismiss = [this] { giveKeysToTheirOwnerAsync(); };
    // The bubble sits beside the cell but is no child of the grid: keys the picker does not use
    // would travel up into the grid and write into it.
    launchValuePicker (std::move (picker), content.getLocalArea (&patternEditor, spec.anchor), content, colour);
    return true;
}

//============================================================================== command palette
void QuorNoteEditor::postCommandPalette (bool rebuildOnly)
{
    postToComponent (this, [rebuildOnly] (QuorNoteEditor& editor) { editor.buildCommandCatalogue (rebuildOnly); });
}

