/*
 * Runs the commands that edit a song's instruments, samples and key zones on small generated
 * songs, and compares the results by value. Each command is built around a reference to the song
 * it edits; many tests then pass it to checkRoundTrip, which takes it through perform, undo, redo
 * and undo in an UndoHistory and compares whole songs at each stop. Commands take instrument
 * indices from 0, while pattern cells number instruments from 1, so index 1 is cell number 2.
 * Other tests call perform and undo directly, to read the reported size or to aim a command at a
 * target that does not exist.
 */
#include "edits/InstrumentCommands.h"
#include "edits/UndoHistory.h"
#include "TestSongs.h"

#include <functional>

namespace instrument_commands_test
{
using namespace commands;

namespace
{
// The content depends only on the arguments, so two samples made alike compare equal, and the
// frame count alone fixes the audio size the tests expect.
core::Sample makeSample (const std::string& name, int numFrames, std::uint8_t root = 60)
{
    core::Sample sample;
    sample.name = name;
    // A rising ramp gives every frame its own value, so a comparison notices lost or reordered
    // frames. With 8 frames it runs 0, 1/9, ... 7/9; the divisor is one more than the count, which
    // keeps it above zero and the values below 1.
    for (int i = 0; i < numFrames; ++i)
        sample.frames.push_back ((float) i / (float) (numFrames + 1));
    sample.rootNote = root;
    return sample;
}

// Fills in a fadeout and an envelope as well as samples and zones, so that an equality check also
// covers fields a command might forget to carry over.
core::Instrument makeInstrument (const std::string& name, int numSamples = 1)
{
    core::Instrument instrument;
    instrument.name = name;
    for (int s = 0; s < numSamples; ++s)
    {
        // Each sample differs in length and root and has a zone of ten notes: sample 0 has 8
        // frames, root 48 and notes 0 to 9; sample 2 has 10 frames, root 72 and notes 20 to 29.
        // The size checks add up these frame counts.
        instrument.samples.push_back (makeSample (name + " sample " + std::to_string (s), 8 + s, (std::uint8_t) (48 + 12 * s)));
        instrument.regions.push_back ({ s, (std::uint8_t) (s * 10), (std::uint8_t) (s * 10 + 9) });
    }
    instrument.fadeout = 42;
    instrument.volumeEnvelope.points = { { 0, 1.0f }, { 10, 0.5f } };
    return instrument;
}

/** A song with `numInstruments` instruments and one cell per instrument number 0..5 plus 255
    in its first pattern (row = number, column 0), and a second pattern with more. */
core::Song songWithInstruments (int numInstruments)
{
    auto song = testsongs::makeSong ({ 2, 1 }, 16, 2);
    for (int i = 0; i < numInstruments; ++i)
        song.instruments.push_back (makeInstrument ("Inst " + std::to_string (i + 1), 2));

    // The list goes past the instruments the tests create and up to the largest value a byte
    // holds, so renumbering is also tested on numbers that address no instrument.
    const std::uint8_t numbers[] = { 0, 1, 2, 3, 4, 5, 255 };
    for (int r = 0; r < 7; ++r)
    {
        song.patterns[0].getCell (r, 0).note = 60;
        song.patterns[0].getCell (r, 0).instrument = numbers[r];
        // The second pattern holds the same numbers in reverse, from row 15 up to row 9, in
        // another column and without writing a note. A command that renumbers only the first
        // pattern, or only cells with notes, would be caught.
        song.patterns[1].getCell (15 - r, 2).instrument = numbers[r];
    }
    return song;
}

/** The cells songWithInstruments wrote for numbers 0, 1, 2, 3, 4, 5, 255, in that order. */
void expectCellNumbers (const core::Song& song, const std::uint8_t (&expected)[7])
{
    // The expected array is taken by reference to exactly seven elements, so a list of another
    // length does not compile.
    for (int r = 0; r < 7; ++r)
    {
        EXPECT_EQ (song.patterns[0].getCell (r, 0).instrument, expected[r]) << "row " << r;
        EXPECT_EQ (song.patterns[1].getCell (15 - r, 2).instrument, expected[r]) << "row " << r;
    }
}

/** Performs, checks the edit, undoes (song equals the original), redoes (equals the edit). */
void checkRoundTrip (core::Song& song, std::unique_ptr<Command> command, const std::function<void (const core::Song&)>& checkEdited)
{
    // The command must have been built on this same song, since it is never handed one here. The
    // copy is taken by value before perform, so later edits cannot reach it.
    const auto original = song;
    UndoHistory history;
    history.perform (std::move (command));
    checkEdited (song);
    const auto edited = song;

    // Whole songs are compared, so an undo that restores the edited field but disturbs something
    // else fails too.
    history.undo();
    EXPECT_TRUE (song == original);
    history.redo();
    EXPECT_TRUE (song == edited);
    // A second undo shows that redo left the command able to go back again, which matters for
    // commands that move data in and out of the song.
    history.undo();
    EXPECT_TRUE (song == original);
}
} // namespace

TEST (InstrumentCommands, NamesAndLoci)
{
    core::Song song;
    // The command is held by pointer, which makes the cases move-only; the loop below therefore
    // takes them by reference.
    struct Case
    {
        std::unique_ptr<Command> command;
        std::string name;
        EditLocus locus;
    };
    // The song is empty, so the indices here point at nothing: building a command and asking its
    // name or locus must not touch its target. Where a locus is set, its first field is the
    // instrument index and the rest are -1. For example, deleting sample 1 of instrument 2 gives
    // 2, not the sample index.
    Case cases[] = {
        { std::make_unique<AddInstrumentCommand> (song, "--"), "Add instrument", {} },
        { std::make_unique<AddBuiltInstrumentCommand> (song, core::Instrument {}), "Import instrument", {} },
        { std::make_unique<DuplicateInstrumentCommand> (song, 0), "Duplicate instrument", {} },
        { std::make_unique<DeleteInstrumentCommand> (song, 0), "Delete instrument", { 0, -1, -1, -1 } },   // its undo brings it back current
        { std::make_unique<SampleLoadCommand> (song, 1, 3, core::Instrument {}), "Load sample", {} },
        { std::make_unique<SampleLoadCommand> (song, 0, 3, core::Instrument {}), "Load sample", { 3, -1, -1, -1 } },
        { std::make_unique<DeleteSampleCommand> (song, 2, 1), "Delete sample", { 2, -1, -1, -1 } },
        { std::make_unique<SetSampleRootCommand> (song, 0, 0, 60, 0.0f, 4, 1.0f), "Set root note", {} },
        { std::make_unique<SetSampleTuneCommand> (song, 0, 0, 1.0f), "Set tune", {} },
        { std::make_unique<SetSampleLoopCommand> (song, 0, 0, 1, 0, 4), "Set loop", {} },
        { std::make_unique<SetSampleKeyTrackCommand> (song, 0, 0, 0), "Set key tracking", {} },
        { std::make_unique<RegionEditCommand> (song, 0, 0, 1, 2), "Edit keymap zone", {} },
        { std::make_unique<KeymapLayoutCommand> (song, 0, 0), "Map keyboard layout", {} },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (c.command->getName(), c.name);
        EXPECT_EQ (c.command->getLocus(), c.locus) << c.name;
    }
}

TEST (InstrumentCommands, AddAppendsAnEmptyNamedInstrument)
{
    auto song = songWithInstruments (1);
    checkRoundTrip (song, std::make_unique<AddInstrumentCommand> (song, "--"), [] (const core::Song& s)
    {
        // Apart from the name, the new instrument must equal a default-constructed one.
        ASSERT_EQ (s.instruments.size(), 2u);
        core::Instrument expected;
        expected.name = "--";
        EXPECT_TRUE (s.instruments[1] == expected);
    });
}

TEST (InstrumentCommands, ImportAppendsACopyAndReportsItsAudio)
{
    auto song = songWithInstruments (1);
    const auto built = makeInstrument ("Built", 3);
    auto command = std::make_unique<AddBuiltInstrumentCommand> (song, built);
    // Three samples of 8, 9 and 10 frames at 4 bytes a frame make 108 bytes. The size is read
    // before perform, while the command has yet to put the instrument into the song.
    EXPECT_EQ (command->getSizeInBytes(), 4u * (8 + 9 + 10));
    checkRoundTrip (song, std::move (command), [&] (const core::Song& s)
    {
        ASSERT_EQ (s.instruments.size(), 2u);
        EXPECT_TRUE (s.instruments[1] == built);
    });
}

TEST (InstrumentCommands, DeleteRenumbersTheCellsBehindIt)
{
    auto song = songWithInstruments (4);
    // Numbers above 2 drop by one even where no instrument stands behind them, such as 5 and 255.
    // Undo has to tell the cleared 2 from the cell that was 0 all along, as both now read 0.
    checkRoundTrip (song, std::make_unique<DeleteInstrumentCommand> (song, 1), [&] (const core::Song& s)
    {
        ASSERT_EQ (s.instruments.size(), 3u);
        EXPECT_EQ (s.instruments[1].name, "Inst 3");
        // numbers 0, 1, 2, 3, 4, 5, 255 become 0, 1, 0, 2, 3, 4, 254
        const std::uint8_t expected[] = { 0, 1, 0, 2, 3, 4, 254 };
        expectCellNumbers (s, expected);
    });
}

TEST (InstrumentCommands, DeleteClearsTheNotesOfTheInstrumentAndUndoBringsThemBack)
{
    // Each case: a cell of instrument 2 with a volume and two effects; the note, its volume and
    // the effects that act on the note go, an effect that steers the song or the channel stays.
    struct Case { const char* what; std::uint8_t effect, param, effect2, param2; bool keepFirst, keepSecond; };
    // For effect 0x0E the upper half of the parameter decides: 0xD3 and 0xC2 act on the note and
    // go, while 0x63 and 0xE2 stay. The two effect slots are judged separately, as the last case
    // shows by keeping the first and losing the second.
    const Case cases[] = {
        { "vibrato and volume slide", 0x04, 0x48, 0x0A, 0x0F, false, false },
        { "sample offset and arpeggio", 0x09, 0x10, 0x00, 0x37, false, false },
        { "note delay and note cut", 0x0E, 0xD3, 0x0E, 0xC2, false, false },
        { "speed and tempo", 0x1D, 0x03, 0x0F, 0x90, true, true },
        { "pattern break and slot jump", 0x0D, 0x00, 0x0B, 0x02, true, true },
        { "global volume and pattern loop", 0x10, 0x20, 0x0E, 0x63, true, true },
        { "channel volume and panning", 0x1E, 0x20, 0x08, 0x40, true, true },
        { "pattern delay and portamento", 0x0E, 0xE2, 0x03, 0x10, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto song = songWithInstruments (4);
        // Row 3, column 1 lies clear of the cells songWithInstruments wrote in this pattern, which
        // are in column 2. The reference is used only before the command runs.
        auto& written = song.patterns[1].getCell (3, 1);
        written = { 62, 2, 40, c.effect, c.param, c.effect2, c.param2 };
        song.patterns[1].getCell (4, 1) = { 64, 3, 20, 0x04, 0x22, 0, 0 };

        checkRoundTrip (song, std::make_unique<DeleteInstrumentCommand> (song, 1), [&] (const core::Song& s)
        {
            const auto& cell = s.patterns[1].getCell (3, 1);
            EXPECT_EQ (cell.note, core::NoteColumn::emptyNote);
            EXPECT_EQ (cell.instrument, 0);
            EXPECT_EQ (cell.volume, core::NoteColumn::noVolume);
            // A cleared slot reads 0 in both effect and parameter. The arpeggio case has effect 0
            // to begin with, so there only the parameter shows that the slot was cleared.
            EXPECT_EQ (cell.effect, c.keepFirst ? c.effect : 0);
            EXPECT_EQ (cell.param, c.keepFirst ? c.param : 0);
            EXPECT_EQ (cell.effect2, c.keepSecond ? c.effect2 : 0);
            EXPECT_EQ (cell.param2, c.keepSecond ? c.param2 : 0);

            // The first pattern's note of instrument 2 is gone too; the others keep their notes.
            EXPECT_EQ (s.patterns[0].getCell (2, 0).note, core::NoteColumn::emptyNote);
            EXPECT_EQ (s.patterns[0].getCell (1, 0).note, 60);
            EXPECT_EQ (s.patterns[0].getCell (3, 0).note, 60);
            // This cell carries effect 0x04 too, which is removed from the cell above in the first
            // case. Clearing must go by the instrument number, with 3 becoming 2 and everything
            // else kept.
            EXPECT_TRUE ((s.patterns[1].getCell (4, 1) == core::NoteColumn { 64, 2, 20, 0x04, 0x22, 0, 0 }))
                << "the note behind it is renumbered and keeps the rest";
        });
    }
}

TEST (InstrumentCommands, DeleteReportsTheAudioItHolds)
{
    auto song = songWithInstruments (2);
    DeleteInstrumentCommand command (song, 0);
    // The size is read after perform, when the removed instrument's two samples of 8 and 9 frames,
    // 68 bytes in all, are kept for undo.
    command.perform();
    EXPECT_EQ (command.getSizeInBytes(), 4u * (8 + 9));
}

TEST (InstrumentCommands, DuplicateInsertsACopyAfterTheOriginal)
{
    auto song = songWithInstruments (3);
    checkRoundTrip (song, std::make_unique<DuplicateInstrumentCommand> (song, 1), [] (const core::Song& s)
    {
        ASSERT_EQ (s.instruments.size(), 4u);
        EXPECT_TRUE (s.instruments[2] == s.instruments[1]);
        EXPECT_EQ (s.instruments[2].name, "Inst 2");
        EXPECT_EQ (s.instruments[3].name, "Inst 3");
        // The copy of index 1 lands at index 2, so number 2 still plays the original and 3, 4 and
        // 5 move up by one. 255 has no higher value in a byte and stays; undo must then leave it
        // at 255 rather than lower it.
        const std::uint8_t expected[] = { 0, 1, 2, 4, 5, 6, 255 };
        expectCellNumbers (s, expected);
    });
}

TEST (InstrumentCommands, DuplicateRefusesWhenCellsCouldNotAddressTheCopy)
{
    auto song = testsongs::makeSong();
    // With 255 instruments the last one already uses the highest number a cell can hold, so one
    // more would push it out of reach.
    song.instruments.resize (255);
    song.patterns[0].getCell (0, 0).instrument = 255;
    const auto original = song;

    UndoHistory history;
    history.perform (std::make_unique<DuplicateInstrumentCommand> (song, 3));
    EXPECT_TRUE (song == original);
    // Undo after the refusal must change nothing either, whether or not the history kept the
    // command.
    history.undo();
    EXPECT_TRUE (song == original);

    // At 254 instruments there is room for exactly one more, so the same command now succeeds and
    // fills the song to the limit.
    song.instruments.pop_back();
    history.perform (std::make_unique<DuplicateInstrumentCommand> (song, 3));
    EXPECT_EQ (song.instruments.size(), 255u);
}

TEST (InstrumentCommands, SampleLoadReplacesAndRestoresTheInstrument)
{
    auto song = songWithInstruments (2);
    auto loaded = song.instruments[1];
    loaded.samples.push_back (makeSample ("kick", 100));
    loaded.layoutSamplesAcrossKeyboard (core::KeymapLayoutMode::Auto, {});

    // The 0 asks for replacement in place at index 1. The instrument is passed as a copy, because
    // the check below still compares against it.
    auto command = std::make_unique<SampleLoadCommand> (song, 0, 1, loaded);
    checkRoundTrip (song, std::move (command), [&] (const core::Song& s)
    {
        ASSERT_EQ (s.instruments.size(), 2u);
        EXPECT_TRUE (s.instruments[1] == loaded);
    });
}

TEST (InstrumentCommands, SampleLoadAppendsAndRemoves)
{
    auto song = songWithInstruments (1);
    const auto fresh = makeInstrument ("fresh", 1);
    // The 1 asks for an append, and the index of -1 names no instrument to replace.
    checkRoundTrip (song, std::make_unique<SampleLoadCommand> (song, 1, -1, fresh), [&] (const core::Song& s)
    {
        ASSERT_EQ (s.instruments.size(), 2u);
        EXPECT_TRUE (s.instruments[1] == fresh);
    });
}

TEST (InstrumentCommands, SampleLoadReportsBothInstruments)
{
    auto song = songWithInstruments (1); // 8 + 9 frames
    SampleLoadCommand command (song, 0, 0, makeInstrument ("new", 3)); // 8 + 9 + 10 frames
    // The size covers the replaced instrument as well as the loaded one: 17 and 27 frames, or 176
    // bytes.
    command.perform();
    EXPECT_EQ (command.getSizeInBytes(), 4u * (17 + 27));
}

TEST (InstrumentCommands, SampleLoadMovesTheSampleAudioInAndOutWithoutCopyingIt)
{
    // A loaded sample can be hundreds of megabytes: each step hands over the same buffer.
    for (const std::int32_t append : { 1, 0 })
    {
        SCOPED_TRACE (append == 1 ? "appended" : "in place");
        auto song = songWithInstruments (2);
        auto loaded = makeInstrument ("loaded");
        // Only the buffer addresses are kept. Moving a vector hands over its buffer, so an
        // unchanged address means the frames were not copied, which a comparison by value could
        // not show.
        const auto* audio = loaded.samples[0].frames.data();
        const auto* replacedAudio = song.instruments[1].samples[0].frames.data();
        // Looks the instrument up afresh on each call, because appending or removing can
        // reallocate the instrument list and leave a stored reference dangling.
        const auto& slot = [&]() -> const core::Instrument& { return append == 1 ? song.instruments.back() : song.instruments[1]; };

        UndoHistory history;
        // The move matters: passing the instrument as a copy would give it a new buffer before the
        // command even ran.
        ASSERT_TRUE (history.perform (std::make_unique<SampleLoadCommand> (song, append, 1, std::move (loaded))));
        EXPECT_EQ (slot().samples[0].frames.data(), audio);
        history.undo();
        // After undoing an append the loaded instrument is gone from the song, so only the
        // in-place case has an old buffer to look for.
        if (append == 0)
        {
            EXPECT_EQ (song.instruments[1].samples[0].frames.data(), replacedAudio);
        }
        history.redo();
        EXPECT_EQ (slot().samples[0].frames.data(), audio);
    }
}

TEST (InstrumentCommands, DeleteSampleDropsItsZonesAndRenumbersTheRest)
{
    auto song = songWithInstruments (1);
    song.instruments[0] = makeInstrument ("three", 3);
    // A second zone for sample 2 shows that every zone of a later sample is renumbered, not just
    // the first.
    song.instruments[0].regions.push_back ({ 2, 100, 110 });
    const auto deleted = song.instruments[0].samples[1];

    auto command = std::make_unique<DeleteSampleCommand> (song, 0, 1);
    checkRoundTrip (song, std::move (command), [] (const core::Song& s)
    {
        const auto& instrument = s.instruments[0];
        ASSERT_EQ (instrument.samples.size(), 2u);
        EXPECT_EQ (instrument.samples[1].name, "three sample 2");
        // The zone 10 to 19 belonged to the deleted sample and goes. Both zones of sample 2 now
        // name sample 1, while their note ranges and order stay as they were.
        const std::vector<core::KeyRegion> expected = { { 0, 0, 9 }, { 1, 20, 29 }, { 1, 100, 110 } };
        EXPECT_EQ (instrument.regions, expected);
    });

    // The round trip ended with an undo, so the song again has its three samples and index 1 is
    // the one copied above, with 9 frames or 36 bytes.
    DeleteSampleCommand sized (song, 0, 1);
    sized.perform();
    EXPECT_EQ (sized.getSizeInBytes(), 4u * deleted.frames.size());
}

TEST (InstrumentCommands, SettersWriteAndRestoreTheirFields)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<Command> (core::Song&)> make;
        std::function<void (const core::Sample&, const core::KeyRegion&)> check;
    };
    // Each case targets sample 1 or zone 1 of instrument 1, so a command that ignored an index and
    // wrote to the first entry would fail its check. Tuning is limited to 48 semitones either way:
    // 60 is stored as 48 and -49 as -48.
    const Case cases[] = {
        { "root", [] (core::Song& s) { return std::make_unique<SetSampleRootCommand> (s, 1, 1, 67, 0.25f, 4, 1.0f); },
          [] (const core::Sample& x, const core::KeyRegion&)
          {
              EXPECT_EQ (x.rootNote, 67);
              EXPECT_EQ (x.fineTuning, 0.25f);
              // The source goes in as the plain number 4 and must come back as this enumerator.
              EXPECT_EQ (x.rootSource, core::RootSource::User);
              EXPECT_EQ (x.rootConfidence, 1.0f);
          } },
        { "tune", [] (core::Song& s) { return std::make_unique<SetSampleTuneCommand> (s, 1, 1, -3.5f); },
          [] (const core::Sample& x, const core::KeyRegion&) { EXPECT_EQ (x.tuneSemitones, -3.5f); } },
        { "tune clamped up", [] (core::Song& s) { return std::make_unique<SetSampleTuneCommand> (s, 1, 1, 60.0f); },
          [] (const core::Sample& x, const core::KeyRegion&) { EXPECT_EQ (x.tuneSemitones, 48.0f); } },
        { "tune clamped down", [] (core::Song& s) { return std::make_unique<SetSampleTuneCommand> (s, 1, 1, -49.0f); },
          [] (const core::Sample& x, const core::KeyRegion&) { EXPECT_EQ (x.tuneSemitones, -48.0f); } },
        { "loop", [] (core::Song& s) { return std::make_unique<SetSampleLoopCommand> (s, 1, 1, 2, 7, 3); },
          [] (const core::Sample& x, const core::KeyRegion&)
          {
              EXPECT_EQ (x.loopType, 2);
              // The start lies after the end on purpose: the command stores both as given, without
              // swapping or clamping them.
              EXPECT_EQ (x.loopStart, 7u);
              EXPECT_EQ (x.loopEnd, 3u);
          } },
        { "key tracking", [] (core::Song& s) { return std::make_unique<SetSampleKeyTrackCommand> (s, 1, 1, 0); },
          [] (const core::Sample& x, const core::KeyRegion&) { EXPECT_FALSE (x.keyTracking); } },
        { "zone", [] (core::Song& s) { return std::make_unique<RegionEditCommand> (s, 1, 1, 90, 12); },
          [] (const core::Sample&, const core::KeyRegion& r)
          {
              // A low note above the high note is likewise kept as given.
              EXPECT_EQ (r.lowNote, 90);
              EXPECT_EQ (r.highNote, 12);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto song = songWithInstruments (2);
        // A nonzero tuning gives undo a value to restore; resetting the field to zero would not
        // pass.
        song.instruments[1].samples[1].tuneSemitones = 2.0f;
        checkRoundTrip (song, c.make (song), [&] (const core::Song& s)
        {
            c.check (s.instruments[1].samples[1], s.instruments[1].regions[1]);
        });
    }
}

TEST (InstrumentCommands, CommandsWhoseTargetIsGoneDoNothing)
{
    // Each target lies just past the end of the single instrument, sample or zone left in the
    // song; the last case uses a negative index.
    const std::function<std::unique_ptr<Command> (core::Song&)> makers[] = {
        [] (core::Song& s) { return std::make_unique<DuplicateInstrumentCommand> (s, 1); },
        [] (core::Song& s) { return std::make_unique<DeleteInstrumentCommand> (s, 1); },
        [] (core::Song& s) { return std::make_unique<SampleLoadCommand> (s, 0, 1, makeInstrument ("x")); },
        [] (core::Song& s) { return std::make_unique<DeleteSampleCommand> (s, 0, 1); },
        [] (core::Song& s) { return std::make_unique<SetSampleRootCommand> (s, 0, 1, 61, 0.0f, 4, 1.0f); },
        [] (core::Song& s) { return std::make_unique<SetSampleTuneCommand> (s, 0, 1, 1.0f); },
        [] (core::Song& s) { return std::make_unique<SetSampleLoopCommand> (s, 0, 1, 1, 0, 4); },
        [] (core::Song& s) { return std::make_unique<SetSampleKeyTrackCommand> (s, 0, 1, 0); },
        [] (core::Song& s) { return std::make_unique<RegionEditCommand> (s, 0, 1, 1, 2); },
        [] (core::Song& s) { return std::make_unique<KeymapLayoutCommand> (s, 1, 1); },
        [] (core::Song& s) { return std::make_unique<KeymapLayoutCommand> (s, -1, 1); },
    };

    for (const auto& make : makers)
    {
        auto song = songWithInstruments (1);
        song.instruments[0].samples.resize (1);
        song.instruments[0].regions.resize (1);
        const auto original = song;
        auto command = make (song);
        const auto name = command->getName();
        // Perform and undo are called directly, so undo surely runs even though perform found no
        // target. It must not write back values that were never saved.
        command->perform();
        EXPECT_TRUE (song == original) << name;
        command->undo();
        EXPECT_TRUE (song == original) << name;
    }
}

TEST (InstrumentCommands, SetLoopOnADeletedSampleDoesNothingAtUndoOrRedo)
{
    auto song = songWithInstruments (1);
    UndoHistory history;
    history.perform (std::make_unique<SetSampleLoopCommand> (song, 0, 1, 1, 2, 6));
    // The sample existed when the command first ran, so the command holds a saved loop but its
    // index is now out of range. Undo and redo must each check the index again.
    song.instruments[0].samples.pop_back();
    const auto shrunk = song;
    history.undo();
    EXPECT_TRUE (song == shrunk);
    history.redo();
    EXPECT_TRUE (song == shrunk);
}

TEST (InstrumentCommands, RedoReappliesTheSameValues)
{
    auto song = songWithInstruments (1);
    UndoHistory history;
    history.perform (std::make_unique<SetSampleTuneCommand> (song, 0, 0, 5.0f));
    history.undo();
    // A redo that saved the current value afresh would pick up this -7, and the last undo would
    // then restore it instead of 0.
    song.instruments[0].samples[0].tuneSemitones = -7.0f; // changed behind the command's back
    history.redo();
    EXPECT_EQ (song.instruments[0].samples[0].tuneSemitones, 5.0f);
    history.undo();
    EXPECT_EQ (song.instruments[0].samples[0].tuneSemitones, 0.0f); // saved at the first perform
}

TEST (InstrumentCommands, KeymapLayoutRestoresZonesAndKeyTracking)
{
    auto song = songWithInstruments (1);
    auto& instrument = song.instruments[0];
    instrument.samples.push_back (makeSample ("third", 4, 72));
    // The flags are mixed so that undo has to remember one for each sample; a single saved flag
    // could not restore them.
    instrument.samples[0].keyTracking = true;
    instrument.samples[1].keyTracking = false;
    instrument.samples[2].keyTracking = true;

    checkRoundTrip (song, std::make_unique<KeymapLayoutCommand> (song, 0, 1), [] (const core::Song& s)
    {
        const auto& laid = s.instruments[0];
        // Layout mode 1 gives each sample one key, counting up from note 60 in sample order. The
        // roots 48, 60 and 72 play no part, and key tracking goes off for all three.
        const std::vector<core::KeyRegion> expected = { { 0, 60, 60 }, { 1, 61, 61 }, { 2, 62, 62 } };
        EXPECT_EQ (laid.regions, expected);
        for (const auto& sample : laid.samples)
            EXPECT_FALSE (sample.keyTracking);
    });
}
} // namespace instrument_commands_test
