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
    // The action is captured by value and runs once, after the current event has been handled. A
    // null component gives a null safe pointer, so the posted call then does nothing. Actions
    // should reach the component through their parameter rather than a captured pointer, which the
    // safe pointer would not cover.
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
    // Posted rather than immediate, so the grab comes after whatever the current event still does
    // with the focus, such as closing the menu that opened the component.
    postToComponent (&component, [] (juce::Component& c) { c.grabKeyboardFocus(); });
}

void QuorNoteEditor::refocusPatternEditorAsync()
{
    dialogs.refocusAsync();
}

// A click that lands on the editor itself, not on one of its children, gives the keys to the grid.
void QuorNoteEditor::mouseDown (const juce::MouseEvent&)
{
    patternEditor.grabKeyboardFocus();
}

// JUCE calls this for every change among the parents, including those made before the editor is in
// a window. Without a peer the focus cannot be taken, so nothing is recorded and a later call
// tries again.
void QuorNoteEditor::parentHierarchyChanged()
{
    if (focusPosted || getPeer() == nullptr)
        return;

    // Set before posting, so a further change of parents arriving before the posted call runs does
    // not post a second grab. Later changes then leave the focus where the user has put it.
    focusPosted = true;
    postToComponent (this, [] (QuorNoteEditor& editor) { editor.patternEditor.grabKeyboardFocus(); });
}

// The editor does not keep focus that lands on it directly, but passes it on to whichever
// component should have the keys.
void QuorNoteEditor::focusGained (FocusChangeType)
{
    dialogs.giveKeysToTheirOwner();
}

void QuorNoteEditor::WindowFocusReclaimer::mouseDown (const juce::MouseEvent&)
{
    // A plug-in window does not take the system's keyboard focus for a click by itself.
    postToComponent (editor, [] (QuorNoteEditor& e)
    {
        // The peer is looked up when the call runs, as the editor may have left its window since
        // the click.
        if (auto* peer = e.getPeer())
            peer->grabFocus();
    });
}

//============================================================================== requests of the panels
void QuorNoteEditor::wireDialogRequests()
{
    // The grid acts on the keys it is given only while nothing else holds them: it may still have
    // the focus under a dialog or Help that a menu opened.
    patternEditor.keysHeldElsewhere = [this] { return dialogs.keyHolder() != nullptr; };

    // This request opens its bubble during the call and returns that method's result. The effect
    // picker and the modal below are only posted, so their true means the request was accepted,
    // not that anything is on screen or confirmed yet.
    patternEditor.requestValuePicker = [this] (const PatternEditor::ValuePickerSpec& spec) { return openValuePickerFromSpec (spec); };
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

    // The strip's prompt has no cancel text of its own, so "Cancel" is filled in here.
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
    // The capture copies the strings behind the reference parameters, so the caller's may be gone
    // when the call runs. The lambda is not mutable, so onResult is const inside it and is handed
    // on as a copy.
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
    auto& modal = dialogs.activeModal().open (std::make_unique<quornote::QuorModal> (title, message, withTextField, initialText,
                                                                           confirmText, cancelText, destructive,
                                                                           findColour (QuorColourId::accent), fonts,
                                                                           std::move (onResult)),
                                    content);
    // A second turn of the message loop: the first opened the modal, this one lets it choose which
    // of its controls takes the focus. The post is tied to the modal, so closing it in between
    // cancels the focus change.
    postToComponent (&modal, [] (quornote::QuorModal& m) { m.focusInitialControl(); });
}

//============================================================================== list pickers
void QuorNoteEditor::openQuorPickerAsync (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                                          std::function<void (int)> onPick, int layoutMode)
{
    // The items and the callback are moved into the posted call, then copied into showPickerNow,
    // which takes them by value and can move them into the picker.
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
    // The bounds start at the origin of content, so a point in content's coordinates is also one
    // in the picker's own.
    picker->setBounds (content.getLocalBounds());

    // The picker opens where the mouse is, in the zoomed content's own coordinates.
    auto& desktop = juce::Desktop::getInstance();
    auto mouse = desktop.getMainMouseSource().getScreenPosition();
    if (const auto scale = desktop.getGlobalScaleFactor(); scale != 1.0f)
        mouse /= scale;
    picker->anchor = content.getLocalPoint (nullptr, mouse.roundToInt());

    auto& opened = dialogs.activePicker().open (std::move (picker), content);
    postToComponent (&opened, [] (quornote::QuorPicker& p) { p.grabKeyboardFocus(); });
}

//============================================================================== value pickers
std::vector<quornote::ValuePicker::Chip> QuorNoteEditor::valuePickerChips (const PatternEditor::ValuePickerSpec& spec)
{
    // Quick-choice chips by kind: three for kind 0, three for kind 1, none for other kinds, before
    // any Clear chip is added.
    std::vector<quornote::ValuePicker::Chip> chips;
    // "Half" is not the middle of the range. It lies at 0.31623 of the way up, rounded to the
    // nearest integer: for 0 to 64 that is 20.24, so 20. For kind 1, "C" is a fixed 0 and not
    // computed from the limits, so the range is expected to include 0.
    if (spec.kind == 0)
        chips = { { "Mute", spec.minimum },
                  { "Half", spec.minimum + (int) std::nearbyint ((spec.maximum - spec.minimum) * 0.31623) },
                  { "Full", spec.maximum } };
    else if (spec.kind == 1)
        chips = { { "L", spec.minimum }, { "C", 0 }, { "R", spec.maximum } };

    // Clear takes the place of the middle chip, so there are never more than three: kind 0 gives
    // Mute, Full and Clear, kind 1 gives L, R and Clear, and other kinds give Clear alone.
    if (spec.offerClear)
    {
        // The size check also keeps front() and back() from being called on an empty list.
        if (chips.size() >= 2)
            chips = { chips.front(), chips.back() };
        chips.push_back ({ "Clear", 0, true });
    }
    return chips;
}

bool QuorNoteEditor::openValuePickerFromSpec (const PatternEditor::ValuePickerSpec& spec)
{
    // The colour follows the kind and is used twice: inside the picker and as the outline of its
    // bubble. A kind other than 0, 1 or 2 gets the accent.
    const int colourId = spec.kind == 0 ? QuorColourId::volumeText
                       : spec.kind == 1 ? QuorColourId::instrumentText
                       : spec.kind == 2 ? QuorColourId::effectText
                                        : QuorColourId::accent;
    const auto colour = findColour (colourId);
    // Kind 1 reads out as pan and kind 3 as plain decimal with its default; kinds 0, 2 and any
    // other show hex beside the decimal.
    const int displayMode = spec.kind == 1 ? quornote::ValuePicker::pan
                          : spec.kind == 3 ? quornote::ValuePicker::decimalWithDefault
                                           : quornote::ValuePicker::decimalWithHex;

    // onChange goes in through the constructor, while the other callbacks are set on the finished
    // picker.
    auto picker = std::make_unique<quornote::ValuePicker> (spec.title, spec.subtitle, spec.value, spec.minimum, spec.maximum,
                                                           spec.defaultValue, colour, fonts, spec.kind == 1 ? 1 : 0,
                                                           displayMode, valuePickerChips (spec), spec.onChange,
                                                           spec.kind == 0, false);
    // All callbacks have to be set before launchValuePicker, which takes the picker away. They are
    // copied because the spec belongs to the caller.
    picker->onCommit = spec.onCommit;
    picker->onClear = spec.onClear;
    picker->onDismiss = [this] { dialogs.giveKeysToTheirOwnerAsync(); };
    // The bubble sits beside the cell but is no child of the grid: keys the picker does not use
    // would travel up into the grid and write into it.
    launchValuePicker (std::move (picker), content.getLocalArea (&patternEditor, spec.anchor), content, colour);
    return true;
}

//============================================================================== command palette
void QuorNoteEditor::postCommandPalette (bool rebuildOnly)
{
    // The flag is copied into the posted call, so the catalogue is built on a later turn, after
    // the menu or key press that asked for it.
    postToComponent (this, [rebuildOnly] (QuorNoteEditor& editor) { editor.buildCommandCatalogue (rebuildOnly); });
}

