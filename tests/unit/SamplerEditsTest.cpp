// The editor's side of the sampler: what the inspector and the waveform editors are told, the
// instrument usage count, the quick help, and the tune, root and loop edits with their menus,
// gestures and grid offsets, each one undo step or none.
#include "PaletteInternals.h"
#include "PaletteCatalogueInternals.h"
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "SamplerShellRig.h"
#include "edits/InstrumentCommands.h"
#include "engine/SampleAnalysis.h"
#include "ui/sampler/LoopPoints.h"
#include "WaveformEditorInternals.h"

#include <gtest/gtest.h>

namespace sampler_edits_test
{
using testing_support::EditorHarness;
using testing_support::keyRegion;
using testing_support::sineSample;
using quornote::LoopPoints;
using Inspector = quornote::QuorNoteInspector;

namespace
{
/** An editor over one instrument of one 4000-frame sample (forward loop 1003..3005). */
struct EditRig
{
    // The song is filled through this harness before `h.open()` runs, so the editor finds its
    // instrument already there. `e` is the editor that call returns; it belongs to the harness,
    // and the rig never frees it.
    EditorHarness h;
    QuorNoteEditor* e = nullptr;

    // A menu the editor asked for, kept instead of shown. A test plays the user by calling
    // `answer` with an item id, at once or after it has changed the song underneath.
    struct Menu
    {
        juce::PopupMenu menu;
        juce::Point<int> at;
        std::function<void (int)> answer;
    };
    std::vector<Menu> menus;

    // The order matters: the instrument and both selections are set first, then the editor is
    // opened, and only then can its menu hook be replaced. The hook captures `this`, so a rig must
    // stay where it was built; a copy would still record its menus in the first one.
    explicit EditRig (core::Sample sample = sineSample ("Pad"))
    {
        core::Instrument instrument;
        instrument.name = "Pad";
        instrument.samples = { std::move (sample) };
        instrument.regions = { keyRegion (0, 0, 119) };
        inside (h.processor).song.instruments = { instrument };
        liveInside (h.processor).activeInstrument = 0;
        inside (h.processor).selectedSample = 0;
        e = &h.open();
        inside (*e).presentSamplerMenu = [this] (juce::PopupMenu m, juce::Point<int> at, std::function<void (int)> answer)
        {
            menus.push_back ({ std::move (m), at, std::move (answer) });
        };
    }

    // Looked up afresh on each call, so it follows an instrument or sample a test has put in place
    // of the first. It needs instrument 0 and sample 0 to exist: after `instruments.clear()` it
    // must not be called.
    core::Sample& sample() { return inside (h.processor).song.instruments[0].samples[0]; }
    // A copy, not a view: a loop taken before an edit can be compared with the record after it.
    LoopPoints loop() { return { sample().loopType, sample().loopStart, sample().loopEnd }; }
    std::size_t steps() const { return h.processor.getNumUndoEntries(); }
    std::string lastStep() const { return h.processor.getUndoName(); }
};

/** The items of a menu (submenus not opened) as (id, text, enabled, ticked). */
struct SampleMenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
    // Points into the menu the item was read from and owns nothing. That menu must outlive every
    // use of `sub`, which is why the tests that open submenus keep their menus in a variable or in
    // `menus`.
    juce::PopupMenu* sub;
};

// Separators and section headers are left out, so an index into the result counts only the rows a
// user could pick or open. A submenu is one row with `sub` set; calling this again on `*sub` lists
// its rows.
std::vector<SampleMenuItem> sampleMenuItems (const juce::PopupMenu& menu)
{
    std::vector<SampleMenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& i = it.getItem();
        if (! i.isSeparator && ! i.isSectionHeader)
            items.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, i.subMenu.get() });
    }
    return items;
}

// Rows that open a submenu are passed over even when their id matches, as they are not choices.
// The result points into `items`, and is null when the id is missing; the tests dereference it
// directly, so a missing item stops the run and not just one expectation.
const SampleMenuItem* itemWithId (const std::vector<SampleMenuItem>& items, int id)
{
    for (auto& i : items)
        if (i.id == id && i.sub == nullptr)
            return &i;
    return nullptr;
}
} // namespace

//============================================================================== pure rules
TEST (SampleLoopRules, StartAndEndFromAFrame)
{
    // `x` is the frame asked for and `n` the frame count of the sample; `start` tells which point
    // moves.
    struct Case { LoopPoints before; bool start; std::int64_t x, n; LoopPoints after; };
    // The point that is not asked for stays put and the moving one gives way. In the second row a
    // start at 700 meets an end of 500 and is held at 499. In the third, -5 becomes 0 and the
    // ping-pong type 2 is kept. In the sixth, an end at 10 is raised to start + 1 = 1000, which is
    // just the frame count and so still allowed.
    const Case cases[] = {
        { { 0, 0, 0 }, true, 300, 1000, { 1, 300, 1000 } },        // no loop: forward from x to the end
        { { 1, 100, 500 }, true, 700, 1000, { 1, 499, 500 } },     // kept below the end
        { { 2, 100, 500 }, true, -5, 1000, { 2, 0, 500 } },
        { { 1, 100, 500 }, false, 50, 1000, { 1, 100, 101 } },     // before the start: start + 1
        { { 0, 100, 500 }, false, 2000, 1000, { 1, 100, 1000 } },  // none becomes forward
        { { 1, 999, 1000 }, false, 10, 1000, { 1, 999, 1000 } },   // start + 1 never past the end
        { { 1, 100, 500 }, true, 300, 0, { 1, 100, 500 } },        // no frames: unchanged
    };
    for (const auto& c : cases)
    {
        const auto got = c.start ? quornote::loopWithStartAt (c.before, c.x, c.n) : quornote::loopWithEndAt (c.before, c.x, c.n);
        EXPECT_EQ (got, c.after) << c.start << " " << c.x;
    }
}

TEST (SampleLoopRules, APickerSetsOnlyTheMillisecondsWhoseFrameTheRulesKeep)
{
    // The loop before, which point, the rate, the frames and milliseconds of the sample, and the
    // span of milliseconds a loop-point picker may set.
    struct Case { quornote::LoopPoints before; bool start; double rate; std::int64_t n; int length; int lowest, highest; };
    // The limits come from rounding milliseconds to frames. At 44100 Hz an end at frame 26460 is
    // 600 ms exactly, so a start may go to 599 ms at most. With no loop, 1428 ms rounds to frame
    // 62975, the frame count itself: good for an end, one too far for a start, hence 1427. At 100
    // Hz, 494 ms is frame 49 and 495 ms already rounds to 50, the end.
    const Case cases[] = {
        { { 1, 0, 26460 }, true, 44100.0, 62975, 1428, 0, 599 },        // an end at 600 ms: the start stops a millisecond before it
        { { 1, 26460, 44100 }, false, 44100.0, 62975, 1428, 601, 1428 }, // a start at 600 ms: the end starts a millisecond after it
        { { 1, 0, 26461 }, true, 44100.0, 62975, 1428, 0, 600 },        // 600 ms falls a frame before an end between milliseconds
        { { 0, 0, 0 }, true, 44100.0, 62975, 1428, 0, 1427 },           // no loop: the start stays inside the sample
        { { 0, 0, 0 }, false, 44100.0, 62975, 1428, 1, 1428 },          // no loop: the end comes after frame 0
        { { 1, 500, 100 }, true, 1000.0, 1000, 1000, 0, 999 },          // a loop out of order holds the start only to the sample
        { { 1, 500, 100 }, false, 1000.0, 1000, 1000, 501, 1000 },
        { { 1, 0, 50 }, true, 100.0, 100, 1000, 0, 494 },               // 10 ms a frame: 495 ms rounds onto the end
        { { 1, 0, 50 }, true, 44100.0, 0, 1, 0, -1 },                   // no frames: nothing
        { { 1, 2000, 3000 }, false, 1000.0, 1000, 1000, 1000, 1000 },   // a start past the sample: only its end is kept
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start ? "start" : "end") + " over " + juce::String (c.before.start) + ".." + juce::String (c.before.end));
        const auto span = quornote::loopPointSpan (c.before, c.start, c.rate, c.n, c.length);
        EXPECT_EQ (span.lowest, c.lowest);
        EXPECT_EQ (span.highest, c.highest);
        // The step is at least 1, or a span under 50 ms would never advance. Long spans are only
        // sampled: 0..599 goes up by 11 and stops at 594, so the highest value is checked by the
        // expectation above and not always here. The empty span 0..-1 runs no pass at all.
        for (int ms = span.lowest; ms <= span.highest; ms += juce::jmax (1, (span.highest - span.lowest) / 50))
        {
            const auto frame = quornote::frameAtMillisecond (ms, c.rate, c.n);
            // The chosen frame is put through the same rule the edit uses. If the span were too
            // wide, the rule would clamp the frame and the result would differ from what the
            // picker had offered.
            const auto after = c.start ? quornote::loopWithStartAt (c.before, frame, c.n) : quornote::loopWithEndAt (c.before, frame, c.n);
            EXPECT_EQ ((std::int64_t) (c.start ? after.start : after.end), frame) << ms << " ms lands where it says";
        }
    }
}

TEST (SampleLoopRules, TuneSplitsIntoSemitonesAndCents)
{
    // Halves go to the even semitone: 0.5 is 0 and +50 cents, 1.5 is 2 and -50. Beyond the range
    // both parts are held: 60 gives 48 semitones and the rest stops at 50 cents, and -48.9 gives
    // -48 and -50.
    struct Case { float tune; int semitones, cents; };
    for (const auto& c : { Case { 0.5f, 0, 50 }, Case { 1.5f, 2, -50 }, Case { -0.25f, 0, -25 }, Case { 60.0f, 48, 50 },
                           Case { 3.07f, 3, 7 }, Case { -48.9f, -48, -50 } })
    {
        const auto parts = quornote::splitTune (c.tune);
        EXPECT_EQ (parts.semitones, c.semitones) << c.tune;
        EXPECT_EQ (parts.cents, c.cents) << c.tune;
    }
    // The way back: 2 semitones less 50 cents is 1.5, the tune the second row was split from.
    EXPECT_FLOAT_EQ (quornote::joinTune ({ 2, -50 }), 1.5f);
}

//============================================================================== what the views are told
TEST (SampleViews, WithoutInstrumentsTheViewsShowNothing)
{
    EditorHarness h;
    // Cleared before the editor is opened, so opening over an empty song is tried as well as the
    // refresh.
    inside (h.processor).song.instruments.clear();
    auto& e = h.open();
    inside (e).refreshSampleViews();
    EXPECT_FALSE (inside (e).inspector.info.hasSample);
    // Slots are numbered from 1 for the inspector, which leaves 0 free to mean no slot. The usage
    // count has a real 0, an instrument no pattern plays, so its empty value is -1.
    EXPECT_EQ (inside (e).inspector.info.slotNumber, 0);
    EXPECT_EQ (inside (e).inspector.info.usageCount, -1);
    EXPECT_EQ (inside (inside (e).waveformEditor).getLoopType(), 0);
    EXPECT_EQ (inside (inside (e).samplerWaveformEditor).getLoopType(), 0);
}

TEST (SampleViews, TheInspectorAndBothEditorsFollowTheSample)
{
    auto s = sineSample ("Pad", 88200);
    s.loopType = 2;
    s.loopStart = 10;
    s.loopEnd = 20;
    s.rootSource = core::RootSource::User;
    EditRig r (s);
    // The selection is written straight into the processor, which tells no view about it. The
    // refresh on the next line has to carry it, together with the loop, to the inspector and to
    // both waveform editors.
    inside (r.h.processor).sampleSelection = commands::SampleSelection::make (5, 50);
    inside (*r.e).refreshSampleViews();

    const auto& info = inside (*r.e).inspector.info;
    EXPECT_TRUE (info.hasSample);
    EXPECT_EQ (info.name, "Pad");
    EXPECT_EQ (info.slotNumber, 1);
    EXPECT_EQ (info.frameCount, 88200);
    // 88200 frames at the sample's 44100 Hz.
    EXPECT_DOUBLE_EQ (info.durationSeconds, 2.0);
    EXPECT_EQ (info.loopTypeText, "Ping-pong");
    EXPECT_EQ (info.rootSource, Inspector::RootSource::UserSet);
    // Two seconds are two bars of 4/4 at 120: a tempo estimated from the length.
    EXPECT_EQ (info.tempoSource, Inspector::TempoSource::Estimated);
    // The expected tempo comes from the same estimate the inspector should use, so this line alone
    // would also pass if both were 0. The next one rules that out.
    EXPECT_FLOAT_EQ (info.tempoBpm, engine::estimateTempoFromLength (88200, 44100.0));
    EXPECT_GT (info.tempoBpm, 0.0f);

    for (auto* w : { &inside (*r.e).waveformEditor, &inside (*r.e).samplerWaveformEditor })
    {
        // The sample's own type is 2 here. The waveform editors reduce it to loop or no loop, so 1
        // is expected and the ping-pong shows only in the inspector's text.
        EXPECT_EQ (inside (*w).getLoopType(), 1) << "a ping-pong loop is shown as a loop";
        EXPECT_EQ (inside (*w).getSelectionStart(), 5);
        EXPECT_EQ (inside (*w).getSelectionEnd(), 50);
    }
}

TEST (SampleViews, UsageCountsNotesPatternsPlacementsAndTracks)
{
    EditRig r;
    auto& song = inside (r.h.processor).song;
    // The track and the patterns each hold a column count, and both are set before any cell is
    // written. Cells are addressed by column across all tracks: track 0 has column 0, track 1 has
    // columns 1 and 2, and column 3 is the first of track 2.
    song.tracks[1].noteColumns = 2;
    song.setNoteColumnCount (1, 2);
    auto& p0 = song.patterns[0];
    // Cells number instruments from 1, so the 1 written here is the instrument that
    // `countInstrumentUsage (0)` is asked about.
    p0.getCell (0, 0).note = 48;  p0.getCell (0, 0).instrument = 1;
    p0.getCell (4, 2).note = 72;  p0.getCell (4, 2).instrument = 1;   // track 1, second column
    p0.getCell (8, 0).note = core::NoteColumn::keyOff;  p0.getCell (8, 0).instrument = 1;
    p0.getCell (9, 3).note = 60;  p0.getCell (9, 3).instrument = 2;   // another instrument
    // Adding a pattern may move the ones already there, so `p0` is not used from here on.
    const int p1 = song.addPattern (8);
    // Pattern 0 stands in slots 0, 2 and 3, which gives three placements but one pattern. The new
    // pattern is empty and must not count, though its slot lies between the first and the last.
    song.sequence = { 0, p1, 0, 0 };

    const auto u = inside (*r.e).countInstrumentUsage (0);
    EXPECT_EQ (u.notes, 2) << "a key-off does not count";
    EXPECT_EQ (u.patterns, 1);
    EXPECT_EQ (u.placements, 3);
    EXPECT_EQ (u.firstSlot, 0);
    EXPECT_EQ (u.lastSlot, 3);
    EXPECT_EQ (u.tracks, 2);
    EXPECT_EQ (u.lowestNote, 48);
    EXPECT_EQ (u.highestNote, 72);

    // There is no instrument 7, and asking for it is allowed: the counts are 0. The first slot is
    // -1, since slot 0 would be a real place in the sequence.
    const auto none = inside (*r.e).countInstrumentUsage (7);
    EXPECT_EQ (none.patterns, 0);
    EXPECT_EQ (none.firstSlot, -1);
}

TEST (SampleViews, InstrumentPanelsGetNamesAndOneKeyLabels)
{
    EditRig r;
    core::Instrument kick;
    kick.name = "Kick";
    kick.samples = { sineSample ("Kick") };
    // A region whose lowest and highest key are both 60, as a drum has. The rig's own instrument
    // covers 0..119, so it gets an empty label and -1 for its note.
    kick.regions = { keyRegion (0, 60, 60) };
    inside (r.h.processor).song.instruments.push_back (kick);
    inside (*r.e).refreshInstrumentPanels();

    const auto& bar = inside (*r.e).tabLane.bar;
    ASSERT_EQ (bar.names.size(), 2u);
    EXPECT_EQ (bar.names[1], "Kick");
    EXPECT_EQ (bar.noteLabels[0], "");
    // The tab bar calls key 60 C-3, while the root menu tested further down calls a root of 60
    // C-5. Octave numbers from one must not be carried over to the other.
    EXPECT_EQ (bar.noteLabels[1], "C-3");
    EXPECT_EQ (bar.rootNotes[1], 60);
    EXPECT_EQ (bar.rootNotes[0], -1);
    EXPECT_EQ (inside (*r.e).instrumentList.names.size(), 2u);
    EXPECT_EQ (inside (*r.e).instrumentList.activeIndex, 0);
}

TEST (SampleViews, ShellReportsRefreshTheViews)
{
    EditRig r;
    // The record is changed behind the editor's back, with no command, so the views are out of
    // date until the shell's callback runs. The two callbacks are tried with different loop types,
    // so each has to refresh the views by itself.
    r.sample().loopType = 0;
    inside (*r.e).samplerView.onChanged();
    EXPECT_EQ (inside (*r.e).inspector.info.loopTypeText, "None");
    EXPECT_EQ (inside (inside (*r.e).samplerWaveformEditor).getLoopType(), 0);

    r.sample().loopType = 1;
    inside (*r.e).samplerView.onOpApplied();
    EXPECT_EQ (inside (inside (*r.e).samplerWaveformEditor).getLoopType(), 1);
    r.h.pump();
}

TEST (SampleViews, HelpOpensWithItsContext)
{
    EditRig r;
    inside (*r.e).samplerView.zoomButtons[3].triggerClick();
    // `triggerClick` only posts the click, so the messages have to run before there is a dialog to
    // look at.
    r.h.pump();
    ASSERT_NE (r.e->dialogHost().samplerHelpModal().get(), nullptr);
    EXPECT_EQ (r.e->dialogHost().samplerHelpModal().get()->context, 1);
    EXPECT_EQ (r.e->dialogHost().samplerHelpModal().get()->initialTopic, 0);

    // The first help is not closed before this one is asked for. The context must still be the new
    // caller's 0 and not the 1 left by the sampler's button.
    inside (*r.e).samplesFold.onHelp();
    r.h.pump();
    ASSERT_NE (r.e->dialogHost().samplerHelpModal().get(), nullptr);
    EXPECT_EQ (r.e->dialogHost().samplerHelpModal().get()->context, 0);
}

TEST (SampleViews, OffsetMarkerFollowsTheCellUnderTheCursor)
{
    EditRig r;   // 4000 frames
    auto& cell = inside (r.h.processor).song.patterns[0].getCell (2, 0);
    inside (*r.e).patternEditor.setCursorRow (2);
    // Asks the editor anew on each call. No refresh is called after the cell is edited, so the
    // marker has to be worked out from the cell when it is read.
    const auto marker = [&] { return inside (*r.e).samplerWaveformEditor.getMarkerInfo(); };

    EXPECT_FALSE (marker().valid);
    cell.effect = 9;
    cell.param = 0x10;
    EXPECT_TRUE (marker().valid);
    // Effect 9 counts in steps of 256 frames: 0x10 is 16, and 16 * 256 = 4096. That is past the
    // sample's 4000 frames, and the marker is still reported as valid with the unclamped frame.
    EXPECT_EQ (marker().frame, 4096);
    EXPECT_EQ (marker().letter, '9');

    cell.effect = 25;
    cell.param = 0x80;
    // Effect 25 scales over the whole sample: parameter 0 is frame 0 and 255 is the last frame,
    // 3999. For 0x80 this is 128 * 3999 / 255 = 2007, rounded down.
    EXPECT_EQ (marker().frame, 128 * 3999 / 255);
    EXPECT_EQ (marker().letter, 'O');

    inside (*r.e).patternEditor.setCursorRow (40);   // past the pattern
    EXPECT_FALSE (marker().valid);
}

//============================================================================== tune and root
TEST (SampleEdits, TuneActionsAreOneStepOrNone)
{
    EditRig r;
    // 0 semitones and 50 cents, so one more cent has nowhere to go. The cents are not carried into
    // the next semitone; the action changes nothing and must leave no undo step.
    r.sample().tuneSemitones = 0.5f;
    inside (*r.e).applyTuneAction (Inspector::CentUp);
    EXPECT_EQ (r.steps(), 0u) << "50 cents is the top";
    EXPECT_FLOAT_EQ (r.sample().tuneSemitones, 0.5f);

    // The semitone buttons add to the tune and keep the cents: 0.5 becomes 1.5.
    inside (*r.e).applyTuneAction (Inspector::SemitoneUp);
    EXPECT_EQ (r.steps(), 1u);
    EXPECT_EQ (r.lastStep(), "Set tune");
    EXPECT_FLOAT_EQ (r.sample().tuneSemitones, 1.5f);

    inside (*r.e).applyTuneAction (Inspector::Reset);
    EXPECT_FLOAT_EQ (r.sample().tuneSemitones, 0.0f);
    inside (*r.e).applyTuneAction (Inspector::Reset);
    EXPECT_EQ (r.steps(), 2u) << "resetting a tune of 0 changes nothing";

    inside (*r.e).setSelectedSampleFineTune (0);
    EXPECT_EQ (r.steps(), 2u) << "a fine-tune picker committing the tune there is no step";
    // Held at -48, the lowest semitone. The tune was 0 before, so there are no cents to add.
    inside (*r.e).setSelectedSampleCoarseTune (-60);
    EXPECT_FLOAT_EQ (r.sample().tuneSemitones, -48.0f);

    // Component 1 is the cents: -48 semitones and 20 cents make -47.8. The same value again, just
    // below, must be seen as unchanged although the tune is a float put together from two parts.
    inside (*r.e).setSelectedSampleTuneComponent (1, 20);
    EXPECT_FLOAT_EQ (r.sample().tuneSemitones, -47.8f);
    const auto before = r.steps();
    inside (*r.e).setSelectedSampleTuneComponent (1, 20);
    EXPECT_EQ (r.steps(), before);
    r.h.pump();
}

TEST (SampleEdits, ATunePickerClosedUnchangedLeavesTheUndoListAsItWas)
{
    for (const char* title : { "Set pitch (semitones)...", "Set fine tune (cents)..." })
    {
        SCOPED_TRACE (title);
        EditRig r;
        r.sample().tuneSemitones = 2.25f;
        // Done and undone only to leave one entry to redo. A new step, even one that set the same
        // tune, would throw that entry away, so the redo count shows what the undo count alone
        // might miss.
        inside (*r.e).applyTuneAction (Inspector::SemitoneUp);
        r.h.processor.undo();
        ASSERT_EQ (r.h.processor.getNumRedoEntries(), 1u);
        const auto steps = r.steps();

        // The commands are registered into a builder of the test's own, so an entry can be run by
        // its title without opening the palette. If no title matches, nothing is run and the check
        // for an open picker fails.
        quornote::CatalogueBuilder b;
        PaletteCatalogueInternals::of (*r.e).registerSamplePreviewTuneLoopCommands (b);
        for (const auto& entry : b.entries)
            if (entry.title == title)
                entry.action();
        r.h.pump();
        auto* picker = inside (*r.e).openValuePicker.getComponent();
        ASSERT_NE (picker, nullptr);
        // Closed with the value it opened on. At 2.25 the picker holds 2 semitones or 25 cents,
        // and neither may be written back as an edit.
        picker->close();
        r.h.pump();

        EXPECT_EQ (r.steps(), steps);
        EXPECT_EQ (r.h.processor.getNumRedoEntries(), 1u) << "redo is kept";
        EXPECT_FLOAT_EQ (r.sample().tuneSemitones, 2.25f);
    }
}

TEST (SampleEdits, RootMenuTicksTheRootAndSetsItByHand)
{
    EditRig r;
    inside (*r.e).inspector.onRootClicked ({ 10, 10 });
    ASSERT_EQ (r.menus.size(), 1u);
    const auto items = sampleMenuItems (r.menus[0].menu);
    // The default and eleven octaves. Octave n is therefore row n + 1, so `items[6]` holds C-5,
    // note 60. The last octave stops at G, note 127, and has 8 notes where a full one has 12.
    ASSERT_EQ (items.size(), 12u);
    EXPECT_EQ (items[0].text, "Default (C-5)");
    EXPECT_TRUE (items[0].ticked);
    EXPECT_EQ (items[1].text, "C-0 - B-0");
    EXPECT_EQ (items[11].text, "C-10 - G-10");
    EXPECT_EQ (sampleMenuItems (*items[11].sub).size(), 8u);
    EXPECT_TRUE (sampleMenuItems (*items[6].sub)[0].ticked) << "C-5 is ticked in its octave";

    r.menus[0].answer (1000);
    EXPECT_EQ (r.steps(), 0u) << "the root is already C-5 with no fine tuning";

    // The default choice sets the root and also clears the fine tuning. With 0.3 in the record the
    // same answer that did nothing above is now a real change, and one step.
    r.sample().fineTuning = 0.3f;
    r.menus[0].answer (1000);
    EXPECT_EQ (r.lastStep(), "Set root note");
    EXPECT_FLOAT_EQ (r.sample().fineTuning, 0.0f);

    // Notes are answered as note + 1, because 0 is what a menu returns when it is dismissed. So 49
    // stands for note 48.
    r.menus[0].answer (48 + 1);
    EXPECT_EQ (r.sample().rootNote, 48);
    EXPECT_EQ (r.sample().rootSource, core::RootSource::User);
    EXPECT_EQ (r.steps(), 2u);

    // 129 would be note 128, one past the highest, and 0 is a dismissed menu. Neither may add a
    // step.
    r.menus[0].answer (128 + 1);
    r.menus[0].answer (0);
    EXPECT_EQ (r.steps(), 2u);
    r.h.pump();
}

TEST (SampleEdits, AMenuAnsweredAfterItsSampleWentEditsNothing)
{
    EditRig r;
    inside (*r.e).inspector.onRootClicked ({ 0, 0 });
    inside (*r.e).showWaveformContextMenu (100, { 0, 0 });
    ASSERT_EQ (r.menus.size(), 2u);

    // Another sample now sits at the same indices.
    inside (r.h.processor).song.instruments[0].samples[0] = sineSample ("Other", 500);
    // The indices the menu was opened on still lead to a sample, so checking them is not enough.
    // The answer must be tied to the sample itself, or it would set the root of "Other" to 48.
    r.menus[0].answer (49);
    EXPECT_EQ (r.sample().rootNote, 60);

    // Now the indices lead nowhere. Both answers must notice that before they touch the song; 20
    // would otherwise set a loop start.
    inside (r.h.processor).song.instruments.clear();
    r.menus[0].answer (49);
    r.menus[1].answer (20);
    EXPECT_EQ (r.steps(), 0u);
    r.h.pump();
}

//============================================================================== loops
TEST (SampleEdits, WaveformMenuOffersWhatTheLoopAllows)
{
    // The first flag says whether there is a selection and so enables 24, the second is the auto
    // snap tick on 31, and the third puts the relative offset, 41, ahead of 40 in the submenu. The
    // last number is the frame clicked, one past what 40 can reach.
    const auto looped = EditorInternals::buildWaveformContextMenu ({ 2, 10, 20 }, false, true, false, 65281);
    const auto items = sampleMenuItems (looped);
    ASSERT_EQ (items.size(), 12u);
    // The loop types are ids 10, 11 and 12, that is 10 plus the type, so a ping-pong loop ticks
    // 12.
    EXPECT_TRUE (itemWithId (items, 12)->ticked);
    EXPECT_FALSE (itemWithId (items, 24)->enabled);
    EXPECT_TRUE (itemWithId (items, 22)->enabled);
    EXPECT_TRUE (itemWithId (items, 31)->ticked);
    EXPECT_EQ (items.back().text, "Send to Grid");
    const auto send = sampleMenuItems (*items.back().sub);
    EXPECT_EQ (send[0].id, 40);
    EXPECT_FALSE (send[0].enabled) << "9xx reaches no further than frame 65280";

    // The opposite of each setting above. Frame 65280 is 255 * 256, the last one the 9xx effect
    // can reach, so its item is enabled here. Resetting and snapping need a loop and are disabled.
    const auto unlooped = EditorInternals::buildWaveformContextMenu ({ 0, 0, 0 }, true, false, true, 65280);
    const auto noLoop = sampleMenuItems (unlooped);
    EXPECT_TRUE (itemWithId (noLoop, 10)->ticked);
    EXPECT_FALSE (itemWithId (noLoop, 22)->enabled);
    EXPECT_FALSE (itemWithId (noLoop, 30)->enabled);
    EXPECT_TRUE (itemWithId (noLoop, 24)->enabled);
    const auto oxxFirst = sampleMenuItems (*noLoop.back().sub);
    EXPECT_EQ (oxxFirst[0].id, 41);
    EXPECT_TRUE (oxxFirst[1].enabled);
}

TEST (SampleEdits, LoopActionsFromTheMenu)
{
    EditRig r;   // 4000 frames, forward loop 1003..3005
    r.sample().loopType = 0;
    r.sample().loopStart = r.sample().loopEnd = 0;

    inside (*r.e).handleWaveformAction (20, 1500);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 1500, 4000 }));
    EXPECT_EQ (r.lastStep(), "Set loop");
    // The request packs instrument and sample into one number, and -1 means none is waiting. So 0
    // is a real request for the first sample, not an empty one.
    EXPECT_EQ (liveInside (r.h.processor).loopRefreshRequest.load(), 0) << "instrument 0, sample 0";

    // Frame 100 lies before the start at 1500, so the end goes to 1501 and the start stays: a loop
    // keeps at least one frame.
    inside (*r.e).handleWaveformAction (21, 100);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 1500, 1501 }));

    inside (*r.e).handleWaveformAction (11, 0);
    EXPECT_EQ (r.steps(), 2u) << "already forward";
    // Taking the loop away clears its points too, and asks for the instrument to be stopped, since
    // a voice held by the loop would have nothing to hold it any more.
    inside (*r.e).handleWaveformAction (22, 0);
    EXPECT_EQ (r.loop(), (LoopPoints {}));
    EXPECT_EQ (liveInside (r.h.processor).stopInstrumentRequest.load(), 0);

    inside (r.h.processor).sampleSelection = commands::SampleSelection::make (200, 300);
    inside (*r.e).handleWaveformAction (24, 0);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 200, 300 }));

    const auto steps = r.steps();
    // An unknown code does nothing. Code 31 switches auto snap, which is a setting of the
    // processor and not part of the song, so it makes no undo step either.
    inside (*r.e).handleWaveformAction (99, 0);
    inside (*r.e).handleWaveformAction (31, 0);
    EXPECT_TRUE (r.h.processor.isAutoZc());
    EXPECT_EQ (r.steps(), steps);
    r.h.pump();
}

TEST (SampleEdits, SnapMovesTheNearerPointOntoACrossingWithoutPassingTheOther)
{
    core::Sample s;
    s.sampleRate = 44100.0;
    for (int i = 0; i < 1000; ++i)
        s.frames.push_back (i >= 95 && i < 410 ? -0.5f : 0.5f);   // crossings at 95 and 410
    s.loopType = 1;
    s.loopStart = 100;
    s.loopEnd = 400;
    EditRig r (s);

    // 250 is 150 frames from both points. The start wins the tie and goes from 100 to 95, its
    // nearest crossing; the next click, at 390, is nearer the end and takes it from 400 to 410.
    inside (*r.e).handleWaveformAction (30, 250);   // exactly between: the start moves
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 95, 400 }));
    inside (*r.e).handleWaveformAction (30, 390);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 95, 410 }));

    // A crossing beyond the other point stops one frame short of it.
    r.sample().loopStart = 500;
    r.sample().loopEnd = 600;
    r.sample().frames.assign (1000, 0.5f);
    for (int i = 0; i < 50; ++i)
        r.sample().frames.edit()[(size_t) i] = -0.5f;
    for (int i = 650; i < 1000; ++i)
        r.sample().frames.edit()[(size_t) i] = -0.5f;   // crossings at 50 and 650
    // The click only chooses which point moves; the crossing is looked for from the point itself.
    // From 500 the one at 650 is nearer (150 frames) than the one at 50 (450 frames). It lies past
    // the end at 600, so the start stops at 599.
    inside (*r.e).handleWaveformAction (30, 0);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 599, 600 }));
    r.h.pump();
}

TEST (SampleEdits, LoopToSelectionAfterACropGivesNoLoop)
{
    EditRig r (sineSample ("Pad", 100));
    r.sample().loopType = 0;
    r.sample().loopStart = r.sample().loopEnd = 0;
    // The second half of the sample. Once it is cropped to these 50 frames, the old numbers
    // 50..100 lie wholly past its end and must not come back as a loop.
    inside (r.h.processor).sampleSelection = commands::SampleSelection::make (50, 100);
    inside (*r.e).samplerView.opButtons[8].triggerClick();   // Crop
    r.h.pump();
    ASSERT_EQ (r.sample().getNumFrames(), 50u);
    const auto steps = r.steps();

    inside (*r.e).handleWaveformAction (24, 0);
    EXPECT_EQ (r.loop(), (LoopPoints {}));
    EXPECT_EQ (r.steps(), steps);
}

TEST (SampleEdits, SampleOffsetsGoToTheCellUnderTheCursor)
{
    // Longer than 65280 frames, so that some frames of the sample are out of reach for effect 9.
    EditRig r (sineSample ("Long", 70000));
    auto& cell = inside (r.h.processor).song.patterns[0].getCell (3, 0);
    cell.note = 50;
    cell.instrument = 1;
    // A second effect already in the cell. Sending an offset may write the first effect column
    // only, so the note and this one have to survive.
    cell.effect2 = 4;
    cell.param2 = 7;
    inside (*r.e).patternEditor.setCursorRow (3);

    // 65280 / 256 = 255, the highest parameter.
    inside (*r.e).handleWaveformAction (40, 65280);
    EXPECT_EQ (cell.effect, 9);
    EXPECT_EQ (cell.param, 0xFF);
    EXPECT_EQ (cell.note, 50);
    EXPECT_EQ (cell.effect2, 4);
    EXPECT_EQ (cell.param2, 7);

    // Set to a value the next call would not write, so that a refused edit can be told from a
    // repeated 0xFF.
    cell.param = 0;
    inside (*r.e).handleWaveformAction (40, 65281);
    EXPECT_EQ (cell.param, 0) << "refused past 65280";

    // Effect 25 spreads its 255 steps over the sample, so the last frame, 69999, is reached where
    // effect 9 was refused. It replaces the 9 in the same column.
    inside (*r.e).handleWaveformAction (41, 69999);
    EXPECT_EQ (cell.effect, 25);
    EXPECT_EQ (cell.param, 0xFF);
    inside (*r.e).handleWaveformAction (41, 0);
    EXPECT_EQ (cell.param, 0);
    r.h.pump();
}

//============================================================================== loop gestures
TEST (SampleEdits, AMarkerDragPreviewsAndCommitsOneStep)
{
    EditRig r;
    auto& w = inside (*r.e).samplerWaveformEditor;
    const auto before = r.loop();
    // A gesture has to begin with this call: it keeps the loop as it was. The drags after it write
    // to the record without an undo step, and only the commit adds one.
    w.onLoopGestureStart();
    w.onLoopMarkerDrag (true, 500);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 500, before.end })) << "shown in the record at once";
    EXPECT_EQ (r.steps(), 0u);

    w.onLoopMarkerCommit (true, 600, false);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 600, before.end }));
    EXPECT_EQ (r.steps(), 1u);
    // Back to the start the gesture began with, 1003, and not to the 500 the drag had previewed.
    // The step must therefore hold the loop from the gesture's beginning.
    r.h.processor.undo();
    EXPECT_EQ (r.loop(), before) << "the undo takes back to the loop before the drag";
    r.h.pump();
}

TEST (SampleEdits, AShortDrawnLoopIsPutBack)
{
    EditRig r;
    auto& w = inside (*r.e).waveformEditor;
    const auto before = r.loop();
    w.onLoopGestureStart();
    w.onLoopDrawDrag (100, 103);
    EXPECT_EQ (r.loop(), (LoopPoints { 1, 100, 103 }));
    // A release that no commit came before ends the gesture and restores the loop kept at its
    // start. Without that the preview would stay in the record with no undo step to remove it.
    w.onMouseReleased();   // three frames: the editor committed nothing
    EXPECT_EQ (r.loop(), before);
    EXPECT_EQ (r.steps(), 0u);
    r.h.pump();
}

TEST (SampleEdits, AnInstrumentUndoneDuringADragKeepsEveryLoop)
{
    EditRig r;
    core::Instrument second;
    second.samples = { sineSample ("Second") };
    second.regions = { keyRegion (0, 0, 119) };
    // Added by a command, so that `undo` can take the instrument away again. Its contents are then
    // filled in directly, which adds no further step.
    r.h.processor.perform (std::make_unique<commands::AddInstrumentCommand> (inside (r.h.processor).song, "Second"));
    inside (r.h.processor).song.instruments[1] = second;
    liveInside (r.h.processor).activeInstrument = 1;
    const auto firstLoop = r.loop();
    const auto steps = r.steps();

    auto& w = inside (*r.e).samplerWaveformEditor;
    w.onLoopGestureStart();
    w.onLoopMarkerDrag (false, 3500);
    r.h.processor.undo();   // the instrument goes
    // Instrument 0 also has a sample 0. A drag that went by the current indices would from here on
    // write its loop into the wrong instrument, which is what the check of `firstLoop` is for.
    liveInside (r.h.processor).activeInstrument = 0;
    w.onLoopMarkerDrag (false, 3600);
    w.onLoopMarkerCommit (false, 3700, false);
    w.onMouseReleased();

    EXPECT_EQ (r.loop(), firstLoop);
    // The undo took one step off the list, and the drag, the commit and the release must add none.
    EXPECT_EQ (r.steps(), steps - 1) << "no loop entry";
    r.h.pump();
}

//============================================================================== what the edits sound like
namespace
{
/** A sample of `frames` frames whose sign changes every 100 frames: the zero crossings lie on
    the hundreds. */
core::Sample crossingSample (int frames = 8000)
{
    // The loop points set below are crossings themselves, so a test can tell a point that was
    // snapped from one that was left alone.
    core::Sample s;
    s.name = "Saw";
    s.sampleRate = 44100.0;
    for (int i = 0; i < frames; ++i)
        s.frames.push_back ((i / 100) % 2 == 0 ? 0.5f : -0.5f);
    s.loopType = 1;
    s.loopStart = 1000;
    s.loopEnd = 3000;
    return s;
}

/** A loop-point picker over the selected sample committed at `ms`, as its bubble would. */
void pickLoopPoint (QuorNoteEditor& e, bool start, int ms)
{
    // Filled in as the picker would have it when it opens: the sample, the loop before the edit,
    // the rate and the frame count. The reference is resolved without a check, so a sample has to
    // be selected, and the strip has to be showing it.
    EditorInternals::LoopPointPicker state;
    state.sample = inside (e).selectedSampleRef();
    const auto& s = *state.sample.resolve (inside (inside (e).audioProcessor).song);
    state.before = { s.loopType, s.loopStart, s.loopEnd };
    state.start = start;
    state.rate = s.sampleRate;
    state.frames = inside (e).waveformStrip.getNumFrames();
    // No picker could hold -1 ms, so the value committed always differs from the one it opened
    // with and is never taken for unchanged.
    state.initialValue = -1;
    inside (e).commitLoopPointPicker (state, ms);
}

/** The processor of a rig prepared and rendering blocks, as the device would. */
struct Rendering
{
    // A block is 512 frames, about 11.6 ms at 44100 Hz, so 86 blocks are close to one second. The
    // buffer has the same size as the one announced to `prepareToPlay`; the two must be changed
    // together.
    QuorNoteAudioProcessor& p;
    juce::AudioBuffer<float> buffer { 2, 512 };

    explicit Rendering (QuorNoteAudioProcessor& processor, double rate = 44100.0) : p (processor)
    {
        p.publishSong();
        p.prepareToPlay (rate, 512);
    }

    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // A new, empty MIDI buffer for each block: what sounds comes from the editor or from
            // queued previews, not from incoming notes.
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
        }
    }

    // The pointers lead to the renderer's own voices, not copies, so their values change with
    // later blocks. Releasing voices are still active and are found too; a test that cares must
    // look at `releasing`.
    std::vector<const engine::Voice*> voicesOf (int instrument) const
    {
        std::vector<const engine::Voice*> found;
        for (const auto& v : liveInside (p).render.voices)
            if (v.active != 0 && v.instrument == instrument)
                found.push_back (&v);
        return found;
    }
};
} // namespace

TEST (SampleSounds, AClickOnALoopedSampleEndsWithTheSample)
{
    EditRig r (sineSample ("Pad", 4410));   // a tenth of a second, looped 1105..3312
    Rendering audio (r.h.processor);
    auto& w = inside (*r.e).samplerWaveformEditor;
    // The editor needs a size before a pixel means a frame. With the whole sample across 500
    // pixels, x = 60 is about frame 529, well before the loop start at 1105.
    w.setBounds (0, 0, 500, 120);
    w.updateView();

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    w.mouseDown (testing_support::mouseAt (w, { 60, 40 }, left));   // before the loop start
    w.mouseUp (testing_support::mouseAt (w, { 60, 40 }, left));
    audio.blocks (1);
    ASSERT_EQ (audio.voicesOf (0).size(), 1u) << "the click is heard";

    // The sample alone lasts a tenth of this. A voice still found afterwards could only be going
    // round the loop.
    audio.blocks (86);   // a second: the sound and any release are long over
    EXPECT_TRUE (audio.voicesOf (0).empty()) << "a click leaves nothing looping";

    // "Play From Here" holds no key either.
    inside (*r.e).handleWaveformAction (1, 100);
    audio.blocks (86);
    EXPECT_TRUE (audio.voicesOf (0).empty());
    r.h.pump();
}

TEST (SampleSounds, ALoopSwitchedOnWithoutPointsLoopsTheWholeSampleUnderAHeldKey)
{
    struct Case
    {
        const char* route;
        int code;
        std::function<void (EditRig&)> choose;
    };
    // Returns the action for one item, to be run later on the rig of its case. An `ASSERT` in it
    // leaves only this function, not the test; the checks after `choose` still run.
    const auto fromMenu = [] (int code)
    {
        return [code] (EditRig& r)
        {
            inside (*r.e).showWaveformContextMenu (100, { 0, 0 });
            ASSERT_FALSE (r.menus.empty());
            r.menus.back().answer (code);
        };
    };
    const auto fromPalette = [] (const char* title)
    {
        return [title] (EditRig& r)
        {
            inside (*r.e).postCommandPalette (false);
            r.h.pump();
            ASSERT_NE (r.e->dialogHost().commandPalette().get(), nullptr);
            PaletteInternals palette (*r.e->dialogHost().commandPalette().get());
            // Looks the command up by title, since its place in the results is not fixed. If it is
            // not there, `selected` stays on some other entry, and the assertion below keeps that
            // one from being run.
            for (size_t i = 0; i < palette.results.size(); ++i)
                if (palette.results[i].entry->title == title)
                    palette.selected = (int) i;
            ASSERT_EQ (palette.results[(size_t) palette.selected].entry->title, title);
            palette.runSelected();
            r.h.pump();
        };
    };
    const Case cases[] = {
        { "\"Loop: Forward\" from the waveform menu", 1, fromMenu (11) },
        { "\"Loop: Ping-Pong\" from the waveform menu", 2, fromMenu (12) },
        { "\"Loop: Forward\" from the palette", 1, fromPalette ("Loop: Forward") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.route);
        // A new rig for each route, so that the undo count and the voices start from nothing.
        EditRig r (sineSample ("Pad", 4410));   // a tenth of a second
        r.sample().loopType = 0;
        r.sample().loopStart = r.sample().loopEnd = 0;
        Rendering audio (r.h.processor);

        // Only the key down is sent. The voice begins without a loop and would end after about
        // nine blocks, so the loop has to reach a voice that already sounds.
        r.h.processor.queuePreviewEvent (0, 60, 1.0f, true);   // the key goes down and stays
        audio.blocks (1);
        ASSERT_EQ (audio.voicesOf (0).size(), 1u);

        c.choose (r);
        // Type and points are set together. With both points left at 0 there would be a loop type
        // but no frames to go round.
        EXPECT_EQ (r.loop(), (LoopPoints { (std::uint8_t) c.code, 0, 4410 })) << "the whole sample";
        EXPECT_EQ (r.steps(), 1u);
        EXPECT_EQ (r.lastStep(), "Set loop");

        // 40 blocks are 20480 frames against the sample's 4410.
        audio.blocks (40);   // about five times the sample's length
        const auto voices = audio.voicesOf (0);
        ASSERT_EQ (voices.size(), 1u) << "the held key still sounds";
        EXPECT_EQ (voices.front()->releasing, 0);

        // The loop is a loop like any other: it can be reset and snapped, and one undo takes it back.
        const auto menu = sampleMenuItems (EditorInternals::buildWaveformContextMenu (r.loop(), false, true, false, 4410));
        EXPECT_TRUE (itemWithId (menu, 22)->enabled);
        EXPECT_TRUE (itemWithId (menu, 30)->enabled);
        inside (*r.e).patternEditor.undo();
        EXPECT_EQ (r.loop(), (LoopPoints {}));
        r.h.pump();
    }
}

TEST (SampleSounds, WithAutoSnapEveryLoopPathLandsOnAZeroCrossing)
{
    EditRig r (crossingSample());
    r.h.processor.setAutoZc (true);
    // The rows below hold this reference and the rig by reference, so they act on the one rig when
    // they are run, not when the table is built.
    auto& w = inside (*r.e).samplerWaveformEditor;

    struct Case
    {
        const char* path;
        std::function<void()> act;
        LoopPoints expected;
    };
    // The crossings are 100 frames apart, so each point goes to the nearer hundred: 2470 is 30
    // from 2500 and 70 from 2400, and 1530 goes down to 1500. The pickers come in milliseconds: 35
    // ms is 1543.5, so frame 1544, which also snaps to 1500.
    const Case cases[] = {
        { "marker drag", [&] { w.onLoopGestureStart(); w.onLoopMarkerCommit (false, 2470, false); }, { 1, 1000, 2500 } },
        { "Set Loop Start Here", [&] { inside (*r.e).handleWaveformAction (20, 1530); }, { 1, 1500, 3000 } },
        { "Set Loop End Here", [&] { inside (*r.e).handleWaveformAction (21, 2470); }, { 1, 1000, 2500 } },
        { "Set Loop to Selection", [&] { inside (r.h.processor).sampleSelection = commands::SampleSelection::make (1530, 2470);
                                         inside (*r.e).handleWaveformAction (24, 0); }, { 1, 1500, 2500 } },
        { "Alt-drawn loop", [&] { w.onLoopGestureStart(); w.onLoopDrawDrag (1530, 2470); w.onLoopDrawCommit (1530, 2470); },
          { 1, 1500, 2500 } },
        { "loop start picker", [&] { pickLoopPoint (*r.e, true, 35); }, { 1, 1500, 3000 } },   // 35 ms = frame 1544
        { "loop end picker", [&] { pickLoopPoint (*r.e, false, 56); }, { 1, 1000, 2500 } },    // 56 ms = frame 2470
    };
    for (const auto& c : cases)
    {
        // All rows share one rig, and each expects the point it does not move at 1000 or 3000. The
        // loop is put back directly, without adding undo steps.
        r.sample().loopType = 1;
        r.sample().loopStart = 1000;
        r.sample().loopEnd = 3000;
        c.act();
        EXPECT_EQ (r.loop(), c.expected) << c.path;
    }
    r.h.pump();
}

TEST (SampleSounds, ASelectionGoesWithItsSample)
{
    struct Case
    {
        const char* change;
        std::function<void (EditRig&)> act;
    };
    const Case cases[] = {
        { "deleted through the zone menu", [] (EditRig& r) { inside (*r.e).samplerView.applySampleMenuChoice (0, 2, 3); } },
        { "replaced by a loaded sound", [] (EditRig& r)
          {
              auto instrument = inside (r.h.processor).song.instruments[0];
              instrument.samples[2] = sineSample ("Other", 5500, 60);
              r.h.processor.perform (std::make_unique<commands::SampleLoadCommand> (inside (r.h.processor).song, 0, 0, instrument));
              inside (*r.e).refreshInstrumentPanels();
          } },
        { "replaced by a sound as long", [] (EditRig& r)
          {
              // The copy keeps the frame store of a sample as long: only the sample tells it apart.
              auto instrument = inside (r.h.processor).song.instruments[0];
              // Another sample with as many frames as the one it replaces, so comparing lengths
              // would not show that the selection belongs to a sound that is gone.
              instrument.samples[2] = sineSample ("Same length", 6000, 60);
              r.h.processor.perform (std::make_unique<commands::SampleLoadCommand> (inside (r.h.processor).song, 0, 0, instrument));
              inside (*r.e).refreshInstrumentPanels();
          } },
        { "shortened", [] (EditRig& r)
          {
              // The same sample, only shorter, and changed without a command. The selection
              // 100..200 would still fit into 3000 frames, yet it has to go.
              inside (r.h.processor).song.instruments[0].samples[2].frames.resize (3000);
              inside (*r.e).resetSampleViews();
          } },
    };
    for (const auto& c : cases)
    {
        EditRig r;
        // Held through the whole case and read again after the change, so the commands must change
        // this instrument in place and not move it.
        auto& instrument = inside (r.h.processor).song.instruments[0];
        instrument.samples = { sineSample ("One", 4000, 48), sineSample ("Two", 5000, 60), sineSample ("Three", 6000, 72) };
        instrument.regions = { keyRegion (0, 0, 50), keyRegion (1, 51, 70), keyRegion (2, 71, 119) };
        // The last of three, so that after a deletion the selected index has to move to a sample
        // that exists.
        inside (r.h.processor).selectedSample = 2;
        inside (*r.e).resetSampleViews();
        inside (r.h.processor).sampleSelection = commands::SampleSelection::make (100, 200);

        c.act (r);
        EXPECT_FALSE (r.h.processor.getSampleSelection().isValid()) << c.change;

        // The next edit acts on the whole of the sample now selected.
        const auto index = (size_t) r.h.processor.getActiveSampleIndex();
        // A copy, since the edit changes the frames the record holds. The index is asked for after
        // the change, because deleting the sample moves the selection.
        const auto before = instrument.samples[index].frames;
        inside (*r.e).samplerView.opButtons[0].triggerClick();   // Normalize
        r.h.pump();
        const auto& after = instrument.samples[index].frames;
        // A selection still in force would confine the gain to frames 100..200 and leave both ends
        // alone. The check relies on the first and last frame not being 0, which no gain would
        // change.
        EXPECT_NE (after.front(), before.front()) << c.change;
        EXPECT_NE (after.back(), before.back()) << c.change;
    }
}

TEST (SampleSounds, UndoAndRedoOfALoopReachTheSoundingVoiceInTheNextBlock)
{
    EditRig r (sineSample ("Pad", 44100));   // looped 11028..33080
    Rendering audio (r.h.processor);
    r.h.processor.queuePreviewEvent (0, 60, 1.0f, true);
    audio.blocks (1);
    ASSERT_EQ (audio.voicesOf (0).size(), 1u);
    // One voice watched over several blocks. Its values are read again after each block, so the
    // edits have to reach this voice and not start a new one.
    const auto& voice = *audio.voicesOf (0).front();

    inside (*r.e).handleWaveformAction (21, 20000);
    // One block is all the audio side gets to take up the request. A loop that arrived later would
    // fail here.
    audio.blocks (1);
    ASSERT_EQ (voice.loopEndOverride, 20000u) << "the edit itself is heard";

    inside (*r.e).patternEditor.undo();
    audio.blocks (1);
    EXPECT_EQ (voice.loopOverride, 1);
    EXPECT_EQ (voice.loopStartOverride, 11028u);
    EXPECT_EQ (voice.loopEndOverride, 33080u) << "the undone loop";

    inside (*r.e).patternEditor.redo();
    audio.blocks (1);
    EXPECT_EQ (voice.loopEndOverride, 20000u) << "the redone loop";

    // An undo back to no loop ends the voice, as taking the loop away does.
    inside (*r.e).handleWaveformAction (22, 0);   // no loop: the voice is let go
    // Ten blocks, about 116 ms, are enough for the release to run out. The next part needs a
    // silent instrument, so that the voice it finds is the new one.
    audio.blocks (10);
    ASSERT_TRUE (audio.voicesOf (0).empty());
    inside (*r.e).handleWaveformAction (23, 0);   // a loop over the whole sound
    r.h.processor.queuePreviewEvent (0, 60, 1.0f, true);
    audio.blocks (1);
    ASSERT_EQ (audio.voicesOf (0).size(), 1u);
    EXPECT_EQ (audio.voicesOf (0).front()->releasing, 0);
    inside (*r.e).patternEditor.undo();
    audio.blocks (1);
    // After one block the voice may still be fading or may already be gone. Both are right, so an
    // empty list passes; only a voice that goes on without being released fails.
    for (const auto* v : audio.voicesOf (0))
        EXPECT_NE (v->releasing, 0);

    // An undo that leaves every loop as it was asks nothing of the voices.
    inside (*r.e).applyTuneAction (Inspector::SemitoneUp);
    // This block takes whatever the tune edit asked for, so nothing is waiting before the undo. No
    // block runs after the undo, so a request it made would still be there to be seen.
    audio.blocks (1);
    inside (*r.e).patternEditor.undo();
    EXPECT_EQ (liveInside (r.h.processor).loopRefreshRequest.load(), -1);
    EXPECT_EQ (liveInside (r.h.processor).stopInstrumentRequest.load(), -1);
    r.h.pump();
}

TEST (SampleSounds, TheHudReadsTimeAtTheSamplesOwnRate)
{
    EditRig r (sineSample ("Pad", 88200));   // two seconds at 44100 Hz
    const auto timeAt = [&r] (std::int64_t frame)
    {
        // Read anew for each time asked, so a rate that changed when the device was prepared would
        // show.
        const auto hud = inside (*r.e).samplerWaveformEditor.getHudInfo();
        return quornote::buildOffsetHudText (frame, 88200, hud.rate, hud.preferOxx).time;
    };
    EXPECT_EQ (timeAt (44100), "1.00 s") << "no device running";

    r.h.processor.prepareToPlay (48000.0, 512);
    // Read at the device's rate, frame 44100 would be 0.92 s and frame 66150 1.38 s. The sample's
    // own 44100 Hz gives 1.00 and 1.50 with any device.
    EXPECT_EQ (timeAt (44100), "1.00 s") << "a device at 48 kHz";
    EXPECT_EQ (timeAt (66150), "1.50 s");
}
} // namespace sampler_edits_test
