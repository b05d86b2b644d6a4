// The command catalogue, built afresh on every request so that titles, descriptions and the
// entries that exist only in some states are those of the moment; the registry that runs
// favourites from Alt+1..9; and the opening of the palette over the editor.
#include "QuorNoteEditor.h"

void QuorNoteEditor::buildCommandCatalogue (bool rebuildOnly)
{
    // A palette that is open (or closing) keeps the registry of the build that opened it.
    if (dialogs.commandPalette().get() != nullptr)
        return;

    // Collects the entries for both uses of this function: the runnable list, which is replaced on
    // each completed build, and the palette, which is made when `rebuildOnly` is false.
    quornote::CatalogueBuilder catalogue;
    if (registerFixedCommands)
        paletteCatalogue.registerFixedCommands (catalogue);
    if (addTestCommands)
        addTestCommands (catalogue);

    // A reference into the builder, so the entries added below join those already registered.
    auto& list = catalogue.entries;
    DocLinkCallbacks links;
    // The address of the topic is good for the length of this call, which is enough because
    // showHelpPanel uses it at once and does not keep it.
    links.openHelpPage = [this] (const juce::String& topicId) { showHelpPanel (0, &topicId); };
    links.openSettings = [this] { showHelpPanel (1); };
    addDocPaletteEntries (list, links);
    // Missing ids are filled in before the ids are made unique, so that the filled ones go through
    // the same check. Both steps come before the list is copied, because runnable commands are
    // stored under their final ids.
    fillEmptyPaletteIds (list);
    makePaletteIdsUnique (list);

    runnableCommands.clear();
    // An entry without an id could not be looked up and one without an action could not be run, so
    // both are left out here; the palette still receives the whole list. The predicate is copied
    // beside the action and is not evaluated here.
    for (const auto& entry : list)
        if (! entry.id.empty() && entry.action)
            runnableCommands.push_back ({ juce::String::fromUTF8 (entry.id.c_str()), entry.action, entry.predicate });

    // The registry is complete at this point, so a rebuild stops before a palette is created or
    // the focus moves.
    if (rebuildOnly)
        return;

    const auto accent = getLookAndFeel().findColour (quornote::QuorColourId::accent);
    auto palette = std::make_unique<quornote::CommandPaletteModal> (fonts, accent);
    palette->setEntries (list);

    const auto toVector = [] (const juce::StringArray& items) { return std::vector<juce::String> (items.begin(), items.end()); };
    palette->setRecents (toVector (audioProcessor.getPaletteRecents()));
    palette->setFavourites (toVector (audioProcessor.getPaletteFavourites()));

    // Turns a change to the processor into a palette callback that does nothing once the editor is
    // gone. The callback takes a variable number of arguments, so one wrapper serves clearing
    // (none), recording (one) and moving (two).
    const auto whenAlive = [safe = juce::Component::SafePointer<QuorNoteEditor> (this)] (auto change)
    {
        return [safe, change] (auto&&... args)
        {
            if (safe != nullptr)
                change (safe->audioProcessor, args...);
        };
    };
    // Recents are recorded by title, whereas favourites below are toggled and moved by id, the key
    // that the runnable list also uses.
    palette->onRecordRecent = whenAlive ([] (QuorNoteAudioProcessor& p, const juce::String& title) { p.addPaletteRecent (title); });
    palette->onClearRecents = whenAlive ([] (QuorNoteAudioProcessor& p) { p.clearPaletteRecents(); });
    palette->onToggleFavourite = whenAlive ([] (QuorNoteAudioProcessor& p, const juce::String& id) { p.togglePaletteFavourite (id); });
    palette->onClearFavourites = whenAlive ([] (QuorNoteAudioProcessor& p) { p.clearPaletteFavourites(); });
    palette->onMoveFavourite = whenAlive ([] (QuorNoteAudioProcessor& p, const juce::String& id, int delta) { p.movePaletteFavourite (id, delta); });

    // The slot installs onClose (the release on a later turn, then onReleased) and enters modal state.
    auto& opened = dialogs.commandPalette().open (std::move (palette), content);
    // Asked for on a later turn, when the palette may already have been closed, so the palette
    // itself is watched.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<quornote::CommandPaletteModal> (&opened)]
    {
        if (safe != nullptr)
            safe->grabKeyboardFocus();
    });
}

void QuorNoteEditor::showHelpPanel (int tab, const juce::String* topicId)
{
    // Shown before the focus is asked for, because a hidden component cannot take the keyboard
    // focus.
    helpPanel.setVisible (true);
    helpPanel.toFront (true);
    // Tab 1 wins over a topic: a topic passed along with it is ignored. For other tab values the
    // topic decides, and without one the help's home page is shown.
    if (tab == 1)
    {
        helpPanel.setTab (1);
    }
    else if (topicId != nullptr)
    {
        helpPanel.showHelpTopic (*topicId);
    }
    else
    {
        helpPanel.showHelpHome();
    }
    // Asked for after the page has been chosen, so the panel takes the keys with its new content
    // in place.
    helpPanel.grabKeyboardFocus();
    // Comes last, when the panel is already showing.
    updateWelcomeCardVisibility();
}

//============================================================================== what the palette's commands ask of the editor
void QuorNoteEditor::CatalogueActions::confirmNewSong()                          { editor.confirmNewSong(); }
// Most of these members pass the call on to the editor within the same turn. A command that has to
// wait for the next turn goes through post.
void QuorNoteEditor::CatalogueActions::saveSong()                                { editor.saveSong(); }
void QuorNoteEditor::CatalogueActions::saveSongAs()                              { editor.saveSongAs(); }
void QuorNoteEditor::CatalogueActions::showOpenSongDialog()                      { editor.showOpenSongDialog(); }
void QuorNoteEditor::CatalogueActions::openSong (const juce::String& path)       { editor.openSong (path); }
void QuorNoteEditor::CatalogueActions::showImportModuleDialog()                  { editor.showImportModuleDialog(); }
void QuorNoteEditor::CatalogueActions::chooseSamplesToImport()                   { editor.chooseSamplesToImport(); }
void QuorNoteEditor::CatalogueActions::showExportAudioDialog()                   { editor.showExportAudioDialog(); }
void QuorNoteEditor::CatalogueActions::showExportInstrumentDialog()              { editor.showExportInstrumentDialog(); }
void QuorNoteEditor::CatalogueActions::showImportInstrumentDialog()              { editor.showImportInstrumentDialog(); }
void QuorNoteEditor::CatalogueActions::showLoadSampleFolderDialog()              { editor.showLoadSampleFolderDialog(); }
// Tells the catalogue whether the editor was given a device manager; without one there are no
// audio devices of its own to set up.
bool QuorNoteEditor::CatalogueActions::hasAudioSettings() const                  { return editor.deviceManager != nullptr; }
void QuorNoteEditor::CatalogueActions::showAudioSettings()                       { editor.showAudioSettings(); }
// The topic is borrowed for the call and may be null, which opens the help's home page unless tab
// 1 is asked for.
void QuorNoteEditor::CatalogueActions::showHelpPanel (int tab, const juce::String* topicId) { editor.showHelpPanel (tab, topicId); }

void QuorNoteEditor::CatalogueActions::setUserZoom (float factor)                { editor.setUserZoom (factor); }
void QuorNoteEditor::CatalogueActions::toggleOnScreenKeyboard()                  { editor.toggleOnScreenKeyboard(); }
void QuorNoteEditor::CatalogueActions::storeGridViewMode()                       { editor.storeGridViewMode(); }
// The editor keeps ownership. The pointer can be null, so callers test it, as captureTakeToPattern
// does with the strip.
QuorNoteSequenceStrip* QuorNoteEditor::CatalogueActions::sequenceStrip()         { return editor.sequenceStrip.get(); }
bool QuorNoteEditor::CatalogueActions::samplerWaveformHidden() const             { return editor.samplerWaveformHidden; }

void QuorNoteEditor::CatalogueActions::openValuePicker (const juce::String& title, const juce::String& subtitle, int value, int minimum,
                                                        int maximum, int defaultValue, const std::vector<int>& chipValues,
                                                        bool geometricFader, std::function<void (int)> onCommit, bool typedValue)
{
    // The commit is wrapped because the value arrives after this call has returned. A commit that
    // comes after the editor has gone is dropped, so the command's own code may refer to the
    // editor without a check of its own.
    editor.openValuePickerAsync (title, subtitle, value, minimum, maximum, defaultValue, chipValues, geometricFader,
                                 [safe = juce::Component::SafePointer<QuorNoteEditor> (&editor), onCommit = std::move (onCommit)] (int v)
                                 {
                                     if (safe != nullptr)
                                         onCommit (v);
                                 },
                                 typedValue);
}

void QuorNoteEditor::CatalogueActions::post (std::function<void()> call)
{
    // Takes the call over and runs it on a later turn of the message loop. The test for the editor
    // happens at that time, so a call still waiting when the editor closes is discarded.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (&editor), call = std::move (call)]
    {
        if (safe != nullptr)
            call();
    });
}

void QuorNoteEditor::CatalogueActions::setFlag (core::Setting setting, bool on)  { editor.audioProcessor.setFlag (setting, on); }
void QuorNoteEditor::CatalogueActions::setWhole (core::Setting setting, int value) { editor.audioProcessor.setWhole (setting, value); }
void QuorNoteEditor::CatalogueActions::setReal (core::Setting setting, float value) { editor.audioProcessor.setReal (setting, value); }
void QuorNoteEditor::CatalogueActions::setModuleStyle (core::ModuleStyle style)  { editor.audioProcessor.setModuleStyle (style); }
void QuorNoteEditor::CatalogueActions::setAmigaResampling (core::AmigaResampling model) { editor.audioProcessor.setAmigaResampling (model); }

void QuorNoteEditor::CatalogueActions::cycleLoopMode()                           { editor.audioProcessor.cycleLoopMode(); }
bool QuorNoteEditor::CatalogueActions::isMetronomeOn() const
{
    // Relaxed order is enough for reading this flag by itself: the atomic load cannot tear, and no
    // other data is read on the strength of it here.
    return editor.audioProcessor.getPlaybackState().metronomeOn.load (std::memory_order_relaxed);
}
void QuorNoteEditor::CatalogueActions::setMetronomeOn (bool on)
{
    // Relaxed like the load above. The store publishes the flag alone, so other data written
    // beforehand must not count on being visible to a thread that sees the new value.
    editor.audioProcessor.getPlaybackState().metronomeOn.store (on, std::memory_order_relaxed);
}
void QuorNoteEditor::CatalogueActions::toggleMidiRecordArm()                     { editor.toggleMidiRecordArm(); }
void QuorNoteEditor::CatalogueActions::startTransport (int slot, int row)        { editor.audioProcessor.startTransport (slot, row); }
void QuorNoteEditor::CatalogueActions::stopTransport()                           { editor.audioProcessor.stopTransport(); }
void QuorNoteEditor::CatalogueActions::requestPanic()                            { editor.audioProcessor.requestPanic(); }
void QuorNoteEditor::CatalogueActions::setTempo (double bpm)                     { editor.audioProcessor.setTempo (bpm); }
void QuorNoteEditor::CatalogueActions::setMonitorGain (float gain)               { editor.audioProcessor.setMonitorGain (gain); }
int QuorNoteEditor::CatalogueActions::spaceMode() const                          { return editor.spaceMode; }
void QuorNoteEditor::CatalogueActions::setSpaceMode (int mode)
{
    // The mode is kept in two places and both have to be set together: spaceMode() answers from
    // the editor's copy, while the processor is told separately.
    editor.spaceMode = mode;
    editor.audioProcessor.setSpaceMode (mode);
}
void QuorNoteEditor::CatalogueActions::grabLastTake (int target)                 { editor.grabLastTake (target); }
void QuorNoteEditor::CatalogueActions::clearCapture()
{
    // Cleared before the recount, because the count is made from a new reading of the captured
    // events. The flyout's clear action uses the same order.
    editor.audioProcessor.clearCapture();
    editor.refreshCaptureTakeCount();
}

void QuorNoteEditor::CatalogueActions::stampRhythm (const quornote::RhythmState& state) { editor.stampRhythm (state); }
void QuorNoteEditor::CatalogueActions::performRhythmEdit (const quornote::RhythmState& before,
                                                          const quornote::RhythmState& after, const juce::String& name)
{
    // Both states are handed over, the one before the edit and the one after it, so the caller has
    // to copy the old state before changing it.
    editor.performRhythmEdit (before, after, name);
}
void QuorNoteEditor::CatalogueActions::openRhythmLibraryAsync (const juce::String& initialGroup) { editor.openRhythmLibraryAsync (initialGroup); }
void QuorNoteEditor::CatalogueActions::pickRhythmScale()                         { editor.pickRhythmScale(); }

void QuorNoteEditor::CatalogueActions::runSampleEdit (commands::SampleAction action) { editor.runSampleAction (action); }
void QuorNoteEditor::CatalogueActions::previewInstrument (int instrument, int mode) { editor.previewInstrument (instrument, mode); }
void QuorNoteEditor::CatalogueActions::stopInstrumentPreview()                   { editor.stopInstrumentPreview(); }
void QuorNoteEditor::CatalogueActions::applyTuneAction (quornote::QuorNoteInspector::TuneAction action) { editor.applyTuneAction (action); }
void QuorNoteEditor::CatalogueActions::setSelectedSampleCoarseTune (int semitones) { editor.setSelectedSampleCoarseTune (semitones); }
void QuorNoteEditor::CatalogueActions::setSelectedSampleFineTune (int cents)     { editor.setSelectedSampleFineTune (cents); }
void QuorNoteEditor::CatalogueActions::showRootNoteMenu (int instrument)
{
    // A command has no mouse position to open a menu at, so the middle of the editor is used,
    // converted to screen coordinates: an editor of 1200 by 800 gives the local point 600, 400.
    // Odd sizes round down.
    editor.showRootNoteMenu (instrument, editor.localPointToGlobal (juce::Point<int> (editor.getWidth() / 2, editor.getHeight() / 2)));
}
void QuorNoteEditor::CatalogueActions::loopSelection()                           { editor.loopSelection(); }
void QuorNoteEditor::CatalogueActions::showLoopPointPicker (bool start)          { editor.showLoopPointPicker (start); }
// The index needs no check by the command: the editor's function ignores one outside the
// instrument list, and tests it again when the new name is confirmed.
void QuorNoteEditor::CatalogueActions::promptRenameInstrument (int index)        { editor.promptRenameInstrument (index); }
