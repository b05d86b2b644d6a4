// Small edits the panels ask of the editor for one instrument slot, one lane or one cell: the
// rename prompt, a lane's re-pitch, one step cell and the effect picker for a cell or a step.
#include "QuorNoteEditor.h"
#include "ui/pattern/EffectVocabulary.h"

namespace QuorColourId = quornote::QuorColourId;

namespace
{
/** The rows a lane edit may touch: the rows that play, never past the rows stored. */
int editableRows (const core::Pattern& pattern)
{
    // With 64 rows stored, a play length of 48 gives 48 and one of 80 gives 64.
    return juce::jlimit (0, pattern.getNumRows(), pattern.getPlayLength());
}

/** A lane of a track in a pattern of the song; `cells` is null when any of them does not exist. */
struct LaneTarget
{
    const core::Pattern* cells = nullptr;
    int column = -1;
};

LaneTarget findLane (const core::Song& song, int pattern, int track, int laneInTrack)
{
    // Tested before the pattern is indexed and before the track's first column is asked for.
    if (! song.isValidPattern (pattern) || ! song.isValidTrack (track))
        return {};
    const auto& cells = song.patterns[(size_t) pattern];
    // Lanes count from zero within the track: with a first column of 3, lane 1 is column 4.
    const int column = song.getFirstColumnOfTrack (track) + laneInTrack;
    if (column < 0 || column >= cells.getNumColumns())
        return {};
    // The pointer leads into the song itself, so it has to be used before the song's patterns
    // change and must not be stored.
    return { &cells, column };
}
} // namespace

//============================================================================== instrument names
void QuorNoteEditor::promptRenameInstrument (int index)
{
    const auto& instruments = audioProcessor.getSong().instruments;
    if (index < 0 || index >= (int) instruments.size())
        return;

    // The slot number counts from one in two hexadecimal digits: index 0 shows "01" and index 9
    // shows "0A".
    const auto slot = juce::String::toHexString (index + 1).paddedLeft ('0', 2).toUpperCase();
    const auto current = juce::String::fromUTF8 (instruments[(size_t) index].name.c_str());
    openModalAsync ("Rename instrument", "New name for slot " + slot + ":", true, current, "Rename", "Cancel", false,
                    [this, index] (const juce::String& text) { renameInstrument (index, text); });
}

void QuorNoteEditor::renameInstrument (int index, const juce::String& text)
{
    // The list may have changed while the prompt was open; a name is never undone.
    const auto& instruments = audioProcessor.getSong().instruments;
    if (index < 0 || index >= (int) instruments.size())
        return;

    // Spaces around the name are dropped. An empty result is accepted and stored as an empty name.
    const auto typed = text.trim().toStdString();
    // An unchanged name makes no change to the song. The lambda borrows `typed`, so it has to run
    // before this function returns.
    if (typed != instruments[(size_t) index].name)
        audioProcessor.changeOutsideHistory ([index, &typed] (core::Song& song) { song.instruments[(size_t) index].name = typed; });
    refreshAfterInstrumentChange();
}

//============================================================================== lanes and steps
void QuorNoteEditor::setLaneNote (core::PatternId aimed, int track, int laneInTrack, int note)
{
    // Posted ahead of the checks, so the pattern editor is given the keys back even when the edit
    // is refused.
    refocusPatternEditorAsync();

    // The caller names the pattern by its id, which is turned into an index at the moment of the
    // edit; a negative result ends it.
    const int pattern = patternEditor.findAimedPattern (aimed);
    if (pattern < 0)
        return;
    const auto lane = findLane (audioProcessor.getSong(), pattern, track, laneInTrack);
    // Without editable rows the last row of the range below would be -1.
    if (lane.cells == nullptr || editableRows (*lane.cells) <= 0)
        return;

    const auto& cells = *lane.cells;
    const int column = lane.column;
    const int rows = editableRows (cells);

    // Limited before the narrowing cast, which would otherwise wrap: 300 becomes 119 and not 44.
    const auto pitch = (std::uint8_t) juce::jlimit (0, 119, note);
    commands::CellBlock block;
    bool replaced = false;
    for (int row = 0; row < rows; ++row)
    {
        // A copy, so the song stays untouched until the command runs.
        auto cell = cells.getCell (row, column);
        // Values below keyOff are treated as pitches. keyOff and whatever lies above it pass
        // through unchanged, and so do the other fields of the cell.
        if (cell.note < core::NoteColumn::keyOff)
        {
            cell.note = pitch;
            replaced = true;
        }
        // Rows without a pitch go in as well, because the block has to supply one cell for each
        // row of the range.
        block.push_back ({ cell });
    }
    // A lane without a pitch ends here, so no command is made for an edit that changes nothing.
    if (! replaced)
        return;

    // The corners are inclusive: 16 rows run from 0 to 15, in a single column.
    performCellEdit (pattern, 0, column, rows - 1, column, std::move (block), "Set lane note");
}

void QuorNoteEditor::writeStepCell (core::PatternId aimed, int track, int laneInTrack, int row, core::NoteColumn cell)
{
    refocusPatternEditorAsync();

    const int pattern = patternEditor.findAimedPattern (aimed);
    if (pattern < 0)
        return;
    const auto lane = findLane (audioProcessor.getSong(), pattern, track, laneInTrack);
    if (lane.cells == nullptr || row < 0 || row >= editableRows (*lane.cells))
        return;

    // First and last corner are the same cell, and the block is one row of one cell.
    performCellEdit (pattern, row, lane.column, row, lane.column, { { cell } }, "Step edit");
}

void QuorNoteEditor::performCellEdit (int pattern, int firstRow, int firstColumn, int lastRow, int lastColumn,
                                      commands::CellBlock cells, const juce::String& name)
{
    // The command is built inside the call, on the song the processor hands over. The cells are
    // moved into it, so the builder may run once; a second run would find an empty block.
    audioProcessor.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::RangeEditCommand> (song, pattern, firstRow, firstColumn, lastRow, lastColumn, std::move (cells), name.toStdString()); });
    patternEditor.repaint();
}

//============================================================================== effect picker
void QuorNoteEditor::openEffectPickerAsync (const PatternEditor::EffectPickerSpec& spec)
{
    // The spec is copied into the lambda, since the caller's own may be gone by the time this
    // runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this), spec]
    {
        if (safe != nullptr)
            safe->showEffectPickerNow (spec);
    });
}

void QuorNoteEditor::showEffectPickerNow (const PatternEditor::EffectPickerSpec& spec)
{
    auto& picker = dialogs.effectPickerModal().open (std::make_unique<quornote::EffectPickerModal> (
                                               spec.descriptors, spec.currentCode, spec.currentParam,
                                               findColour (QuorColourId::effectText), fonts, spec.onApply),
                                           content);
    postKeyboardFocus (picker);
}

void QuorNoteEditor::openStepEffectPicker (core::PatternId aimed, int track, int laneInTrack, int row, int code, int parameter)
{
    PatternEditor::EffectPickerSpec spec;
    spec.descriptors = buildEffectDescriptors();
    spec.currentCode = code;
    spec.currentParam = parameter;

    // The choice goes into the step's pattern even when playback has moved the view on meanwhile.
    spec.onApply = [safe = juce::Component::SafePointer<QuorNoteEditor> (this), aimed, track, laneInTrack, row] (int c, int p)
    {
        // The pattern's id is kept instead of its index, and writeStepEffect resolves it when the
        // choice is made.
        if (safe != nullptr)
            safe->writeStepEffect (aimed, track, laneInTrack, row, c, p);
    };
    openEffectPickerAsync (spec);
}

void QuorNoteEditor::writeStepEffect (core::PatternId aimed, int track, int laneInTrack, int row, int code, int parameter)
{
    const int pattern = patternEditor.findAimedPattern (aimed);
    if (pattern < 0)
        return;
    const auto lane = findLane (audioProcessor.getSong(), pattern, track, laneInTrack);
    // Reading the cell needs a stored row, so this tests against the stored rows. writeStepCell
    // then applies the narrower limit of the rows that play.
    if (lane.cells == nullptr || row < 0 || row >= lane.cells->getNumRows())
        return;

    // Read when the choice is made, not when the picker opened, so a note entered in between is
    // kept and just the effect and its parameter are replaced.
    auto cell = lane.cells->getCell (row, lane.column);
    const auto picked = readPickedEffect (code, parameter);
    cell.effect = picked.code;
    cell.param = picked.param;
    // Goes through the ordinary step edit, which repeats the lookup, performs the command and
    // posts the focus back to the pattern editor.
    writeStepCell (aimed, track, laneInTrack, row, cell);
}
