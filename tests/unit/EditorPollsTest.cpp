// The editor's polls and settings sync, the instrument preview, and the global keys and zoom wheel.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "PaletteCatalogueInternals.h"
#include "ProcessorInternals.h"
#include "SequenceStripInternals.h"
#include "InstrumentSongs.h"
#include "GuiEvents.h"
#include "core/StateKeys.h"

#include <cmath>

#include <gtest/gtest.h>

namespace editor_polls_test
{
namespace keys = core::stateKeys;
using testing_support::EditorHarness;

namespace
{
// Checks what the editor does on its timers and for input that concerns the whole window: settings
// copied into panels, the instrument preview, global keys and zoom, slicing and tooltips. Most
// tests open an EditorHarness, change the processor or a panel, then call the poll, callback or
// handler by hand instead of waiting for a clock. Results are read from panel fields, stored
// settings, or events drained from the preview ring. What the editor must find at opening is set
// on the processor before open(). The OnDesktop suites show a real window, which focus and pointer
// tests need.
juce::KeyPress key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar text = 0)
{
    return juce::KeyPress (code, mods, text);
}
} // namespace

//============================================================================== polls
TEST (EditorPolls, TimersRunAtTheirPeriods)
{
    EditorHarness h;
    auto& e = h.open();
    EXPECT_EQ (inside (e).sensitivityPoll.getTimerInterval(), 16);
    EXPECT_EQ (inside (e).programChangePoll.getTimerInterval(), 33);
    EXPECT_EQ (inside (e).userZoomPoll.getTimerInterval(), 33);
    EXPECT_EQ (inside (e).transportPoll.getTimerInterval(), 33);
    // The preview's release timer is not a poll: it runs only while a timed preview sounds, so a
    // freshly opened editor has it stopped.
    EXPECT_FALSE (inside (e).previewRelease.isTimerRunning());
}

TEST (EditorPolls, AnIdleEditorPushesNothingAfterTheFirstTick)
{
    EditorHarness h;
    auto& e = h.open();
    // This first tick fills the editor's caches. Later ticks compare the processor with those
    // caches and not with the panels, which is what the rest of the test relies on.
    inside (e).pushSliceSensitivity();
    inside (e).syncSettingsFromProcessor();
    EXPECT_FLOAT_EQ (inside (e).lastSliceSensitivity, 0.5f);
    const auto* tooltips = inside (e).tooltipWindow.get();
    // The whole settings tree is kept as text, so a write-back of any property shows up in the
    // comparison at the end.
    const auto settings = h.settings().toXmlString();

    // Change what the panels show behind the polls' back: idle ticks must not set it again.
    inside (e).chromeBar.sliceSensitivity = 0.9f;
    // Flipping the present value makes a real change whatever the default is.
    inside (e).patternEditor.setAutoNoteOff (! inside (e).patternEditor.isAutoNoteOff());
    inside (e).patternEditor.setMidiNoteOff (! inside (e).patternEditor.isMidiNoteOff());
    inside (e).transportStrip.recordPoly = ! inside (e).transportStrip.recordPoly;
    inside (e).transportStrip.noteReleaseEnd = ! inside (e).transportStrip.noteReleaseEnd;
    inside (e).sequenceStrip->setPageMode (5);
    inside (e).sequenceStrip->setOctave (0);
    inside (e).keyboard.octave = 7;
    inside (e).inspector.autoPreview = false;
    inside (inside (e).patternEditor).followPlayback = false;
    // The theme is set on the look and feel alone. The stored theme stays as it was, so a sync
    // that reapplied it on each tick would undo this.
    inside (e).mainLookAndFeel.setTheme (quornote::makePhosphorTheme());

    for (int tick = 0; tick < 3; ++tick)
    {
        inside (e).pushSliceSensitivity();
        inside (e).syncSettingsFromProcessor();
    }

    EXPECT_FLOAT_EQ (inside (e).chromeBar.sliceSensitivity, 0.9f);
    EXPECT_EQ (inside (*inside (e).sequenceStrip).pageMode, 5);
    EXPECT_EQ (inside (*inside (e).sequenceStrip).octave, 0);
    EXPECT_EQ (inside (e).keyboard.octave, 7);
    EXPECT_FALSE (inside (e).inspector.autoPreview);
    EXPECT_FALSE (inside (e).patternEditor.isFollowingPlayback());
    EXPECT_EQ (inside (e).mainLookAndFeel.getTheme().colours, quornote::makePhosphorTheme().colours);
    // The same pointer means the tooltip window was left alone, not destroyed and made again.
    EXPECT_EQ (inside (e).tooltipWindow.get(), tooltips);
    EXPECT_EQ (h.settings().toXmlString(), settings);
}

TEST (EditorPolls, AMovedSensitivityReachesTheChromeBar)
{
    EditorHarness h;
    auto& e = h.open();
    inside (e).pushSliceSensitivity();
    // A change of 0.00005 is too small to be pushed. The float comparison below allows only about
    // 0.0000002 at this size, so it would notice if the new value had reached the bar.
    h.processor.setSliceSensitivity (0.50005f);
    inside (e).pushSliceSensitivity();
    EXPECT_FLOAT_EQ (inside (e).chromeBar.sliceSensitivity, 0.5f);
    h.processor.setSliceSensitivity (0.75f);
    inside (e).pushSliceSensitivity();
    EXPECT_FLOAT_EQ (inside (e).chromeBar.sliceSensitivity, 0.75f);
}

TEST (EditorPolls, ThemeFromTheSettingsAppliesWithinOneTick)
{
    // stored is the number put in the settings and read is what the editor's cache makes of it.
    // The last case stores 7 and is read as 3, so a number above the known themes ends at the
    // highest one. The four colours are the accents expected on the panels, and dock is also the
    // inspector's usage colour.
    struct Case { int stored, read; quornote::ColourTheme theme; juce::uint32 samples, tracker, rhythm, dock; };
    const Case cases[] = {
        { 2, 2, quornote::makePetrolTheme(), 0xFF62C2C8, 0xFF3F93A6, 0xFF50ABB7, 0xFF356F8E },
        { 3, 3, quornote::makePhosphorTheme(), 0xFFFFE098, 0xFFF0A040, 0xFFF8C06C, 0xFFD86038 },
        { 0, 0, quornote::makeClassicTheme(), 0xFF6AA6D8, 0xFF4F86C0, 0xFF5C96CC, 0xFF3A5F9E },
        { 7, 3, quornote::makePhosphorTheme(), 0xFFFFE098, 0xFFF0A040, 0xFFF8C06C, 0xFFD86038 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EditorHarness h;
        auto& e = h.open();
        // The first sync settles the cache, so the next one has to notice the new number as a
        // change.
        inside (e).syncSettingsFromProcessor();
        // Written into the tree directly, as a change that did not come from the editor's own
        // controls. The null undo manager keeps it out of any undo history.
        h.settings().setProperty (keys::theme, c.stored, nullptr);
        inside (e).syncSettingsFromProcessor();

        EXPECT_EQ (inside (e).settingsCache.theme, c.read);
        EXPECT_EQ (inside (e).mainLookAndFeel.getTheme().colours, c.theme.colours);
        EXPECT_EQ (inside (e).samplesFold.card.getAccentColour(), juce::Colour (c.samples));
        EXPECT_EQ (inside (e).trackerFold.card.getAccentColour(), juce::Colour (c.tracker));
        EXPECT_EQ (inside (e).rhythmFold.card.getAccentColour(), juce::Colour (c.rhythm));
        EXPECT_EQ (inside (e).dock.accentColour, c.dock);
        EXPECT_EQ (inside (e).inspector.usageColour, juce::Colour (c.dock));
    }
}

// The window exists only while tooltips are on. Turning them on again makes a new one, but storing
// the same value once more must keep the existing window, which the pointer comparison shows.
TEST (EditorPolls, TooltipsOffDestroyTheWindowAndOnMakesOne)
{
    EditorHarness h;
    auto& e = h.open();
    inside (e).syncSettingsFromProcessor();
    ASSERT_NE (inside (e).tooltipWindow, nullptr);

    h.processor.setShowTooltips (false);
    inside (e).syncSettingsFromProcessor();
    EXPECT_EQ (inside (e).tooltipWindow, nullptr);

    h.processor.setShowTooltips (true);
    inside (e).syncSettingsFromProcessor();
    const auto* window = inside (e).tooltipWindow.get();
    ASSERT_NE (window, nullptr);
    h.processor.setShowTooltips (true);
    inside (e).syncSettingsFromProcessor();
    EXPECT_EQ (inside (e).tooltipWindow.get(), window);
}

TEST (EditorPolls, ViewModeFromTheSettingsReachesTheGridAndIsNotWrittenBack)
{
    EditorHarness h;
    auto& e = h.open();
    inside (e).syncSettingsFromProcessor();
    h.processor.setViewMode (2);
    // Taken after the mode is stored, so it already holds mode 2. Any difference after the sync
    // would be the editor writing back.
    const auto settings = h.settings().toXmlString();
    inside (e).syncSettingsFromProcessor();
    // Mode 2 is the locked view: the grid neither follows playback nor shows the cinema view.
    EXPECT_FALSE (inside (e).patternEditor.isFollowingPlayback());
    EXPECT_FALSE (inside (inside (e).patternEditor).cinemaMode);
    EXPECT_EQ (h.settings().toXmlString(), settings);
}

TEST (EditorPolls, ViewChoicesStayWhileBothPollsRun)
{
    EditorHarness h;
    auto& e = h.open();
    quornote::CatalogueBuilder b;
    // The commands are collected in a local builder, so the test can run the very actions
    // registered for the palette without opening it.
    PaletteCatalogueInternals::of (e).registerPatternViewTrackBookmarkCommands (b);
    const auto choose = [&b] (int mode)
    {
        // The titles stand in the order of the mode numbers: 0 is Cinema, 1 Classic and 2 Locked.
        const char* const titles[] = { "Pattern view: Cinema", "Pattern view: Classic", "Pattern view: Locked" };
        for (const auto& entry : b.entries)
            if (entry.title == titles[mode])
                entry.action();
    };

    // The transport poll runs first after some choices, the settings sync after others, as the
    // two 33 ms timers happen to fall.
    int kept = 0;
    for (int i = 0; i < 50; ++i)
    {
        // The modes go round as 0, 1, 2, 0 and so on, so each choice after the first differs from
        // the one before it, and a poll that brought back the old mode would be caught.
        const int mode = i % 3;
        choose (mode);
        // Even turns run transport, settings, transport, settings; odd turns start with the
        // settings sync. Two rounds are needed because a stale value could be taken up in one tick
        // and pushed back in the next.
        if (i % 2 == 0)
            inside (e).transportPoll.timerCallback();
        inside (e).userZoomPoll.timerCallback();
        inside (e).transportPoll.timerCallback();
        inside (e).userZoomPoll.timerCallback();
        // Grid and processor must both hold the choice. If only one did, the next tick could carry
        // the old mode across to the other.
        if (inside (e).patternEditor.getViewMode() == mode && h.processor.getViewMode() == mode)
            ++kept;
        else
            ADD_FAILURE() << "choice " << i << " (mode " << mode << ") became " << h.processor.getViewMode();
    }
    EXPECT_EQ (kept, 50);
}

TEST (EditorPollsOnDesktop, CtrlFInTheGridIsStoredAtOnceAndStays)
{
    EditorHarness h;
    h.processor.setViewMode (1);
    auto& e = h.open();
    h.showOnDesktop();
    // Carries the stored mode 1 to the grid, so that Ctrl+F starts from a known view.
    inside (e).userZoomPoll.timerCallback();
    ASSERT_EQ (inside (e).patternEditor.getViewMode(), 1);

    inside (e).patternEditor.grabKeyboardFocus();
    ASSERT_TRUE (h.pressKey (key ('F', juce::ModifierKeys::ctrlModifier)));
    // Read before the test runs either poll again: the key itself has to store the mode. Otherwise
    // the next sync could put the old mode 1 back into the grid.
    EXPECT_EQ (h.processor.getViewMode(), 2);
    inside (e).transportPoll.timerCallback();
    inside (e).userZoomPoll.timerCallback();
    EXPECT_EQ (inside (e).patternEditor.getViewMode(), 2);
    EXPECT_EQ (h.processor.getViewMode(), 2);
}

TEST (EditorPolls, GridQuantizeReachesTheStripAndTheSetting)
{
    EditorHarness h;
    auto& e = h.open();
    inside (e).syncSettingsFromProcessor();
    // Here the value travels the other way: the grid is changed, and one sync takes it to both the
    // transport strip and the processor.
    inside (e).patternEditor.setRecordQuantize (4);
    inside (e).syncSettingsFromProcessor();
    EXPECT_EQ (inside (e).transportStrip.recordQuantize, 4);
    EXPECT_EQ (h.processor.getQuantizeGrid(), 4);
}

TEST (EditorPolls, WelcomeShownTurnedOnClearsTheDismissal)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open();
    // Dismissing the card is remembered apart from the setting. Only the setting's change from off
    // to on, seen by the sync below, clears it.
    inside (e).welcomeFlags.cardDismissed = true;
    inside (e).syncSettingsFromProcessor();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());

    h.processor.setWelcomeShown (true);
    inside (e).syncSettingsFromProcessor();
    EXPECT_FALSE (inside (e).welcomeFlags.cardDismissed);
    EXPECT_TRUE (inside (e).welcomeCard.isVisible());

    // The setting is still on and the dismissal cleared, so the playing transport alone hides the
    // card.
    h.processor.getPlaybackState().playing = true;
    inside (e).syncSettingsFromProcessor();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());
}

TEST (EditorPolls, SongRowOffsetCountsTheRowsBeforeTheCurrentSlot)
{
    EditorHarness h;
    auto song = makeDefaultSong();
    song.patterns.clear();
    song.sequence.clear();
    song.sequence.push_back (song.addPattern (64));
    song.sequence.push_back (song.addPattern (32));
    song.sequence.push_back (song.addPattern (16));
    h.processor.setSong (std::move (song), false);
    auto& e = h.open();

    inside (e).sequenceStrip->setCurrentSlot (2, false);
    inside (e).updateSongLength();
    // Slot 2 is preceded by patterns of 64 and 32 rows, which gives 96. The current slot's own 16
    // rows do not count.
    EXPECT_EQ (inside (e).patternEditor.getSongRowOffset(), 96);

    inside (e).sequenceStrip->setCurrentSlot (0, false);
    inside (e).updateSongLength();
    EXPECT_EQ (inside (e).patternEditor.getSongRowOffset(), 0);
}

//============================================================================== instrument preview
TEST (EditorPreview, PlaysTheCOfTheOctaveWithinTheMidiRange)
{
    struct Case { int octave; int note; };
    // The note is 12 * (octave + 1): octave 4 gives 60 and octave -1 gives 0. Octave 10 would give
    // 132 and is held at 127, the highest MIDI note.
    for (const auto& c : { Case { 4, 60 }, Case { 10, 127 }, Case { -1, 0 } })
    {
        EditorHarness h;
        h.processor.setSong (testsongs::defaultSongWithInstruments (1), false);
        auto& e = h.open();
        inside (e).patternEditor.setOctave (c.octave);
        // With 1 as the second argument the preview has no timed end, so the release timer must
        // stay stopped.
        inside (e).previewInstrument (0, 1);
        EXPECT_EQ (inside (e).previewNote, c.note) << c.octave;
        EXPECT_TRUE (inside (e).inspector.previewPlaying);
        EXPECT_FALSE (inside (e).previewRelease.isTimerRunning());
    }
}

TEST (EditorPreview, ATimedPreviewEndsAfterTwoAndAHalfSeconds)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (1), false);
    auto& e = h.open();
    // With 0 as the second argument the preview ends by itself, which is what arms the release
    // timer.
    inside (e).previewInstrument (0, 0);
    ASSERT_TRUE (inside (e).previewRelease.isTimerRunning());
    EXPECT_EQ (inside (e).previewRelease.getTimerInterval(), 2500);

    // Called by hand so the test need not wait. The callback must also stop its own timer, or it
    // would come back every 2.5 seconds.
    inside (e).previewRelease.timerCallback();
    EXPECT_EQ (inside (e).previewNote, -1);
    EXPECT_FALSE (inside (e).previewRelease.isTimerRunning());
    EXPECT_FALSE (inside (e).inspector.previewPlaying);
}

TEST (EditorPreview, TheOldNoteEndsBeforeTheNewOneStarts)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (2), false);
    auto& e = h.open();
    // The notes in the order the audio thread is handed them.
    const auto queued = [&h]
    {
        juce::StringArray log;
        liveInside (h.processor).previewRing.popAll ([&log] (const core::PreviewEvent& event)
        {
            log.add ((event.on ? "on " : "off ") + juce::String (event.note));
        });
        return log;
    };
    // Empties the ring, so that events queued while the editor opened do not appear in the first
    // list.
    queued();

    inside (e).previewInstrument (0, 2);
    inside (e).patternEditor.setOctave (5);
    inside (e).previewInstrument (1, 2);
    // Octave 4 gives note 60 and octave 5 gives 72. The off for 60 must stand before the on for
    // 72, because the ring is read in order.
    EXPECT_EQ (queued(), juce::StringArray ({ "on 60", "off 60", "on 72" }));

    inside (e).previewInstrument (5, 2);     // no such instrument: the preview goes on
    EXPECT_TRUE (queued().isEmpty());
    EXPECT_EQ (inside (e).previewNote, 72);

    // A negative index is refused like one past the end: note 72 stays the previewed note.
    inside (e).previewInstrument (-1, 2);
    EXPECT_EQ (inside (e).previewNote, 72);
}

TEST (EditorPreview, AnInstrumentWithoutSoundStopsThePreview)
{
    EditorHarness h;
    auto song = testsongs::defaultSongWithInstruments (1);
    // An instrument with no samples. Unlike an index outside the list, it is a valid choice, so
    // previewing it ends the running preview instead of leaving it alone.
    song.instruments.push_back ({});
    h.processor.setSong (std::move (song), false);
    auto& e = h.open();
    inside (e).previewInstrument (0, 1);
    ASSERT_EQ (inside (e).previewNote, 60);
    inside (e).previewInstrument (1, 1);
    EXPECT_EQ (inside (e).previewNote, -1);
    EXPECT_FALSE (inside (e).inspector.previewPlaying);
}

TEST (EditorPreview, AKeyOfThePreviewedNoteOnTheKeyboardSoundsBesideThePreview)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (1, 44100), false);
    auto& e = h.open();
    h.processor.publishSong();
    h.processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    // Preview events turn into voices only when a block is processed, so each action below is
    // followed by one render.
    const auto render = [&]
    {
        juce::MidiBuffer midi;
        h.processor.processBlock (buffer, midi);
    };
    // Looks through the renderer's voices afresh on each call. The pointers refer to its own
    // storage, and the next block may change what they point at.
    const auto voicesOfNote60 = [&]
    {
        std::vector<const engine::Voice*> found;
        for (const auto& v : liveInside (h.processor).render.voices)
            if (v.active != 0 && v.note == 60)
                found.push_back (&v);
        return found;
    };

    inside (e).instrumentList.onPreview (0);   // a click in the list, auto-preview on
    ASSERT_EQ (inside (e).previewNote, 60);
    render();

    auto& keyboard = inside (e).keyboard;
    // The keys' rectangles depend on the size, so it is set before the position of a key is read.
    keyboard.setSize (760, 150);
    // On this keyboard octave 4 begins at note 48, so semitone 12 is note 60, the same note the
    // preview plays at the grid's octave 4.
    keyboard.setOctave (4);
    const auto& q = keyboard.keys[7];   // "Q", semitone 12: note 60
    const juce::Point<int> at ((int) (q.x + q.width / 2), (int) (q.y + q.height - 8));
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    keyboard.mouseDown (testing_support::mouseAt (keyboard, at, left));
    render();
    auto voices = voicesOfNote60();
    ASSERT_EQ (voices.size(), 2u) << "the key sounds beside the preview";
    // Neither voice is in its release: pressing the key did not cut off the preview's voice to
    // make room for its own.
    EXPECT_EQ (voices[0]->releasing + voices[1]->releasing, 0);

    keyboard.mouseUp (testing_support::mouseAt (keyboard, at, left));
    render();
    // The released voice may still be fading and so still be active. Counting the voices not in
    // release, rather than all of them, leaves just the preview's.
    int held = 0;
    for (const auto* v : voicesOfNote60())
        held += v->releasing == 0 ? 1 : 0;
    EXPECT_EQ (held, 1) << "the key's release leaves the preview sounding";
    EXPECT_EQ (inside (e).previewNote, 60);
    EXPECT_TRUE (keyboard.litNotes[60]) << "the preview still lights its key";

    inside (e).stopInstrumentPreview();
    render();
    // Voices that have already ended are not in the list, so this holds whether the preview's
    // voice is still fading or gone.
    for (const auto* v : voicesOfNote60())
        EXPECT_NE (v->releasing, 0);
    EXPECT_FALSE (keyboard.litNotes[60]);
    h.pump();
}

TEST (EditorPreview, ClosingTheEditorDuringASequencePreviewSendsItsNoteOffs)
{
    EditorHarness h;
    // At 48000 samples a second the take's note-off, placed at 4 * 48000, is four seconds after
    // its note-on. The note is therefore still sounding when the editor is closed.
    h.processor.prepareToPlay (48000.0, 480);
    h.processor.setCaptureEnabled (true);
    auto& e = h.open();
    const auto queued = [&h]
    {
        juce::StringArray notes;
        liveInside (h.processor).previewRing.popAll ([&notes] (const core::PreviewEvent& event)
        {
            notes.add ((event.on ? "on " : "off ") + juce::String (event.note));
        });
        return notes;
    };
    queued();

    // A captured take auditioned from the flyout: the editor follows its progress and its end.
    inside (e).captureTakeEvents = { { 0, 64, 1.0f, 0, true }, { 4 * 48000, 64, 0.0f, -1, false } };
    inside (e).listCaptureTakes (2);
    inside (e).previewCaptureTake (0, -1);
    ASSERT_TRUE (inside (e).sequencePreview.isRunning());
    EXPECT_EQ (queued(), juce::StringArray ({ "on 64" }));

    h.close();
    // The off has to come from the closing itself. Without it the note would go on sounding in the
    // processor, which outlives the editor.
    EXPECT_EQ (queued(), juce::StringArray ({ "off 64" }));
}

//============================================================================== global keys and wheel
TEST (EditorKeysOnDesktop, AFocusedTextFieldKeepsEveryKey)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    juce::TextEditor field;
    inside (e).content.addAndMakeVisible (field);
    field.setBounds (10, 10, 100, 20);
    field.grabKeyboardFocus();
    // Everything below depends on the field really holding the focus, which needs the window shown
    // above.
    ASSERT_EQ (EditorHarness::focused(), &field);

    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier), ctrl (juce::ModifierKeys::ctrlModifier);
    // The keys the field leaves reach the editor, which acts on none of them and uses them up, so
    // that neither the window nor a host acts on them either.
    const auto steps = inside (e).audioProcessor.getNumUndoEntries();
    for (const auto& k : { key (juce::KeyPress::deleteKey), key (juce::KeyPress::backspaceKey), key ('P', ctrl),
                           key ('1', alt), key (juce::KeyPress::upKey, alt) })
        EXPECT_TRUE (e.keyPressed (k));
    // The keys were reported as used, so the effects are checked one by one: no palette opened, no
    // undo step was added and the focus did not move.
    EXPECT_EQ (e.dialogHost().commandPalette().get(), nullptr);
    EXPECT_EQ (inside (e).audioProcessor.getNumUndoEntries(), steps);
    EXPECT_EQ (EditorHarness::focused(), &field);
    inside (e).content.removeChildComponent (&field);
}

TEST (EditorKeys, FavouritesRunByPositionWhenAvailable)
{
    EditorHarness h;
    // Positions follow the order of this list: Alt+1 stands for song.new, Alt+2 for edit.undo and
    // Alt+3 for view.zoom_in. They are stored before the editor opens.
    for (const auto* id : { "song.new", "edit.undo", "view.zoom_in" })
        h.processor.togglePaletteFavourite (id);
    auto& e = h.open();
    juce::StringArray ran;
    bool available = true;
    // The two commands stand in another order than the favourites, so a key must find its command
    // by id and not by its place in this list. The third member tells whether a command can run
    // now; left empty, as for undo, it does not hold the command back.
    inside (e).runnableCommands = { { "view.zoom_in", [&] { ran.add ("zoom"); }, [&] { return available; } },
                           { "edit.undo", [&] { ran.add ("undo"); }, {} } };
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    EXPECT_TRUE (e.keyPressed (key ('2', alt)));
    EXPECT_TRUE (e.keyPressed (key ('3', alt)));
    available = false;
    // An unavailable command does not run, yet the key still counts as used.
    EXPECT_TRUE (e.keyPressed (key ('3', alt)));
    EXPECT_TRUE (e.keyPressed (key ('1', alt)));     // no runnable command of that id
    EXPECT_TRUE (e.keyPressed (key ('9', alt)));     // only three favourites
    // Just the first two presses ran anything: Alt+2, then Alt+3 while zoom was available.
    EXPECT_EQ (ran, juce::StringArray ({ "undo", "zoom" }));
}

TEST (EditorKeys, AltUpAndDownStepThroughTheInstrumentsWithoutWrapping)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (3), false);
    auto& e = h.open();
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    // Instrument 0 is already the first, so the key is used up but the selection stays and does
    // not jump to the last one.
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::upKey, alt)));
    EXPECT_EQ (h.processor.getActiveInstrument(), 0);
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::downKey, alt)));
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::downKey, alt)));
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::downKey, alt)));
    // Three steps down from 0 among three instruments go 1, 2 and then stay at 2.
    EXPECT_EQ (h.processor.getActiveInstrument(), 2);
    // The grid counts instruments from 1, so the processor's index 2 is 3 there.
    EXPECT_EQ (inside (e).patternEditor.getCurrentInstrument(), 3);
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::leftKey, alt)));

    h.processor.setSong (testsongs::defaultSongWithInstruments (0), false);
    // With no instruments there is nothing to step through, and the key is handed back unused.
    EXPECT_FALSE (e.keyPressed (key (juce::KeyPress::upKey, alt)));
}

TEST (EditorKeysOnDesktop, DeleteGoesToTheGridUnlessCtrlOrShiftIsHeld)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    // Puts the focus on a panel other than the grid, so a move of the focus to the grid can be
    // seen.
    inside (e).chromeBar.setWantsKeyboardFocus (true);
    inside (e).chromeBar.grabKeyboardFocus();

    EXPECT_FALSE (e.keyPressed (key (juce::KeyPress::deleteKey, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))));
    EXPECT_FALSE (e.keyPressed (key (juce::KeyPress::deleteKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier))));
    // Neither refused key may have moved the focus on its way through the editor.
    EXPECT_EQ (EditorHarness::focused(), &inside (e).chromeBar);

    // Alt does not hold the key back: it is used, and the focus goes to the grid.
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::backspaceKey, juce::ModifierKeys (juce::ModifierKeys::altModifier))));
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::deleteKey)));
}

TEST (EditorKeys, CtrlWheelZoomsInFivePercentStepsUpToTwice)
{
    EditorHarness h;
    // One step below the limit, so the first turn reaches 200 and the second has to stay there.
    h.processor.setUserZoomPercent (195);
    auto& e = h.open (1200, 900);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto event = testing_support::mouseAt (e, { 100, 100 }, ctrl);

    e.mouseWheelMove (event, testing_support::wheel (0.1f));
    EXPECT_EQ (h.processor.getUserZoomPercent(), 200);
    e.mouseWheelMove (event, testing_support::wheel (0.1f));
    EXPECT_EQ (h.processor.getUserZoomPercent(), 200);
    e.mouseWheelMove (event, testing_support::wheel (-0.1f));
    // A single step back gives 195, so the turn made at the limit was dropped and not saved up.
    EXPECT_EQ (h.processor.getUserZoomPercent(), 195);

    // The same wheel turn without Ctrl must leave the zoom alone.
    e.mouseWheelMove (testing_support::mouseAt (e, { 100, 100 }), testing_support::wheel (0.1f));
    EXPECT_EQ (h.processor.getUserZoomPercent(), 195);
}

namespace
{
/** Stereo quiet noise with decaying bursts: loud ones at each whole second, soft ones halfway. */
core::Sample hitLoop (double seconds, double rate = 44100.0)
{
    // The fixed seed gives the same noise on every run, which the exact slice count further down
    // depends on.
    juce::Random random (7);
    core::Sample sample;
    sample.channels = 2;
    sample.sampleRate = rate;
    const auto frames = (std::size_t) (seconds * rate);
    // Left and right samples are interleaved, so the buffer holds two floats for each frame.
    sample.frames.resize (frames * 2);
    for (auto& v : sample.frames.edit())
        v = 0.002f * (random.nextFloat() * 2.0f - 1.0f);

    // Bursts start at 0.25 and come every half second. Three seconds hold six of them: loud ones
    // at 0.25, 1.25 and 2.25, soft ones at 0.75, 1.75 and 2.75.
    for (double t = 0.25; t + 0.01 < seconds; t += 0.5)
    {
        const float level = std::fmod (t, 1.0) < 0.5 ? 0.8f : 0.01f;
        const auto at = (std::size_t) (t * rate);
        // A burst is 400 frames: about 9 ms at 44100 but 50 ms at 8000, longer than the 10 ms the
        // outer loop keeps free. The check against frames keeps the writes inside the buffer.
        for (std::size_t i = 0; i < 400 && at + i < frames; ++i)
            for (std::size_t ch = 0; ch < 2; ++ch)
                sample.frames.edit()[(at + i) * 2 + ch] += level * std::exp (-(float) i / 60.0f) * (random.nextFloat() * 2.0f - 1.0f);
    }
    return sample;
}
} // namespace

TEST (EditorSlices, TheFirstSampleIsSlicedAtOpeningAndAgainWhenTheSensitivityMoves)
{
    EditorHarness h;
    auto song = makeDefaultSong();
    // Only the first instrument gets a sample; the second stays empty.
    song.instruments.resize (2);
    song.instruments[0].samples.push_back (hitLoop (3.0));
    h.processor.setSong (std::move (song), false);
    auto& e = h.open();

    // The analysis buffer is the sample's mono mix at its own rate.
    EXPECT_EQ (h.processor.getAnalysisBuffer().size(), (size_t) (3.0 * 44100.0));
    EXPECT_EQ (h.processor.getAnalysisSampleRate(), 44100.0);
    const auto atOpening = h.processor.getSlicePoints();
    ASSERT_FALSE (atOpening.empty());
    // The sample's start is itself a slice point, though its first burst comes only at 0.25
    // seconds.
    EXPECT_EQ (atOpening.front(), 0);

    // More sensitivity: more slices; less: fewer, down to the loud hits alone.
    std::vector<size_t> counts;
    for (float sensitivity : { 0.0f, 0.5f, 1.0f })
    {
        // Calls what the bar calls when its control moves. The slices are read right after it, so
        // they must be worked out within the call.
        inside (e).chromeBar.onSliceSensitivityChange (sensitivity);
        EXPECT_FLOAT_EQ (h.processor.getSliceSensitivity(), sensitivity);
        counts.push_back (h.processor.getSlicePoints().size());
    }
    EXPECT_EQ (counts[1], atOpening.size());   // 0.5 is the default the editor opened with
    EXPECT_LE (counts[0], counts[1]);
    EXPECT_LE (counts[1], counts[2]);
    // Neighbouring settings may give equal counts, but the two ends must differ, or the
    // sensitivity would have no effect at all.
    EXPECT_LT (counts[0], counts[2]);
    EXPECT_EQ (counts[0], 4u);   // the leading 0 and the three loud hits
    h.pump();
}

TEST (EditorSlices, NoSampleOrASoundTooLongLeavesNoSlices)
{
    // 0.0 stands for an instrument without a sample. At 8000 frames a second, 31 seconds are
    // 248000 frames, which keeps the long sound small in memory.
    for (double seconds : { 0.0, 31.0 })
    {
        SCOPED_TRACE (seconds);
        EditorHarness h;
        auto song = makeDefaultSong();
        song.instruments.resize (1);
        if (seconds > 0.0)
            song.instruments[0].samples.push_back (hitLoop (seconds, 8000.0));
        h.processor.setSong (std::move (song), false);
        auto& e = h.open();
        // The highest sensitivity is the one most ready to find slices, so an empty result means
        // that nothing was analysed.
        inside (e).chromeBar.onSliceSensitivityChange (1.0f);
        EXPECT_TRUE (h.processor.getAnalysisBuffer().empty());
        EXPECT_TRUE (h.processor.getSlicePoints().empty());
        h.pump();
    }
}

namespace
{
/** A control of the editor with a tip, that counts how often it is asked for it. */
struct TipProbe : juce::Component, juce::TooltipClient
{
    juce::String getTooltip() override
    {
        // Each question is counted, so code that keeps asking for the tip while the pointer rests
        // shows up as a number above zero.
        ++asked;
        return tip;
    }
    juce::String tip { "Probe\nA control with a tip." };
    int asked = 0;
};

/** Counts the paints of every part of the window it covers (it covers it all and draws nothing). */
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** The pointer moves to a point of the editor, as the display reports it to the window; with
    `onTheDisplay` the display's own pointer goes there too. */
void movePointerTo (QuorNoteEditor& e, juce::Point<int> at, bool onTheDisplay = false)
{
    // The display's pointer is placed in screen coordinates, hence the conversion from the
    // editor's own.
    if (onTheDisplay)
        juce::Desktop::setMousePosition (e.localPointToGlobal (at));
    // The event enters at the window's peer, so the editor must already be on the desktop; without
    // a window there is no peer to call.
    e.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                   juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                   juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    testing_support::pumpMessages();
}

/** The editor's tooltip window, whichever kind it is. */
juce::Component* tooltipOf (QuorNoteEditor& e)
{
    // Searches the editor's direct children by component name. The result is null when no tooltip
    // window exists, so callers that wait for one must check it.
    for (auto* child : e.getChildren())
        if (child->getName() == "tooltip")
            return child;
    return nullptr;
}
} // namespace

TEST (EditorPollsOnDesktop, ATipShowingAtRestAsksAndDrawsNothing)
{
    EditorHarness h;
    // The welcome card is turned off before opening, so it plays no part in what the pointer meets
    // or what is drawn.
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open();
    h.showOnDesktop();
    TipProbe probe;
    PaintCounter counter;
    // The counter lies over the whole editor, the probe included. It has to let the mouse through,
    // or the pointer would meet the counter and the probe's tip would never show.
    counter.setInterceptsMouseClicks (false, false);
    e.addAndMakeVisible (probe);
    e.addAndMakeVisible (counter);
    probe.setBounds (200, 300, 120, 40);
    counter.setBounds (e.getLocalBounds());

    // The pointer rests on the control until its tip shows.
    movePointerTo (e, { 260, 320 }, true);
    ASSERT_TRUE (h.pumpUntil ([&e] { auto* tip = tooltipOf (e); return tip != nullptr && tip->isVisible(); }));

    // Then, for a count of turns of the message loop over a few seconds, nothing looks at the
    // control or at the pointer, and nothing is drawn.
    h.pump();
    // Both counts start again only after the tip has appeared and the loop was pumped, so the
    // questions and paints that brought it up are left out.
    probe.asked = 0;
    counter.paints = 0;
    // 300 turns with 10 ms of sleep in each make at least three seconds, in which the editor's 33
    // ms polls come due many times.
    for (int turn = 0; turn < 300; ++turn)
    {
        h.pump();
        juce::Thread::sleep (10);
    }
    EXPECT_EQ (probe.asked, 0);
    EXPECT_EQ (counter.paints, 0);
    EXPECT_TRUE (tooltipOf (e)->isVisible()) << "the tip is still being read";
    e.removeChildComponent (&counter);
    e.removeChildComponent (&probe);
}

TEST (EditorPollsOnDesktop, ATipWaitsForThePointersRestFollowsItAndGoesWithAPress)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open();
    h.showOnDesktop();
    TipProbe probe, other;
    other.tip = "Other\nAnother control.";
    e.addAndMakeVisible (probe);
    e.addAndMakeVisible (other);
    // The probe covers x from 200 to 319 and the other control from 330 to 449, both in y from 300
    // to 339. So (260, 320) is on the probe, (380, 320) on the other and (380, 380) below both.
    probe.setBounds (200, 300, 120, 40);
    other.setBounds (330, 300, 120, 40);

    auto* tips = h.find<quornote::QuorTooltipWindow>();
    ASSERT_NE (tips, nullptr);
    auto& tick = tips->getTick();
    const auto ownClock = tick.clock;
    double now = ownClock();
    // From here on time moves only when the test adds to now, so the waits below are exact and
    // take no real time.
    tick.clock = [&now] { return now; };
    const auto restFor = [&] (double ms)
    {
        now += ms;
        tick.tick();
    };

    movePointerTo (e, { 260, 320 });
    EXPECT_TRUE (tips->isWaiting());
    restFor (400);
    EXPECT_FALSE (tips->isVisible());
    movePointerTo (e, { 262, 321 });   // a move starts the wait again
    // 800 ms have passed since the first move but only 400 since the second. The tip must still be
    // hidden, or the second move did not restart the wait.
    restFor (400);
    EXPECT_FALSE (tips->isVisible());
    // This makes 700 ms at rest, enough for the tip to show.
    restFor (300);
    EXPECT_TRUE (tips->isVisible());
    EXPECT_EQ (tips->getTipShowing(), probe.tip);
    EXPECT_FALSE (tips->isWaiting()) << "nothing runs while the tip is read";

    // The next control's tip follows at once; a place without one takes it away.
    movePointerTo (e, { 380, 320 });
    // No time was added since the move, so the second tip did not wait for a rest of its own.
    EXPECT_EQ (tips->getTipShowing(), other.tip);
    movePointerTo (e, { 380, 380 });
    EXPECT_FALSE (tips->isVisible());
    EXPECT_FALSE (tips->isWaiting());

    // A press takes a tip away, and the next waits for the pointer's rest again.
    movePointerTo (e, { 260, 320 });
    restFor (700);
    ASSERT_TRUE (tips->isVisible());
    testing_support::clickOnDisplay (probe);
    EXPECT_FALSE (tips->isVisible());
    // Before the press, a move on a control brought its tip at once while one was showing. After
    // it, the same kind of move only starts the wait.
    movePointerTo (e, { 261, 320 });
    EXPECT_FALSE (tips->isVisible());
    EXPECT_TRUE (tips->isWaiting());

    // With tooltips off there is no tooltip window.
    h.processor.setShowTooltips (false);
    // The sync is what destroys the window; changing the setting alone leaves that to the next
    // tick.
    inside (e).syncSettingsFromProcessor();
    EXPECT_EQ (h.find<quornote::QuorTooltipWindow>(), nullptr);

    tick.clock = ownClock;
    e.removeChildComponent (&probe);
    e.removeChildComponent (&other);
}
} // namespace editor_polls_test
