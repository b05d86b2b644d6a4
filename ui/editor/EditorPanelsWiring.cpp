// The dock with the manager panel, inspector and instrument list; the chrome bar; the on-screen
// keyboard; the instrument bar. What the editor restores into each and the callbacks it installs.
#include "QuorNoteEditor.h"

void QuorNoteEditor::wireDock()
{
    dock.setFonts (fonts);
    dock.setTitle ("INSTRUMENTS");
    dock.setExpandedWidth (audioProcessor.getDockWidth());
    dock.setCollapsed (audioProcessor.isDockCollapsed(), false, false);
}

void QuorNoteEditor::wireManagerPanel()
{
    managerPanel.setList (&instrumentList);
    managerPanel.setInspector (&inspector);
    inspector.setAutoPreview (audioProcessor.isAutoPreviewOnClick());
    managerPanel.setCollapsed (audioProcessor.isInspectorFolded(), false);
    inspector.setFolded (audioProcessor.isInspectorFolded());
    inspector.setFonts (fonts);
}

void QuorNoteEditor::wireInstrumentList()
{
    dock.setContent (&managerPanel);
    instrumentList.setFonts (fonts);
}

void QuorNoteEditor::wireKeyboard()
{
    keyboard.setLabelTypeface (fonts.regular);
    keyboardDismissCatcher.onClick = [this] { toggleOnScreenKeyboard(); };
    addChildComponent (keyboardDismissCatcher);
    addChildComponent (keyboard);
    addChildComponent (helpPanel);
}

void QuorNoteEditor::wireChromeBar()
{
    tabLane.bar.setTriggerSource (&audioProcessor.playbackState.activity[engine::PlaybackState::numTrackActivities]);
    chromeBar.setSliceSensitivity (audioProcessor.getSliceSensitivity());
    chromeBar.setMasterGain (audioProcessor.getMonitorGain());
}

void QuorNoteEditor::wireInstrumentBar()
{
    refreshInstrumentPanels();
}

void QuorNoteEditor::updateUndoRedoTooltips()
{
    // Brings the chrome bar's undo and redo buttons in line with the undo history.
}
