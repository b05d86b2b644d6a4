// The welcome card and the help panel: their typefaces and the callbacks that show, hide and
// dismiss them.
#include "QuorNoteEditor.h"

void QuorNoteEditor::wireWelcomeCard()
{
    welcomeCard.setTypefaces (fonts.bold, fonts.regular);

    // The card only reports; each choice hides it directly and leaves it dismissed for this
    // editor, so the visibility rule is not asked here.
    welcomeCard.onClose = [this] (bool dontShowAgain)
    {
        if (dontShowAgain)
        {
            audioProcessor.setWelcomeShown (false);
            welcomeFlags.welcomeShown = false;
        }
        dismissWelcomeCard();
        patternEditor.grabKeyboardFocus();
    };
    welcomeCard.onOpenGuide = [this]
    {
        dismissWelcomeCard();
        if (helpPanel.isVisible())
            return;   // already open: it keeps its tab and page
        helpPanel.setVisible (true);
        helpPanel.toFront (true);
        helpPanel.setTab (helpPanel.currentTab);
        helpPanel.grabKeyboardFocus();
    };
    welcomeCard.onWhatsNew = [this]
    {
        dismissWelcomeCard();
        helpPanel.setVisible (true);
        helpPanel.toFront (true);
        helpPanel.showHelpTopic ("whatsnew");
        helpPanel.grabKeyboardFocus();
    };
    addChildComponent (welcomeCard);
    content.addComponentListener (&dialogLayerWatch);
}

void QuorNoteEditor::dismissWelcomeCard()
{
    welcomeFlags.cardDismissed = true;
    welcomeCard.setVisible (false);
}

void QuorNoteEditor::DialogLayerWatch::componentChildrenChanged (juce::Component&)
{
    editor->welcomeCardMakesWayAsync();
}

void QuorNoteEditor::welcomeCardMakesWayAsync()
{
    if (! welcomeCard.isVisible())
        return;

    // A dialog enters its modal state after it has been added: asked on the next turn.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this)]
    {
        if (safe == nullptr || ! safe->welcomeCard.isVisible())
            return;
        if (safe->dialogs.openDialog() != nullptr)
            safe->dismissWelcomeCard();
    });
}
