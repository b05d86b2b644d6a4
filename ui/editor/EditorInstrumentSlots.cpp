// The instrument slots as the list in the dock, the bar above the waveform and the grid see them:
// selecting, adding, duplicating and deleting slots, the list's thumbnails, loading files into
// slots and the callbacks of all three. One handler an action, on the bar; the list and the dock
// call the bar's handlers as they stand when they run.
#include "QuorNoteEditor.h"

#include "edits/InstrumentCommands.h"
#include "ui/editor/EditorFileRules.h"
#include "ui/sampler/QuorNoteInstrumentList.h"

//============================================================================== actions
void QuorNoteEditor::selectInstrument (int index, bool fromList)
{
    if (index < 0 || index >= (int) audioProcessor.getSong().instruments.size())
        return;
    audioProcessor.setActiveInstrument (index);
    // The bar keeps a preview running while the user steps through slots; the list stops it
    // unless clicking a row is meant to audition it.
    if (fromList && ! audioProcessor.isAutoPreviewOnClick())
        stopInstrumentPreview();
    refreshInstrumentPanels();
}

void QuorNoteEditor::addInstrument()
{
    const auto& song = audioProcessor.getSong();
    if ((int) song.instruments.size() >= quornote::maxInstruments)
        return;
    if (! audioProcessor.performBuilt ([&] (core::Song& target) { return std::make_unique<commands::AddInstrumentCommand> (target, "--"); }))
        return;

    const int n = (int) song.instruments.size();
    audioProcessor.setActiveInstrument (n - 1);
    refreshAfterInstrumentChange();
}

void QuorNoteEditor::duplicateInstrument (int index)
{
    const auto& song = audioProcessor.getSong();
    const int count = (int) song.instruments.size();
    // A cell's instrument byte addresses 255 slots at most, so a copy needs room below that too.
    if (index < 0 || index >= count || count >= quornote::maxInstruments - 1)
        return;
    if (! audioProcessor.performBuilt ([&] (core::Song& target) { return std::make_unique<commands::DuplicateInstrumentCommand> (target, index); }))
        return;

    audioProcessor.setActiveInstrument (index + 1);
    refreshAfterInstrumentChange();
}

juce::String QuorNoteEditor::deleteInstrumentQuestion (int index, int uses) const
{
    const auto name = juce::String::fromUTF8 (audioProcessor.getSong().instruments[(size_t) index].name.c_str()).trim();
    juce::String text ("Instrument ");
    text << juce::String (index + 1).paddedLeft ('0', 2);
    if (name.isNotEmpty() && name != "--")
        text << " \"" << name << "\"";
    text << " is used by " << uses << (uses == 1 ? " note" : " notes")
         << " in your patterns.\n\nDeleting it clears those notes and renumbers the rest.";
    return text;
}

int QuorNoteEditor::countInstrumentNotes (int index) const
{
    int uses = 0;
    for (const auto& pattern : audioProcessor.getSong().patterns)
    {
        const auto cells = (size_t) std::max (0, pattern.getNumColumns());
        for (const auto& row : pattern.rows)
            for (size_t cell = 0; cell < std::min (cells, row.size()); ++cell)
                if (row[cell].instrument == index + 1)
                    ++uses;
    }
    return uses;
}

void QuorNoteEditor::confirmDeleteInstrument (int index)
{
    if (index < 0 || index >= (int) audioProcessor.getSong().instruments.size())
        return;

    const int uses = countInstrumentNotes (index);
    if (uses == 0)
    {
        deleteInstrument (index);
        return;
    }

    // The modal lives in the editor and dies with it; its answer deletes only while the slots are
    // still the ones the question counted.
    const auto count = audioProcessor.getSong().instruments.size();
    openModalAsync ("Delete instrument?", deleteInstrumentQuestion (index, uses), false, {}, "Delete", "Cancel", true,
                    [this, index, count] (const juce::String&)
                    {
                        if (audioProcessor.getSong().instruments.size() == count)
                            deleteInstrument (index);
                    });
}

void QuorNoteEditor::loadFileIntoSlot (int slot, const juce::File& file, const juce::StringArray& passedOver)
{
    // One load with the rest of the drop, so that one message names what did not load.
    audioProcessor.setActiveInstrument (slot);
    loadSoundFiles ({ { file, SampleLoadMode::replace, audioProcessor.getActiveInstrument() } }, {},
                    quornote::passedOverInDrop (quornote::SoundFileRoute::instrumentBarDrop, passedOver));
    refocusPatternEditorAsync();
}

void QuorNoteEditor::loadFileAsNewSlot (const juce::File& file, const juce::StringArray& passedOver)
{
    // A full kit is said with the rest of the drop.
    loadSoundFiles ({ { file, SampleLoadMode::append, -1 } }, {},
                    quornote::passedOverInDrop (quornote::SoundFileRoute::instrumentBarDrop, passedOver));
    refocusPatternEditorAsync();
}

bool QuorNoteEditor::instrumentSampleView (int index, const float*& frames, int& frameCount, int& channels) const
{
    const auto& instruments = audioProcessor.getSong().instruments;
    if (index < 0 || index >= (int) instruments.size() || instruments[(size_t) index].samples.empty())
        return false;
    const auto& samples = instruments[(size_t) index].samples;
    const auto& sample = samples[(size_t) juce::jlimit (0, (int) samples.size() - 1, (int) audioProcessor.getSelectedSample())];
    channels = std::max<int> (1, sample.channels);
    frames = sample.frames.data();
    frameCount = (int) (sample.frames.size() / (size_t) channels);
    return frameCount > 0;
}

//============================================================================== wiring
void QuorNoteEditor::wireInstrumentListCallbacks()
{
    auto& list = instrumentList;
    auto& bar = tabLane.bar;
    list.onSelect = [this] (int index) { selectInstrument (index, true); };
    list.onPreview = [this] (int index)
    {
        if (audioProcessor.isAutoPreviewOnClick())
            previewInstrument (index, inspector.getPreviewLoopHold() ? 2 : 1);
    };
    list.onRename = [this] (int index) { promptRenameInstrument (index); };
    list.onDuplicate = [&bar] (int index) { if (bar.onDuplicate) bar.onDuplicate (index); };
    list.onDelete = [&bar] (int index) { if (bar.onDelete) bar.onDelete (index); };
    list.onLoadSamples = [&bar] (int index) { if (bar.onLoadSample) bar.onLoadSample (index); };
    list.onLoadFolder = [this] { showLoadSampleFolderDialog(); };
    patternEditor.instrumentFromDrag = [] (const juce::var& description)
    {
        return quornote::instrumentFromDragDescription (description);
    };
    list.getSampleData = [this] (int index, const float*& frames, int& frameCount, int& channels)
    {
        return instrumentSampleView (index, frames, frameCount, channels);
    };
    list.onAddEmpty = [&bar] { if (bar.onAddEmpty) bar.onAddEmpty(); };

    dock.onAddClicked = [&list] { if (list.onAddEmpty) list.onAddEmpty(); };
    dock.onAddMenu = [&list] (juce::Point<int> screenPosition) { list.showAddMenu (screenPosition); };
}

void QuorNoteEditor::wireInstrumentBarCallbacks()
{
    patternEditor.setOnSongEdited ([this]
    {
        inspector.setUsage (countInstrumentUsage (audioProcessor.getActiveInstrument()));
    });

    auto& bar = tabLane.bar;
    bar.onSelect = [this] (int index) { selectInstrument (index, false); };
    bar.onAddEmpty = [this] { addInstrument(); };
    bar.onDelete = [this] (int index) { confirmDeleteInstrument (index); };
    bar.onRename = [this] (int index) { promptRenameInstrument (index); };
    bar.onDuplicate = [this] (int index) { duplicateInstrument (index); };
    bar.onFileDroppedOnChip = [this] (int index, juce::File file, juce::StringArray passedOver) { loadFileIntoSlot (index, file, passedOver); };
    bar.onFileDroppedNew = [this] (juce::File file, juce::StringArray passedOver) { loadFileAsNewSlot (file, passedOver); };
    bar.onLoadSample = [this] (int slot) { chooseSampleForSlot (slot); };
}

void QuorNoteEditor::wireInstrumentChanges()
{
    // The grid made the instrument current where it is kept; the panels show it.
    patternEditor.onInstrumentChanged = [this] (int) { refreshInstrumentPanels(); };
}
