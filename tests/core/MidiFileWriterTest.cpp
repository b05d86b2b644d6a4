/*
 * Turns small patterns into MIDI files and checks the resulting events, then does the same through
 * the drag-out that writes the shown pattern to a temporary file. Most tests build the file in
 * memory and flatten its first track into plain tuples; those that go to disk read the file back
 * first. Times are in ticks at 960 to the quarter note, so at four lines per beat a row lasts 240
 * ticks. The drag-out tests put a fake editor behind the drag-out object, which asks it for the
 * song, the pattern index and the velocity setting, and which owns the file it wrote last.
 */
#include "formats/MidiFileWriter.h"
#include "formats/PatternDragOut.h"
#include "TestSongs.h"

#include <array>
#include <cstring>

namespace midi_file_writer_test
{
using namespace formats;

namespace
{
// With no volume given, the cell leaves the velocity to the export options, which is where the 100
// in most expected events comes from.
core::NoteColumn noteCell (int note, int instrument = 1, int volume = core::NoteColumn::noVolume)
{
    core::NoteColumn cell;
    cell.note = (std::uint8_t) note;
    cell.instrument = (std::uint8_t) instrument;
    cell.volume = (std::uint8_t) volume;
    return cell;
}

core::NoteColumn keyOffCell()
{
    core::NoteColumn cell;
    cell.note = core::NoteColumn::keyOff;
    return cell;
}

/** The example of the drag-out: C-4 of instrument 1 on row 0, released on row 4 of 16. */
core::Pattern examplePattern()
{
    core::Pattern pattern (16, 2);
    pattern.getCell (0, 0) = noteCell (48);
    pattern.getCell (4, 0) = keyOffCell();
    return pattern;
}

// JUCE's createTempFile just picks an unused name, so the constructor has to make the folder. The
// destructor removes it with its contents; declare it before any object that still deletes files
// inside it.
struct TempDir
{
    juce::File dir = juce::File::createTempFile ("midi-test");
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};

// Also insists on format 1, so each test that reads from disk checks the file type too.
juce::MidiFile readBack (const juce::File& file)
{
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    EXPECT_TRUE (in.openedOk());
    int format = 0;
    EXPECT_TRUE (midi.readFrom (in, true, &format));
    EXPECT_EQ (format, 1);
    return midi;
}

/** Note events of the first track as (tick, status, note, velocity). */
std::vector<std::array<int, 4>> noteEvents (const juce::MidiFile& midi)
{
    std::vector<std::array<int, 4>> events;
    const auto* track = midi.getTrack (0);
    for (int i = 0; i < track->getNumEvents(); ++i)
    {
        // No conversion to seconds is made, so the time stamp is still in ticks. The raw status
        // byte is kept because it holds the channel: 0x90 is a note-on of the first channel, 0x9F
        // of the sixteenth.
        const auto& m = track->getEventPointer (i)->message;
        if (m.isNoteOnOrOff())
            events.push_back ({ (int) m.getTimeStamp(), m.getRawData()[0], m.getNoteNumber(), m.getRawData()[2] });
    }
    return events;
}

// Gives -1 when the track has no end event, a value no expected length can equal.
double endOfTrackTime (const juce::MidiFile& midi)
{
    const auto* track = midi.getTrack (0);
    for (int i = 0; i < track->getNumEvents(); ++i)
        if (track->getEventPointer (i)->message.isEndOfTrackMetaEvent())
            return track->getEventPointer (i)->message.getTimeStamp();
    return -1.0;
}

// Leaves out the track name but keeps the other defaults, so tests of notes don't depend on how a
// pattern is named.
MidiExportOptions plainOptions()
{
    MidiExportOptions options;
    options.writeTrackName = false;
    return options;
}
} // namespace

TEST (MidiFileWriter, WritesTheExamplePatternAsAFormat1File)
{
    TempDir temp;
    const auto file = temp.dir.getChildFile ("example.mid");
    ASSERT_TRUE (writePatternMidiFile (examplePattern(), 120.0, 4, file, {}));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* b = static_cast<const std::uint8_t*> (bytes.getData());
    // The comparisons below read raw memory, so the size is asserted first and a shorter file ends
    // the test here.
    ASSERT_GT (bytes.getSize(), 22u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b, 4), "MThd");
    const std::uint8_t header[] = { 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0 }; // length 6, format 1, one track, 960
    EXPECT_EQ (std::memcmp (b + 4, header, sizeof (header)), 0);

    // A tempo event with three data bytes: 0x07A120 is 500,000 microseconds per quarter note,
    // which is 120 BPM.
    const std::uint8_t tempo[] = { 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 };
    // The explicit lengths matter, since the file holds zero bytes that would end a C string
    // early.
    const auto data = std::string ((const char*) b, bytes.getSize());
    EXPECT_NE (data.find (std::string ((const char*) tempo, sizeof (tempo))), std::string::npos);

    const auto midi = readBack (file);
    ASSERT_EQ (midi.getNumTracks(), 1);
    EXPECT_EQ (midi.getTimeFormat(), 960);

    // Row 4 at 240 ticks a row is tick 960, where the key-off falls. The track itself runs on to
    // the pattern's end, 16 * 240 = 3840.
    const std::vector<std::array<int, 4>> expected = { { 0, 0x90, 0x30, 100 }, { 960, 0x80, 0x30, 0 } };
    EXPECT_EQ (noteEvents (midi), expected);
    EXPECT_EQ (endOfTrackTime (midi), 3840.0);

    juce::MidiMessageSequence tempos;
    midi.findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 1);
    EXPECT_DOUBLE_EQ (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5);
}

TEST (MidiFileWriter, NotesEndAtTheNextNoteOrThePatternsEnd)
{
    core::Pattern pattern (8, 1);
    pattern.getCell (0, 0) = noteCell (60);
    pattern.getCell (2, 0) = noteCell (62);
    const auto midi = buildPatternMidiFile (pattern, 120.0, 4, plainOptions());
    // At tick 480 the old note's end must come before the new note's start. The second note has no
    // key-off, so it is closed at the end of the pattern, 8 * 240 = 1920.
    const std::vector<std::array<int, 4>> expected = {
        { 0, 0x90, 60, 100 }, { 480, 0x80, 60, 0 }, { 480, 0x90, 62, 100 }, { 1920, 0x80, 62, 0 }
    };
    EXPECT_EQ (noteEvents (midi), expected);
}

TEST (MidiFileWriter, InstrumentsChooseTheChannel)
{
    core::Pattern pattern (1, 5);
    const int instruments[] = { 0, 1, 16, 17, 200 };
    for (int c = 0; c < 5; ++c)
        pattern.getCell (0, c) = noteCell (60 + c, instruments[c]);
    const auto events = noteEvents (buildPatternMidiFile (pattern, 120.0, 4, plainOptions()));
    ASSERT_EQ (events.size(), 10u);
    // Instrument n goes to channel n - 1 counted from zero, held within 0..15: instrument 0 shares
    // the first channel, and 17 and 200 share the last. The five notes start together and end one
    // row later, so the first five events are the note-ons in column order.
    const int channels[] = { 0, 0, 15, 15, 15 };
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ (events[(size_t) c][1], 0x90 + channels[c]) << "instrument " << instruments[c];
}

TEST (MidiFileWriter, VelocityComesFromTheCellsOrTheOptions)
{
    struct Case
    {
        int volume, defaultVelocity, fixedVelocity, expected;
    };
    // A fixed velocity of -1 means none is set; otherwise it wins over the cell. A volume of 255
    // marks an empty cell and falls back to the default. The result is held within 1..127, because
    // a note-on with velocity 0 counts as a note-off in MIDI.
    const Case cases[] = {
        { 0, 100, -1, 1 },
        { 64, 100, -1, 64 },
        { 200, 100, -1, 127 },
        { 255, 100, -1, 100 },
        { 255, 0, -1, 1 },
        { 255, 300, -1, 127 },
        { 30, 100, 127, 127 },
        { 30, 100, 0, 1 },
    };
    for (const auto& c : cases)
    {
        core::Pattern pattern (1, 1);
        pattern.getCell (0, 0) = noteCell (60, 1, c.volume);
        auto options = plainOptions();
        options.defaultVelocity = c.defaultVelocity;
        options.fixedVelocity = c.fixedVelocity;
        const auto events = noteEvents (buildPatternMidiFile (pattern, 120.0, 4, options));
        ASSERT_FALSE (events.empty());
        EXPECT_EQ (events[0][3], c.expected) << "volume " << c.volume << " fixed " << c.fixedVelocity;
    }
}

TEST (MidiFileWriter, PlayLengthLimitsTheRows)
{
    core::Pattern pattern (64, 1);
    // Rows from 8 on are not exported: the note on row 10 disappears, and the one on row 2 is
    // closed at 8 * 240 = 1920 instead of at the end of the 64 rows.
    pattern.playLength = 8;
    pattern.getCell (2, 0) = noteCell (60);
    pattern.getCell (10, 0) = noteCell (64);
    const auto midi = buildPatternMidiFile (pattern, 120.0, 4, plainOptions());
    const std::vector<std::array<int, 4>> expected = { { 480, 0x90, 60, 100 }, { 1920, 0x80, 60, 0 } };
    EXPECT_EQ (noteEvents (midi), expected);
    EXPECT_EQ (endOfTrackTime (midi), 1920.0);
}

TEST (MidiFileWriter, MetaEventsFollowTheOptions)
{
    auto pattern = examplePattern();
    // Meta type 3 is a track name and 0x51 a tempo change.
    const auto countMeta = [] (const juce::MidiFile& midi, int type)
    {
        int count = 0;
        const auto* track = midi.getTrack (0);
        for (int i = 0; i < track->getNumEvents(); ++i)
            if (track->getEventPointer (i)->message.isMetaEvent() && track->getEventPointer (i)->message.getMetaEventType() == type)
                ++count;
        return count;
    };

    MidiExportOptions options;
    EXPECT_EQ (countMeta (buildPatternMidiFile (pattern, 120.0, 4, options), 3), 0); // no name, no event

    pattern.name = "Verse";
    const auto named = buildPatternMidiFile (pattern, 120.0, 4, options);
    ASSERT_EQ (countMeta (named, 3), 1);
    EXPECT_EQ (named.getTrack (0)->getEventPointer (1)->message.getTextFromTextMetaEvent(), "Verse");

    options.writeTempo = false;
    options.writeTrackName = false;
    const auto bare = buildPatternMidiFile (pattern, 120.0, 4, options);
    EXPECT_EQ (countMeta (bare, 0x51), 0);
    EXPECT_EQ (countMeta (bare, 3), 0);
}

// The tempo is stored as microseconds per quarter note in 24 bits, at most 16,777,215. One BPM
// would need 60,000,000, and zero or a negative tempo has no such length, so each is written as
// 120 BPM.
TEST (MidiFileWriter, SlowOrZeroTempoWritesTheDefault)
{
    for (double bpm : { 0.0, 1.0, -5.0 })
    {
        juce::MidiMessageSequence tempos;
        buildPatternMidiFile (examplePattern(), bpm, 4, {}).findAllTempoEvents (tempos);
        ASSERT_EQ (tempos.getNumEvents(), 1);
        EXPECT_DOUBLE_EQ (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5) << bpm;
    }
}

TEST (MidiFileWriter, ThreeLinesPerBeatPutsRows320TicksApart)
{
    core::Pattern pattern (4, 1);
    // A beat of 960 ticks over three rows gives 320 each, so the release on row 2 falls at 640.
    pattern.getCell (1, 0) = noteCell (60);
    pattern.getCell (2, 0) = keyOffCell();
    const std::vector<std::array<int, 4>> expected = { { 320, 0x90, 60, 100 }, { 640, 0x80, 60, 0 } };
    EXPECT_EQ (noteEvents (buildPatternMidiFile (pattern, 120.0, 3, plainOptions())), expected);
}

TEST (MidiFileWriter, OverlappingNotesOfTwoColumnsArePaired)
{
    core::Pattern pattern (4, 2);
    pattern.getCell (0, 0) = noteCell (60);
    pattern.getCell (1, 1) = noteCell (60);
    // Both columns play the same key on the same channel, where a receiver can't tell the two
    // apart. The first note is therefore closed at 240, just before the second starts, while each
    // column still writes its own note-off at the end, which makes five events.
    const std::vector<std::array<int, 4>> expected = {
        { 0, 0x90, 60, 100 }, { 240, 0x80, 60, 0 }, { 240, 0x90, 60, 100 }, { 960, 0x80, 60, 0 }, { 960, 0x80, 60, 0 }
    };
    EXPECT_EQ (noteEvents (buildPatternMidiFile (pattern, 120.0, 4, plainOptions())), expected);
}

TEST (MidiFileWriter, ReplacesAnExistingFileAndRefusesAFolder)
{
    TempDir temp;
    const auto file = temp.dir.getChildFile ("old.mid");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 100000)));
    ASSERT_TRUE (writePatternMidiFile (examplePattern(), 120.0, 4, file, {}));
    // The old file was 100,000 bytes long, so a small size proves it was replaced and not
    // overwritten from the start with its tail left behind.
    EXPECT_LT (file.getSize(), 1000);
    EXPECT_EQ (readBack (file).getNumTracks(), 1);

    EXPECT_FALSE (writePatternMidiFile (examplePattern(), 120.0, 4, temp.dir, {}));
    // The missing parent folders are not created; the write just reports failure.
    EXPECT_FALSE (writePatternMidiFile (examplePattern(), 120.0, 4, temp.dir.getChildFile ("no/such/folder.mid"), {}));
}

namespace
{
// Its members are open so that a test can change the song, the index or the setting between two
// drags and see the drag-out pick up the new values.
struct FakeEditor : PatternDragOut::Source
{
    core::Song song = testsongs::makeSong ({ 1 }, 16, 2);
    int patternIndex = 0;
    int velocitySetting = 0;

    const core::Song& getDragOutSong() const override { return song; }
    int getDragOutPatternIndex() const override { return patternIndex; }
    int getDragOutVelocitySetting() const override { return velocitySetting; }
};
} // namespace

TEST (PatternDragOut, WritesTheShownPatternToATemporaryFile)
{
    TempDir temp;
    FakeEditor editor;
    editor.song.patterns[0] = examplePattern();
    // Cuts the example down to one note column; its note and key-off are both in the first, so the
    // expected events stay the same.
    editor.song.patterns[0].resize (16, 1);

    juce::File first;
    {
        PatternDragOut dragOut (editor, temp.dir);
        const auto id = dragOut.getIdentifier();
        // A round trip through the parser shows the text is a well-formed dashed identifier. In
        // the 8-4-4-4-12 layout, index 14 is the first digit of the third group, which holds the
        // version.
        EXPECT_EQ (juce::Uuid (id).toDashedString(), id);
        EXPECT_EQ (id[14], (juce::juce_wchar) '4') << "a version-4 identifier";
        EXPECT_EQ (id, id.toLowerCase());
        EXPECT_EQ (id.length(), 36);

        // The first call makes the provider and the second runs it, which writes the file and
        // returns its path.
        const auto path = dragOut.makeProvider()();
        first = juce::File (path);
        EXPECT_EQ (first, temp.dir.getChildFile ("QuorNote_" + id + "_Pattern 1.mid"));
        ASSERT_TRUE (first.existsAsFile());

        const auto midi = readBack (first);
        const std::vector<std::array<int, 4>> expected = { { 0, 0x90, 0x30, 100 }, { 960, 0x80, 0x30, 0 } };
        EXPECT_EQ (noteEvents (midi), expected);

        editor.patternIndex = 1;
        // The colon and the slash can't stay in a file name on each platform, so they are dropped.
        // An unnamed pattern was called by its number counted from 1 above.
        editor.song.patterns[1].name = "Chorus: B/2";
        const auto second = juce::File (dragOut.writeDragOutFile());
        EXPECT_EQ (second.getFileName(), "QuorNote_" + id + "_Chorus B2.mid");
        EXPECT_FALSE (first.existsAsFile()) << "the previous drag-out file is removed";
        EXPECT_EQ (dragOut.getRememberedFile(), second);
        first = second;

        // A request that yields no file returns an empty path and leaves the previous file in
        // place, so an earlier drag still has its file.
        editor.patternIndex = 2;
        EXPECT_EQ (dragOut.writeDragOutFile(), juce::String());
        editor.patternIndex = -1;
        EXPECT_EQ (dragOut.writeDragOutFile(), juce::String());
        EXPECT_TRUE (first.existsAsFile());
    }
    // The block above ends the drag-out object's life, and its destructor removes the file it
    // remembers.
    EXPECT_FALSE (first.existsAsFile()) << "the editor's last file goes with it";
}

TEST (PatternDragOut, VelocitySettingFixesTheVelocity)
{
    // Setting 0 gives -1, the value that leaves velocities to the cells; the other three fix them.
    // Below, setting 3 must turn the cell's volume of 20 into 127.
    const int expected[] = { -1, 80, 100, 127 };
    for (int setting = 0; setting < 4; ++setting)
        EXPECT_EQ (PatternDragOut::fixedVelocityForSetting (setting), expected[setting]);

    TempDir temp;
    FakeEditor editor;
    editor.song.patterns[0].getCell (0, 0) = noteCell (60, 1, 20);
    editor.velocitySetting = 3;
    PatternDragOut dragOut (editor, temp.dir);
    const auto events = noteEvents (readBack (juce::File (dragOut.writeDragOutFile())));
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events[0][3], 127);
}

TEST (PatternDragOut, DefaultsToTheSystemTemporaryFolder)
{
    FakeEditor editor;
    // With no folder given, the file lands directly in the system's temporary folder, and it is
    // the drag-out object's destructor that clears it away when the test ends.
    PatternDragOut dragOut (editor);
    const juce::File file (dragOut.writeDragOutFile());
    EXPECT_EQ (file.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_TRUE (file.existsAsFile());
}
} // namespace midi_file_writer_test
