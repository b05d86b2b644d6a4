// Capture takes: the buffer cut into takes at silences, the flyout's texts, the chip's count,
// auditions through the recorded or a chosen instrument, the "Preview through" list and a take
// written into the grid, driven through the real processor's blocks.
#include "EditorHarness.h"
#include "ProcessorInternals.h"

#include <gtest/gtest.h>

namespace capture_takes_test
{
using testing_support::EditorHarness;
using testing_support::pumpMessages;

namespace
{
// A beat is 24000 samples, and a quarter of it is one row. Event positions in the tests are
// written as multiples of this.
constexpr std::int64_t rowSamples = 6000;   // 120 BPM, 4 lines per beat at 48 kHz
using Events = std::vector<PatternEditor::CaptureEvent>;

// A note-on at full velocity, played on the first instrument unless a test names another.
PatternEditor::CaptureEvent onAt (std::int64_t position, int note, int instrument = 0)
{
    return { position, note, 1.0f, instrument, true };
}

// A note-off has no instrument of its own (-1), so it can be matched to its note-on by the note
// number alone.
PatternEditor::CaptureEvent offAt (std::int64_t position, int note)
{
    return { position, note, 0.0f, -1, false };
}

// The middle dot between the parts of a summary, built from its UTF-8 bytes because a plain
// literal given to juce::String should be ASCII.
const juce::String dot = juce::String::fromUTF8 ("\xc2\xb7");

/** An editor over a processor prepared at 48 kHz, 120 BPM, 4 lines per beat, capture on. */
struct CaptureTakes : ::testing::Test
{
    EditorHarness h;
    // Bound to a member of the harness, so it has to be declared after it.
    QuorNoteAudioProcessor& p = h.processor;
    QuorNoteEditor* e = nullptr;
    // 480 frames are 10 ms at 48 kHz, the time that one call of block() moves the processor on.
    juce::AudioBuffer<float> buffer { 2, 480 };
    // The audition's time in milliseconds. It stands still until a test moves it.
    double clockMs = 0.0;

    // Prepares the processor and sets tempo and lines per beat before the editor opens, so the
    // editor starts with the values the tests calculate with. Then both sources of real time are
    // cut off: the transport's polling and the audition's clock.
    void SetUp() override
    {
        p.setWelcomeShown (false);
        p.setRateAndBufferSizeDetails (48000.0, 480);   // as a host does before preparing
        p.prepareToPlay (48000.0, 480);
        inside (p).song.bpm = 120.0;
        inside (p).song.lpb = 4;
        p.setCaptureEnabled (true);
        e = &h.open (920, 667);
        // Without the poll, the chip's count changes only when a test calls
        // updateTransportReadout().
        inside (*e).transportPoll.stopTimer();
        inside (*e).sequencePreview.now = [this] { return clockMs; };
    }

    // Runs one block of 10 ms. The MIDI comes in by value because processBlock() takes a buffer it
    // may change.
    void block (juce::MidiBuffer midi = {})
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    // Each message gets a block to itself, so two calls in a row put their events 480 samples
    // apart.
    void midi (const juce::MidiMessage& message)
    {
        juce::MidiBuffer events;
        events.addEvent (message, 0);
        block (events);
    }

    /** "on 3:60" / "off 3:60" for each live note the auditions queued since the last call. */
    juce::StringArray queuedNotes()
    {
        juce::StringArray notes;
        // Popping empties the ring, so a test that reads it after each step sees just what that
        // step queued.
        liveInside (p).previewRing.popAll ([&notes] (const core::PreviewEvent& event)
        {
            notes.add (juce::String (event.on ? "on " : "off ") + juce::String (event.instrument) + ":"
                       + juce::String (event.note));
        });
        return notes;
    }

    /** Moves the audition's clock to a row and lets it play what is due. */
    void previewAtRow (double row)
    {
        clockMs = row * 125.0;   // a row lasts 125 ms at 120 BPM, 4 lines per beat
        // Called directly, so the notes due are queued before this returns and no message loop has
        // to run.
        inside (*e).sequencePreview.timerCallback();
    }
};
} // namespace

//============================================================================== the split gap and the takes
TEST (CaptureSplit, GapIsAFifthOfASecondOrTheBeatsWhicheverIsLonger)
{
    // At 120 BPM a beat is 24000 samples, so five give 120000. Two beats at 700 BPM would be about
    // 8229 samples, so the fifth of a second, 9600, wins. A tempo of zero or below still gives
    // half a second, the length of one beat at 120 BPM, and a rate of zero gives no gap.
    struct Case { double rate, bpm; int beats; std::uint64_t gap; };
    const Case cases[] = { { 48000, 120, 5, 120000 }, { 48000, 0, 0, 24000 }, { 48000, 120, 2, 48000 },
                           { 48000, 700, 2, 9600 },   { 0, 120, 2, 0 },        { 44100, -5, 1, 22050 } };
    for (const auto& c : cases)
        EXPECT_EQ (quornote::captureSplitGapSamples (c.rate, c.bpm, c.beats), c.gap) << c.rate << " " << c.bpm << " " << c.beats;
}

TEST (CaptureSplit, APauseOfExactlyOneGapStaysInTheTakeOneSampleMoreStartsANewOne)
{
    // The last argument is the split in beats: two beats at 120 BPM are 48000 samples, exactly the
    // distance between these note-ons.
    const Events same = { onAt (1000, 60), onAt (1000 + 48000, 62) };
    EXPECT_EQ (quornote::splitCaptureTakes (same, 48000.0, 120.0, 4, 2).size(), 1u);

    // The pause runs from note-on to note-on. From the note-off at 2000 it would be only 47001
    // samples, and the events would stay one take.
    const Events apart = { onAt (1000, 60), offAt (2000, 60), onAt (1000 + 48001, 62) };
    const auto takes = quornote::splitCaptureTakes (apart, 48000.0, 120.0, 4, 2);
    ASSERT_EQ (takes.size(), 2u);
    EXPECT_EQ (takes[0].firstEvent, 2);   // newest first
    EXPECT_EQ (takes[1].firstEvent, 0);
    EXPECT_EQ (takes[1].lastEvent, 1);    // the note-off belongs to the first take
    // The take ends at its last event, here the note-off, not at its last note-on.
    EXPECT_EQ (takes[1].endTime, 2000u);
}

TEST (CaptureSplit, NoteOnsHalfARowApartAreAChord)
{
    // Half a row is 3000 samples. That distance still counts as a chord, and one sample more does
    // not.
    EXPECT_TRUE (quornote::splitCaptureTakes (Events { onAt (0, 60), onAt (3000, 64) }, 48000.0, 120.0, 4, 2)[0].hasChord);
    EXPECT_FALSE (quornote::splitCaptureTakes (Events { onAt (0, 60), onAt (3001, 64) }, 48000.0, 120.0, 4, 2)[0].hasChord);
}

TEST (CaptureSplit, LinesCountNoteOnsAndALeadingNoteOffIsIgnored)
{
    // The first event releases a note whose start is not in the buffer, so the take begins at
    // index 1. The second note-on is two rows after the first, which makes three lines, while the
    // release at row 9 adds none.
    const Events events = { offAt (0, 50), onAt (100, 60), onAt (100 + 2 * rowSamples, 62), offAt (100 + 9 * rowSamples, 62) };
    const auto takes = quornote::splitCaptureTakes (events, 48000.0, 120.0, 4, 5);
    ASSERT_EQ (takes.size(), 1u);
    EXPECT_EQ (takes[0].firstEvent, 1);
    EXPECT_EQ (takes[0].lastEvent, 3);
    EXPECT_EQ (takes[0].noteCount, 2);
    EXPECT_EQ (takes[0].lines, 3);   // note-ons decide the lines, not the note-off

    // A note-off alone makes no take, and neither do any events at a rate of zero, where no gap or
    // row can be worked out.
    EXPECT_TRUE (quornote::splitCaptureTakes (Events { offAt (0, 50) }, 48000.0, 120.0, 4, 5).empty());
    EXPECT_TRUE (quornote::splitCaptureTakes (events, 0.0, 120.0, 4, 5).empty());
}

//============================================================================== texts
TEST (CaptureTexts, SummariesAgesAndTheKeptText)
{
    EXPECT_EQ (EditorInternals::captureSummaryText (1, 1, 4), "1 bar " + dot + " 1 lines " + dot + " 1 note");
    EXPECT_EQ (EditorInternals::captureSummaryText (3, 1, 4), "1 bar " + dot + " 3 lines " + dot + " 1 note");
    // At 4 lines per beat, 24 lines are one and a half bars of four beats and read as 2. The
    // single line above still reads as 1 bar, not 0.
    EXPECT_EQ (EditorInternals::captureSummaryText (24, 9, 4), "2 bars " + dot + " 24 lines " + dot + " 9 notes");

    struct Age { std::uint64_t now, end; const char* text; };
    // The first take ends after the present moment, where a plain unsigned subtraction would wrap
    // to a huge age. 91200 samples are 1.9 seconds and still "just now", seconds are counted from
    // 2 to 59, and parts of a second or minute are dropped: 185 seconds read as 3 minutes.
    const Age ages[] = { { 100, 200, "just now" }, { 48000 + 91200, 48000, "just now" }, { 96000 + 48000, 48000, "2s ago" },
                         { 48000 * 59 + 47999, 0, "59s ago" }, { 48000 * 60, 0, "1 min ago" }, { 48000 * 185, 0, "3 min ago" } };
    for (const auto& a : ages)
        EXPECT_EQ (EditorInternals::captureAgeText (a.now, a.end, 48000.0), a.text) << a.now;

    // Whole minutes are counted, so 119 seconds are still 1. The text is empty when the first
    // argument is false or when both positions are the same and nothing is held.
    EXPECT_EQ (EditorInternals::captureKeptText (true, 0u, 48000u * 119, 48000.0), "~1 min kept");
    EXPECT_EQ (EditorInternals::captureKeptText (true, 100u, 100u + 48000u * 60 * 3, 48000.0), "~3 min kept");
    EXPECT_EQ (EditorInternals::captureKeptText (false, 0u, 48000u, 48000.0), "");
    EXPECT_EQ (EditorInternals::captureKeptText (true, 500u, 500u, 48000.0), "");
}

//============================================================================== the editor's list
TEST_F (CaptureTakes, TakesAreListedNewestFirstWithTheirNotes)
{
    // 200 blocks move the processor on by 96000 samples, two seconds, so the last event can lie
    // just before the present and far enough from the others to be a take of its own.
    for (int i = 0; i < 200; ++i)
        block();
    const auto now = p.getSamplesProcessed();
    // Fills the editor's snapshot by hand instead of reading it from the processor. The note-off
    // for 61 matches no note, and the last note is never released.
    inside (*e).captureTakeEvents = { onAt (0, 60), offAt (0, 61), onAt (2 * rowSamples, 64), offAt (5 * rowSamples, 64),
                             onAt ((std::int64_t) now - 10, 72, 2) };
    const auto takes = inside (*e).listCaptureTakes (2);
    ASSERT_EQ (takes.size(), 2u);
    // The call returns the rows to show and also keeps the takes in the editor. Previewing and
    // capturing look their index up there, so the list has to be made first.
    ASSERT_EQ (inside (*e).captureTakes.size(), 2u);

    EXPECT_EQ (takes[0].index, 0);
    EXPECT_EQ (takes[0].ageText, "just now");
    EXPECT_EQ (takes[0].summaryText, "1 bar " + dot + " 1 lines " + dot + " 1 note");
    ASSERT_EQ (takes[0].notes.size(), 1u);
    EXPECT_EQ (takes[0].notes[0].lengthLines, 1);   // never released: one row

    EXPECT_EQ (takes[1].index, 1);
    EXPECT_FALSE (takes[1].isChord);
    EXPECT_EQ (takes[1].summaryText, "1 bar " + dot + " 3 lines " + dot + " 2 notes");
    ASSERT_EQ (takes[1].notes.size(), 2u);
    EXPECT_EQ (takes[1].notes[0].pitch, 60);
    EXPECT_EQ (takes[1].notes[0].lengthLines, 1);   // the note-off of another note did not close it
    EXPECT_EQ (takes[1].notes[1].startLine, 2);
    EXPECT_EQ (takes[1].notes[1].pitch, 64);
    // From its start on row 2 to its release on row 5.
    EXPECT_EQ (takes[1].notes[1].lengthLines, 3);
}

TEST_F (CaptureTakes, NotesPlayedIntoTheProcessorAreCountedOnTheChip)
{
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.captureTakeCount, 0);

    midi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (juce::MidiMessage::noteOff (1, 60));
    // Both the note-on and the note-off are kept, but together they are one take on the chip.
    EXPECT_EQ (inside (*e).readCaptureEvents().size(), 2u);
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.captureTakeCount, 1);

    for (int i = 0; i < 300; ++i)   // three seconds of silence: beyond five beats at 120 BPM
        block();
    midi (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.captureTakeCount, 2);

    // With capture off the chip shows nothing, although two takes were counted a moment before.
    p.setCaptureEnabled (false);
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.captureTakeCount, 0);

    // With capture off the caret opens nothing.
    inside (*e).openCaptureFlyout ({ 10, 10 });
    pumpMessages();
    EXPECT_EQ (e->dialogHost().captureFlyout().get(), nullptr);
}

//============================================================================== auditions
TEST_F (CaptureTakes, AuditionsPlayThroughTheChosenOrTheRecordedInstruments)
{
    // Three events on two instruments. Note 62 has no release, which the auditions below have to
    // cope with.
    inside (*e).captureTakeEvents = { onAt (0, 60, 1), onAt (rowSamples, 62, 2), offAt (2 * rowSamples, 60) };
    inside (*e).listCaptureTakes (2);

    inside (*e).previewCaptureTake (0, 3);
    EXPECT_TRUE (inside (*e).sequencePreview.isRunning());
    // Jumps past the end in one step, so all that is due comes at once. Instrument 3 replaces the
    // recorded ones, and 62 gets a note-off too, so it does not go on sounding.
    previewAtRow (4.0);
    EXPECT_EQ (queuedNotes(), juce::StringArray ({ "on 3:60", "on 3:62", "off 3:60", "off 3:62" }));

    // -1 keeps the recorded instruments. The clock already stands at row 4, so this audition's
    // rows count from there: half a row later only the first note has started.
    inside (*e).previewCaptureTake (0, -1);
    previewAtRow (4.0 + 0.5);
    EXPECT_EQ (queuedNotes(), juce::StringArray ({ "on 1:60" }));
    previewAtRow (4.0 + 1.0);
    EXPECT_EQ (queuedNotes(), juce::StringArray ({ "on 2:62" }));
}

TEST_F (CaptureTakes, AuditionsSnapToTheRecordQuantize)
{
    // Notes snap to multiples of four rows: row 5 is 1.25 steps and goes to 4, row 6 is exactly
    // 1.5 steps and goes to 8.
    inside (*e).patternEditor.setRecordQuantize (4);
    inside (*e).captureTakeEvents = { onAt (0, 48), onAt (5 * rowSamples, 60), onAt (6 * rowSamples, 62) };
    inside (*e).listCaptureTakes (12);

    inside (*e).previewCaptureTake (0, -1);
    // The first note is queued by the start itself, before the clock has moved.
    EXPECT_EQ (queuedNotes(), juce::StringArray ({ "on 0:48" }));
    previewAtRow (4.0);   // row 5 plays on row 4
    EXPECT_EQ (queuedNotes(), juce::StringArray ({ "on 0:60", "off 0:48" }));
    // Just before row 8 the note 60 has ended and 62 has not started, which shows that it was
    // really moved from row 6.
    previewAtRow (7.9);
    EXPECT_EQ (queuedNotes(), juce::StringArray ({ "off 0:60" }));
    previewAtRow (8.0);   // row 6 on row 8: halves go to the even multiple
    EXPECT_EQ (queuedNotes(), juce::StringArray ({ "on 0:62" }));
}

TEST_F (CaptureTakes, StaleTakeIndicesDoNothing)
{
    inside (*e).captureTakeEvents = { onAt (0, 60) };
    inside (*e).listCaptureTakes (2);
    // Counted before the calls, so that an edit of the song would show as a new undo step.
    const auto entries = p.getNumUndoEntries();

    // One below, one past and far beyond the only take, whose index is 0.
    for (int take : { -1, 1, 99 })
    {
        inside (*e).previewCaptureTake (take, -1);
        inside (*e).captureTakeToPattern (take, 0, 0);
    }
    // A span that no longer fits the events (the snapshot shrank).
    inside (*e).captureTakeEvents.clear();
    // Index 0 is still in the list of takes, but the events it points to are gone, so checking the
    // index against the list is not enough.
    inside (*e).previewCaptureTake (0, -1);
    inside (*e).captureTakeToPattern (0, 1, 0);

    EXPECT_FALSE (inside (*e).sequencePreview.isRunning());
    EXPECT_TRUE (queuedNotes().isEmpty());
    EXPECT_EQ (p.getNumUndoEntries(), entries);
}

//============================================================================== into the grid
TEST_F (CaptureTakes, ACapturedTakeLandsAtTheCursorAsOneUndoStep)
{
    // Fixes the pattern, its length and the instrument, so the cells checked below do not depend
    // on the default song.
    inside (p).song.setPatternLength (0, 64);
    inside (*e).patternEditor.setPatternIndex (0);
    p.setActiveInstrument (0);
    // The two notes come in neighbouring blocks, 480 samples apart. That is well within half a row
    // (3000), so they form a chord and land on the same row.
    midi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    midi (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127));
    midi (juce::MidiMessage::noteOff (1, 60));

    // The same path as in use: the events are copied from the processor, then cut into takes with
    // the processor's own split setting.
    inside (*e).captureTakeEvents = inside (*e).readCaptureEvents();
    const auto takes = inside (*e).listCaptureTakes (p.getCaptureSplitBars());
    ASSERT_EQ (takes.size(), 1u);
    EXPECT_TRUE (takes[0].isChord);

    const auto entries = p.getNumUndoEntries();
    inside (*e).captureTakeToPattern (0, 0, 0);
    // Two notes are written but only one undo entry is added, so a single undo takes the whole
    // take out again.
    EXPECT_EQ (p.getNumUndoEntries(), entries + 1);
    const auto& pattern = p.getSong().patterns[0];
    EXPECT_EQ (pattern.getCell (0, 0).note, 60);
    EXPECT_EQ (pattern.getCell (0, 1).note, 64);

    inside (*e).patternEditor.undo();
    // The pattern is fetched again instead of read through the earlier reference, which need not
    // outlive an undo.
    EXPECT_NE (p.getSong().patterns[0].getCell (0, 0).note, 60);
}

//============================================================================== preview through
TEST (PreviewThrough, EntriesNameEveryInstrumentAndMarkTheChoice)
{
    core::Song song;
    song.instruments.clear();
    // With no instruments the list still has the entry that plays the take as recorded.
    EXPECT_EQ (EditorInternals::previewThroughItems (song, -1).size(), 1u);

    // The middle instrument is left without a name, so its label has to come from its position.
    song.instruments.resize (3);
    song.instruments[0].name = "Kick";
    song.instruments[2].name = "Pad";
    const auto items = EditorInternals::previewThroughItems (song, 2);
    ASSERT_EQ (items.size(), 4u);
    const char* expected[][2] = { { "As recorded", "default" }, { "Kick", "01" }, { "Instrument 2", "02" }, { "Pad", "03" } };
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The values are shifted by one against the rows: the first is -1, as recorded, and the
        // others are instrument indices. So choosing instrument 2 marks row 3.
        EXPECT_EQ (items[i].value, (int) i - 1);
        EXPECT_EQ (items[i].label, expected[i][0]);
        EXPECT_EQ (items[i].detail, expected[i][1]);
        EXPECT_EQ (items[i].current, i == 3);
    }

    song.instruments.resize (10);
    EXPECT_EQ (EditorInternals::previewThroughItems (song, -1)[10].label, "Instrument 10");
    EXPECT_EQ (EditorInternals::previewThroughItems (song, -1)[10].detail, "10");
}

TEST_F (CaptureTakes, TheFlyoutOpensOnTheCaretAndThePickerChoosesItsInstrument)
{
    midi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    inside (*e).transportStrip.onCaptureMenu ({ 40, 40 });
    EXPECT_EQ (e->dialogHost().captureFlyout().get(), nullptr);   // posted
    pumpMessages();
    auto* flyout = e->dialogHost().captureFlyout().get();
    ASSERT_NE (flyout, nullptr);
    EXPECT_EQ (flyout->takes.size(), 1u);
    EXPECT_EQ (flyout->previewInstrument, -1);
    // The flyout covers the whole content, not just its card, so clicks beside the card reach it
    // as well.
    EXPECT_EQ (flyout->getBounds(), inside (*e).content.getLocalBounds());

    // The song grows while the flyout is open, so a pick is checked against the instruments there
    // are now. The last one has no name and gets its label from its number.
    inside (p).song.instruments.resize (5);
    inside (p).song.instruments[4].name.clear();

    // The chip during an audition: the audition stops and the row is cleared before the picker opens.
    flyout->onPreviewTake (0);
    EXPECT_EQ (flyout->previewingTake, 0);
    flyout->onChoosePreviewThrough ({ 50, 50 });
    EXPECT_FALSE (inside (*e).sequencePreview.isRunning());
    EXPECT_EQ (flyout->previewingTake, -1);
    // The picker is posted as the flyout was, and exists only after the messages have run.
    EXPECT_EQ (e->dialogHost().previewThroughPicker().get(), nullptr);
    pumpMessages();
    ASSERT_NE (e->dialogHost().previewThroughPicker().get(), nullptr);

    inside (*e).applyPreviewThroughPick (4);
    EXPECT_EQ (flyout->previewInstrument, 4);
    EXPECT_EQ (flyout->previewInstrumentLabel, "Instrument 5");
    inside (*e).applyPreviewThroughPick (99);   // beyond the instruments: nothing
    EXPECT_EQ (flyout->previewInstrument, 4);
    inside (*e).applyPreviewThroughPick (-1);
    EXPECT_EQ (flyout->previewInstrumentLabel, "As recorded");

    // Closing the flyout stops an audition at once and frees it a turn later; a late pick changes nothing.
    flyout->onPreviewTake (0);
    EXPECT_TRUE (inside (*e).sequencePreview.isRunning());
    flyout->close();
    EXPECT_FALSE (inside (*e).sequencePreview.isRunning());
    pumpMessages();
    EXPECT_EQ (e->dialogHost().captureFlyout().get(), nullptr);
    // With the flyout gone there is nothing left to update. These calls have no result to check
    // and only have to return without touching it.
    inside (*e).applyPreviewThroughPick (2);
    inside (*e).showPreviewThroughPicker ({ 0, 0 });
}

TEST_F (CaptureTakes, PostedStepsDoNothingOnceTheEditorOrFlyoutIsGone)
{
    // Opening is only posted here. The editor is closed before the message runs, so the posted
    // step must not rely on it still existing.
    inside (*e).openCaptureFlyout ({ 10, 10 });
    h.close();
    pumpMessages();   // the posted flyout finds no editor

    auto& again = h.open();
    inside (again).openCaptureFlyout ({ 10, 10 });
    pumpMessages();
    ASSERT_NE (again.dialogHost().captureFlyout().get(), nullptr);
    inside (again).showPreviewThroughPicker ({ 10, 10 });
    // Removes the flyout between the request for the picker and the message that would open it.
    again.dialogHost().captureFlyout().reset();
    pumpMessages();
    EXPECT_EQ (again.dialogHost().previewThroughPicker().get(), nullptr);   // the flyout closed before the picker's step
}
} // namespace capture_takes_test
