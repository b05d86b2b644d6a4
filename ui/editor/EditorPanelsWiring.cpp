// The dock with the manager panel, inspector and instrument list; the chrome bar; the on-screen
// keyboard; the instrument bar. What the editor restores into each and the callbacks it installs.
#include "QuorNoteEditor.h"

#include "core/StateKeys.h"

void QuorNoteEditor::wireDock()
{
    // The stored width and fold are restored before the callbacks below are installed, so
    // restoring them does not write the state back or lay out the editor.
    dock.setFonts (fonts);
    dock.setTitle ("INSTRUMENTS");
    dock.setExpandedWidth (audioProcessor.getDockWidth());
    dock.setCollapsed (audioProcessor.isDockCollapsed(), false, false);
    dock.onCollapsedChanged = [this] (bool collapsed)
    {
        storeFold (core::stateKeys::dockCollapsed, audioProcessor.isDockCollapsed(), collapsed);
        resized();
    };
    dock.onWidthChanged = [this] (int width)
    {
        // Only a changed width is stored, but the layout below is redone on every report.
        if (width != audioProcessor.getDockWidth())
            audioProcessor.setDockWidth (width);
        resized();
    };
    dock.onLayoutChanged = [this] { resized(); };
}

void QuorNoteEditor::wireManagerPanel()
{
    managerPanel.setList (&instrumentList);
    managerPanel.setInspector (&inspector);
    // A click on the inspector's header goes to the panel first. The panel then reports its new
    // fold through onCollapsedChanged, which folds the inspector and stores the state, so the two
    // stay in step.
    inspector.onHeaderClicked = [this] { managerPanel.setCollapsed (! managerPanel.collapsed, true); };
    managerPanel.onCollapsedChanged = [this] (bool folded)
    {
        inspector.setFolded (folded);
        storeFold (core::stateKeys::inspectorFolded, audioProcessor.isInspectorFolded(), folded);
    };
    inspector.onAutoPreviewChanged = [this] (bool on) { audioProcessor.setAutoPreviewOnClick (on); };
    inspector.setAutoPreview (audioProcessor.isAutoPreviewOnClick());
    managerPanel.setCollapsed (audioProcessor.isInspectorFolded(), false);
    // Set directly as well, so the inspector matches the stored fold whether or not the panel
    // reports the restored one.
    inspector.setFolded (audioProcessor.isInspectorFolded());
    inspector.setFonts (fonts);
    wireInspector();
}

void QuorNoteEditor::wireInstrumentList()
{
    // The dock holds the manager panel, which already has the list and the inspector inside it.
    dock.setContent (&managerPanel);
    instrumentList.setFonts (fonts);
    wireInstrumentListCallbacks();
}

void QuorNoteEditor::wireKeyboard()
{
    keyboard.setLabelTypeface (fonts.regular);
    // The auditioner is checked at each note rather than once here, since it may be null when a
    // key is pressed.
    keyboard.onNoteOn = [this] (int note) { if (auditioner != nullptr) auditioner->noteOn (note, false); };
    keyboard.onNoteOff = [this] (int note) { if (auditioner != nullptr) auditioner->noteOff (note); };
    keyboard.onClose = [this] { toggleOnScreenKeyboard(); };
    keyboard.onMouseUp = [this] { patternEditor.grabKeyboardFocus(); };
    keyboard.onOctaveStep = [this] (int step)
    {
        // The octave is held to 0 to 9: a step of +1 at 9 stays at 9. The grid's octave is the
        // starting point, and the result goes to both grid and keyboard so they agree.
        const int octave = juce::jmax (0, juce::jmin (9, patternEditor.getOctave() + step));
        patternEditor.setOctave (octave);
        keyboard.setOctave (octave);
    };
    keyboard.onKeepOpenChanged = [this] (bool keepOpen)
    {
        keyboardDismissCatcher.setVisible (keyboard.isVisible() && ! keepOpen);
    };
    keyboardDismissCatcher.onClick = [this]
    {
        // The action is a toggle, so without the visibility check a click could open a hidden
        // keyboard.
        if (keyboard.isVisible() && ! keyboard.keepOpen)
            toggleOnScreenKeyboard();
    };
    // Added hidden, and in stacking order: the catcher lies beneath the keyboard, so clicks on the
    // keys reach the keyboard, and Help lies above both.
    addChildComponent (keyboardDismissCatcher);
    addChildComponent (keyboard);
    addChildComponent (helpPanel);
}

void QuorNoteEditor::wireChromeBar()
{
    chromeBar.onZoomReset = [this] { setUserZoom (1.0f); };
    chromeBar.onKeyboardToggle = [this] { toggleOnScreenKeyboard(); };
    // The grid performs the undo and gets the focus back from the button. The tooltips are
    // refreshed at once instead of waiting for the next poll.
    chromeBar.onUndo = [this]
    {
        patternEditor.undo();
        patternEditor.grabKeyboardFocus();
        updateUndoRedoTooltips();
    };
    chromeBar.onRedo = [this]
    {
        patternEditor.redo();
        patternEditor.grabKeyboardFocus();
        updateUndoRedoTooltips();
    };
    chromeBar.getMidiDragFile = dragOut.makeProvider();
    // The drag took the focus away; the grid gets it back once the drag has returned.
    chromeBar.onMidiDragFinished = [this] { dialogs.giveKeysToTheirOwnerAsync(); };

    // The bar watches the activity entry that follows the per-track ones: indexes 0 to
    // numTrackActivities - 1 come before it.
    tabLane.bar.setTriggerSource (&audioProcessor.getPlaybackState().activity[engine::PlaybackState::numTrackActivities]);
    helpPanel.onClose = [this]
    {
        // Help is hidden before the keys are handed on, so they do not go to a panel that is
        // closing.
        helpPanel.setVisible (false);
        dialogs.giveKeysToTheirOwner();
        updateWelcomeCardVisibility();
    };
    chromeBar.onSliceSensitivityChange = [this] (float value)
    {
        // Stored before detectSlices runs, so the processor already has the new value by then.
        audioProcessor.setSliceSensitivity (value);
        lastSliceSensitivity = value;   // the sensitivity poll must not push the user's own move back
        detectSlices();
    };
    chromeBar.setSliceSensitivity (audioProcessor.getSliceSensitivity());
    chromeBar.onMasterGainChange = [this] (float gain)
    {
        audioProcessor.setMonitorGain (gain);
        refocusPatternEditorAsync();
    };
    chromeBar.setMasterGain (audioProcessor.getMonitorGain());
    chromeBar.onMenu = [this] { showMainMenu(); };
}

void QuorNoteEditor::wireInstrumentBar()
{
    wireInstrumentBarCallbacks();
    refreshInstrumentPanels();
}

void QuorNoteEditor::updateUndoRedoTooltips()
{
    // Runs on every zoom-poll tick: the bar is touched only when the history's top changed.
    const commands::EditDoor& door = audioProcessor;
    UndoTooltipCache now;
    now.canUndo = door.canUndo();
    now.canRedo = door.canRedo();
    // The names are UTF-8; building a juce::String straight from the char pointer would not decode
    // characters beyond ASCII.
    now.undoName = juce::String::fromUTF8 (door.getUndoName().c_str());
    now.redoName = juce::String::fromUTF8 (door.getRedoName().c_str());

    auto& cache = undoTooltipCache;
    // Names are compared as well as flags. Two edits in a row with the same name leave all four
    // values equal, and the bar is skipped because what it shows would not change.
    if (now.canUndo == cache.canUndo && now.canRedo == cache.canRedo && now.undoName == cache.undoName
        && now.redoName == cache.redoName)
        return;

    cache = now;
    chromeBar.setUndoRedoState (now.canUndo, now.undoName, now.canRedo, now.redoName);
}
