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

namespace keys = core::stateKeys;
using testing_support::EditorHarness;

namespace
{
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
    EXPECT_EQ (e.sensitivityPoll.getTimerInterval(), 16);
    EXPECT_EQ (e.programChangePoll.getTimerInterval(), 33);
    EXPECT_EQ (e.userZoomPoll.getTimerInterval(), 33);
    EXPECT_EQ (e.transportPoll.getTimerInterval(), 33);
    EXPECT_FALSE (e.previewRelease.isTimerRunning());
}

TEST (EditorPolls, AnIdleEditorPushesNothingAfterTheFirstTick)
{
    EditorHarness h;
    auto& e = h.open();
    e.pushSliceSensitivity();
    e.syncSettingsFromProcessor();
    EXPECT_FLOAT_EQ (e.lastSliceSensitivity, 0.5f);
    const auto* tooltips = e.tooltipWindow.get();
    const auto settings = h.settings().toXmlString();

    // Change what the panels show behind the polls' back: idle ticks must not set it again.
    e.chromeBar.sliceSensitivity = 0.9f;
    e.patternEditor.setAutoNoteOff (! e.patternEditor.isAutoNoteOff());
    e.patternEditor.setMidiNoteOff (! e.patternEditor.isMidiNoteOff());
    e.transportStrip.recordPoly = ! e.transportStrip.recordPoly;
    e.transportStrip.noteReleaseEnd = ! e.transportStrip.noteReleaseEnd;
    e.sequenceStrip->setPageMode (5);
    e.sequenceStrip->setOctave (0);
    e.keyboard.octave = 7;
    e.inspector.autoPreview = false;
    inside (e.patternEditor).followPlayback = false;
    e.mainLookAndFeel.setTheme (quornote::makePhosphorTheme());

    for (int tick = 0; tick < 3; ++tick)
    {
        e.pushSliceSensitivity();
        e.syncSettingsFromProcessor();
    }

    EXPECT_FLOAT_EQ (e.chromeBar.sliceSensitivity, 0.9f);
    EXPECT_EQ (inside (*e.sequenceStrip).pageMode, 5);
    EXPECT_EQ (inside (*e.sequenceStrip).octave, 0);
    EXPECT_EQ (e.keyboard.octave, 7);
    EXPECT_FALSE (e.inspector.autoPreview);
    EXPECT_FALSE (e.patternEditor.isFollowingPlayback());
    EXPECT_EQ (e.mainLookAndFeel.getTheme().colours, quornote::makePhosphorTheme().colours);
    EXPECT_EQ (e.tooltipWindow.get(), tooltips);
    EXPECT_EQ (h.settings().toXmlString(), settings);
}

TEST (EditorPolls, AMovedSensitivityReachesTheChromeBar)
{
    EditorHarness h;
    auto& e = h.open();
    e.pushSliceSensitivity();
    h.processor.setSliceSensitivity (0.50005f);
    e.pushSliceSensitivity();
    EXPECT_FLOAT_EQ (e.chromeBar.sliceSensitivity, 0.5f);
    h.processor.setSliceSensitivity (0.75f);
    e.pushSliceSensitivity();
    EXPECT_FLOAT_EQ (e.chromeBar.sliceSensitivity, 0.75f);
}

TEST (EditorPolls, ThemeFromTheSettingsAppliesWithinOneTick)
{
    struct Case { int stored; quornote::ColourTheme theme; juce::uint32 samples, tracker, rhythm, dock; };
    const Case cases[] = {
        { 2, quornote::makePetrolTheme(), 0xFF62C2C8, 0xFF3F93A6, 0xFF50ABB7, 0xFF356F8E },
        { 3, quornote::makePhosphorTheme(), 0xFFFFE098, 0xFFF0A040, 0xFFF8C06C, 0xFFD86038 },
        { 0, quornote::makeClassicTheme(), 0xFF6AA6D8, 0xFF4F86C0, 0xFF5C96CC, 0xFF3A5F9E },
        { 7, quornote::makeBrightTheme(), 0xFF6AA6D8, 0xFF4F86C0, 0xFF5C96CC, 0xFF3A5F9E },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EditorHarness h;
        auto& e = h.open();
        e.syncSettingsFromProcessor();
        h.settings().setProperty (keys::theme, c.stored, nullptr);
        e.syncSettingsFromProcessor();

        EXPECT_EQ (e.settingsCache.theme, c.stored);
        EXPECT_EQ (e.mainLookAndFeel.getTheme().colours, c.theme.colours);
        EXPECT_EQ (e.samplesFold.card.getAccentColour(), juce::Colour (c.samples));
        EXPECT_EQ (e.trackerFold.card.getAccentColour(), juce::Colour (c.tracker));
        EXPECT_EQ (e.rhythmFold.card.getAccentColour(), juce::Colour (c.rhythm));
        EXPECT_EQ (e.dock.accentColour, c.dock);
        EXPECT_EQ (e.inspector.usageColour, juce::Colour (c.dock));
    }
}

TEST (EditorPolls, TooltipsOffDestroyTheWindowAndOnMakesOne)
{
    EditorHarness h;
    auto& e = h.open();
    e.syncSettingsFromProcessor();
    ASSERT_NE (e.tooltipWindow, nullptr);

    h.processor.setShowTooltips (false);
    e.syncSettingsFromProcessor();
    EXPECT_EQ (e.tooltipWindow, nullptr);

    h.processor.setShowTooltips (true);
    e.syncSettingsFromProcessor();
    const auto* window = e.tooltipWindow.get();
    ASSERT_NE (window, nullptr);
    h.processor.setShowTooltips (true);
    e.syncSettingsFromProcessor();
    EXPECT_EQ (e.tooltipWindow.get(), window);
}

TEST (EditorPolls, ViewModeFromTheSettingsReachesTheGridAndIsNotWrittenBack)
{
    EditorHarness h;
    auto& e = h.open();
    e.syncSettingsFromProcessor();
    h.processor.setViewMode (2);
    const auto settings = h.settings().toXmlString();
    e.syncSettingsFromProcessor();
    EXPECT_FALSE (e.patternEditor.isFollowingPlayback());
    EXPECT_FALSE (inside (e.patternEditor).cinemaMode);
    EXPECT_EQ (h.settings().toXmlString(), settings);
}

TEST (EditorPolls, ViewChoicesStayWhileBothPollsRun)
{
    EditorHarness h;
    auto& e = h.open();
    quornote::CatalogueBuilder b;
    PaletteCatalogueInternals::of (e).registerPatternViewTrackBookmarkCommands (b);
    const auto choose = [&b] (int mode)
    {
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
        const int mode = i % 3;
        choose (mode);
        if (i % 2 == 0)
            e.transportPoll.timerCallback();
        e.userZoomPoll.timerCallback();
        e.transportPoll.timerCallback();
        e.userZoomPoll.timerCallback();
        if (e.patternEditor.getViewMode() == mode && h.processor.getViewMode() == mode)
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
    e.userZoomPoll.timerCallback();
    ASSERT_EQ (e.patternEditor.getViewMode(), 1);

    e.patternEditor.grabKeyboardFocus();
    ASSERT_TRUE (h.pressKey (key ('F', juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (h.processor.getViewMode(), 2);
    e.transportPoll.timerCallback();
    e.userZoomPoll.timerCallback();
    EXPECT_EQ (e.patternEditor.getViewMode(), 2);
    EXPECT_EQ (h.processor.getViewMode(), 2);
}

TEST (EditorPolls, GridQuantizeReachesTheStripAndTheSetting)
{
    EditorHarness h;
    auto& e = h.open();
    e.syncSettingsFromProcessor();
    e.patternEditor.setRecordQuantize (4);
    e.syncSettingsFromProcessor();
    EXPECT_EQ (e.transportStrip.recordQuantize, 4);
    EXPECT_EQ (h.processor.getQuantizeGrid(), 4);
}

TEST (EditorPolls, WelcomeShownTurnedOnClearsTheDismissal)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open();
    e.welcomeFlags.cardDismissed = true;
    e.syncSettingsFromProcessor();
    EXPECT_FALSE (e.welcomeCard.isVisible());

    h.processor.setWelcomeShown (true);
    e.syncSettingsFromProcessor();
    EXPECT_FALSE (e.welcomeFlags.cardDismissed);
    EXPECT_TRUE (e.welcomeCard.isVisible());

    h.processor.getPlaybackState().playing = true;
    e.syncSettingsFromProcessor();
    EXPECT_FALSE (e.welcomeCard.isVisible());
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

    e.sequenceStrip->setCurrentSlot (2, false);
    e.updateSongLength();
    EXPECT_EQ (e.patternEditor.getSongRowOffset(), 96);

    e.sequenceStrip->setCurrentSlot (0, false);
    e.updateSongLength();
    EXPECT_EQ (e.patternEditor.getSongRowOffset(), 0);
}

//============================================================================== instrument preview
TEST (EditorPreview, PlaysTheCOfTheOctaveWithinTheMidiRange)
{
    struct Case { int octave; int note; };
    for (const auto& c : { Case { 4, 60 }, Case { 10, 127 }, Case { -1, 0 } })
    {
        EditorHarness h;
        h.processor.setSong (testsongs::defaultSongWithInstruments (1), false);
        auto& e = h.open();
        e.patternEditor.setOctave (c.octave);
        e.previewInstrument (0, 1);
        EXPECT_EQ (e.previewNote, c.note) << c.octave;
        EXPECT_TRUE (e.inspector.previewPlaying);
        EXPECT_FALSE (e.previewRelease.isTimerRunning());
    }
}

TEST (EditorPreview, ATimedPreviewEndsAfterTwoAndAHalfSeconds)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (1), false);
    auto& e = h.open();
    e.previewInstrument (0, 0);
    ASSERT_TRUE (e.previewRelease.isTimerRunning());
    EXPECT_EQ (e.previewRelease.getTimerInterval(), 2500);

    e.previewRelease.timerCallback();
    EXPECT_EQ (e.previewNote, -1);
    EXPECT_FALSE (e.previewRelease.isTimerRunning());
    EXPECT_FALSE (e.inspector.previewPlaying);
}

TEST (EditorPreview, TheOldNoteEndsBeforeTheNewOneStarts)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (2), false);
    auto& e = h.open();
    juce::StringArray log;
    e.auditioner->onNoteStateChanged = [&log] (int note, bool on) { log.add ((on ? "on " : "off ") + juce::String (note)); };

    e.previewInstrument (0, 2);
    e.patternEditor.setOctave (5);
    e.previewInstrument (1, 2);
    EXPECT_EQ (log, juce::StringArray ({ "on 60", "off 60", "on 72" }));

    log.clear();
    e.previewInstrument (5, 2);     // no such instrument: the preview goes on
    EXPECT_TRUE (log.isEmpty());
    EXPECT_EQ (e.previewNote, 72);

    e.previewInstrument (-1, 2);
    EXPECT_EQ (e.previewNote, 72);
}

TEST (EditorPreview, AnInstrumentWithoutSoundStopsThePreview)
{
    EditorHarness h;
    auto song = testsongs::defaultSongWithInstruments (1);
    song.instruments.push_back ({});
    h.processor.setSong (std::move (song), false);
    auto& e = h.open();
    e.previewInstrument (0, 1);
    ASSERT_EQ (e.previewNote, 60);
    e.previewInstrument (1, 1);
    EXPECT_EQ (e.previewNote, -1);
    EXPECT_FALSE (e.inspector.previewPlaying);
}

TEST (EditorPreview, AKeyOfThePreviewedNoteOnTheKeyboardSoundsBesideThePreview)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (1, 44100), false);
    auto& e = h.open();
    h.processor.publishSong();
    h.processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    const auto render = [&]
    {
        juce::MidiBuffer midi;
        h.processor.processBlock (buffer, midi);
    };
    const auto voicesOfNote60 = [&]
    {
        std::vector<const engine::Voice*> found;
        for (const auto& v : liveInside (h.processor).render.voices)
            if (v.active != 0 && v.note == 60)
                found.push_back (&v);
        return found;
    };

    e.instrumentList.onPreview (0);   // a click in the list, auto-preview on
    ASSERT_EQ (e.previewNote, 60);
    render();

    auto& keyboard = e.keyboard;
    keyboard.setSize (760, 150);
    keyboard.setOctave (4);
    const auto& q = keyboard.keys[7];   // "Q", semitone 12: note 60
    const juce::Point<int> at ((int) (q.x + q.width / 2), (int) (q.y + q.height - 8));
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    keyboard.mouseDown (testing_support::mouseAt (keyboard, at, left));
    render();
    auto voices = voicesOfNote60();
    ASSERT_EQ (voices.size(), 2u) << "the key sounds beside the preview";
    EXPECT_EQ (voices[0]->releasing + voices[1]->releasing, 0);

    keyboard.mouseUp (testing_support::mouseAt (keyboard, at, left));
    render();
    int held = 0;
    for (const auto* v : voicesOfNote60())
        held += v->releasing == 0 ? 1 : 0;
    EXPECT_EQ (held, 1) << "the key's release leaves the preview sounding";
    EXPECT_EQ (e.previewNote, 60);
    EXPECT_TRUE (keyboard.litNotes[60]) << "the preview still lights its key";

    e.stopInstrumentPreview();
    render();
    for (const auto* v : voicesOfNote60())
        EXPECT_NE (v->releasing, 0);
    EXPECT_FALSE (keyboard.litNotes[60]);
    h.pump();
}

TEST (EditorPreview, ClosingTheEditorDuringASequencePreviewSendsItsNoteOffsAndCallsNothing)
{
    EditorHarness h;
    auto& e = h.open();
    juce::StringArray notes;
    bool callback = false;
    e.sequencePreview.onFinished = [&callback] { callback = true; };
    e.sequencePreview.onProgress = [&callback] (double) { callback = true; };
    e.sequencePreview.start ({ { 0.0, 0, 64, 1.0f, 4.0 } }, [&notes] (int, int note, float, bool on)
    {
        notes.add ((on ? "on " : "off ") + juce::String (note));
    });
    callback = false;

    h.close();
    EXPECT_EQ (notes, juce::StringArray ({ "on 64", "off 64" }));
    EXPECT_FALSE (callback);
}

//============================================================================== global keys and wheel
TEST (EditorKeysOnDesktop, AFocusedTextFieldKeepsEveryKey)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    juce::TextEditor field;
    e.content.addAndMakeVisible (field);
    field.setBounds (10, 10, 100, 20);
    field.grabKeyboardFocus();
    ASSERT_EQ (EditorHarness::focused(), &field);

    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier), ctrl (juce::ModifierKeys::ctrlModifier);
    // The keys the field leaves reach the editor, which acts on none of them and uses them up, so
    // that neither the window nor a host acts on them either.
    const auto steps = e.audioProcessor.getNumUndoEntries();
    for (const auto& k : { key (juce::KeyPress::deleteKey), key (juce::KeyPress::backspaceKey), key ('P', ctrl),
                           key ('1', alt), key (juce::KeyPress::upKey, alt) })
        EXPECT_TRUE (e.keyPressed (k));
    EXPECT_EQ (e.dialogHost().commandPalette().get(), nullptr);
    EXPECT_EQ (e.audioProcessor.getNumUndoEntries(), steps);
    EXPECT_EQ (EditorHarness::focused(), &field);
    e.content.removeChildComponent (&field);
}

TEST (EditorKeys, FavouritesRunByPositionWhenAvailable)
{
    EditorHarness h;
    for (const auto* id : { "song.new", "edit.undo", "view.zoom_in" })
        h.processor.togglePaletteFavourite (id);
    auto& e = h.open();
    juce::StringArray ran;
    bool available = true;
    e.runnableCommands = { { "view.zoom_in", [&] { ran.add ("zoom"); }, [&] { return available; } },
                           { "edit.undo", [&] { ran.add ("undo"); }, {} } };
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    EXPECT_TRUE (e.keyPressed (key ('2', alt)));
    EXPECT_TRUE (e.keyPressed (key ('3', alt)));
    available = false;
    EXPECT_TRUE (e.keyPressed (key ('3', alt)));
    EXPECT_TRUE (e.keyPressed (key ('1', alt)));     // no runnable command of that id
    EXPECT_TRUE (e.keyPressed (key ('9', alt)));     // only three favourites
    EXPECT_EQ (ran, juce::StringArray ({ "undo", "zoom" }));
}

TEST (EditorKeys, AltUpAndDownStepThroughTheInstrumentsWithoutWrapping)
{
    EditorHarness h;
    h.processor.setSong (testsongs::defaultSongWithInstruments (3), false);
    auto& e = h.open();
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::upKey, alt)));
    EXPECT_EQ (h.processor.getActiveInstrument(), 0);
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::downKey, alt)));
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::downKey, alt)));
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::downKey, alt)));
    EXPECT_EQ (h.processor.getActiveInstrument(), 2);
    EXPECT_EQ (e.patternEditor.getCurrentInstrument(), 3);
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::leftKey, alt)));

    h.processor.setSong (testsongs::defaultSongWithInstruments (0), false);
    EXPECT_FALSE (e.keyPressed (key (juce::KeyPress::upKey, alt)));
}

TEST (EditorKeysOnDesktop, DeleteGoesToTheGridUnlessCtrlOrShiftIsHeld)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    e.chromeBar.setWantsKeyboardFocus (true);
    e.chromeBar.grabKeyboardFocus();

    EXPECT_FALSE (e.keyPressed (key (juce::KeyPress::deleteKey, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))));
    EXPECT_FALSE (e.keyPressed (key (juce::KeyPress::deleteKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier))));
    EXPECT_EQ (EditorHarness::focused(), &e.chromeBar);

    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::backspaceKey, juce::ModifierKeys (juce::ModifierKeys::altModifier))));
    EXPECT_EQ (EditorHarness::focused(), &e.patternEditor);
    EXPECT_TRUE (e.keyPressed (key (juce::KeyPress::deleteKey)));
}

TEST (EditorKeys, CtrlWheelZoomsInFivePercentStepsUpToTwice)
{
    EditorHarness h;
    h.processor.setUserZoomPercent (195);
    auto& e = h.open (1200, 900);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto event = testing_support::mouseAt (e, { 100, 100 }, ctrl);

    e.mouseWheelMove (event, testing_support::wheel (0.1f));
    EXPECT_EQ (h.processor.getUserZoomPercent(), 200);
    e.mouseWheelMove (event, testing_support::wheel (0.1f));
    EXPECT_EQ (h.processor.getUserZoomPercent(), 200);
    e.mouseWheelMove (event, testing_support::wheel (-0.1f));
    EXPECT_EQ (h.processor.getUserZoomPercent(), 195);

    e.mouseWheelMove (testing_support::mouseAt (e, { 100, 100 }), testing_support::wheel (0.1f));
    EXPECT_EQ (h.processor.getUserZoomPercent(), 195);
}

namespace
{
/** Stereo quiet noise with decaying bursts: loud ones at each whole second, soft ones halfway. */
core::Sample hitLoop (double seconds, double rate = 44100.0)
{
    juce::Random random (7);
    core::Sample sample;
    sample.channels = 2;
    sample.sampleRate = rate;
    const auto frames = (std::size_t) (seconds * rate);
    sample.frames.resize (frames * 2);
    for (auto& v : sample.frames.edit())
        v = 0.002f * (random.nextFloat() * 2.0f - 1.0f);

    for (double t = 0.25; t + 0.01 < seconds; t += 0.5)
    {
        const float level = std::fmod (t, 1.0) < 0.5 ? 0.8f : 0.01f;
        const auto at = (std::size_t) (t * rate);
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
    song.instruments.resize (2);
    song.instruments[0].samples.push_back (hitLoop (3.0));
    h.processor.setSong (std::move (song), false);
    auto& e = h.open();

    // The analysis buffer is the sample's mono mix at its own rate.
    EXPECT_EQ (h.processor.getAnalysisBuffer().size(), (size_t) (3.0 * 44100.0));
    EXPECT_EQ (h.processor.getAnalysisSampleRate(), 44100.0);
    const auto atOpening = h.processor.getSlicePoints();
    ASSERT_FALSE (atOpening.empty());
    EXPECT_EQ (atOpening.front(), 0);

    // More sensitivity: more slices; less: fewer, down to the loud hits alone.
    std::vector<size_t> counts;
    for (float sensitivity : { 0.0f, 0.5f, 1.0f })
    {
        e.chromeBar.onSliceSensitivityChange (sensitivity);
        EXPECT_FLOAT_EQ (h.processor.getSliceSensitivity(), sensitivity);
        counts.push_back (h.processor.getSlicePoints().size());
    }
    EXPECT_EQ (counts[1], atOpening.size());   // 0.5 is the default the editor opened with
    EXPECT_LE (counts[0], counts[1]);
    EXPECT_LE (counts[1], counts[2]);
    EXPECT_LT (counts[0], counts[2]);
    EXPECT_EQ (counts[0], 4u);   // the leading 0 and the three loud hits
    h.pump();
}

TEST (EditorSlices, NoSampleOrASoundTooLongLeavesNoSlices)
{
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
        e.chromeBar.onSliceSensitivityChange (1.0f);
        EXPECT_TRUE (h.processor.getAnalysisBuffer().empty());
        EXPECT_TRUE (h.processor.getSlicePoints().empty());
        h.pump();
    }
}

TEST (EditorPollsOnDesktop, TheTooltipWindowGoesWhileThePointerRestsAndComesBackWhenItMoves)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    auto& tick = e.tooltipRest.getSharedTick();
    const auto ownClock = tick.clock;
    double now = ownClock();
    tick.clock = [&now] { return now; };

    const auto movePointer = [&e] (juce::Point<float> at)
    {
        e.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                       juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                       juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        testing_support::pumpMessages();
    };
    const auto restFor = [&] (double ms)
    {
        now += ms;
        tick.tick();
    };

    ASSERT_NE (e.tooltipWindow, nullptr);
    restFor (QuorNoteEditor::tooltipRestMs / 2);
    EXPECT_NE (e.tooltipWindow, nullptr) << "kept while the pointer may still be moving";
    restFor (QuorNoteEditor::tooltipRestMs);
    EXPECT_EQ (e.tooltipWindow, nullptr) << "the pointer rests and no tip shows";

    movePointer ({ 120.0f, 80.0f });
    ASSERT_NE (e.tooltipWindow, nullptr) << "the pointer moved over the editor";

    // A tip being read is kept however long the pointer rests.
    e.tooltipWindow->displayTip ({ 120, 80 }, "A tip");
    restFor (QuorNoteEditor::tooltipRestMs * 3);
    ASSERT_NE (e.tooltipWindow, nullptr);
    e.tooltipWindow->hideTip();
    restFor (QuorNoteEditor::tooltipRestMs + 1);
    EXPECT_EQ (e.tooltipWindow, nullptr);

    // With tooltips off, moving brings none.
    h.processor.setShowTooltips (false);
    e.syncSettingsFromProcessor();
    movePointer ({ 200.0f, 90.0f });
    EXPECT_EQ (e.tooltipWindow, nullptr);

    tick.clock = ownClock;
}
