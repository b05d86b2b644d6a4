// Work the editor posts to a later turn of the message loop: the grid's focus, the command
// catalogue and, later, the dialogs and pickers. Every posted call holds a safe pointer.
#include "QuorNoteEditor.h"

void QuorNoteEditor::refocusPatternEditorAsync()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this)]
    {
        if (safe == nullptr)
            return;
        if (auto* peer = safe->getPeer())
            peer->grabFocus();
        safe->patternEditor.grabKeyboardFocus();
    });
}

void QuorNoteEditor::postCommandPalette (bool rebuildOnly)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this), rebuildOnly]
    {
        if (safe != nullptr)
            safe->buildCommandCatalogue (rebuildOnly);
    });
}

void QuorNoteEditor::buildCommandCatalogue (bool /*rebuildOnly*/)
{
    // Rebuilds the command registry and, unless only rebuilding, opens the command palette.
}
