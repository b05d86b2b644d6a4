// The welcome card and the help panel: their typefaces and the callbacks that show, hide and
// dismiss them.
#include "QuorNoteEditor.h"

void QuorNoteEditor::wireWelcomeCard()
{
    welcomeCard.setTypefaces (fonts.bold, fonts.regular);
    addChildComponent (welcomeCard);
}
