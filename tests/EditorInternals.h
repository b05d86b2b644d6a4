// What a test reaches inside the editor that the program's other classes do not: the panels it
// owns, the state its polls and dialogs keep, the clocks and choosers a test replaces, and the
// operations a click or key of the user would reach.
#pragma once

#include "ui/editor/QuorNoteEditor.h"

#include <utility>

// One forwarder per private operation, overloads and defaults included.
#define QUOR_EDITOR_CALL(name) \
    template <typename... Args> decltype (auto) name (Args&&... args) { return editor.name (std::forward<Args> (args)...); }
// Qualifies the name with the class instead of going through `editor`, so the forwarder is itself
// static and needs no EditorInternals object. QuorNoteEditor isn't a template parameter, so the
// name is looked up when this header compiles: a member renamed in the editor fails here, while
// wrong arguments fail only where a test makes the call. `decltype (auto)` hands back exactly what
// the editor's function returns, so a returned reference stays a reference instead of turning into
// a copy.
#define QUOR_EDITOR_STATIC(name) \
    template <typename... Args> static decltype (auto) name (Args&&... args) { return QuorNoteEditor::name (std::forward<Args> (args)...); }

// A view of one editor: it holds references and has no state of its own. A copy therefore looks at
// the same editor, and a temporary is enough for one access, as in `inside (*editor).content` in
// EditorHarness::logicalBounds. A reference taken from a member stays good after the view is gone,
// but not after the editor is destroyed, for instance by EditorHarness::close. The `using` lines
// pass on nested types so that a test can name them through this struct.
struct EditorInternals
{
    // Every member is a reference, so each has to be bound here; one that is declared below but
    // left out of this list does not compile. C++ binds them in the order of their declarations,
    // whatever the order written here. Each initialiser reads only from `e`, so no binding depends
    // on another, but the two lists are kept in the same order, which avoids reorder warnings.
    // Exposing another member of the editor takes an entry in both.
    explicit EditorInternals (QuorNoteEditor& e)
        : editor (e), content (e.content), deviceManager (e.deviceManager), toast (e.toast),
          statusMessage (e.statusMessage), keyboard (e.keyboard), addTestCommands (e.addTestCommands),
          registerFixedCommands (e.registerFixedCommands), captureTakeEvents (e.captureTakeEvents),
          captureTakes (e.captureTakes), showFileChooser (e.showFileChooser), inspector (e.inspector),
          presentSamplerMenu (e.presentSamplerMenu), tuneDrag (e.tuneDrag), audioProcessor (e.audioProcessor),
          mainLookAndFeel (e.mainLookAndFeel), calloutLookAndFeel (e.calloutLookAndFeel), helpPanel (e.helpPanel),
          patternEditor (e.patternEditor), runnableCommands (e.runnableCommands), fonts (e.fonts),
          samplesFold (e.samplesFold), trackerFold (e.trackerFold), rhythmFold (e.rhythmFold),
          rhythmPanel (e.rhythmPanel), modeTabs (e.modeTabs), stepsPanel (e.stepsPanel),
          transportFold (e.transportFold), transportStrip (e.transportStrip), foldedPlay (e.foldedPlay),
          foldedControls (e.foldedControls), dock (e.dock), instrumentList (e.instrumentList),
          managerPanel (e.managerPanel), foldGroup (e.foldGroup), splitRatio (e.splitRatio),
          splitHandle (e.splitHandle), splitAreaTop (e.splitAreaTop), splitAreaHeight (e.splitAreaHeight),
          samplerView (e.samplerView), samplerWaveformHidden (e.samplerWaveformHidden),
          savedFoldStates (e.savedFoldStates), lastAutoFolded (e.lastAutoFolded), chromeBar (e.chromeBar),
          tabLane (e.tabLane), waveformShadow (e.waveformShadow), waveformStrip (e.waveformStrip),
          waveformEditor (e.waveformEditor), samplerWaveformEditor (e.samplerWaveformEditor),
          sequenceStrip (e.sequenceStrip), tooltipWindow (e.tooltipWindow), welcomeCard (e.welcomeCard),
          keyboardDismissCatcher (e.keyboardDismissCatcher), userZoom (e.userZoom), formatManager (e.formatManager),
          filesDragHover (e.filesDragHover), statusLine (e.statusLine), previewNote (e.previewNote),
          previewRelease (e.previewRelease), sensitivityPoll (e.sensitivityPoll),
          lastSliceSensitivity (e.lastSliceSensitivity), programChangePoll (e.programChangePoll),
          userZoomPoll (e.userZoomPoll), lastUserZoomPercent (e.lastUserZoomPercent), transportPoll (e.transportPoll),
          readoutClock (e.readoutClock), sequencePreview (e.sequencePreview),
          foldedReadoutTexts (e.foldedReadoutTexts), settingsCache (e.settingsCache), welcomeFlags (e.welcomeFlags),
          spaceMode (e.spaceMode), openValuePicker (e.openValuePicker)
    {
    }

    using WelcomeCard = QuorNoteEditor::WelcomeCard;
    using ActionToast = QuorNoteEditor::ActionToast;
    using StatusLine = QuorNoteEditor::StatusLine;
    using FoldGroup = QuorNoteEditor::FoldGroup;
    using FileChooserRequest = QuorNoteEditor::FileChooserRequest;
    using SampleLoadMode = QuorNoteEditor::SampleLoadMode;
    using LoopPointPicker = QuorNoteEditor::LoopPointPicker;

    // The entries made with the STATIC macro can be called as `EditorInternals::captureAgeText
    // (...)` with neither a processor nor an editor built. Those made with the CALL macro run on
    // the editor this view was constructed with. An entry has to move to the CALL macro if its
    // function stops being static in the editor.
    QUOR_EDITOR_STATIC (valuePickerChips)
    QUOR_EDITOR_STATIC (previewThroughItems)
    QUOR_EDITOR_STATIC (captureAgeText)
    QUOR_EDITOR_STATIC (captureSummaryText)
    QUOR_EDITOR_STATIC (captureKeptText)
    QUOR_EDITOR_STATIC (formatBpmText)
    QUOR_EDITOR_STATIC (formatLoopPoint)
    QUOR_EDITOR_CALL (applyUserZoom)
    QUOR_EDITOR_CALL (setUserZoom)
    QUOR_EDITOR_CALL (toggleOnScreenKeyboard)
    QUOR_EDITOR_CALL (updateWelcomeCardVisibility)
    QUOR_EDITOR_CALL (applyTheme)
    QUOR_EDITOR_CALL (updateSongLength)
    QUOR_EDITOR_CALL (syncSettingsFromProcessor)
    QUOR_EDITOR_CALL (pushSliceSensitivity)
    QUOR_EDITOR_CALL (refocusPatternEditorAsync)
    QUOR_EDITOR_CALL (postCommandPalette)
    QUOR_EDITOR_CALL (buildCommandCatalogue)
    QUOR_EDITOR_CALL (showHelpPanel)
    QUOR_EDITOR_CALL (updateTransportReadout)
    QUOR_EDITOR_CALL (grabLastTake)
    QUOR_EDITOR_CALL (toggleMidiRecordArm)
    QUOR_EDITOR_CALL (readCaptureEvents)
    QUOR_EDITOR_CALL (listCaptureTakes)
    QUOR_EDITOR_CALL (previewCaptureTake)
    QUOR_EDITOR_CALL (captureTakeToPattern)
    QUOR_EDITOR_CALL (applyPreviewThroughPick)
    QUOR_EDITOR_CALL (previewInstrument)
    QUOR_EDITOR_CALL (stopInstrumentPreview)
    QUOR_EDITOR_CALL (updateUndoRedoTooltips)
    QUOR_EDITOR_CALL (refreshAfterUndoRedo)
    QUOR_EDITOR_CALL (stampRhythm)
    QUOR_EDITOR_CALL (rhythmTargetText)
    QUOR_EDITOR_CALL (pickRhythmScale)
    QUOR_EDITOR_CALL (applyRhythmLibraryPick)
    QUOR_EDITOR_CALL (applyRhythmScale)
    QUOR_EDITOR_CALL (confirmNewSong)
    QUOR_EDITOR_CALL (saveSongAs)
    QUOR_EDITOR_CALL (showOpenSongDialog)
    QUOR_EDITOR_CALL (resetAfterSongChange)
    QUOR_EDITOR_CALL (selectInstrument)
    QUOR_EDITOR_CALL (addInstrument)
    QUOR_EDITOR_CALL (duplicateInstrument)
    QUOR_EDITOR_CALL (confirmDeleteInstrument)
    QUOR_EDITOR_CALL (deleteInstrumentQuestion)
    QUOR_EDITOR_CALL (promptRenameInstrument)
    QUOR_EDITOR_CALL (renameInstrument)
    QUOR_EDITOR_CALL (setLaneNote)
    QUOR_EDITOR_CALL (writeStepCell)
    QUOR_EDITOR_CALL (openStepEffectPicker)
    QUOR_EDITOR_CALL (showImportModuleDialog)
    QUOR_EDITOR_CALL (importModule)
    QUOR_EDITOR_CALL (showImportInstrumentDialog)
    QUOR_EDITOR_CALL (showExportInstrumentDialog)
    QUOR_EDITOR_CALL (showLoadSampleFolderDialog)
    QUOR_EDITOR_CALL (sampleFolderChosen)
    QUOR_EDITOR_CALL (loadSampleFolder)
    QUOR_EDITOR_CALL (deleteInstrument)
    QUOR_EDITOR_CALL (clearStatusMessage)
    QUOR_EDITOR_CALL (getMainMenuScale)
    QUOR_EDITOR_CALL (showExportAudioDialog)
    QUOR_EDITOR_CALL (showAudioSettings)
    QUOR_EDITOR_CALL (loadSampleFile)
    QUOR_EDITOR_CALL (addSampleFile)
    QUOR_EDITOR_CALL (buildAudioWildcard)
    QUOR_EDITOR_CALL (chooseSamplesToImport)
    QUOR_EDITOR_CALL (chooseSamplesToAdd)
    QUOR_EDITOR_CALL (chooseSampleForSlot)
    QUOR_EDITOR_CALL (samplesForSlotChosen)
    QUOR_EDITOR_CALL (refreshInstrumentPanels)
    QUOR_EDITOR_CALL (refreshSampleViews)
    QUOR_EDITOR_CALL (resetSampleViews)
    QUOR_EDITOR_CALL (countInstrumentUsage)
    QUOR_EDITOR_CALL (openSamplerHelpAsync)
    QUOR_EDITOR_CALL (selectedSampleRef)
    QUOR_EDITOR_CALL (applyTuneAction)
    QUOR_EDITOR_CALL (setSelectedSampleFineTune)
    QUOR_EDITOR_CALL (setSelectedSampleCoarseTune)
    QUOR_EDITOR_CALL (setSelectedSampleTuneComponent)
    QUOR_EDITOR_CALL (setSelectedSampleRoot)
    QUOR_EDITOR_CALL (loopSelection)
    QUOR_EDITOR_CALL (handleWaveformAction)
    QUOR_EDITOR_CALL (showLoopPointPicker)
    QUOR_EDITOR_CALL (commitLoopPointPicker)
    QUOR_EDITOR_CALL (beginTuneDrag)
    QUOR_EDITOR_CALL (updateTuneDrag)
    QUOR_EDITOR_CALL (endTuneDrag)
    QUOR_EDITOR_CALL (cancelTuneDrag)

    // Spelled out where a test passes braced lists, which a forwarder cannot deduce.
    static juce::PopupMenu buildMainMenu (const juce::StringArray& recentPaths, core::ModuleStyle style, bool withAudioSettings)
    {
        // The menu comes back by value, so a test can walk its items with
        // juce::PopupMenu::MenuItemIterator.
        return QuorNoteEditor::buildMainMenu (recentPaths, style, withAudioSettings);
    }
    // Being static, it is told the loop, the selection's validity and the flags instead of reading
    // them from an editor, so a test can try each combination without opening one. The three bools
    // stand side by side: two given in the wrong order still compile.
    static juce::PopupMenu buildWaveformContextMenu (quornote::LoopPoints loop, bool selectionValid, bool autoZc, bool preferOxx, int frame)
    {
        return QuorNoteEditor::buildWaveformContextMenu (loop, selectionValid, autoZc, preferOxx, frame);
    }
    // The default for `recentPaths` belongs to this wrapper: `handleMainMenuResult (id)` passes an
    // empty list. A test that wants an id to be handled against recent paths has to hand over the
    // list itself.
    void handleMainMenuResult (int id, const juce::StringArray& recentPaths = {})      { editor.handleMainMenuResult (id, recentPaths); }
    // Returns the callable without running it. It has the `void (int)` shape that
    // juce::PopupMenu::showMenuAsync calls with the chosen id, or with 0 when the menu is
    // dismissed, so a test can play either outcome by calling it directly.
    std::function<void (int)> makeMainMenuHandler (juce::StringArray recentPaths)    { return editor.makeMainMenuHandler (std::move (recentPaths)); }
    void openCaptureFlyout (juce::Point<int> screenPosition)                         { editor.openCaptureFlyout (screenPosition); }
    void openEffectPickerAsync (const PatternEditor::EffectPickerSpec& spec)         { editor.openEffectPickerAsync (spec); }
    // `items` is taken by value and moved on: a caller's named vector is copied once and stays
    // intact, and a temporary one is not copied at all. showPreviewThroughPicker below takes only
    // the position, so a test that wants to choose the items comes in here.
    void openPreviewThroughPicker (std::vector<quornote::QuorPickerItem> items, juce::Point<int> screenPosition)
    {
        editor.openPreviewThroughPicker (std::move (items), screenPosition);
    }
    // No parameter has a default here, so a test states `layoutMode` at each call. `onPick` is
    // moved into the editor's call and may be kept there, so what a test's lambda captures by
    // reference should outlive the picker.
    void openQuorPickerAsync (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                              std::function<void (int)> onPick, int layoutMode)
    {
        editor.openQuorPickerAsync (title, std::move (items), std::move (onPick), layoutMode);
    }
    void openRhythmLibraryAsync (const juce::String& initialGroup)                   { editor.openRhythmLibraryAsync (initialGroup); }
    void openSong (const juce::String& path)                                         { editor.openSong (path); }
    // Four ints follow one another, in the order value, minimum, maximum, default, and the
    // compiler can't notice a swap. Passing 6, 1, 32, 4 gives value 6, range 1 to 32 and default
    // 4; passing 1, 32, 6, 4 also compiles, but gives value 1, minimum 32 and maximum 6.
    void openValuePickerAsync (const juce::String& title, const juce::String& subtitle, int value, int minimum, int maximum,
                               int defaultValue, const std::vector<int>& chipValues, bool geometricFader,
                               std::function<void (int)> onCommit)
    {
        editor.openValuePickerAsync (title, subtitle, value, minimum, maximum, defaultValue, chipValues, geometricFader,
                                     std::move (onCommit));
    }
    // Draws into whichever graphics context it is given, so a test can pass a juce::Graphics made
    // on a juce::Image and look at the pixels without showing the editor.
    void paintFoldedTransportSummary (juce::Graphics& g, juce::Rectangle<int> area)  { editor.paintFoldedTransportSummary (g, area); }
    // Takes the files as an argument, so no chooser has to be answered first. A test can pass `{}`
    // for a cancelled dialog, since juce::FileChooser reports a cancel as an empty result list.
    void samplesToImportChosen (const juce::Array<juce::File>& chosen)               { editor.samplesToImportChosen (chosen); }
    void selectUndoLocusInstrument (const commands::EditLocus& locus)                { editor.selectUndoLocusInstrument (locus); }
    // The takes, the kept text, the split and the tempo are all arguments here, while
    // openCaptureFlyout gets only a position. A test can therefore show a list of its own making.
    void showCaptureFlyout (std::vector<CaptureTake> takes, const juce::String& keptText, juce::Point<int> screenPosition,
                            int splitBeats, double tempo)
    {
        editor.showCaptureFlyout (std::move (takes), keptText, screenPosition, splitBeats, tempo);
    }
    void showPreviewThroughPicker (juce::Point<int> screenPosition)                  { editor.showPreviewThroughPicker (screenPosition); }
    void showRhythmLibraryNow (const juce::String& initialGroup)                     { editor.showRhythmLibraryNow (initialGroup); }
    // Carries only the frame and the position. The loop, the selection's validity and the flags
    // that buildWaveformContextMenu takes can't be chosen through this call.
    void showWaveformContextMenu (int frame, juce::Point<int> screenPosition)        { editor.showWaveformContextMenu (frame, screenPosition); }

    // The CALL forwarders reach the editor through this member by name, so renaming it means
    // changing the macro as well.
    QuorNoteEditor& editor;
    // `decltype` on the member's name gives its declared type without needing an object, so these
    // lines follow when the editor changes a member's type. The added `&` makes each one an alias
    // and not a copy: a smart pointer that the editor refills later is seen here with its new
    // content. This one is also the coordinate space in which EditorHarness::logicalBounds
    // measures.
    decltype (QuorNoteEditor::content)& content;
    decltype (QuorNoteEditor::deviceManager)& deviceManager;
    decltype (QuorNoteEditor::toast)& toast;
    decltype (QuorNoteEditor::statusMessage)& statusMessage;
    decltype (QuorNoteEditor::keyboard)& keyboard;
    decltype (QuorNoteEditor::addTestCommands)& addTestCommands;
    decltype (QuorNoteEditor::registerFixedCommands)& registerFixedCommands;
    decltype (QuorNoteEditor::captureTakeEvents)& captureTakeEvents;
    decltype (QuorNoteEditor::captureTakes)& captureTakes;
    // An assignment through this reference changes the editor's own member, so it outlasts the
    // EditorInternals it was made through. A test's replacement has to be in place before the
    // operation that uses it runs.
    decltype (QuorNoteEditor::showFileChooser)& showFileChooser;
    decltype (QuorNoteEditor::inspector)& inspector;
    decltype (QuorNoteEditor::presentSamplerMenu)& presentSamplerMenu;
    decltype (QuorNoteEditor::tuneDrag)& tuneDrag;
    // The same form serves a member that is itself a reference: `T& &` collapses to `T&`, so the
    // alias names the object referred to.
    decltype (QuorNoteEditor::audioProcessor)& audioProcessor;
    decltype (QuorNoteEditor::mainLookAndFeel)& mainLookAndFeel;
    decltype (QuorNoteEditor::calloutLookAndFeel)& calloutLookAndFeel;
    decltype (QuorNoteEditor::helpPanel)& helpPanel;
    decltype (QuorNoteEditor::patternEditor)& patternEditor;
    decltype (QuorNoteEditor::runnableCommands)& runnableCommands;
    decltype (QuorNoteEditor::fonts)& fonts;
    decltype (QuorNoteEditor::samplesFold)& samplesFold;
    decltype (QuorNoteEditor::trackerFold)& trackerFold;
    decltype (QuorNoteEditor::rhythmFold)& rhythmFold;
    decltype (QuorNoteEditor::rhythmPanel)& rhythmPanel;
    decltype (QuorNoteEditor::modeTabs)& modeTabs;
    decltype (QuorNoteEditor::stepsPanel)& stepsPanel;
    decltype (QuorNoteEditor::transportFold)& transportFold;
    decltype (QuorNoteEditor::transportStrip)& transportStrip;
    decltype (QuorNoteEditor::foldedPlay)& foldedPlay;
    decltype (QuorNoteEditor::foldedControls)& foldedControls;
    decltype (QuorNoteEditor::dock)& dock;
    decltype (QuorNoteEditor::instrumentList)& instrumentList;
    decltype (QuorNoteEditor::managerPanel)& managerPanel;
    decltype (QuorNoteEditor::foldGroup)& foldGroup;
    decltype (QuorNoteEditor::splitRatio)& splitRatio;
    decltype (QuorNoteEditor::splitHandle)& splitHandle;
    decltype (QuorNoteEditor::splitAreaTop)& splitAreaTop;
    decltype (QuorNoteEditor::splitAreaHeight)& splitAreaHeight;
    decltype (QuorNoteEditor::samplerView)& samplerView;
    decltype (QuorNoteEditor::samplerWaveformHidden)& samplerWaveformHidden;
    decltype (QuorNoteEditor::savedFoldStates)& savedFoldStates;
    decltype (QuorNoteEditor::lastAutoFolded)& lastAutoFolded;
    decltype (QuorNoteEditor::chromeBar)& chromeBar;
    decltype (QuorNoteEditor::tabLane)& tabLane;
    decltype (QuorNoteEditor::waveformShadow)& waveformShadow;
    decltype (QuorNoteEditor::waveformStrip)& waveformStrip;
    decltype (QuorNoteEditor::waveformEditor)& waveformEditor;
    decltype (QuorNoteEditor::samplerWaveformEditor)& samplerWaveformEditor;
    decltype (QuorNoteEditor::sequenceStrip)& sequenceStrip;
    decltype (QuorNoteEditor::tooltipWindow)& tooltipWindow;
    decltype (QuorNoteEditor::welcomeCard)& welcomeCard;
    decltype (QuorNoteEditor::keyboardDismissCatcher)& keyboardDismissCatcher;
    // Writing here stores the value and calls neither setUserZoom nor applyUserZoom; a test that
    // wants their effects calls them.
    decltype (QuorNoteEditor::userZoom)& userZoom;
    decltype (QuorNoteEditor::formatManager)& formatManager;
    decltype (QuorNoteEditor::filesDragHover)& filesDragHover;
    decltype (QuorNoteEditor::statusLine)& statusLine;
    decltype (QuorNoteEditor::previewNote)& previewNote;
    decltype (QuorNoteEditor::previewRelease)& previewRelease;
    decltype (QuorNoteEditor::sensitivityPoll)& sensitivityPoll;
    // Reads the live value each time, so a test that compares before and after running the message
    // loop has to copy the first value into a variable of its own, not into another reference.
    decltype (QuorNoteEditor::lastSliceSensitivity)& lastSliceSensitivity;
    decltype (QuorNoteEditor::programChangePoll)& programChangePoll;
    decltype (QuorNoteEditor::userZoomPoll)& userZoomPoll;
    decltype (QuorNoteEditor::lastUserZoomPercent)& lastUserZoomPercent;
    decltype (QuorNoteEditor::transportPoll)& transportPoll;
    decltype (QuorNoteEditor::readoutClock)& readoutClock;
    decltype (QuorNoteEditor::sequencePreview)& sequencePreview;
    decltype (QuorNoteEditor::foldedReadoutTexts)& foldedReadoutTexts;
    decltype (QuorNoteEditor::settingsCache)& settingsCache;
    decltype (QuorNoteEditor::welcomeFlags)& welcomeFlags;
    decltype (QuorNoteEditor::spaceMode)& spaceMode;
    // The editor's member of this name, not to be confused with the call openValuePickerAsync
    // above.
    decltype (QuorNoteEditor::openValuePicker)& openValuePicker;
};

#undef QUOR_EDITOR_CALL
#undef QUOR_EDITOR_STATIC

/** The editor's inside, for a test to set up or look at. */
inline EditorInternals inside (QuorNoteEditor& e) { return EditorInternals (e); }
