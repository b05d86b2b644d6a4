// The RHYTHM section: the EUCLID panel, the STEPS | EUCLID tabs and the step grid, the stamp
// and the rhythm edits.
#include "QuorNoteEditor.h"
#include "edits/SetRhythmDialCommand.h"
#include "core/StateKeys.h"
#include "ui/rhythm/RhythmStamp.h"
#include "ui/rhythm/RhythmTables.h"

namespace keys = core::stateKeys;

// The stored state is put into the panel before onStateEdited has a handler, so this first fill
// cannot come back as an edit and leave an undo step. Later edits arrive with the state before and
// after them, which is what performRhythmEdit needs for its command.
void QuorNoteEditor::wireRhythmPanel()
{
    rhythmPanel.setFonts (fonts);
    rhythmPanel.onStamp = [this] (const quornote::RhythmState& state) { stampRhythm (state); };
    rhythmPanel.onInteractionDone = [this] { refocusPatternEditorAsync(); };
    rhythmPanel.setState (audioProcessor.getRhythmState());
    rhythmPanel.onStateEdited = [this] (const quornote::RhythmState& before, const quornote::RhythmState& after, juce::String name)
    {
        performRhythmEdit (before, after, name);
    };
    rhythmPanel.onOpenLibrary = [this] { openRhythmLibraryAsync ({}); };
    rhythmPanel.onPickScale = [this] { pickRhythmScale(); };
    rhythmPanel.getTargetLabel = [this] { return rhythmTargetText(); };
}

void QuorNoteEditor::wireModeTabs()
{
    modeTabs.setFonts (fonts);
    modeTabs.onTabSelected = [this] (int id) { selectRhythmModeTab (id); };
    // The restore sets the toggle before its handler exists, so it never writes the setting back.
    if (audioProcessor.getRhythmMode() != 0)
        rhythmFold.setSamplerToggle (audioProcessor.getRhythmMode() != 0);
    modeTabs.setCurrentTab (audioProcessor.getRhythmMode());
    // From here the toggle is the one way the mode is stored: a tab click goes to
    // selectRhythmModeTab, which sets the toggle, and the toggle's handler writes the setting and
    // lays the editor out.
    rhythmFold.onSamplerToggle = [this] (bool on) { setRhythmModeFromToggle (on); };
}

void QuorNoteEditor::wireStepsPanel()
{
    stepsPanel.setFonts (fonts);
    // The song and the playback state go in as pointers into the processor; pattern, track,
    // instrument and slot go in as functions, so the panel asks for the current value instead of
    // keeping one from set-up. Without a sequence strip the slot reads as 0.
    stepsPanel.attach (&audioProcessor.getSong(), &audioProcessor.getPlaybackState(),
                       [this] { return patternEditor.getPatternIndex(); },
                       [this] { return patternEditor.getCursorTrack(); },
                       [this] { return audioProcessor.getActiveInstrumentNumber(); },
                       [this] { return sequenceStrip != nullptr ? sequenceStrip->getCurrentSlot() : 0; });
    stepsPanel.getCursorLane = [this] { return patternEditor.getCursorLane(); };
    // The folds are restored before onLaneFoldsChanged is set, so reading the setting back cannot
    // write it again.
    stepsPanel.restoreLaneFolds (audioProcessor.getStepCollapsed());
    stepsPanel.onLaneFoldsChanged = [this] { saveStepLaneFolds(); };

    // The pattern comes from the panel with the edit and is passed on as it is. It is not read
    // from the pattern editor here, which may have moved to another pattern by the time a picker
    // answers.
    stepsPanel.onSetCell = [this] (core::PatternId aimed, int track, int lane, int step, core::NoteColumn cell)
    {
        writeStepCell (aimed, track, lane, step, cell);
    };
    stepsPanel.onLaneNoteChanged = [this] (core::PatternId aimed, int track, int lane, int note) { setLaneNote (aimed, track, lane, note); };
    stepsPanel.onOpenEffectPicker = [this] (core::PatternId aimed, int track, int lane, int step, int code, int parameter)
    {
        openStepEffectPicker (aimed, track, lane, step, code, parameter);
    };

    stepsPanel.onOpenPicker = [this] (const juce::String& title, std::vector<quornote::QuorPickerItem> items,
                                      std::function<void (int)> onPick)
    {
        openQuorPickerAsync (title, std::move (items), std::move (onPick), quornote::QuorPicker::grid);
    };
    stepsPanel.onInteractionDone = [this] { refocusPatternEditorAsync(); };
    stepsPanel.onSelectSlot = [this] (int slot)
    {
        const int length = (int) audioProcessor.getSong().sequence.size();
        // An empty sequence has no slot to go to, and its limit of length - 1 would be -1, below
        // the lower bound of 0. With 4 slots, a request for slot 9 selects slot 3.
        if (sequenceStrip == nullptr || length == 0)
            return;
        sequenceStrip->setCurrentSlot (juce::jlimit (0, length - 1, slot), true);
        refocusPatternEditorAsync();
    };
    stepsPanel.isFollowing = [this] { return patternEditor.isFollowingPlayback(); };
    stepsPanel.onHeightChanged = [this] { resized(); };

    stepsPanel.onOpenLensLegend = [this] (int lens)
    {
        // The legend is opened from a later message, after the panel's own handler has returned.
        // The editor may be closed in between, hence the SafePointer.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this), lens]
        {
            if (safe == nullptr)
                return;
            auto& legend = safe->dialogs.lensLegendModal().open (std::make_unique<quornote::LensLegendModal> (lens, safe->fonts), safe->content);
            legend.grabKeyboardFocus();
        });
    };
}

//============================================================================== mode
void QuorNoteEditor::selectRhythmModeTab (int id)
{
    // The mode is not stored here: setting the toggle leads to setRhythmModeFromToggle, which does
    // that. A folded section is then opened, so that the chosen tab can be seen.
    rhythmFold.setSamplerToggle (id != 0);
    if (rhythmFold.isFolded())
        rhythmFold.requestFold (false, true);
    refocusPatternEditorAsync();
}

// Stores the mode as 0 or 1 and moves the tab to match, so tab and toggle agree whichever of them
// was used. The layout depends on the mode and is worked out again last, when both are set.
void QuorNoteEditor::setRhythmModeFromToggle (bool on)
{
    audioProcessor.setRhythmMode (on ? 1 : 0);
    modeTabs.setCurrentTab (on ? 1 : 0);
    resized();
}

//============================================================================== rhythm state and stamp
juce::String QuorNoteEditor::rhythmTargetText() const
{
    const auto& song = audioProcessor.getSong();
    // Tracks count from 0 in the song and from 1 in the text: cursor track 2 reads "-> track 3".
    // For a track the song does not have, the text ends there, because the header below is read by
    // index.
    const int track = patternEditor.getCursorTrack();
    juce::String text = "-> track " + juce::String (track + 1);
    if (! song.isValidTrack (track))
        return text;

    const auto& header = song.tracks[(size_t) track];
    const auto name = juce::String::fromUTF8 (header.name.c_str());
    if (name.isNotEmpty())
        text << " " << name;

    // A lane must both exist and be visible to be named, and a track with a single lane gets no
    // lane text. With 4 note columns, 2 of them visible, a cursor lane of 3 is held to 1 and reads
    // "lane 2".
    const int lanes = juce::jmin ((int) header.noteColumns, (int) header.visibleColumns);
    if (lanes > 1)
        text << " lane " << (juce::jlimit (0, lanes - 1, patternEditor.getCursorLane()) + 1);
    return text;
}

// Makes one undoable command from the two whole states, so undo puts back every field, not just
// the one that was turned. It leaves the panel as it is: a caller that did not start from the
// panel sets the panel's state afterwards, and undo and redo do so in refreshAfterUndoRedo.
void QuorNoteEditor::performRhythmEdit (const quornote::RhythmState& before, const quornote::RhythmState& after,
                                        const juce::String& name)
{
    // The applier holds the processor, which owns the history: an undo after the editor was
    // closed and opened again still reaches a live object.
    auto* owner = &audioProcessor;
    audioProcessor.perform (std::make_unique<quornote::SetRhythmDialCommand> (
        [owner] (const quornote::RhythmState& state) { owner->setRhythmState (state); },
        before, after, name.toStdString()));
}

// The stamp is planned first, from the cursor, the active instrument and the rhythm, and written
// after that as a single range edit of one column. One undo therefore takes back the whole fill.
void QuorNoteEditor::stampRhythm (const quornote::RhythmState& state)
{
    quornote::RhythmStampTarget target;
    target.pattern = patternEditor.getPatternIndex();
    target.cursorRow = patternEditor.getCursorRow();
    target.cursorTrack = patternEditor.getCursorTrack();
    target.cursorLane = patternEditor.getCursorLane();
    target.instrumentNumber = audioProcessor.getActiveInstrumentNumber();

    auto plan = quornote::planRhythmStamp (audioProcessor.getSong(), target, state);
    // A plan that is not valid writes nothing, adds no undo step and leaves the status text alone;
    // the focus still goes back to the grid.
    if (plan.valid)
    {
        // The cells are moved into the command, so plan.cells must not be read after this. The
        // report is a separate member and is still there for the status text.
        audioProcessor.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::RangeEditCommand> (song, plan.pattern, plan.firstRow, plan.column, plan.lastRow, plan.column,
            std::move (plan.cells), "Rhythm fill"); });
        patternEditor.repaint();
        rhythmPanel.setStatusText (plan.report);
    }
    refocusPatternEditorAsync();
}

//============================================================================== steps panel
void QuorNoteEditor::saveStepLaneFolds()
{
    // Folded tracks 0 and 3 are stored as "0,3", and no folds as an empty string. wireStepsPanel
    // hands the same setting back to restoreLaneFolds.
    juce::StringArray indices;
    for (int track : stepsPanel.foldedTracks)
        indices.add (juce::String (track));
    audioProcessor.setStepCollapsed (indices.joinIntoString (","));
}

//============================================================================== library and scale pickers
void QuorNoteEditor::openRhythmLibraryAsync (const juce::String& initialGroup)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this), initialGroup]
    {
        if (safe != nullptr)
            safe->showRhythmLibraryNow (initialGroup);
    });
}

void QuorNoteEditor::showRhythmLibraryNow (const juce::String& initialGroup)
{
    auto picker = std::make_unique<quornote::RhythmLibraryPicker> (
        findColour (quornote::QuorColourId::accent), fonts, audioProcessor.getRhythmState(),
        initialGroup.isEmpty() ? juce::String ("Rhythms (shape)") : initialGroup,
        [safe = juce::Component::SafePointer<QuorNoteEditor> (this)] (bool isGroove, int tableIndex)
        {
            if (safe != nullptr)
                safe->applyRhythmLibraryPick (isGroove, tableIndex);
        });
    auto& opened = dialogs.rhythmLibraryPicker().open (std::move (picker), content);
    // The focus is taken in a later message, once the picker has been opened. It can be closed
    // again before that message runs, so it is held by a SafePointer of its own.
    juce::MessageManager::callAsync ([shown = juce::Component::SafePointer<quornote::RhythmLibraryPicker> (&opened)]
    {
        if (shown != nullptr)
            shown->grabKeyboardFocus();
    });
}

void QuorNoteEditor::applyRhythmLibraryPick (bool isGroove, int tableIndex)
{
    // The index belongs to one of two tables, so it is checked against the length of the table it
    // came from before that table is read.
    int count = 0;
    if (isGroove)
        quornote::getGroovePresets (&count);
    else
        quornote::getEuclidPresets (&count);
    if (tableIndex < 0 || tableIndex >= count)
        return;

    // The pick starts from the stored state: a wheel burst still waiting goes first.
    rhythmPanel.flushWheelEdit();
    const auto before = audioProcessor.getRhythmState();
    auto after = before;
    juce::String name;
    if (isGroove)
    {
        const auto& groove = quornote::getGroovePresets (nullptr)[tableIndex];
        // A groove replaces the whole state, its scale included. A shape, below, changes hits,
        // steps and rotation and keeps the rest of what was stored.
        after = groove.state;
        name = juce::String ("Groove: ") + groove.name;
    }
    else
    {
        const auto& shape = quornote::getEuclidPresets (nullptr)[tableIndex];
        after.hits = shape.hits;
        after.steps = shape.steps;
        after.rotation = shape.rotation;
        name = juce::String ("Rhythm: ") + shape.name;
    }
    // Cleaned up before the comparison, so that a pick which comes out equal to the stored state
    // leaves no undo step.
    after.sanitise();
    if (after != before)
        performRhythmEdit (before, after, name);
    // Read back from the processor even when nothing was written, so the panel shows what is
    // stored.
    rhythmPanel.setState (audioProcessor.getRhythmState());
}

void QuorNoteEditor::pickRhythmScale()
{
    // Each item's id is its index in the scale table, and the picker's answer goes to
    // applyRhythmScale as that index. The stored scale is the one marked.
    const int stored = audioProcessor.getRhythmState().scale;
    std::vector<quornote::QuorPickerItem> items;
    const auto& scales = quornote::getScaleDefinitions();
    for (int i = 0; i < (int) scales.size(); ++i)
        items.push_back ({ i, scales[(size_t) i].name, scales[(size_t) i].group, i == stored });

    // The picker lives in the editor's own slot, so its callback cannot outlive the editor.
    openQuorPickerAsync ("Pick a scale", std::move (items), [this] (int scale) { applyRhythmScale (scale); },
                         quornote::QuorPicker::list);
}

void QuorNoteEditor::applyRhythmScale (int scale)
{
    if (scale < 0 || scale >= (int) quornote::getScaleDefinitions().size())
        return;

    // A wheel edit still waiting is written as its own step first. Otherwise the state read next
    // would lack it, and the scale's command would be built on an older state.
    rhythmPanel.flushWheelEdit();
    const auto before = audioProcessor.getRhythmState();
    auto after = before;
    after.scale = scale;
    after.sanitise();
    if (after != before)
        performRhythmEdit (before, after, "Rhythm: scale");
    rhythmPanel.setState (audioProcessor.getRhythmState());
}
