// Keys, the zoom wheel and file drops on the editor as a whole.
#include "QuorNoteEditor.h"

void QuorNoteEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Ctrl + wheel zooms; other wheel events go to the parent.
    juce::AudioProcessorEditor::mouseWheelMove (e, wheel);
}

bool QuorNoteEditor::keyPressed (const juce::KeyPress&)
{
    // The editor's global keys.
    return false;
}

bool QuorNoteEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    // Sound files and songs dropped onto the editor.
    return false;
}

void QuorNoteEditor::fileDragEnter (const juce::StringArray&, int, int) {}
void QuorNoteEditor::fileDragExit (const juce::StringArray&) {}
void QuorNoteEditor::filesDropped (const juce::StringArray&, int, int) {}
