// The command catalogue, built afresh on every request so that titles, descriptions and the
// entries that exist only in some states are those of the moment; the registry that runs
// favourites from Alt+1..9; and the opening of the palette over the editor.
#include "QuorNoteEditor.h"

void QuorNoteEditor::buildCommandCatalogue (bool rebuildOnly)
{
    // A palette that is open (or closing) keeps the registry of the build that opened it.
    if (dialogs.commandPalette().get() != nullptr)
        return;

    quornote::CatalogueBuilder catalogue;
    if (registerFixedCommands)
    {
        registerFileEditViewCommands (catalogue);
        registerTransportSettingsCommands (catalogue);
        registerRhythmStepsCommands (catalogue);
        registerArrangementCommands (catalogue);
        registerSampleEditingCommands (catalogue);
        registerSamplePreviewTuneLoopCommands (catalogue);
        registerKeyzoneSamplerViewCommands (catalogue);
        registerInstrumentPlaybackCommands (catalogue);
        registerCaptureRecordingCommands (catalogue);
        registerPatternEditingFileCommands (catalogue);
        registerRecentTextSizeSoundCommands (catalogue);
        registerPanicTempoVolumeCommands (catalogue);
        registerPatternViewTrackBookmarkCommands (catalogue);
    }
    if (addTestCommands)
        addTestCommands (catalogue);

    auto& list = catalogue.entries;
    DocLinkCallbacks links;
    links.openHelpPage = [this] (const juce::String& topicId) { showHelpPanel (0, &topicId); };
    links.openSettings = [this] { showHelpPanel (1); };
    addDocPaletteEntries (list, links);
    fillEmptyPaletteIds (list);
    makePaletteIdsUnique (list);

    runnableCommands.clear();
    for (const auto& entry : list)
        if (! entry.id.empty() && entry.action)
            runnableCommands.push_back ({ juce::String::fromUTF8 (entry.id.c_str()), entry.action, entry.predicate });

    if (rebuildOnly)
        return;

    const auto accent = getLookAndFeel().findColour (quornote::QuorColourId::accent);
    auto palette = std::make_unique<quornote::CommandPaletteModal> (fonts, accent);
    palette->setEntries (list);

    const auto toVector = [] (const juce::StringArray& items) { return std::vector<juce::String> (items.begin(), items.end()); };
    palette->setRecents (toVector (audioProcessor.getPaletteRecents()));
    palette->setFavourites (toVector (audioProcessor.getPaletteFavourites()));

    const auto whenAlive = [safe = juce::Component::SafePointer<QuorNoteEditor> (this)] (auto change)
    {
        return [safe, change] (auto&&... args)
        {
            if (safe != nullptr)
                change (safe->audioProcessor, args...);
        };
    };
    palette->onRecordRecent = whenAlive ([] (QuorNoteAudioProcessor& p, const juce::String& title) { p.addPaletteRecent (title); });
    palette->onClearRecents = whenAlive ([] (QuorNoteAudioProcessor& p) { p.clearPaletteRecents(); });
    palette->onToggleFavourite = whenAlive ([] (QuorNoteAudioProcessor& p, const juce::String& id) { p.togglePaletteFavourite (id); });
    palette->onClearFavourites = whenAlive ([] (QuorNoteAudioProcessor& p) { p.clearPaletteFavourites(); });
    palette->onMoveFavourite = whenAlive ([] (QuorNoteAudioProcessor& p, const juce::String& id, int delta) { p.movePaletteFavourite (id, delta); });

    // The slot installs onClose (the release on a later turn, then onReleased) and enters modal state.
    auto& opened = dialogs.commandPalette().open (std::move (palette), content);
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<quornote::CommandPaletteModal> (&opened)]
    {
        if (safe != nullptr)
            safe->grabKeyboardFocus();
    });
}

void QuorNoteEditor::showHelpPanel (int tab, const juce::String* topicId)
{
    helpPanel.setVisible (true);
    helpPanel.toFront (true);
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
    helpPanel.grabKeyboardFocus();
    updateWelcomeCardVisibility();
}
