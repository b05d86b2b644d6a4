// Mouse, keys, focus in the host, and file drops on the editor as a whole.
#include "QuorNoteEditor.h"

void QuorNoteEditor::mouseDown (const juce::MouseEvent&)
{
    // Gives the grid the keyboard focus after a click on the editor's background.
}

void QuorNoteEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Ctrl + wheel zooms; other wheel events go to the parent.
    juce::AudioProcessorEditor::mouseWheelMove (e, wheel);
}

void QuorNoteEditor::parentHierarchyChanged()
{
    // Focuses the grid the first time the editor has a native window.
}

bool QuorNoteEditor::keyPressed (const juce::KeyPress&)
{
    // The editor's global keys.
    return false;
}

void QuorNoteEditor::WindowFocusReclaimer::mouseDown (const juce::MouseEvent&)
{
    // Asks the host for the native window's keyboard focus.
}

bool QuorNoteEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    // Sound files and songs dropped onto the editor.
    return false;
}

void QuorNoteEditor::fileDragEnter (const juce::StringArray&, int, int) {}
void QuorNoteEditor::fileDragExit (const juce::StringArray&) {}
void QuorNoteEditor::filesDropped (const juce::StringArray&, int, int) {}
