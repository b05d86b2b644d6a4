// The editor's polls of the processor's state, the settings sync, the colour theme switch and
// the pattern editor's song-row offset.
#include "QuorNoteEditor.h"
#include "core/StateKeys.h"

namespace keys = core::stateKeys;

//============================================================================== polls
// Each poll runs at its own period while something moves and at the shared rest period while
// nothing does; what it finds changed or moving keeps every poll following.
void QuorNoteEditor::SensitivityPoll::timerCallback()
{
    if (editor->pushSliceSensitivity())
        wakeTick();
}

bool QuorNoteEditor::pushSliceSensitivity()
{
    // The host may automate the parameter; only a move of 0.0001 or more reaches the chrome bar.
    const float value = audioProcessor.getSliceSensitivity();
    if (lastSliceSensitivity >= 0.0f && std::abs (value - lastSliceSensitivity) < 0.0001f)
        return false;

    lastSliceSensitivity = value;
    chromeBar.setSliceSensitivity (juce::jlimit (0.0f, 1.0f, value));
    return true;
}

void QuorNoteEditor::ProgramChangePoll::timerCallback()
{
    // The program change first, so that notes played after it are written with its instrument.
    const bool followed = editor->followProgramChange();
    if (editor->drainLiveRecordEvents() || followed)
        wakeTick();
}

bool QuorNoteEditor::followProgramChange()
{
    const int index = audioProcessor.takeProgramChangeNotice();
    if (index < 0 || index >= (int) audioProcessor.getSong().instruments.size())
        return false;

    audioProcessor.setActiveInstrument (index);
    refreshInstrumentPanels();
    return true;
}

bool QuorNoteEditor::drainLiveRecordEvents()
{
    // A take lasts from the start of playback to its stop: either change closes the open one.
    const bool playing = audioProcessor.getPlaybackState().playing.load (std::memory_order_relaxed);
    const bool takeEnded = playing != recordTakePlaying;
    if (takeEnded)
    {
        recordTakePlaying = playing;
        audioProcessor.endRun();
    }

    // Copied out first: writing a note publishes the song and may run other code before the next
    // event, and the ring's entries must be freed for the audio thread in one step.
    if (audioProcessor.getNumPendingLiveRecordEvents() == 0)
        return takeEnded;

    std::vector<core::LiveRecordEvent> events;
    events.reserve (core::LiveRecordRing::capacity);
    audioProcessor.takeLiveRecordEvents ([&events] (const core::LiveRecordEvent& e) { events.push_back (e); });

    for (const auto& e : events)
        patternEditor.recordLiveNote (e.note, e.on != 0, e.velocity, e.instrument, e.row, e.slot, e.playing != 0);
    return true;
}

void QuorNoteEditor::UserZoomPoll::timerCallback()
{
    if (editor->syncSettingsFromProcessor())
        wakeTick();
}

void QuorNoteEditor::TransportPoll::timerCallback()
{
    if (editor->updateTransportReadout())
        wakeTick();
}

void QuorNoteEditor::makeTooltipWindow()
{
    tooltipWindow = std::make_unique<quornote::QuorTooltipWindow> (*this, 600);
    // A file action's failure is read on the status line's card, with the pointer often still
    // over the grid where the files were dropped: no tip of the grid goes over it.
    tooltipWindow->areaToKeepClear = [this]
    {
        return statusLine.isCovered() ? juce::Rectangle<int>() : getLocalArea (&statusLine, statusLine.getPaintedArea());
    };
}

void QuorNoteEditor::pointerMovedForTips (const juce::MouseEvent& e)
{
    if (tooltipWindow != nullptr && e.eventComponent != nullptr)
        tooltipWindow->pointerMoved (*e.eventComponent, e.getScreenPosition());
}

void QuorNoteEditor::PointerMoves::mouseExit (const juce::MouseEvent& e)
{
    // Leaving one component for another inside the editor is followed by the other's enter.
    auto& window = editor->tooltipWindow;
    if (window != nullptr && ! editor->getLocalBounds().contains (e.getEventRelativeTo (editor).getPosition()))
        window->dismiss();
}

void QuorNoteEditor::PointerMoves::mouseDown (const juce::MouseEvent&)
{
    if (editor->tooltipWindow != nullptr)
        editor->tooltipWindow->dismiss();
}

void QuorNoteEditor::PointerMoves::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    if (editor->tooltipWindow != nullptr)
        editor->tooltipWindow->dismiss();
}

void QuorNoteEditor::PreviewRelease::timerCallback()
{
    editor->stopInstrumentPreview();
}

//============================================================================== settings sync
namespace
{
/** Stores a changed value in its cache entry and notes that something moved; true when it changed. */
template <typename Value>
bool changed (int& cache, Value value, bool& moved)
{
    const int v = (int) value;
    if (v == cache)
        return false;
    cache = v;
    moved = true;
    return true;
}
} // namespace

int QuorNoteEditor::storedTheme() const
{
    // The processor's copy, read as the settings page and the palette read it: an index outside
    // the four themes is read as Bright there already.
    return audioProcessor.getTheme();
}

bool QuorNoteEditor::syncSettingsFromProcessor()
{
    auto& p = audioProcessor;
    auto& cache = settingsCache;
    bool moved = false;

    if (p.getSongIdentity() != seenSongIdentity)
    {
        moved = true;
        resetAfterSongChange();
        shownStateRestoreNote = {};
    }

    // The panels show the instrument that is current, whichever way it became so.
    if (p.getActiveInstrument() != shownInstrument)
    {
        moved = true;
        refreshInstrumentPanels();
    }

    // What a restored song was missing is told as when the song is opened from its file: once a
    // restore, and once when the editor opens after it.
    if (const auto& note = p.getStateRestoreNote(); note != shownStateRestoreNote)
    {
        shownStateRestoreNote = note;
        if (note.isNotEmpty())
        {
            moved = true;
            setStatusMessage (note);
        }
    }

    // A host's save of its project that could not carry the song is told, once.
    if (const auto& problem = p.getStateSaveProblem(); problem != shownStateSaveProblem)
    {
        shownStateSaveProblem = problem;
        if (problem.isNotEmpty())
        {
            moved = true;
            setStatusMessage (problem);
        }
    }

    if (p.getUserZoomPercent() != lastUserZoomPercent)
    {
        moved = true;
        lastUserZoomPercent = p.getUserZoomPercent();
        applyUserZoom (lastUserZoomPercent);
    }

    if (changed (cache.autoNoteOff, p.isAutoNoteOff(), moved))
    {
        if (sequenceStrip != nullptr)
            sequenceStrip->setAutoNoteOff (p.isAutoNoteOff());
        patternEditor.setAutoNoteOff (p.isAutoNoteOff());
    }

    if (changed (cache.midiNoteOff, p.isMidiNoteOff(), moved))
    {
        transportStrip.setNoteRelease (p.isMidiNoteOff());
        patternEditor.setMidiNoteOff (p.isMidiNoteOff());
    }

    // The grid's own Ctrl+Q reaches the strip and the stored setting.
    if (changed (cache.quantizeGrid, patternEditor.getRecordQuantize(), moved))
    {
        transportStrip.setRecordQuantize (patternEditor.getRecordQuantize());
        p.setQuantizeGrid (patternEditor.getRecordQuantize());
    }

    if (changed (cache.showTooltips, p.getShowTooltips(), moved))
    {
        if (p.getShowTooltips() && tooltipWindow == nullptr)
            makeTooltipWindow();
        else if (! p.getShowTooltips())
            tooltipWindow.reset();
    }

    if (changed (cache.chordFriendly, p.isChordFriendly(), moved))
        patternEditor.setChordNames (p.isChordFriendly() ? 1 : 0);

    if (changed (cache.recordPoly, p.isRecordPoly(), moved))
    {
        patternEditor.setRecordPoly (p.isRecordPoly());
        transportStrip.setRecordPoly (p.isRecordPoly());
    }

    if (changed (cache.autoPreviewOnClick, p.isAutoPreviewOnClick(), moved))
        inspector.setAutoPreview (p.isAutoPreviewOnClick());

    if (changed (cache.viewMode, p.getViewMode(), moved))
        patternEditor.setViewMode (p.getViewMode());

    if (storedTheme() != cache.theme)
    {
        moved = true;
        applyTheme (storedTheme());
    }

    if (changed (cache.sequenceLocked, p.isSequenceLocked(), moved) && sequenceStrip != nullptr)
        sequenceStrip->setSequenceLocked (p.isSequenceLocked());

    if (changed (cache.pageMode, p.getPageMode(), moved))
    {
        if (sequenceStrip != nullptr)
            sequenceStrip->setPageMode (p.getPageMode());
        patternEditor.setPageMode (juce::jlimit (0, 5, p.getPageMode()));
    }

    if (changed (cache.insertScope, p.getInsertScope(), moved))
    {
        patternEditor.setInsertScope (juce::jlimit (0, 2, p.getInsertScope()));
        if (sequenceStrip != nullptr)
            sequenceStrip->setInsertScope (p.getInsertScope());
    }

    if (changed (cache.octave, patternEditor.getOctave(), moved))
    {
        if (sequenceStrip != nullptr)
            sequenceStrip->setOctave (patternEditor.getOctave());
        keyboard.setOctave (juce::jlimit (0, 9, patternEditor.getOctave()));
    }

    const bool playing = p.getPlaybackState().playing.load (std::memory_order_relaxed);
    const bool welcomeShown = p.isWelcomeShown();
    if (playing != welcomeFlags.transportPlaying || welcomeShown != welcomeFlags.welcomeShown)
    {
        moved = true;
        if (welcomeShown && ! welcomeFlags.welcomeShown)
            welcomeFlags.cardDismissed = false;
        welcomeFlags.transportPlaying = playing;
        welcomeFlags.welcomeShown = welcomeShown;
        updateWelcomeCardVisibility();
    }

    if (changed (cache.editMode, patternEditor.isEditMode(), moved) && sequenceStrip != nullptr)
        sequenceStrip->setEditMode (patternEditor.isEditMode());

    updateUndoRedoTooltips();
    return moved;
}

//============================================================================== theme
void QuorNoteEditor::applyTheme (int themeIndex)
{
    mainLookAndFeel.setTheme (quornote::makeThemeForIndex (themeIndex));
    mainLookAndFeel.applyThemeColours();
    settingsCache.theme = themeIndex;
    applyThemeAccents();
    sendLookAndFeelChange();
}

void QuorNoteEditor::applyThemeAccents()
{
    struct Accents { juce::uint32 samples, tracker, rhythm, dock; };
    const auto accents = [] (int theme) -> Accents
    {
        switch (theme)
        {
            case 2:  return { 0xFF62C2C8, 0xFF3F93A6, 0xFF50ABB7, 0xFF356F8E };
            case 3:  return { 0xFFFFE098, 0xFFF0A040, 0xFFF8C06C, 0xFFD86038 };
            default: return { 0xFF6AA6D8, 0xFF4F86C0, 0xFF5C96CC, 0xFF3A5F9E };
        }
    } (storedTheme());

    samplesFold.card.setAccentColour (juce::Colour (accents.samples));
    trackerFold.card.setAccentColour (juce::Colour (accents.tracker));
    rhythmFold.card.setAccentColour (juce::Colour (accents.rhythm));
    dock.setAccentColour (accents.dock);
    inspector.setUsageColour (juce::Colour (accents.dock));
}

//============================================================================== song-row offset
void QuorNoteEditor::updateSongLength()
{
    if (sequenceStrip == nullptr)
        return;

    const auto& song = audioProcessor.getSong();
    const int slots = juce::jmin (sequenceStrip->getCurrentSlot(), (int) song.sequence.size());
    int rows = 0;
    for (int slot = 0; slot < slots; ++slot)
    {
        const int pattern = song.sequence[(size_t) slot];
        if (pattern >= 0 && pattern < (int) song.patterns.size())
            rows += song.patterns[(size_t) pattern].getPlayLength();
    }
    rows = juce::jmax (0, rows);

    if (rows != patternEditor.getSongRowOffset())
    {
        patternEditor.setSongRowOffset (rows);
        patternEditor.repaint();
    }
}
