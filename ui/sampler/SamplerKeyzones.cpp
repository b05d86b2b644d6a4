// The KEYZONES page's behaviour: picking samples from the list or a zone, zone edits and row
// drops as undoable key-region edits, the layout and sample menus, and the shell operations the
// editor and the command palette call for the same actions.
#include "SamplerViewShell.h"

#include "edits/InstrumentCommands.h"

#include <set>

namespace quornote
{
//============================================================================== lookups and commit
const core::Instrument* SamplerViewShell::instrumentAt (int i) const
{
    // An index outside the list gives null, so callers can pass a focus index on unchecked. The
    // pointer leads into the song's own list: use it within one handler, and carry indices across
    // a menu or an edit.
    const auto& instruments = door.getSong().instruments;
    return i >= 0 && i < (int) instruments.size() ? &instruments[(size_t) i] : nullptr;
}

const core::Instrument* SamplerViewShell::activeInstrument() const
{
    return instrumentAt (focus.getActiveInstrument());
}

// The first match in region order wins when a sample has several zones: with sample indices 2, 0,
// 2, asking for 2 gives zone 0. The result is -1 when the sample has no zone or no instrument is
// active.
int SamplerViewShell::firstRegionOf (int sample) const
{
    if (const auto* inst = activeInstrument())
        for (size_t z = 0; z < inst->regions.size(); ++z)
            if (inst->regions[z].sampleIndex == sample)
                return (int) z;
    return -1;
}

void SamplerViewShell::selectSample (int sample)
{
    // The comparison has to come before the new sample is stored, or it would never see a
    // difference. Choosing the same sample again keeps the waveform selection; a different one
    // drops it, because its frames belonged to the old sample.
    if (sample != focus.getSelectedSample())
        focus.clearSampleSelection();
    focus.setSelectedSample (sample);
}

void SamplerViewShell::commit (const commands::EditDoor::CommandBuilder& build)
{
    // The builders handed in here capture their caller's locals by reference, so they have to run
    // before this call returns and must not be stored.
    door.performBuilt (build);
}

void SamplerViewShell::fireChanged()
{
    // The handlers call this even when they refused the edit or found nothing to do, so a listener
    // must not take it as proof that the song changed.
    if (onChanged)
        onChanged();
}

void SamplerViewShell::showMenu (juce::PopupMenu menu, juce::Point<int> screenPosition, std::function<void (int)> answer)
{
    // A presenter set from outside replaces the popup entirely. Just one branch runs, so the menu
    // and the answer are each moved once. The answer receives the id of the chosen item.
    if (presentMenu)
        presentMenu (std::move (menu), screenPosition, std::move (answer));
    else
        showStyledPopupMenu (this, menuLookAndFeel, std::move (menu), screenPosition, std::move (answer), -1.0f);
}

//============================================================================== handlers of the list, the strip and the buttons
void SamplerViewShell::installKeyzoneHandlers()
{
    // Shared by the list and the strip. It looks up onFilesDropped at the moment of the drop, so
    // that callback may be set or replaced after the handlers are installed.
    const auto passFiles = [this] (const juce::StringArray& paths)
    {
        if (onFilesDropped)
            onFilesDropped (paths);
    };

    sampleList.onFilesDropped = passFiles;
    sampleList.onRowClicked = [this] (int row) { listRowClicked (row); };
    sampleList.getRowActivity = [this] (int row) { return rowActivity (row); };

    keymapStrip.onFilesDropped = passFiles;
    keymapStrip.onZoneClicked = [this] (int zone) { zoneClicked (zone); };
    keymapStrip.onZoneDoubleClicked = [this] (int zone) { zoneDoubleClicked (zone); };
    keymapStrip.onZoneEdited = [this] (int zone, std::uint8_t low, std::uint8_t high) { zoneEdited (zone, low, high); };
    keymapStrip.onZoneMenu = [this] (int zone, juce::Point<int> at) { showSampleMenu (zone, at); };
    // The list's row activity is computed from the strip's key activity, so the rows have to be
    // redrawn when the strip's activity changes.
    keymapStrip.onActivityChanged = [this] { sampleList.repaint(); };
    keymapStrip.onSampleDroppedOnKey = [this] (int sample, int key) { sampleDroppedOnKey (sample, key); };

    addSampleButton.onClick = [this]
    {
        if (onAddSampleRequested)
            onAddSampleRequested();
    };
    fitButton.onClick = [this] { fitKeysToZones(); };
    fullButton.onClick = [this] { showAllKeys(); };
    layoutButton.onClick = [this] { showKeyzonesLayoutMenu(); };
}

void SamplerViewShell::listRowClicked (int row)
{
    const auto* inst = activeInstrument();
    const int zone = inst != nullptr ? firstRegionOf (row) : -1;
    // A sample without a zone gives -1 here, which clears the strip's selection instead of leaving
    // another sample's zone marked.
    if (zone != keymapStrip.getSelectedZone())
        keymapStrip.setSelectedZone (zone);

    // A row outside the samples leaves the focused sample as it was, and onSampleSelected is not
    // called.
    if (inst != nullptr && row >= 0 && row < (int) inst->samples.size())
    {
        selectSample (row);
        if (onSampleSelected)
            onSampleSelected();
    }
    fireChanged();
}

void SamplerViewShell::zoneClicked (int zone)
{
    const auto* inst = activeInstrument();
    int sample = -1;
    if (inst != nullptr && zone >= 0 && zone < (int) inst->regions.size())
        sample = inst->regions[(size_t) zone].sampleIndex;
    // A region can carry a sample index past the end of the list; it is treated as no sample. A
    // negative index needs no test here, since the check for 0 or more below stops it.
    if (inst == nullptr || sample >= (int) inst->samples.size())
        sample = -1;

    // With no valid sample this clears the marked row, but the focus keeps its selected sample.
    sampleList.selectedRow = sample;
    sampleList.repaint();
    if (sample >= 0)
    {
        selectSample (sample);
        if (onSampleSelected)
            onSampleSelected();
    }
    fireChanged();
}

// Unlike a single click, this returns without any notification when the zone or its sample is
// invalid. The sample is selected and the tab switched before onSampleSelected runs, so a listener
// already finds both in place.
void SamplerViewShell::zoneDoubleClicked (int zone)
{
    const auto* inst = activeInstrument();
    if (inst == nullptr || zone < 0 || zone >= (int) inst->regions.size())
        return;
    const int sample = inst->regions[(size_t) zone].sampleIndex;
    if (sample < 0 || sample >= (int) inst->samples.size())
        return;

    selectSample (sample);
    setActiveTab (0);
    if (onSampleSelected)
        onSampleSelected();
    fireChanged();
}

// Keys run from 0 to 119 and a zone must have low <= high. Both values are unsigned, so no test
// against 0 is needed. A refused edit changes nothing in the song but still reaches fireChanged.
void SamplerViewShell::zoneEdited (int zone, std::uint8_t low, std::uint8_t high)
{
    const auto* inst = activeInstrument();
    if (inst != nullptr && zone >= 0 && zone < (int) inst->regions.size() && low <= high && high <= 119)
    {
        commit ([&] (core::Song& song) { return std::make_unique<commands::RegionEditCommand> (song, focus.getActiveInstrument(), zone, low, high); });
        keymapStrip.repaint();
        sampleList.repaint();
    }
    fireChanged();
}

// Moves the sample's first zone so that it starts at the key, keeping its width; further zones of
// the same sample stay put. A sample without a zone is not given one.
void SamplerViewShell::sampleDroppedOnKey (int sample, int key)
{
    const auto* inst = activeInstrument();
    const int zone = inst != nullptr && sample >= 0 && sample < (int) inst->samples.size() ? firstRegionOf (sample) : -1;
    if (zone >= 0)
    {
        const auto& region = inst->regions[(size_t) zone];
        // The span is the distance between the end keys, so a one-key zone has span 0. Limiting it
        // to 0..119 keeps 119 - span from going negative below, and turns a reversed zone into a
        // single key.
        const int span = juce::jlimit (0, 119, (int) region.highNote - (int) region.lowNote);
        // The zone is pushed down when it would pass the top key: keys 60..71 have span 11, so a
        // drop on key 115 gives min (115, 108) = 108 and the zone becomes 108..119. A negative key
        // counts as 0.
        const int newLow = key < 0 ? 0 : juce::jmin (key, 119 - span);
        commit ([&] (core::Song& song) { return std::make_unique<commands::RegionEditCommand> (song, focus.getActiveInstrument(), zone,
                                                               (std::uint8_t) newLow, (std::uint8_t) (newLow + span)); });

        // The dropped row becomes the selected sample, and the waveform selection stays.
        focus.setSelectedSample (sample);
        if (zone != keymapStrip.getSelectedZone())
            keymapStrip.setSelectedZone (zone);
        sampleList.selectedRow = sample;
        if (onSampleSelected)
            onSampleSelected();
        keymapStrip.repaint();
        sampleList.repaint();
    }
    fireChanged();
}

// Takes the loudest of the row's zones: levels 0.2 and 0.7 give 0.7. Activity is asked for by key
// range, not by sample, so samples whose zones cover the same keys show the same level.
float SamplerViewShell::rowActivity (int row) const
{
    const auto* inst = activeInstrument();
    if (inst == nullptr)
        return 0.0f;
    float level = 0.0f;
    for (const auto& region : inst->regions)
        if (region.sampleIndex == row)
            level = juce::jmax (level, keymapStrip.getActivityInRange (region.lowNote, region.highNote));
    return level;
}

//============================================================================== shell operations
void SamplerViewShell::applyKeymapLayout (int instrument, int mode)
{
    // Mode is the layout menu's item id less one, 0..3. The instrument is passed in and need not
    // be the active one.
    if (instrumentAt (instrument) != nullptr && mode >= 0 && mode <= 3)
    {
        commit ([&] (core::Song& song) { return std::make_unique<commands::KeymapLayoutCommand> (song, instrument, mode); });
        // This has to follow the commit, because the range is fitted to the zones the new layout
        // has produced.
        keymapStrip.fitKeyRangeToZones();
        keymapStrip.repaint();
        sampleList.repaint();
    }
    fireChanged();
}

// Choices are the item ids of buildSampleMenu: 1 melodic, 2 fixed pitch, 3 delete. Other values,
// such as 0 for a dismissed menu, commit nothing and just refresh.
void SamplerViewShell::applySampleMenuChoice (int instrument, int sample, int choice)
{
    const auto* inst = instrumentAt (instrument);
    if (inst != nullptr && sample >= 0 && sample < (int) inst->samples.size())
    {
        if (choice == 1 || choice == 2)
        {
            const bool melodic = choice == 1;
            // Picking the mode that is already ticked commits nothing, so it adds no edit without
            // effect.
            if (melodic != inst->samples[(size_t) sample].keyTracking)
                commit ([&] (core::Song& song) { return std::make_unique<commands::SetSampleKeyTrackCommand> (song, instrument, sample, (std::uint8_t) melodic); });
        }
        else if (choice == 3)
        {
            commit ([&] (core::Song& song) { return std::make_unique<commands::DeleteSampleCommand> (song, instrument, sample); });
            // Zone and row are held as indices, which may mean something else once the sample is
            // gone, so both are cleared before the keyboard is fitted again.
            keymapStrip.setSelectedZone (-1);
            sampleList.selectedRow = -1;
            keymapStrip.fitKeyRangeToZones();
        }
        keymapStrip.repaint();
        sampleList.repaint();
    }
    fireChanged();
}

void SamplerViewShell::applyKeymapLayoutToActiveInstrument (int mode)
{
    applyKeymapLayout (focus.getActiveInstrument(), mode);
}

// Takes the same path as the menu's Delete item, range checks included, so an active index that
// names no sample deletes nothing. The 3 must stay equal to that item's id.
void SamplerViewShell::deleteActiveSample()
{
    applySampleMenuChoice (focus.getActiveInstrument(), focus.getActiveSampleIndex(), 3);
}

void SamplerViewShell::setActiveSampleKeyTracking (bool melodic)
{
    applySampleMenuChoice (focus.getActiveInstrument(), focus.getActiveSampleIndex(),
                           melodic ? 1 : 2);
}

void SamplerViewShell::showAllKeys()
{
    // Changes the visible key range alone; no edit is committed.
    keymapStrip.lowKey = 0;
    keymapStrip.highKey = 119;
    keymapStrip.repaint();
    fireChanged();
}

void SamplerViewShell::fitKeysToZones()
{
    keymapStrip.fitKeyRangeToZones();
    fireChanged();
}

//============================================================================== menus
juce::PopupMenu SamplerViewShell::buildKeyzonesLayoutMenu (const core::Instrument& inst)
{
    // A set counts equal roots once: detected roots 60, 60 and 64 give two entries, which is
    // enough to enable the spread by root note. Samples without a root source are left out.
    std::set<int> roots;
    for (const auto& sample : inst.samples)
        if (sample.rootSource != core::RootSource::None)
            roots.insert (sample.rootNote);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Map samples across the keyboard");
    if (inst.samples.size() > 1)
    {
        const bool byRoot = inst.pickAutoLayoutMode() == core::KeymapLayoutMode::ByRootNote;
        // Ids 1..4 become modes 0..3 when the answer arrives, so they must keep this order. The
        // hint lines use negative ids and are disabled.
        menu.addItem (1, juce::String ("Auto (recommended)") + (byRoot ? " - by root note" : " - one per key"));
        menu.addItem (2, "One sample per key");
        menu.addItem (3, "Distribute evenly");
        menu.addItem (4, "Spread by root note", roots.size() > 1);
        if (roots.size() < 2)
            menu.addItem (-2, "    needs 2+ detected root notes", false);
    }
    else
    {
        menu.addItem (-1, "Load 2 or more samples to map them", false);
    }
    return menu;
}

juce::PopupMenu SamplerViewShell::buildSampleMenu (const core::Sample& sample)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (sample.name.empty() ? juce::String ("Sample") : juce::String (sample.name));
    menu.addItem (1, "Play melodically (track pitch)", true, sample.keyTracking);
    menu.addItem (2, "Play at fixed pitch (one-shot)", true, ! sample.keyTracking);
    menu.addSeparator();
    menu.addItem (3, "Delete sample from instrument");
    return menu;
}

void SamplerViewShell::showKeyzonesLayoutMenu()
{
    const auto* inst = activeInstrument();
    if (inst == nullptr)
    {
        fireChanged();
        return;
    }

    const int instrument = focus.getActiveInstrument();
    // The instrument index is fixed when the menu opens, so the choice goes to that instrument
    // even if the focus moves meanwhile. The safe pointer covers a shell destroyed before the
    // answer comes.
    showMenu (buildKeyzonesLayoutMenu (*inst), layoutButton.getScreenBounds().getBottomLeft(),
              [safe = juce::Component::SafePointer<SamplerViewShell> (this), instrument] (int result)
              {
                  if (safe == nullptr)
                      return;
                  if (result >= 1 && result <= 4)
                      safe->applyKeymapLayout (instrument, result - 1);
                  else
                      safe->fireChanged();
              });
}

void SamplerViewShell::showSampleMenu (int region, juce::Point<int> screenPosition)
{
    const auto* inst = activeInstrument();
    if (inst == nullptr || region < 0 || region >= (int) inst->regions.size())
    {
        fireChanged();
        return;
    }
    const int sample = inst->regions[(size_t) region].sampleIndex;
    if (sample < 0 || sample >= (int) inst->samples.size())
    {
        fireChanged();
        return;
    }

    // Marks the row the menu is about without calling selectSample, so the focused sample and its
    // waveform selection stay as they are.
    sampleList.selectedRow = sample;
    sampleList.repaint();

    const int instrument = focus.getActiveInstrument();
    showMenu (buildSampleMenu (inst->samples[(size_t) sample]), screenPosition,
              [safe = juce::Component::SafePointer<SamplerViewShell> (this), instrument, sample] (int result)
              {
                  // Indices are checked again there: the sample may have gone while the menu was open.
                  if (safe != nullptr)
                      safe->applySampleMenuChoice (instrument, sample, result);
              });
}
} // namespace quornote
