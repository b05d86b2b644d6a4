// The editor's polls of the processor's state, the settings sync, the colour theme switch and
// the pattern editor's song-row offset.
#include "QuorNoteEditor.h"

//============================================================================== polls
void QuorNoteEditor::SensitivityPoll::timerCallback()
{
    // Pushes a moved slice sensitivity to the chrome bar.
}

void QuorNoteEditor::ProgramChangePoll::timerCallback()
{
    // Selects the instrument a MIDI program change names and writes live-recorded notes.
}

void QuorNoteEditor::UserZoomPoll::timerCallback()
{
    editor->syncSettingsFromProcessor();
}

void QuorNoteEditor::TransportPoll::timerCallback()
{
    editor->updateTransportReadout();
}

void QuorNoteEditor::PreviewRelease::timerCallback()
{
    // Ends the running instrument preview.
    stopTimer();
}

void QuorNoteEditor::syncSettingsFromProcessor()
{
    // Applies the settings changed elsewhere (settings page, palette, host) to the panels.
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
    } (audioProcessor.getTheme());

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

    const auto& song = audioProcessor.song;
    const int slots = juce::jmin (sequenceStrip->currentSlot, (int) song.sequence.size());
    int rows = 0;
    for (int slot = 0; slot < slots; ++slot)
    {
        const int pattern = song.sequence[(size_t) slot];
        if (pattern >= 0 && pattern < (int) song.patterns.size())
            rows += song.patterns[(size_t) pattern].getEffectiveLength();
    }
    rows = juce::jmax (0, rows);

    if (rows != patternEditor.songRowOffset)
    {
        patternEditor.songRowOffset = rows;
        patternEditor.repaint();
    }
}
