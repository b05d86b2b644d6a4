// The processor's document operations, state tree and cached settings, driven headless.
#include "core/QuorNoteAudioProcessor.h"
#include "ProcessorInternals.h"
#include "core/ProcessorSampleEdits.h"
#include "core/StateKeys.h"
#include "TestAudio.h"
#include "InstrumentSongs.h"
#include "TestSongs.h"
#include "WrapperType.h"

#include <gtest/gtest.h>

namespace processor_test
{
using testing_support::ScopedWrapperType;

// Other tests build on these starting values without setting them, such as 120 bpm, four tracks,
// one 16-row pattern and loop mode 3.
TEST (Processor, HoldsTheDefaultSong)
{
    QuorNoteAudioProcessor processor;
    const auto& song = processor.getSong();

    EXPECT_EQ (song.name, "QuorNote");
    EXPECT_EQ (song.bpm, 120.0);
    EXPECT_EQ (song.lpb, 4);
    ASSERT_EQ (song.tracks.size(), 4u);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (song.tracks[(size_t) t].name, "Track " + std::to_string (t + 1));
    ASSERT_EQ (song.patterns.size(), 1u);
    EXPECT_EQ (song.patterns[0].getNumRows(), 16);
    EXPECT_EQ (song.sequence, (std::vector<std::int32_t> { 0 }));
    EXPECT_TRUE (song.instruments.empty());
    EXPECT_TRUE (testsongs::invariantsHold (song));

    // Loop modes are 0 for off, 1 for the pattern, 2 for the sequence range and 3 for the whole
    // song.
    EXPECT_EQ (processor.getLoopMode(), 3);
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FALSE (processor.isSequenceLocked());
    EXPECT_EQ (processor.getName(), "QuorNote");
    EXPECT_FLOAT_EQ (processor.getSliceSensitivity(), 0.5f);
}

TEST (Processor, OffersOneStereoOutputAndNoInput)
{
    QuorNoteAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    // isBusesLayoutSupported is asked directly here because checkBusesLayoutSupported already
    // rejects a layout whose bus count differs, before the processor's own rule is consulted.
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout));
}

TEST (Processor, UndoBudgetIsATenthOfMemoryWithinLimits)
{
    constexpr std::uint64_t mb = 1024 * 1024;
    // 16384 / 10 is 1638 in whole megabytes. For 1024 the tenth, 102 MB, is raised to the 256 MB
    // floor, and for 65536 the 6553 MB are cut to 2 GB. A size of 0 has its own answer of 1 GB
    // instead of the floor.
    EXPECT_EQ (QuorNoteAudioProcessor::undoBudgetForMemoryMegabytes (16384), 1638 * mb);
    EXPECT_EQ (QuorNoteAudioProcessor::undoBudgetForMemoryMegabytes (1024), 268435456u);
    EXPECT_EQ (QuorNoteAudioProcessor::undoBudgetForMemoryMegabytes (65536), 2147483648u);
    EXPECT_EQ (QuorNoteAudioProcessor::undoBudgetForMemoryMegabytes (0), 1073741824u);
}

TEST (Processor, TempoIsClampedTo20To999)
{
    QuorNoteAudioProcessor processor;
    processor.setTempo (10.0);
    EXPECT_EQ (processor.getSong().bpm, 20.0);
    processor.setTempo (1200.0);
    EXPECT_EQ (processor.getSong().bpm, 999.0);
    processor.setTempo (133.5);
    EXPECT_EQ (processor.getSong().bpm, 133.5);
    // songTempo is the copy the audio thread reads, so it must follow the song's tempo.
    EXPECT_EQ (liveInside (processor).songTempo.load(), 133.5);
}

TEST (Processor, NonFiniteTempoAndSliceSensitivityChangeNothing)
{
    QuorNoteAudioProcessor processor;
    processor.setTempo (133.5);
    processor.setSliceSensitivity (0.25f);

    // A clamp alone does not cover these: NaN compares false with both limits and would pass
    // through, and an infinity would turn into 20 or 999 instead of leaving 133.5. The cast to
    // float keeps all three non-finite.
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() })
    {
        processor.setTempo (bad);
        processor.setSliceSensitivity ((float) bad);
        EXPECT_EQ (processor.getSong().bpm, 133.5) << bad;
        EXPECT_EQ (liveInside (processor).songTempo.load(), 133.5) << bad;
        EXPECT_NEAR (processor.getSliceSensitivity(), 0.25f, 1e-6) << bad;
    }
}

TEST (Processor, LoopCycleReachesOffOnlyInTheStandaloneProgram)
{
    {
        // In the standalone program the cycle goes from 3 to 0 and on to 1. As a plug-in, in the
        // second block, it skips 0 and goes from 3 straight to 1.
        ScopedWrapperType wrapper (juce::AudioProcessor::wrapperType_Standalone);
        QuorNoteAudioProcessor processor;
        EXPECT_TRUE (isStandalone());
        EXPECT_EQ (getProductName(), "QuorStation");
        EXPECT_EQ (processor.getLoopMode(), 3);
        processor.cycleLoopMode();
        EXPECT_EQ (processor.getLoopMode(), 0);
        processor.cycleLoopMode();
        EXPECT_EQ (processor.getLoopMode(), 1);
    }
    {
        ScopedWrapperType wrapper (juce::AudioProcessor::wrapperType_VST3);
        QuorNoteAudioProcessor processor;
        EXPECT_FALSE (isStandalone());
        EXPECT_EQ (getProductName(), "QuorNote");
        processor.cycleLoopMode();
        EXPECT_EQ (processor.getLoopMode(), 1);
    }
}

TEST (Processor, LoopCycleVisitsTheRangeOnlyWhenItIsValid)
{
    ScopedWrapperType wrapper (juce::AudioProcessor::wrapperType_Standalone);
    QuorNoteAudioProcessor processor;

    // With 2 to 5 as a valid range, the cycle from 1 stops at 2 before 3; with -1 for both ends it
    // goes from 1 to 3.
    processor.setLoopMode (1);
    inside (processor).song.seqLoopStart = 2;
    inside (processor).song.seqLoopEnd = 5;
    processor.cycleLoopMode();
    EXPECT_EQ (processor.getLoopMode(), 2);
    processor.cycleLoopMode();
    EXPECT_EQ (processor.getLoopMode(), 3);

    processor.setLoopMode (1);
    inside (processor).song.seqLoopStart = -1;
    inside (processor).song.seqLoopEnd = -1;
    processor.cycleLoopMode();
    EXPECT_EQ (processor.getLoopMode(), 3);

    // Range flags without a valid range read as whole-song looping.
    inside (processor).song.loopPattern = false;
    inside (processor).song.loopSequence = true;
    inside (processor).song.loopWholeSong = false;
    EXPECT_EQ (processor.getLoopMode(), 3);
    processor.cycleLoopMode();
    EXPECT_EQ (processor.getLoopMode(), 0);

    // A mode outside 0 to 3 is taken as off.
    processor.setLoopMode (7);
    EXPECT_EQ (processor.getLoopMode(), 0);
}

TEST (Processor, SetSongInstallsInSongLoopModeWithEmptyHistory)
{
    QuorNoteAudioProcessor processor;
    processor.setLoopMode (1);
    // Two entries and one undo leave something on both the undo and the redo side, so the checks
    // below show that both are emptied.
    processor.perform (std::make_unique<commands::MacroCommand> ("Edit"));
    processor.perform (std::make_unique<commands::MacroCommand> ("Edit 2"));
    processor.undo();
    // Cleared first, so that finding it set afterwards proves the installation set it.
    liveInside (processor).timingDirty = false;

    auto song = testsongs::makeSong ({ 2, 1 }, 32, 2);
    song.bpm = 90.0;
    // The second argument locks the sequence. The loop mode of 1 set earlier does not carry over,
    // and newSong releases the lock.
    processor.setSong (std::move (song), true);

    EXPECT_EQ (processor.getSong().tracks.size(), 2u);
    EXPECT_EQ (liveInside (processor).songTempo.load(), 90.0);
    EXPECT_EQ (processor.getLoopMode(), 3);
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());
    EXPECT_TRUE (processor.isSequenceLocked());
    EXPECT_TRUE (liveInside (processor).timingDirty.load());

    processor.newSong();
    EXPECT_EQ (processor.getSong().name, "QuorNote");
    EXPECT_FALSE (processor.isSequenceLocked());
}

TEST (Processor, FreshProcessorStoresNoSettings)
{
    QuorNoteAudioProcessor processor;
    EXPECT_EQ (inside (processor).parameters.state.getType(), core::stateKeys::QUORNOTE_STATE);
    // No property is written until something is set, so the getters below answer from their own
    // defaults. Changing such a default also changes what a stored state without that property
    // means.
    EXPECT_EQ (inside (processor).parameters.state.getNumProperties(), 0);

    EXPECT_EQ (processor.getActiveInstrument(), 0);
    EXPECT_TRUE (processor.isMidiProgramChangeEnabled());
    EXPECT_EQ (processor.getUserZoomPercent(), 100);
    EXPECT_EQ (processor.getEditStep(), 1);
    EXPECT_TRUE (processor.isTransportFolded());
    EXPECT_EQ (processor.getRhythmMode(), 1);
    EXPECT_EQ (processor.getCaptureSplitBars(), 5);
    EXPECT_EQ (processor.getTheme(), 1);
    EXPECT_EQ (processor.getPageMode(), 1);
    EXPECT_EQ (processor.getQuantizeGrid(), 1);
    EXPECT_FLOAT_EQ (processor.getDocFontScale(), 1.0f);
    EXPECT_FLOAT_EQ (processor.getMonitorGain(), 1.0f);
    EXPECT_EQ (processor.getDockWidth(), 280);
    EXPECT_TRUE (processor.isWelcomeShown());
    EXPECT_TRUE (processor.isAutoPreviewOnClick());
    EXPECT_EQ (processor.getRhythmState(), quornote::RhythmState());
    EXPECT_TRUE (processor.getPaletteFavourites().isEmpty());
}

TEST (Processor, SettersApplyTheirLimits)
{
    QuorNoteAudioProcessor processor;

    struct Case { int value; int stored; };
    // Zoom is rounded to steps of 5 and held within 50 to 200: 143 / 5 = 28.6 rounds to 29, giving
    // 145, and 142 / 5 = 28.4 rounds to 28, giving 140.
    for (auto [value, stored] : { Case { 143, 145 }, { 142, 140 }, { 10, 50 }, { 999, 200 } })
    {
        processor.setUserZoomPercent (value);
        EXPECT_EQ (processor.getUserZoomPercent(), stored) << value;
    }
    // A grid value that is not accepted falls back to 1 instead of moving to the nearest, as 3 and
    // 6 show.
    for (auto [value, stored] : { Case { 3, 1 }, { 6, 1 }, { 8, 8 }, { 2, 2 } })
    {
        processor.setQuantizeGrid (value);
        EXPECT_EQ (processor.getQuantizeGrid(), stored) << value;
    }
    for (auto [value, stored] : { Case { 40, 12 }, { 1, 2 } })
    {
        processor.setCaptureSplitBars (value);
        EXPECT_EQ (processor.getCaptureSplitBars(), stored) << value;
    }
    processor.setEditStep (-4);
    EXPECT_EQ (processor.getEditStep(), 0);
    processor.setDocFontScale (0.5f);
    EXPECT_FLOAT_EQ (processor.getDocFontScale(), 0.7f);
    processor.setTheme (9);
    EXPECT_EQ (processor.getTheme(), 3);
    // The limited gain has to reach both the getter and the live value.
    processor.setMonitorGain (1.5f);
    EXPECT_FLOAT_EQ (processor.getMonitorGain(), 1.0f);
    EXPECT_FLOAT_EQ (liveInside (processor).monitorGain.load(), 1.0f);
    processor.setActiveInstrument (300);
    EXPECT_EQ (processor.getActiveInstrument(), 255);
    processor.setHudEnabled (false);
    EXPECT_FALSE (processor.isHudEnabled());
}

TEST (Processor, ReadersLimitValuesWrittenStraightIntoTheTree)
{
    QuorNoteAudioProcessor processor;
    auto& state = inside (processor).parameters.state;

    // The setters are bypassed, so the getter has to convert and limit by itself. It reads text as
    // a number and holds it within 50 to 200, but leaves 143 as it is: rounding to 5 belongs to
    // the setter.
    state.setProperty (core::stateKeys::userZoomPercent, "143", nullptr);
    EXPECT_EQ (processor.getUserZoomPercent(), 143);
    state.setProperty (core::stateKeys::userZoomPercent, 7, nullptr);
    EXPECT_EQ (processor.getUserZoomPercent(), 50);
    state.setProperty (core::stateKeys::quantizeGrid, 5, nullptr);
    EXPECT_EQ (processor.getQuantizeGrid(), 1);
    state.setProperty (core::stateKeys::viewMode, 9, nullptr);
    EXPECT_EQ (processor.getViewMode(), 2);
    state.setProperty (core::stateKeys::dragOutVelocity, -3, nullptr);
    EXPECT_EQ (processor.getDragOutVelocity(), 0);
    // The text 0 must read as false although the string is not empty.
    state.setProperty (core::stateKeys::captureEnabled, "0", nullptr);
    EXPECT_FALSE (processor.isCaptureEnabled());
}

TEST (Processor, SettingTheActiveInstrumentAgainStillClearsTheSampleSelection)
{
    QuorNoteAudioProcessor processor;
    processor.setActiveInstrument (0);
    // The index is already 0, so a setter that returned early on an equal value would leave sample
    // 2 and the old selection in place.
    inside (processor).selectedSample = 2;
    inside (processor).sampleSelection = { 10, 20 };
    processor.setActiveInstrument (0);
    EXPECT_EQ (processor.getSelectedSample(), 0);
    EXPECT_FALSE (processor.getSampleSelection().isValid());
}

TEST (Processor, SettingTheActiveInstrumentBringsBackAMemberAProgramChangeMoved)
{
    QuorNoteAudioProcessor processor;
    processor.setActiveInstrument (0);
    liveInside (processor).activeInstrument = 2;   // as a MIDI program change does on the audio thread
    // The state tree still holds 0, so comparing with the tree alone would find nothing to do and
    // leave the live index at 2.
    processor.setActiveInstrument (0);
    EXPECT_EQ (processor.getActiveInstrument(), 0);
    EXPECT_EQ ((int) inside (processor).parameters.state.getProperty (core::stateKeys::activeInstrument), 0);

    processor.setActiveInstrument (300);
    EXPECT_EQ (processor.getActiveInstrument(), 255);
}

TEST (Processor, AHostsSaveAfterAProgramChangeWithTheWindowClosedKeepsTheInstrumentThatPlays)
{
    // No editor follows the change: the host saves its project and opens it again.
    QuorNoteAudioProcessor processor;
    processor.setSong (testsongs::defaultSongWithInstruments (4), false);
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // JUCE counts channels from 1 and programs from 0, so this selects instrument 2 on the first
    // channel.
    midi.addEvent (juce::MidiMessage::programChange (1, 2), 0);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (processor.getActiveInstrument(), 2);

    juce::MemoryBlock chunk;
    // The change was made in processBlock. Saving has to take the index that is live now, or the
    // reopened processor would come up on the old instrument.
    processor.getStateInformation (chunk);
    QuorNoteAudioProcessor reopened;
    reopened.setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (reopened.getSong().instruments.size(), 4u);
    EXPECT_EQ (reopened.getActiveInstrument(), 2);
    processor.releaseResources();
}

TEST (Processor, PaletteRecentsKeepTheNewestEight)
{
    QuorNoteAudioProcessor processor;
    // Newest first: of cmd0 to cmd9 the last eight stay, from cmd9 at the front down to cmd2.
    for (int i = 0; i < 10; ++i)
        processor.addPaletteRecent ("cmd" + juce::String (i));

    auto recents = processor.getPaletteRecents();
    ASSERT_EQ (recents.size(), 8);
    EXPECT_EQ (recents[0], "cmd9");
    EXPECT_EQ (recents[7], "cmd2");

    // Adding a name that is already listed moves it to the front, so nothing falls off the end.
    // The search from index 1 looks for a leftover duplicate.
    processor.addPaletteRecent ("cmd5");
    recents = processor.getPaletteRecents();
    EXPECT_EQ (recents.size(), 8);
    EXPECT_EQ (recents[0], "cmd5");
    EXPECT_EQ (recents.indexOf ("cmd5", false, 1), -1);

    processor.clearPaletteRecents();
    EXPECT_TRUE (processor.getPaletteRecents().isEmpty());
}

TEST (Processor, PaletteFavouritesToggleAndMove)
{
    QuorNoteAudioProcessor processor;
    for (auto name : { "a", "b", "c" })
        processor.togglePaletteFavourite (name);
    processor.togglePaletteFavourite ("d");
    processor.togglePaletteFavourite ("d");
    EXPECT_EQ (processor.getPaletteFavourites().joinIntoString (","), "a,b,c");

    // The offset is relative and stops at the ends of the list, so -100 means first and 100 last.
    processor.movePaletteFavourite ("c", -100);
    EXPECT_EQ (processor.getPaletteFavourites().joinIntoString (","), "c,a,b");
    processor.movePaletteFavourite ("c", 100);
    EXPECT_EQ (processor.getPaletteFavourites().joinIntoString (","), "a,b,c");
    // Names match by case: had A been taken for a, the result would be b,a,c.
    processor.movePaletteFavourite ("A", 1);
    EXPECT_EQ (processor.getPaletteFavourites().joinIntoString (","), "a,b,c");

    // Favourites are stored one per line; blank lines are dropped on reading.
    inside (processor).parameters.state.setProperty (core::stateKeys::paletteFavourites, "\nx\n\ny\n", nullptr);
    EXPECT_EQ (processor.getPaletteFavourites().joinIntoString (","), "x,y");
}

TEST (Processor, RhythmStateIsStoredAsText)
{
    QuorNoteAudioProcessor processor;
    quornote::RhythmState state;
    state.hits = 3;
    state.gaps = true;
    processor.setRhythmState (state);
    // hits leads the stored text. A field's position in the comma-separated list is part of the
    // saved format, so reordering the fields would misread states saved earlier.
    EXPECT_EQ (inside (processor).parameters.state.getProperty (core::stateKeys::rhythmState).toString(), "3,16,0,2,60,0,1,0,2");
    EXPECT_EQ (processor.getRhythmState(), state);
}

TEST (Processor, SliceSensitivityIsClamped)
{
    QuorNoteAudioProcessor processor;
    processor.setSliceSensitivity (0.25f);
    EXPECT_NEAR (processor.getSliceSensitivity(), 0.25f, 1e-6);
    processor.setSliceSensitivity (4.0f);
    EXPECT_FLOAT_EQ (processor.getSliceSensitivity(), 1.0f);
}

TEST (Processor, ActiveSampleIndexAndRegionClamp)
{
    QuorNoteAudioProcessor processor;
    core::Instrument instrument;
    instrument.samples.resize (3);
    // The region maps keys 36 to 59 to sample 2, the last one, which is also where the
    // out-of-range selection of 7 lands.
    instrument.regions.push_back ({ 2, 36, 59 });
    inside (processor).song.instruments.push_back (instrument);

    inside (processor).selectedSample = 7;
    EXPECT_EQ (processor.getActiveSampleIndex(), 2);
    EXPECT_EQ (processor.clampNoteToSelectedSampleRegion (20), 36);
    EXPECT_EQ (processor.clampNoteToSelectedSampleRegion (70), 59);
    EXPECT_EQ (processor.clampNoteToSelectedSampleRegion (40), 40);

    // Sample 1 has no region, so the note passes unchanged.
    inside (processor).selectedSample = 1;
    EXPECT_EQ (processor.clampNoteToSelectedSampleRegion (20), 20);

    // No instrument has this index, so the sample index falls back to 0.
    liveInside (processor).activeInstrument = 300;
    EXPECT_EQ (processor.getActiveSampleIndex(), 0);
}

TEST (Processor, CurrentPatternFollowsTheSequenceSlot)
{
    QuorNoteAudioProcessor processor;
    processor.setSong (testsongs::makeSong ({ 1 }, 16, 3), false);
    // Three patterns exist, so entry 7 points at none. Slot -4 reads as the first slot and gives
    // 2, and slot 9, past the end, also has to give an existing pattern.
    inside (processor).song.sequence = { 2, 1, 7 };
    processor.getPlaybackState().sequenceSlot = 1;
    EXPECT_EQ (processor.getCurrentPatternIndex(), 1);
    processor.getPlaybackState().sequenceSlot = 9;
    EXPECT_EQ (processor.getCurrentPatternIndex(), 2);
    processor.getPlaybackState().sequenceSlot = -4;
    EXPECT_EQ (processor.getCurrentPatternIndex(), 2);
}

TEST (Processor, SongLevelPlaybackSettings)
{
    QuorNoteAudioProcessor processor;
    processor.setLinesPerBeat (0);
    EXPECT_EQ (processor.getSong().lpb, 1);
    processor.setLinesPerBeat (1000);
    EXPECT_EQ (processor.getSong().lpb, 256);
    processor.setAmigaResampling (core::AmigaResampling::A1200);
    EXPECT_EQ (processor.getAmigaResampling(), core::AmigaResampling::A1200);
    processor.setModuleStyle (core::ModuleStyle::Authentic);
    EXPECT_EQ (processor.getModuleStyle(), core::ModuleStyle::Authentic);
}

TEST (Processor, AppendNewPatternIsOneUndoStep)
{
    QuorNoteAudioProcessor processor;
    // Appending adds a pattern and a sequence entry for it and returns the pattern's index. Both
    // go in one undo entry, so a single undo removes them together.
    EXPECT_EQ (processor.appendNewPattern(), 1);
    EXPECT_EQ (processor.getSong().sequence, (std::vector<std::int32_t> { 0, 1 }));
    EXPECT_EQ (processor.getSong().patterns[1].getNumRows(), 16);
    EXPECT_TRUE (testsongs::invariantsHold (processor.getSong()));

    processor.undo();
    EXPECT_EQ (processor.getSong().patterns.size(), 1u);
    EXPECT_EQ (processor.getSong().sequence, (std::vector<std::int32_t> { 0 }));
}

TEST (Processor, AppendNewPatternTakesTheCurrentPatternsPlayLength)
{
    QuorNoteAudioProcessor processor;
    inside (processor).song.setPatternLength (0, 64);
    // 48 of the 64 rows are played, and the new pattern takes that length, not the full row count.
    inside (processor).song.patterns[0].playLength = 48;
    const int index = processor.appendNewPattern();
    EXPECT_EQ (processor.getSong().patterns[(size_t) index].getNumRows(), 48);
}

TEST (Processor, PublishesTheSongForTheAudioThread)
{
    QuorNoteAudioProcessor processor;
    // acquire returns true when a newer snapshot is waiting and makes it current. The default song
    // was published during construction, so the first call succeeds.
    ASSERT_TRUE (inside (processor).snapshots.acquire());
    EXPECT_EQ (inside (processor).snapshots.current().tracks.size(), 4u);
    EXPECT_EQ (inside (processor).snapshots.current().sequence, (std::vector<std::int32_t> { 0 }));

    // The tempo reaches the audio thread through songTempo, not through a new snapshot.
    processor.setTempo (133.5);
    EXPECT_FALSE (inside (processor).snapshots.acquire());
    EXPECT_EQ (inside (processor).snapshots.current().bpm, 120.0);

    // A new mode publishes a snapshot; setting the same mode again does not.
    processor.setLoopMode (2);
    EXPECT_TRUE (inside (processor).snapshots.acquire());
    processor.setLoopMode (2);
    EXPECT_FALSE (inside (processor).snapshots.acquire());

    processor.appendNewPattern();
    ASSERT_TRUE (inside (processor).snapshots.acquire());
    EXPECT_EQ (inside (processor).snapshots.current().sequence, (std::vector<std::int32_t> { 0, 1 }));
}

TEST (Processor, PrepareToPlaySizesTheWorkBuffersAtLeastOne)
{
    QuorNoteAudioProcessor processor;
    // A block size of 0 still gives buffers of one frame. The gain ramp's 960 frames are 48000 *
    // 0.02, or 20 ms, and preparing also clears the timing flag.
    processor.prepareToPlay (48000.0, 0);
    EXPECT_EQ (liveInside (processor).leftBuffer.size(), 1u);
    EXPECT_EQ (liveInside (processor).monitorGainRamp.length, 960);
    EXPECT_FALSE (liveInside (processor).timingDirty.load());

    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (liveInside (processor).rightBuffer.size(), 256u);
}

namespace
{
/** What the processor tells its host: changes of the document apart from parameter changes. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Counts all notifications as well as those flagged as document changes, so a test can
        // tell when one arrives without the flag.
        ++changes;
        if (details.nonParameterStateChanged)
            ++documentChanges;
    }

    int parameterChanges = 0, changes = 0, documentChanges = 0;
};
} // namespace

TEST (Processor, EveryEditOfTheDocumentTellsTheHostItsStateChanged)
{
    QuorNoteAudioProcessor processor;
    // The sample edit in the list needs an instrument with a sample. The song is installed before
    // the listener is added, so that is not counted.
    auto song = makeDefaultSong();
    core::Instrument instrument;
    instrument.samples.push_back (testaudio::makeSample ("s", 1, 100));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (instrument);
    processor.setSong (std::move (song), false);

    HostListener host;
    processor.addListener (&host);

    const std::pair<const char*, std::function<void()>> edits[] = {
        { "tempo", [&] { processor.setTempo (140.0); } },
        { "loop mode", [&] { processor.setLoopMode (1); } },
        { "new pattern", [&] { processor.appendNewPattern(); } },
        { "lines per beat", [&] { processor.setLinesPerBeat (8); } },
        { "Amiga resampling", [&] { processor.setAmigaResampling (core::AmigaResampling::A500); } },
        { "module style", [&] { processor.setModuleStyle (core::ModuleStyle::Authentic); } },
        { "sample edit", [&] { EXPECT_TRUE (commands::reverseSample (commands::makeSampleEditContext (processor))); } },
        { "an edit outside the history", [&] { processor.changedOutsideHistory(); } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        const int before = host.documentChanges;
        edit();
        // Exactly one notification per edit, so an edit made of several steps must not report
        // twice; the next check demands that none came without the flag.
        EXPECT_EQ (host.documentChanges, before + 1);
        EXPECT_EQ (host.changes, host.documentChanges);
    }
    EXPECT_EQ (host.parameterChanges, 0);

    // Installing a song (new, opened, restored by the host) is no edit to flag.
    processor.newSong();
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Still one per edit in the list: neither newSong nor setStateInformation added any.
    EXPECT_EQ (host.changes, (int) std::size (edits));

    // host was declared after the processor and is destroyed first, so the processor must not keep
    // a pointer to it.
    processor.removeListener (&host);
}
} // namespace processor_test
