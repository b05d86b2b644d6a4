/*
 * Plays notes through the auditioner and reads the resulting preview events from the processor's
 * ring, with no audio running. Key state comes from a fake and the timer is stopped, so a key's
 * release is noticed only when a test calls timerCallback itself. Draining empties the ring, so
 * each batch of events covers what happened since the drain before it. Changes reported to the
 * listener are gathered separately and compared with the events.
 */
#include "GridTestSupport.h"
#include "ProcessorInternals.h"

#include "ui/panels/QuorNoteAuditioner.h"

namespace quor_note_auditioner_test
{
using namespace testing_support;

namespace
{
// The auditioner is declared last and so destroyed first, while the processor, the fake keys and
// the list of changes it uses are still there. Tests may also reset it early and go on reading the
// ring, which belongs to the processor.
class Auditioner : public ::testing::Test
{
protected:
    Auditioner()
    {
        // The instrument is asked for through a callback that reads the member, so a test can
        // change it after construction and the next note uses the new value.
        auditioner = std::make_unique<QuorNoteAuditioner> (processor, [this] { return instrument; });
        auditioner->stopTimer();   // the tests poll by hand
        auditioner->onNoteStateChanged = [this] (int note, bool on) { changes.push_back ({ note, on }); };
    }

    std::vector<core::PreviewEvent> drain()
    {
        std::vector<core::PreviewEvent> events;
        liveInside (processor).previewRing.popAll ([&] (const core::PreviewEvent& e) { events.push_back (e); });
        return events;
    }

    QuorNoteAudioProcessor processor;
    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    int instrument = 0;
    std::vector<std::pair<int, bool>> changes;
    std::unique_ptr<QuorNoteAuditioner> auditioner;
};
} // namespace

// Follows one typed key from press to release. The repeat finds the key already holding its note
// and adds no event, and a poll while the key is down adds none either. The release is then seen
// at the first poll after the key has left the fake state.
TEST_F (Auditioner, AHeldKeySoundsOnceAndStopsWithinAPollOfItsRelease)
{
    instrument = 3;
    keys.down.insert ('z');
    auditioner->noteOnForKey ('z', 48);
    auditioner->noteOnForKey ('z', 48);   // auto-repeat
    auditioner->timerCallback();

    auto events = drain();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].instrument, 3);
    EXPECT_EQ (events[0].note, 48);
    EXPECT_EQ (events[0].on, 1);
    EXPECT_FLOAT_EQ (events[0].velocity, 1.0f);
    EXPECT_EQ (events[0].oneShot, 0);
    EXPECT_EQ (auditioner->getKeySlot ('z'), 48);

    keys.down.clear();
    auditioner->timerCallback();
    events = drain();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].on, 0);
    EXPECT_EQ (events[0].note, 48);
    // The stop carries instrument 0 although the note was started on instrument 3, so a stop must
    // be matched by its note, not by its instrument.
    EXPECT_EQ (events[0].instrument, 0);
    EXPECT_EQ (auditioner->getKeySlot ('z'), -1);
    EXPECT_EQ (changes, (std::vector<std::pair<int, bool>> { { 48, true }, { 48, false } }));
}

TEST_F (Auditioner, AModifierEndsTypedNotes)
{
    keys.down.insert ('x');
    auditioner->noteOnForKey ('x', 50);
    keys.modifiers.shift = true;
    // The key itself is still down here; the shift alone makes the poll end the note. The two
    // events are the start and that stop.
    auditioner->timerCallback();
    EXPECT_EQ (drain().size(), 2u);
    EXPECT_EQ (auditioner->getKeySlot ('x'), -1);
}

// Notes are held per key, not per pitch: both keys start note 60, and letting go of one sends a
// stop while the other keeps its hold until its own release. That gives two starts and two stops.
TEST_F (Auditioner, TwoKeysForOneNoteEachEndByTheirOwnRelease)
{
    keys.down = { ',', 'q' };
    auditioner->noteOnForKey (',', 60);
    auditioner->noteOnForKey ('q', 60);
    EXPECT_EQ (drain().size(), 2u);   // the second start restarts the voice

    keys.down.erase (',');
    auditioner->timerCallback();
    auto events = drain();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].on, 0);

    keys.down.clear();
    auditioner->timerCallback();
    EXPECT_EQ (drain().size(), 1u);
}

TEST_F (Auditioner, NoteOnAndNoteOffPairUp)
{
    auditioner->noteOn (62, true);
    // Note 62 is already on, so this second start is dropped together with its flag, and the
    // single event keeps the one-shot flag of the first call.
    auditioner->noteOn (62, false);
    auto events = drain();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].oneShot, 1);   // the flag travels as given
    EXPECT_TRUE (auditioner->isNoteOn (62));

    auditioner->noteOnForKey ('v', 53);
    auditioner->noteOff (53);   // only keys end their own notes
    auditioner->noteOff (62);
    events = drain();
    // The two events are the start of 53 by its key and the stop of 62. The call to noteOff (53)
    // adds nothing, because that note was not started by noteOn.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[1].on, 0);
    EXPECT_EQ (events[1].note, 62);
    EXPECT_FALSE (auditioner->isNoteOn (62));
}

// Notes run from 0 to 127, so 128, -1 and 200 are refused, and an instrument of -1 refuses even a
// valid note. A refusal leaves no trace: no event, no report to the listener and no note stored
// for the key.
TEST_F (Auditioner, RefusesNotesOutOfRangeOrWithoutAnInstrument)
{
    auditioner->noteOn (128, false);
    auditioner->noteOn (-1, false);
    auditioner->noteOnForKey ('z', 200);
    instrument = -1;
    auditioner->noteOn (60, false);
    auditioner->noteOnForKey ('z', 60);
    EXPECT_TRUE (drain().empty());
    EXPECT_TRUE (changes.empty());
    EXPECT_EQ (auditioner->getKeySlot ('z'), -1);
}

TEST_F (Auditioner, DestructionStopsEverythingWithoutTellingTheListener)
{
    auditioner->noteOn (40, false);
    auditioner->noteOnForKey ('c', 52);
    // Clears away the two starts, and the next line their reports, so that whatever is found after
    // the reset comes from the destructor alone.
    drain();
    changes.clear();
    auditioner.reset();
    const auto events = drain();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].on, 0);
    EXPECT_EQ (events[1].on, 0);
    EXPECT_TRUE (changes.empty());
}

TEST_F (Auditioner, ThePreviewSoundsInALaneOfItsOwnBesideTheKeysOfItsNote)
{
    auditioner->previewOn (60, false);
    auditioner->noteOn (60, false);   // the same note on the on-screen keyboard
    auto events = drain();
    ASSERT_EQ (events.size(), 2u) << "the key is not refused";
    EXPECT_EQ (events[0].lane, core::instrumentPreviewLane);
    EXPECT_EQ (events[1].lane, core::playedLane);

    auditioner->noteOff (60);
    events = drain();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].lane, core::playedLane) << "the key's release ends the key only";
    EXPECT_EQ (auditioner->getPreviewNote(), 60);
    EXPECT_EQ (changes.back(), (std::pair<int, bool> { 60, true })) << "still sounding, still lit";

    auditioner->previewOn (64, false);   // a new preview ends the old one
    auditioner->previewOff();
    events = drain();
    // The three events are the stop of 60, the start of 64 and the stop of 64. The old preview
    // ends before the new one starts, so the lane holds one note at a time.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].on, 0);
    EXPECT_EQ (events[0].note, 60);
    EXPECT_EQ (events[2].on, 0);
    EXPECT_EQ (events[2].note, 64);
    EXPECT_EQ (events[2].lane, core::instrumentPreviewLane);
    EXPECT_EQ (changes.back(), (std::pair<int, bool> { 64, false }));

    auditioner->previewOn (70, false);
    drain();
    auditioner.reset();
    events = drain();
    ASSERT_EQ (events.size(), 1u) << "destruction ends the preview too";
    EXPECT_EQ (events[0].lane, core::instrumentPreviewLane);
}
} // namespace quor_note_auditioner_test
