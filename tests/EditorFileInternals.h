// What a test sees inside the editor's file side that the program does not: the background
// loader and its pill, the module import waiting for its dialog, and the steps behind the file
// choosers and questions.
#pragma once

#include "ui/editor/QuorNoteEditor.h"

struct EditorFileInternals
{
    explicit EditorFileInternals (QuorNoteEditor& e)
        : loader (e.backgroundLoader), pill (e.backgroundLoader.getPill()), rules (e.fileRules), editor (e)
    {
    }

    bool hasPendingImport() const                        { return editor.pendingImportedSong != nullptr; }
    void startNewSong()                                  { rules.startNewSong(); }
    void moduleFileChosen (const juce::File& chosen)     { rules.moduleFileChosen (chosen); }
    void instrumentFileChosen (const juce::File& chosen) { rules.instrumentFileChosen (chosen); }
    bool writeSongFile (const juce::File& file)          { return rules.writeSongFile (file); }

    quornote::BackgroundLoader& loader;
    quornote::LoadPill& pill;

private:
    quornote::EditorFileRules& rules;
    QuorNoteEditor& editor;
};
