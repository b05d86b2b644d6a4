/*
 * Checks the song file format from both ends: what the writer puts into the zip archive, and what
 * the reader makes of whole, sparse, damaged or extreme archives. Data starts as a song model or
 * as hand-made entries, is saved or packed, and comes back through the loader to be compared with
 * the expected model or error text. Round trips go through files in a temporary folder or through
 * memory blocks. The helpers report their own failures without stopping the test, so callers check
 * a returned song for null before using it.
 */
#include "formats/SongFile.h"
#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"
#include "formats/SongLimits.h"
#include "formats/ZipEntries.h"

#include "CollidingNames.h"
#include "CraftedFiles.h"
#include "TempFolder.h"
#include "TestAudio.h"
#include "TestSongs.h"
#include "Watchdog.h"
#include "platform/SameBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace song_file_test
{
using namespace formats;

namespace
{
using testing_support::TempFolder;

/** A hand-made archive: entries in the order given, text or raw bytes. */
struct ArchiveMaker
{
    ZipWriter zip;
    ArchiveMaker& text (const juce::String& name, const juce::String& content) { addTextEntry (zip, name, content); return *this; }
    ArchiveMaker& bytes (const juce::String& name, const juce::MemoryBlock& b) { addMemoryEntry (zip, name, b); return *this; }
    // The smallest archive that loads: with a song document of {} the reader fills in a track and
    // a pattern by itself. Reader version 1 is below what this build supports, so tests of other
    // entries are not stopped at the manifest.
    ArchiveMaker& minimal (const juce::String& songJson = "{}")
    {
        return text ("manifest.json", R"({"minimum_reader_version": 1})").text ("song.json", songJson);
    }
    // Write a maker once, since the zip builder gives up its entries' streams on the first write.
    // The error text stays local, so a caller's own error string is touched by the load alone.
    juce::File writeTo (const juce::File& f)
    {
        juce::String error;
        EXPECT_TRUE (writeArchiveInPlace (zip, f, error)) << error;
        return f;
    }
};

core::Song makeDefaultSong()
{
    // Four tracks of one note column, 16 rows and one pattern: 64 cells, the count the layout test
    // relies on.
    auto song = testsongs::makeSong ({ 1, 1, 1, 1 }, 16, 1);
    song.name = "QuorNote";
    return song;
}

/** A song touching every stored field: multi-column tracks, bookmarks, looped stereo samples,
    envelopes and both effect columns. */
core::Song makeRichSong()
{
    // Tracks of 2, 1 and 3 note columns give six pattern columns, numbered 0 to 5 across the
    // tracks, so column 4 below is the second one of the third track and cell (31, 5) is the last
    // of its pattern.
    auto song = testsongs::makeSong ({ 2, 1, 3 }, 32, 3);
    song.name = "Rich \xc3\xa9t\xc3\xa9";
    song.bpm = 133.5;
    song.lpb = 6;
    song.ticksPerRow = 5;
    song.moduleGain = 0.9f;
    song.moduleStyle = core::ModuleStyle::Authentic;
    song.compatProfile = core::CompatProfile::It;
    song.amigaResampling = core::AmigaResampling::A1200;
    song.amigaFrequencies = song.amigaLimits = song.sharedPortaMemory = song.modPlugFinetunes = true;
    song.sequence = { 2, 0, 1, 1 };
    song.seqLoopStart = 1;
    song.seqLoopEnd = 3;

    // The cast keeps the bits of a colour whose top bit is set. As a signed 32-bit value it is
    // negative, while the track document writes colours as unsigned numbers.
    song.tracks[0].color = (std::int32_t) 0xff8040c0u;
    song.tracks[0].muted = true;
    song.tracks[1].soloed = true;
    song.tracks[1].pan = 0.25f;
    song.tracks[1].defaultVolume = 200;
    song.tracks[2].foldState = 2;
    song.tracks[2].visibleColumns = 2;

    auto& p0 = song.patterns[0];
    p0.name = "Intro";
    p0.bookmarks = { { 0, "start" }, { 8, "" }, { 16, "drop" } };
    // Shorter than the 32 rows the pattern has, so the play length has to be stored apart from the
    // row count.
    p0.playLength = 24;
    auto& cell = p0.getCell (3, 4);
    cell = { 48, 1, 64, 0x0A, 0x12, 0x0F, 0x06 };
    p0.getCell (31, 5) = { core::NoteColumn::keyOff, 0, 255, 0, 0, 0x0E, 0x91 };
    song.patterns[1].getCell (0, 0) = testsongs::markedCell (7);
    // One pattern of 64 rows beside the 32-row ones: the row count belongs to each pattern, not to
    // the song.
    song.setPatternLength (2, 64);

    core::Instrument inst;
    inst.name = "Pad";
    inst.samples.push_back (testaudio::makeSample ("pad L/R", 2, 500, 48000.0));
    inst.samples[0].loopType = 1;
    inst.samples[0].loopStart = 100;
    inst.samples[0].loopEnd = 450;
    inst.samples[0].defaultPanSet = true;
    inst.samples[0].defaultPan = 0.75f;
    inst.samples.push_back (testaudio::makeSample ("ping", 1, 64, 22050.0));
    inst.samples[1].loopType = 2;
    // The loop end may equal the frame count, here 64, while the other sample's loop ends inside
    // its 500 frames.
    inst.samples[1].loopEnd = 64;
    inst.samples[0].fileBitDepth = 16;
    inst.samples[1].fileBitDepth = 32;
    inst.samples[1].fileFloat = true;
    inst.regions = { { 0, 0, 63 }, { 1, 64, 127 } };
    inst.fadeout = 300;
    inst.volumeEnvelope = { { { 0, 1.0f }, { 20, 0.25f } }, true, true, false, 1, 0, 0 };
    inst.panEnvelope = { { { 0, 0.5f }, { 5, 0.0f }, { 10, 1.0f } }, true, false, true, 0, 1, 2 };
    inst.autoVibrato = { 2, 10, 20, 30 };
    song.instruments.push_back (inst);

    // An instrument without samples still has to keep its place and name in the list;
    // songWithAnEmptySample later gives this one a silent sample.
    core::Instrument empty;
    empty.name = "Empty";
    song.instruments.push_back (empty);
    return song;
}

std::unique_ptr<core::Song> saveAndLoad (const core::Song& song, const TempFolder& tmp)
{
    juce::String error;
    const auto f = tmp.file ("song.quor");
    EXPECT_TRUE (saveSongFile (song, f, error)) << error;
    auto back = loadSongFile (f, error);
    EXPECT_NE (back, nullptr) << error;
    return back;
}

// Each call writes to the same name, so a loop over several archives replaces the file of the
// round before.
std::unique_ptr<core::Song> loadArchive (ArchiveMaker& maker, const TempFolder& tmp, juce::String& error)
{
    return loadSongFile (maker.writeTo (tmp.file ("made.quor")), error);
}

// Names come in the order of the archive's directory, which lets tests compare positions as well
// as presence.
juce::StringArray entryNames (const juce::File& f)
{
    juce::ZipFile zip (f);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);
    return names;
}

// An entry that cannot be read is reported under its name; the parse then still runs on whatever
// text holds, so later checks may fail as well.
juce::var readJsonEntry (const juce::File& f, const juce::String& name)
{
    juce::ZipFile zip (f);
    juce::String text;
    EXPECT_EQ (readZipEntryText (zip, name, text), EntryRead::found) << name;
    return parseJsonText (text);
}
} // namespace

//==============================================================================
TEST (SongFile, RoundTripKeepsEverythingStored)
{
    TempFolder tmp;
    const auto song = makeRichSong();
    auto back = saveAndLoad (song, tmp);
    ASSERT_NE (back, nullptr);

    // Loop mode and effect memory are not stored: a read song has effect memory on, loop mode off.
    auto expected = song;
    expected.effectMemory = true;
    expected.loopPattern = expected.loopSequence = expected.loopWholeSong = false;
    EXPECT_EQ (*back, expected);
    EXPECT_TRUE (testsongs::invariantsHold (*back));
}

namespace
{
/** The WAV of a sound file of the given depth holding `count` values of the whole range it can
    hold, its two extremes first: integers as they lie in the file, floats a little past full
    scale as float files may hold them. */
juce::MemoryBlock wavOfEveryValue (int bits, bool isFloat, int channels, int count)
{
    // A seed made from depth and channels repeats the same values on each run while the cases
    // differ: 16-bit stereo uses 162, 32-bit mono 321 and 32-bit stereo 322.
    juce::Random random (bits * 10 + channels);
    juce::MemoryOutputStream data;
    for (int i = 0; i < count; ++i)
    {
        if (isFloat)
        {
            // The random part spans -1.2 up to 1.2, past full scale on both sides. Each seventh
            // value from index 7 on is scaled by a millionth, which leaves at most 1.2e-6, close
            // to the 24-bit step of about 1.2e-7.
            const float v = i == 0 ? 1.0f : i == 1 ? -1.0f : (random.nextFloat() * 2.4f - 1.2f) * (i % 7 == 0 ? 1.0e-6f : 1.0f);
            // Copying the bytes keeps the float's exact bit pattern; a cast would convert it to an
            // integer value.
            std::uint32_t word;
            std::memcpy (&word, &v, 4);
            crafted::putLE (data, word, 4);
            continue;
        }
        // Half the range: for 8 bits it is 128, so the extremes are 127 and -128, and the
        // remainder keeps its sign and stays within -127 to 127. The 64-bit type leaves room for
        // the 32-bit case, where this is 2^31.
        const auto top = std::int64_t (1) << (bits - 1);
        const auto v = i == 0 ? top - 1 : i == 1 ? -top : (std::int64_t) (random.nextInt64() % top);
        // An 8-bit file holds its values offset by half the range.
        crafted::putLE (data, (std::uint64_t) (bits == 8 ? v + 128 : v), bits / 8);
    }
    // In a WAV header, format 3 means IEEE float and 1 means integer PCM.
    return crafted::rawWav (isFloat ? 3 : 1, channels, 44100, bits, data.getMemoryBlock());
}

juce::MemoryBlock audioEntryOf (const juce::MemoryBlock& songBytes, const juce::String& name)
{
    // The memory stream reads songBytes in place instead of copying it, so the block has to
    // outlive the zip object, which in turn deletes the stream.
    juce::ZipFile zip (new juce::MemoryInputStream (songBytes, false), true);
    juce::MemoryBlock bytes;
    // The cap of 2^26 bytes is 64 MiB, far above the few thousand bytes of audio in these cases.
    EXPECT_EQ (readZipEntry (zip, name, bytes, (std::size_t) 1 << 26), EntryRead::found) << name;
    return bytes;
}

// Returns -1 for different lengths, so a comparison with 0 fails for those too. Comparing bytes
// instead of using == tells 0.0 from -0.0 and lets equal NaN patterns match.
int valuesThatDiffer (const core::SampleFrames& a, const core::SampleFrames& b)
{
    if (a.size() != b.size())
        return -1;
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += std::memcmp (&a[i], &b[i], sizeof (float)) != 0 ? 1 : 0;
    return differ;
}
} // namespace

TEST (SongFile, SampleValuesSurviveSaveOpenSaveBitForBit)
{
    // Every depth a sample comes from (sound files; modules' 8 and 16 bits decode to the same
    // values as such files), mono and stereo. The file holds 24 bits: what they hold comes back
    // exactly from the first save on, and the opened song saves to the same audio and opens to the
    // same values, however often.
    struct Case { int bits; bool isFloat; int channels; };
    const Case cases[] = { { 8, false, 1 }, { 16, false, 2 }, { 24, false, 1 }, { 24, false, 2 }, { 32, false, 1 }, { 32, true, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bits) + (c.isFloat ? "-bit float, " : "-bit, ") + juce::String (c.channels) + " channels");
        auto song = makeDefaultSong();
        core::Instrument instrument;
        instrument.name = "Depth";
        auto& sample = instrument.samples.emplace_back();
        // The count is in single values, so 1000 times the channels gives 1000 frames in mono and
        // stereo alike.
        ASSERT_TRUE (decodeSampleWav (wavOfEveryValue (c.bits, c.isFloat, c.channels, 1000 * c.channels), sample));
        sample.fileBitDepth = (std::uint8_t) c.bits;
        sample.fileFloat = c.isFloat;
        song.instruments.push_back (instrument);

        juce::MemoryBlock saved[3];
        std::unique_ptr<core::Song> opened[3];
        // Cycle 0 saves the built song; the later cycles save what the cycle before opened, so a
        // small loss in each pass would add up and show.
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            juce::String error;
            ASSERT_TRUE (writeSongToMemory (cycle == 0 ? song : *opened[cycle - 1], saved[cycle], error)) << error;
            opened[cycle] = readSongFromMemory (saved[cycle].getData(), saved[cycle].getSize(), error);
            ASSERT_NE (opened[cycle], nullptr) << error;
        }

        const auto& original = song.instruments[0].samples[0].frames;
        // Integers of up to 24 bits fit the stored form exactly. 32-bit integers and floats may be
        // rounded by the first save, so they are left out here and held to the first opened song
        // below.
        if (! c.isFloat && c.bits <= 24)
        {
            EXPECT_EQ (valuesThatDiffer (opened[0]->instruments[0].samples[0].frames, original), 0);
        }
        for (int cycle = 1; cycle < 3; ++cycle)
        {
            SCOPED_TRACE ("cycle " + juce::String (cycle + 1));
            EXPECT_EQ (valuesThatDiffer (opened[cycle]->instruments[0].samples[0].frames, opened[0]->instruments[0].samples[0].frames), 0);
            // Comparing the raw entry covers the WAV header as well as the values. Instruments are
            // numbered from 1 and samples from 0, hence 0001 and 0.
            EXPECT_TRUE (platform::sameBytes (audioEntryOf (saved[cycle], "instruments/0001/0.wav"), audioEntryOf (saved[0], "instruments/0001/0.wav")));
            EXPECT_TRUE (*opened[cycle] == *opened[0]) << "the whole song";
        }
    }
}

TEST (SongFile, DefaultSongFileLayout)
{
    TempFolder tmp;
    juce::String error;
    const auto f = tmp.file ("default.quor");
    ASSERT_TRUE (saveSongFile (makeDefaultSong(), f, error)) << error;

    // A song without instruments has no instrument entries, so the pattern follows the track
    // document directly.
    EXPECT_EQ (entryNames (f), juce::StringArray ({ "manifest.json", "song.json", "tracks.json", "patterns/0000.bin" }));

    const auto manifest = readJsonEntry (f, "manifest.json");
    EXPECT_EQ (manifest["magic"].toString(), "QUOR");
    EXPECT_EQ (manifest["format"].toString(), "quor");
    EXPECT_EQ ((int) manifest["format_version"], 4);
    EXPECT_EQ ((int) manifest["minimum_reader_version"], 1);
    EXPECT_EQ (manifest["creator"].toString(), "QuorStation 0.3.1");
    // JUCE turns a date it cannot parse into the epoch, which is 0 milliseconds, so a positive
    // value shows that the text could be read as a time.
    EXPECT_TRUE (juce::Time::fromISO8601 (manifest["created_iso8601"].toString()).toMilliseconds() > 0);

    juce::ZipFile zip (f);
    juce::MemoryBlock block;
    ASSERT_EQ (readZipEntry (zip, "patterns/0000.bin", block, maxPatternEntryBytes), EntryRead::found);
    // 12 header bytes plus 16 rows times 4 columns times 7 bytes per cell: 12 + 448 = 460.
    ASSERT_EQ (block.getSize(), 460u);
    // Rows, columns and cell size as little-endian 32-bit numbers: 16, 4 and 7.
    const juce::uint8 header[] = { 0x10, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0 };
    EXPECT_EQ (memcmp (block.getData(), header, 12), 0);
    const auto* cells = static_cast<const juce::uint8*> (block.getData()) + 12;
    // An empty cell is not all zero: its first byte, the note, and its third are 0xFF, so a
    // zero-filled block is not an empty pattern.
    const juce::uint8 empty[] = { 0xFF, 0, 0xFF, 0, 0, 0, 0 };
    for (int c = 0; c < 64; ++c)
        ASSERT_EQ (memcmp (cells + c * 7, empty, 7), 0) << "cell " << c;

    // JSON text: CRLF line breaks, no byte-order mark.
    juce::MemoryBlock songJson;
    ASSERT_EQ (readZipEntry (zip, "song.json", songJson, maxJsonEntryBytes), EntryRead::found);
    // A UTF-8 byte-order mark would put 0xEF here instead of the brace.
    EXPECT_EQ (static_cast<const char*> (songJson.getData())[0], '{');
    EXPECT_TRUE (songJson.toString().contains ("\r\n"));
}

TEST (SongFile, MinimumReaderVersionFollowsNoteColumns)
{
    TempFolder tmp;
    juce::String error;
    auto song = makeDefaultSong();
    // One track gets a second note column. The default song, with one column per track, asks for
    // reader version 1; this change alone raises it to 4.
    song.setNoteColumnCount (2, 2);
    const auto f = tmp.file ("multi.quor");
    ASSERT_TRUE (saveSongFile (song, f, error));
    EXPECT_EQ ((int) readJsonEntry (f, "manifest.json")["minimum_reader_version"], 4);
}

TEST (SongFile, EntryNamesAreNumberedAndOrdered)
{
    TempFolder tmp;
    juce::String error;
    auto song = testsongs::makeSong ({ 1 }, 4, 11);
    // Ten instruments become entries 0001 to 0010 and eleven patterns 0000 to 0010, because the
    // archive counts instruments from 1 and patterns from 0.
    for (int i = 0; i < 10; ++i)
        song.instruments.emplace_back();
    for (int s = 0; s < 12; ++s)
        song.instruments[9].samples.push_back (testaudio::makeSample ("s", 1, 8));
    // The silent sample keeps its index, so the audio entries skip from 2.wav to 4.wav and the
    // last is still 11.wav.
    song.instruments[9].samples[3].frames.clear();    // no audio, no entry
    const auto f = tmp.file ("many.quor");
    ASSERT_TRUE (saveSongFile (song, f, error));

    const auto names = entryNames (f);
    // Positions 0 to 2 are the manifest, song and track documents.
    EXPECT_EQ (names.indexOf ("instruments/0001.json"), 3);
    EXPECT_TRUE (names.contains ("instruments/0010.json"));
    EXPECT_TRUE (names.contains ("instruments/0010/11.wav"));
    EXPECT_FALSE (names.contains ("instruments/0010/3.wav"));
    // An instrument's audio comes right after its own document, and the patterns come after the
    // last instrument.
    EXPECT_EQ (names.indexOf ("instruments/0010/0.wav"), names.indexOf ("instruments/0010.json") + 1);
    EXPECT_EQ (names.indexOf ("patterns/0000.bin"), names.indexOf ("instruments/0010/11.wav") + 1);
    EXPECT_EQ (names[names.size() - 1], "patterns/0010.bin");
    // Four digits are a minimum width, not a limit: longer numbers are written out in full.
    EXPECT_EQ (padEntryNumber (12345), "12345");

    const auto doc = readJsonEntry (f, "instruments/0010.json");
    // The document names a file for the silent sample all the same, so the name follows from the
    // sample's index and not from whether audio exists.
    EXPECT_EQ (doc["samples"][3]["file"].toString(), "3.wav");
}

TEST (SongFile, SongDocumentWritesOptionalKeysOnlyWhenSet)
{
    auto song = testsongs::makeSong ({ 1 }, 8, 2);
    // Bookmarks without names leave out bookmark_names altogether, while a single name is enough
    // to write it, keyed by the row as text.
    song.patterns[0].bookmarks = { { 2, "" }, { 5, "" } };
    song.patterns[1].bookmarks = { { 1, "verse" } };
    song.patterns[1].name = "B";
    // A play length of 0 is written as the full pattern, here 8 rows.
    song.patterns[1].playLength = 0;
    // Negative as a signed 32-bit number; the JSON has to show it unsigned, and 0x80000001 is
    // 2147483649.
    song.tracks[0].color = (std::int32_t) 0x80000001u;

    const auto doc = songToJson (song);
    const auto& p0 = doc["patterns"][0];
    EXPECT_FALSE (p0.hasProperty ("name"));
    EXPECT_FALSE (p0.hasProperty ("bookmark_names"));
    EXPECT_EQ (p0["bookmarks"].size(), 2);
    const auto& p1 = doc["patterns"][1];
    EXPECT_EQ ((int) p1["play_length"], 8);
    EXPECT_EQ (p1["bookmark_names"]["1"].toString(), "verse");
    EXPECT_EQ ((int) p1["id"], 1);

    EXPECT_TRUE (toJsonText (tracksToJson (song)).contains ("\"color\": 2147483649"));
}

TEST (SongFile, ASamplesFileDepthIsWrittenOnlyWhenKnown)
{
    core::Instrument inst;
    inst.samples = { testaudio::makeSample ("made here", 1, 16), testaudio::makeSample ("read", 1, 16) };
    // The second sample gets a known depth; 0 stands for unknown and is left out of the document.
    inst.samples[1].fileBitDepth = 24;
    const auto doc = instrumentToJson (inst);
    EXPECT_FALSE (doc["samples"][0].hasProperty ("file_bit_depth")) << "a file of before reads the same";
    EXPECT_FALSE (doc["samples"][0].hasProperty ("file_float"));
    EXPECT_EQ ((int) doc["samples"][1]["file_bit_depth"], 24);
    EXPECT_FALSE (doc["samples"][1].hasProperty ("file_float"));

    // Values no file has are held to what one can have.
    const auto read = [] (const juce::String& json)
    {
        // Wraps one sample's JSON in an instrument document and returns the sample read from it,
        // or a default sample when none came out, so the checks below do not index an empty list.
        core::Instrument back;
        SampleFailure failure;
        EXPECT_TRUE (instrumentFromJson (parseJsonText ("{\"samples\": [" + json + "]}"), {}, back, failure));
        return back.samples.empty() ? core::Sample() : back.samples[0];
    };
    EXPECT_EQ (read ("{}").fileBitDepth, 0);
    // The range ends are 0 and 32. As 0 already means unknown, a negative depth reads like a
    // missing one.
    EXPECT_EQ (read ("{\"file_bit_depth\": 99}").fileBitDepth, 32);
    EXPECT_EQ (read ("{\"file_bit_depth\": -4}").fileBitDepth, 0);
    EXPECT_FALSE (read ("{\"file_float\": true}").fileFloat) << "no depth, no kind";
    EXPECT_TRUE (read ("{\"file_bit_depth\": 32, \"file_float\": true}").fileFloat);
}

//==============================================================================
TEST (SongFile, ReaderErrorsCarryTheirMessages)
{
    TempFolder tmp;

    const auto notZip = tmp.file ("plain.quor");
    notZip.replaceWithText ("hello, this is no zip");
    const auto folder = tmp.file ("folder.quor");
    folder.createDirectory();

    struct Case { const char* what; juce::File file; juce::String message; };
    // Each crafted archive has its own file name, because they are all written before the loop
    // loads the first.
    std::vector<Case> cases;
    cases.push_back ({ "missing", tmp.file ("nope.quor"), "File does not exist: " + tmp.file ("nope.quor").getFullPathName() });
    cases.push_back ({ "folder", folder, folder.getFullPathName() + " is a folder, not a song file." });
    cases.push_back ({ "not a zip", notZip, notZip.getFullPathName() + " is not a song file." });
    cases.push_back ({ "no manifest", ArchiveMaker().text ("song.json", "{}").writeTo (tmp.file ("a.quor")),
                       juce::String::fromUTF8 ("Missing manifest.json \xe2\x80\x94 not a .quor file.") });
    // 6 is one above the highest version this build reads.
    cases.push_back ({ "newer", ArchiveMaker().text ("manifest.json", R"({"minimum_reader_version": 6})").text ("song.json", "{}")
                                    .writeTo (tmp.file ("b.quor")),
                       "This file requires a newer reader (min v6; this build supports v5)." });
    // A manifest without a minimum version passes, so the load gets as far as the absent song
    // document.
    cases.push_back ({ "no song", ArchiveMaker().text ("manifest.json", "{}").writeTo (tmp.file ("c.quor")), "Missing song.json" });

    // One byte short of the 12-byte header.
    juce::MemoryBlock shortBlock (11, true);
    cases.push_back ({ "truncated header", ArchiveMaker().minimal (R"({"patterns":[{}]})").bytes ("patterns/0000.bin", shortBlock)
                                             .writeTo (tmp.file ("d.quor")), "Pattern 0 is corrupt." });

    // Four rows of two columns take 12 + 56 = 68 bytes, and the cut leaves 67. Pattern 0 has no
    // entry at all here, yet the message is about pattern 1: a missing block does not count as
    // corrupt.
    auto cut = encodePatternBlock (core::Pattern (4, 2));
    cut.setSize (cut.getSize() - 1);
    cases.push_back ({ "truncated cells", ArchiveMaker().minimal (R"({"patterns":[{},{}]})").bytes ("patterns/0001.bin", cut)
                                            .writeTo (tmp.file ("e.quor")), "Pattern 1 is corrupt." });

    auto zeroCell = encodePatternBlock (core::Pattern (4, 1));
    // Byte 8 is the low byte of the cell size, so the block now claims cells of no bytes.
    static_cast<char*> (zeroCell.getData())[8] = 0;
    cases.push_back ({ "cell size 0", ArchiveMaker().minimal (R"({"patterns":[{}]})").bytes ("patterns/0000.bin", zeroCell)
                                        .writeTo (tmp.file ("f.quor")), "Pattern 0 is corrupt." });

    // Starts with a WAV's RIFF tag but holds no audio behind it, so the decoder has to look past
    // the first four bytes.
    juce::MemoryBlock garbage ("RIFFjunkjunkjunk", 16);
    cases.push_back ({ "bad audio", ArchiveMaker().minimal().text ("instruments/0001.json", "{}")
                                      .text ("instruments/0002.json", R"({"samples":[{}]})")
                                      .bytes ("instruments/0002/0.wav", garbage).writeTo (tmp.file ("g.quor")),
                       "Could not decode sample for instrument 2" });

    for (auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (loadSongFile (c.file, error), nullptr) << c.what;
        EXPECT_EQ (error, c.message) << c.what;
    }
}

TEST (SongFile, HugeClaimsAreCorruptNotAllocated)
{
    TempFolder tmp;
    auto claim = [] (juce::uint32 rows, juce::uint32 columns, juce::uint8 cellSize)
    {
        // The block has 64 bytes whatever its header claims; what is not set below stays zero.
        juce::MemoryBlock b (64, true);
        auto* d = static_cast<juce::uint8*> (b.getData());
        memcpy (d, &rows, 4);
        memcpy (d + 4, &columns, 4);
        d[8] = cellSize;
        return b;
    };

    // A row count one past the limit is refused even with no columns, where the cells would need
    // no bytes. 4096 rows are allowed, but a million columns of 7-byte cells would take over 28
    // GB. Two rows of 2^31 columns make 2^32 cells, which wraps to 0 in 32-bit arithmetic and
    // would then seem to fit.
    const juce::MemoryBlock blocks[] = { claim (0xffffffffu, 0xffffffffu, 255), claim (4097, 0, 7), claim (4096, 1000000, 7),
                                         claim (2, 0x80000000u, 7) };
    for (const auto& block : blocks)
    {
        ArchiveMaker maker;
        maker.minimal (R"({"patterns":[{}]})").bytes ("patterns/0000.bin", block);
        juce::String error;
        EXPECT_EQ (loadArchive (maker, tmp, error), nullptr);
        EXPECT_EQ (error, "Pattern 0 is corrupt.");
    }

    ArchiveMaker lines;
    // No pattern block is present, so the row count comes from num_lines alone and has to be
    // limited as well.
    lines.minimal (R"({"patterns":[{"num_lines":64},{"num_lines":2000000000}]})");
    juce::String error;
    EXPECT_EQ (loadArchive (lines, tmp, error), nullptr);
    EXPECT_EQ (error, "Pattern 1 is corrupt.");
}

TEST (SongFile, ReaderIsLenient)
{
    TempFolder tmp;
    ArchiveMaker maker;
    // A manifest that is no JSON still counts as present and does not stop the load, whereas a
    // damaged song.json does.
    maker.text ("manifest.json", "this is not json").text ("song.json", R"({
        "transport": { "lpb": 3, "module_gain": 7, "module_style": 9, "compat_profile": -1, "amiga_resampling": 5 },
        "sequence": [0, 7, -1, 1],
        "patterns": [ { "num_lines": 0 }, { "num_lines": 8, "play_length": 99, "bookmarks": [1, 7, 8, -2],
                        "bookmark_names": { "1": "one", "3": "ghost" } } ] })")
        .text ("tracks.json", R"({"tracks":[{"note_columns":12},{"name":"B","visible_columns":0,"color":4294967295}]})");
    // A successful load leaves the error string as it was, so callers have to go by the returned
    // pointer and not by an empty error.
    juce::String error = "kept";
    auto song = loadArchive (maker, tmp, error);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (error, "kept");

    EXPECT_EQ (song->name, "Untitled");
    EXPECT_EQ (song->bpm, 120.0);     // missing bpm
    EXPECT_EQ (song->lpb, 3);
    // Numbers out of range are brought to a valid value instead of failing the load: gain 7 gives
    // 1, style 9 Authentic, profile -1 Native and resampling 5 A1200.
    EXPECT_EQ (song->moduleGain, 1.0f);
    EXPECT_EQ (song->moduleStyle, core::ModuleStyle::Authentic);
    EXPECT_EQ (song->compatProfile, core::CompatProfile::Native);
    EXPECT_EQ (song->amigaResampling, core::AmigaResampling::A1200);

    ASSERT_EQ (song->tracks.size(), 2u);
    // A listed track without a name becomes "Track"; the numbered "Track 1" appears when the track
    // document itself is missing.
    EXPECT_EQ (song->tracks[0].name, "Track");
    // Twelve note columns are cut to ten, and without visible_columns in the document all ten are
    // shown; the stored 0 of the second track becomes 1.
    EXPECT_EQ (song->tracks[0].noteColumns, 10);
    EXPECT_EQ (song->tracks[0].visibleColumns, 10);
    EXPECT_EQ (song->tracks[1].visibleColumns, 1);
    // 4294967295 is 0xFFFFFFFF, which is -1 when its bits are taken as a signed 32-bit colour.
    EXPECT_EQ (song->tracks[1].color, -1);

    ASSERT_EQ (song->patterns.size(), 2u);
    EXPECT_EQ (song->patterns[0].getNumRows(), 1);     // no rows gets one
    EXPECT_EQ (song->patterns[0].playLength, 1);
    EXPECT_EQ (song->patterns[1].playLength, 8);
    // Eight rows are numbered 0 to 7, so bookmarks 8 and -2 go. A name on its own makes no
    // bookmark, which drops row 3, and row 7 stays without a name.
    EXPECT_EQ (song->patterns[1].bookmarks, (std::map<std::int32_t, std::string> { { 1, "one" }, { 7, "" } }));
    // With two patterns, the entries 7 and -1 point at nothing and are dropped; the others keep
    // their order.
    EXPECT_EQ (song->sequence, (std::vector<std::int32_t> { 0, 1 }));
    EXPECT_TRUE (testsongs::invariantsHold (*song));
}

TEST (SongFile, MissingDocumentsGiveDefaults)
{
    TempFolder tmp;
    ArchiveMaker maker;
    maker.minimal ("{}");
    juce::String error;
    auto song = loadArchive (maker, tmp, error);
    ASSERT_NE (song, nullptr);
    // The reader fills in one track, one pattern of 64 rows and a sequence that plays it, so an
    // almost empty file still gives a usable song.
    ASSERT_EQ (song->tracks.size(), 1u);
    EXPECT_EQ (song->tracks[0], (core::Track { "Track 1" }));
    ASSERT_EQ (song->patterns.size(), 1u);
    EXPECT_EQ (song->patterns[0].getNumRows(), 64);
    EXPECT_EQ (song->patterns[0].playLength, 64);
    EXPECT_EQ (song->sequence, (std::vector<std::int32_t> { 0 }));
    EXPECT_TRUE (song->instruments.empty());
    EXPECT_EQ (song->bpm, 120.0);
    EXPECT_TRUE (testsongs::invariantsHold (*song));
}

TEST (SongFile, EntryNamesThatShareOneHashDoNotSlowTheLoad)
{
    // Held in a table keyed by the framework's string hash these took minutes; the reader takes
    // a few tens of milliseconds (bench/ZipNamesBench.cpp). The bound only catches the minutes.
    const auto bytes = testing_support::songOfCollidingNames (65531, "{\"name\": \"many\"}");
    // Started after the archive is built, so the 60 seconds cover the load and not the making of
    // the names.
    testing_support::Watchdog watchdog (std::chrono::seconds (60), "the load of 65,531 colliding names");
    juce::String error;
    const auto song = readSongFromMemory (bytes.getData(), bytes.getSize(), error);
    ASSERT_NE (song, nullptr) << error;
    EXPECT_EQ (song->name, "many");
}

TEST (SongFile, NullBpmReadsAsZero)
{
    TempFolder tmp;
    ArchiveMaker maker;
    // A key that is present but null gives 0, while a missing bpm key gives 120.
    maker.minimal (R"({"transport":{"bpm":null}})");
    juce::String error;
    auto song = loadArchive (maker, tmp, error);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->bpm, 0.0);
}

TEST (SongFile, InstrumentsStopAtTheFirstGap)
{
    TempFolder tmp;
    ArchiveMaker maker;
    // Instrument 3 is absent, so 0004.json does not reach the song although the archive holds it.
    maker.minimal().text ("instruments/0001.json", R"({"name":"one"})").text ("instruments/0002.json", R"({"name":"two"})")
        .text ("instruments/0004.json", R"({"name":"four"})");
    juce::String error;
    auto song = loadArchive (maker, tmp, error);
    ASSERT_NE (song, nullptr);
    ASSERT_EQ (song->instruments.size(), 2u);
    EXPECT_EQ (song->instruments[1].name, "two");
}

TEST (SongFile, PatternBlocksAreFittedToTheTracks)
{
    TempFolder tmp;
    const auto tracks = R"({"tracks":[{"note_columns":2},{}]})";     // three columns

    // Pattern 0 is too small both ways, 4 rows by 1 column where 8 by 3 are wanted, and is filled
    // up with empty cells.
    core::Pattern narrow (4, 1);
    narrow.getCell (2, 0) = testsongs::markedCell (5);
    // Pattern 1 is too wide: columns 0 to 2 stay, and the cell marked 11 in column 4 is lost.
    core::Pattern wide (6, 5);
    wide.getCell (1, 2) = testsongs::markedCell (9);
    wide.getCell (1, 4) = testsongs::markedCell (11);

    ArchiveMaker maker;
    maker.minimal (R"({"patterns":[{"num_lines":8},{"num_lines":2}]})").text ("tracks.json", tracks)
        .bytes ("patterns/0000.bin", encodePatternBlock (narrow)).bytes ("patterns/0001.bin", encodePatternBlock (wide));
    juce::String error;
    auto song = loadArchive (maker, tmp, error);
    ASSERT_NE (song, nullptr) << error;
    EXPECT_TRUE (testsongs::invariantsHold (*song));
    EXPECT_EQ (song->patterns[0].getNumRows(), 8);
    EXPECT_EQ (song->patterns[0].getCell (2, 0), testsongs::markedCell (5));
    EXPECT_TRUE (song->patterns[0].getCell (2, 1).isEmpty());
    EXPECT_EQ (song->patterns[1].getNumRows(), 6);   // the block's rows beat a smaller num_lines
    EXPECT_EQ (song->patterns[1].getNumColumns(), 3);
    EXPECT_EQ (song->patterns[1].getCell (1, 2), testsongs::markedCell (9));
}

TEST (SongFile, CellSizesOtherThanSeven)
{
    for (int cellSize : { 5, 9 })
    {
        // A block of one row and one column, so the size is the 12-byte header plus a single cell.
        juce::MemoryBlock b (12 + (size_t) cellSize, true);
        auto* d = static_cast<juce::uint8*> (b.getData());
        d[0] = 1;
        d[4] = 1;
        d[8] = (juce::uint8) cellSize;
        for (int i = 0; i < cellSize; ++i)
            d[12 + i] = (juce::uint8) (i + 1);

        core::Pattern p;
        ASSERT_TRUE (decodePatternBlock (b, p, 10));
        const auto& c = p.getCell (0, 0);
        // Cell bytes map to the fields in order. Five-byte cells leave the last two fields 0; in
        // nine-byte cells the values 8 and 9 lie past the seven known fields and are skipped.
        EXPECT_EQ (c, (core::NoteColumn { 1, 2, 3, 4, 5, (std::uint8_t) (cellSize > 5 ? 6 : 0), (std::uint8_t) (cellSize > 5 ? 7 : 0) }));
    }
}

TEST (SongFile, SampleWithoutAudioEntryKeepsItsSettings)
{
    TempFolder tmp;
    ArchiveMaker maker;
    // The archive does hold audio, but for sample 1. Sample 0 must not take it, so it ends with
    // its name and root note and the defaults of one channel at 44100 Hz.
    maker.minimal().text ("instruments/0001.json", R"({"samples":[{"name":"ghost","root_note":40}]})")
        .bytes ("instruments/0001/1.wav", testaudio::makeWav (4, 10));
    juce::String error;
    auto song = loadArchive (maker, tmp, error);
    ASSERT_NE (song, nullptr);
    const auto& s = song->instruments[0].samples[0];
    EXPECT_EQ (s.name, "ghost");
    EXPECT_EQ (s.rootNote, 40);
    EXPECT_TRUE (s.frames.empty());
    EXPECT_EQ (s.channels, 1);
    EXPECT_EQ (s.sampleRate, 44100.0);
}

TEST (SongFile, ASongDocumentThatIsNoJsonObjectFailsTheLoad)
{
    // Opening such a file as an empty song would let the next save overwrite the user's work.
    TempFolder tmp;
    // A parser that calls itself for each open bracket without a limit would run out of stack on
    // this text.
    const juce::String deep = juce::String::repeatedString ("[", 100000);
    // The list mixes broken JSON with a valid array, an empty text and a number of 30 digits, a
    // longer run than the reader accepts.
    for (const auto& text : { juce::String ("[1, 2"), juce::String ("[1, 2]"), juce::String ("not json"), juce::String(), deep,
                              juce::String ("{\"transport\": {\"bpm\": 123456789012345678901234567890}}") })
    {
        ArchiveMaker maker;
        maker.minimal (text);
        juce::String error;
        EXPECT_EQ (loadArchive (maker, tmp, error), nullptr) << text.substring (0, 40);
        EXPECT_EQ (error, "song.json is damaged: it holds no JSON object.");
    }
}

TEST (SongFile, HostileValuesInsideASongDocumentReadAsDefaults)
{
    TempFolder tmp;
    // 1e999 lies beyond the range of a double, about 1.8e308, and 1e300 fits a double but no
    // integer type. The text is still a JSON object, so the load goes on and the song has to keep
    // its invariants in spite of such values.
    for (const auto& text : { juce::String ("{\"name\": 1e999, \"transport\": {\"bpm\": 1e999, \"lpb\": 1e300}}"),
                              juce::String ("{\"sequence\": [1e300, -1e300, \"x\", null, {}], \"patterns\": 3}") })
    {
        ArchiveMaker maker;
        maker.minimal (text);
        juce::String error;
        auto song = loadArchive (maker, tmp, error);
        ASSERT_NE (song, nullptr) << error;
        EXPECT_TRUE (testsongs::invariantsHold (*song));
    }

    // Ordinary values of the format still parse: a colour above the signed 32-bit range and a
    // float with 15 decimals.
    EXPECT_TRUE (parseJsonText ("{\"v\": 4294967295, \"f\": 0.899999976158142}").isObject());
}

//==============================================================================
TEST (SongFile, NamesThatAreNotUtf8AreMeasuredSavedAndOpenedAsEightBitText)
{
    // However a name that is not UTF-8 reached the model, its file writes it as 8-bit text.
    auto song = testsongs::makeSong();
    // 0xE9 announces a longer UTF-8 sequence but a plain j follows, so the string is not UTF-8.
    // Read as 8-bit text, 0xE9 is character U+00E9, which UTF-8 writes as C3 A9.
    song.name = "D\xE9j\xE0 vu";
    song.tracks[0].name = "Sol \xF0";
    song.patterns[0].name = "Caf\xE9";
    song.patterns[0].bookmarks[4] = "\xA9 1994";
    core::Instrument instrument;
    instrument.name = "Sol \xF0";
    auto sample = core::Sample {};
    sample.name = "Caf\xE9";
    sample.frames = { 0.25f, -0.25f };
    instrument.samples.push_back (sample);
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (instrument);

    // An empty answer means that the song fits. Each high byte grows to two in UTF-8, as F0
    // becomes C3 B0, so lengths have to be taken after the conversion.
    EXPECT_EQ (whySongFileCannotHold (song), juce::String());
    EXPECT_EQ (instrumentToJson (song.instruments[0])["name"].toString().toStdString(), "Sol \xC3\xB0");

    juce::MemoryBlock bytes;
    juce::String error;
    ASSERT_TRUE (writeSongToMemory (song, bytes, error)) << error;
    const auto reopened = readSongFromMemory (bytes.getData(), bytes.getSize(), error);
    ASSERT_NE (reopened, nullptr) << error;
    EXPECT_EQ (reopened->name, "D\xC3\xA9j\xC3\xA0 vu");
    EXPECT_EQ (reopened->tracks[0].name, "Sol \xC3\xB0");
    EXPECT_EQ (reopened->patterns[0].name, "Caf\xC3\xA9");
    EXPECT_EQ (reopened->patterns[0].bookmarks[4], "\xC2\xA9 1994");
    ASSERT_EQ (reopened->instruments.size(), 1u);
    EXPECT_EQ (reopened->instruments[0].name, "Sol \xC3\xB0");
    ASSERT_EQ (reopened->instruments[0].samples.size(), 1u);
    EXPECT_EQ (reopened->instruments[0].samples[0].name, "Caf\xC3\xA9");
}

TEST (SongFile, SaveCreatesMissingFolders)
{
    TempFolder tmp;
    juce::String error;
    const auto f = tmp.file ("a/b/c/song.quor");
    ASSERT_TRUE (saveSongFile (makeDefaultSong(), f, error)) << error;
    EXPECT_TRUE (f.existsAsFile());
    // The one file is the song itself; a temporary file left beside it would make two.
    EXPECT_EQ (tmp.file ("a/b/c").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (SongFile, FailedSavesLeaveNoTraceAndKeepTheOldFile)
{
    TempFolder tmp;
    juce::String error;

    // The parent "folder" is a file: it cannot be created.
    const auto blocker = tmp.file ("blocker");
    blocker.replaceWithText ("x");
    EXPECT_FALSE (saveSongFile (makeDefaultSong(), blocker.getChildFile ("s.quor"), error));
    EXPECT_EQ (error, "Could not create the folder: a file stands in its place (" + blocker.getFullPathName() + ")");

    // The folder exists but takes no files.
    const juce::File proc ("/proc/quor_song.quor");
    // /proc exists on Linux and refuses new files; where there is no such folder, this part is
    // skipped. The reason in front of the path is left unchecked.
    if (juce::File ("/proc").isDirectory())
    {
        EXPECT_FALSE (saveSongFile (makeDefaultSong(), proc, error));
        EXPECT_TRUE (error.endsWith ("(/proc/quor_song.quor)")) << error;
    }

    // The target is a folder with content: the finished file cannot replace it.
    const auto target = tmp.file ("taken.quor");
    // create() also makes the missing parent folders, so taken.quor comes into being as a folder
    // that is not empty.
    target.getChildFile ("inside").create();
    EXPECT_FALSE (saveSongFile (makeDefaultSong(), target, error));
    EXPECT_EQ (error, "it is a folder (" + target.getFullPathName() + ")");
    // The count does not descend into subfolders, so the file inside taken.quor is not part of it.
    EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 1);  // only the blocker: no temp left
}

TEST (SongFile, AnArchiveThatWouldNotReadBackWholeReplacesNothing)
{
    // The framework's writer counts entries in 16 bits: past 65,535 its end record tells a reader
    // of only some of them.
    TempFolder temp;
    const auto file = temp.file ("song.quor");
    juce::String error;
    // A good file has to be in place first, so that the failed write has something to leave
    // untouched.
    ASSERT_TRUE (saveSongFile (makeDefaultSong(), file, error)) << error;
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // The framework's builder hands its entries' streams over once: each write has its own.
    const auto fill = [] (ZipWriter& zip) -> auto&
    {
        // 65536 is one more than 16 bits can count and would wrap to 0. The filled writer is
        // returned by reference, so it can be passed on within the same call.
        for (int i = 0; i < 65536; ++i)
            addStoredEntry (zip, "e" + juce::String (i), {});
        return zip;
    };
    ZipWriter toFile, toMemory;
    EXPECT_FALSE (writeArchiveInPlace (fill (toFile), file, error));
    EXPECT_EQ (error, "what was written would not read back whole (it holds 65536 entries, more than the 65,535 a zip "
                      "file can count); " + file.getFullPathName() + " was left as it was");
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (temp.names(), juce::StringArray ("song.quor"));

    juce::MemoryBlock bytes;
    EXPECT_FALSE (writeArchiveToMemory (fill (toMemory), bytes, error));
    // A refused archive leaves the output block empty instead of partly written.
    EXPECT_TRUE (bytes.isEmpty());
    EXPECT_TRUE (error.contains ("65536 entries")) << error;
}

TEST (SongFile, APatternAtTheModelsLimitComesBackWhole)
{
    TempFolder tmp;
    auto song = testsongs::makeSong ({ 1, 2 }, 16, 1);
    song.sequence = { 0 };
    // doubleRows reports false once it cannot grow further; from 16 rows, eight doublings reach
    // 4096.
    while (song.patterns[0].doubleRows()) {}
    ASSERT_EQ (song.patterns[0].getNumRows(), core::maxPatternRows);
    // Row 4080 in the last of three columns: a marked cell near the end of the block shows when
    // the tail is lost.
    song.patterns[0].getCell (core::maxPatternRows - 16, 2) = testsongs::markedCell (5);

    auto back = saveAndLoad (song, tmp);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->patterns, song.patterns);
}

TEST (SongFile, WriterRefusesAPatternTheReaderWouldRefuse)
{
    TempFolder tmp;
    auto song = testsongs::makeSong();
    const auto target = tmp.file ("long.quor");
    ASSERT_TRUE (target.replaceWithText ("old"));

    // Resizing the rows directly does not pass through the limit that doubleRows respects, which
    // is how the model comes to hold 4097 rows.
    song.patterns[0].rows.resize ((size_t) core::maxPatternRows + 1, core::PatternRow (2));
    juce::String error;
    EXPECT_FALSE (saveSongFile (song, target, error));
    EXPECT_EQ (error, "Pattern 0 has more than 4096 rows.");
    EXPECT_EQ (target.loadFileAsString(), "old");

    // Saving to memory refuses the same song, so the limit does not depend on where the bytes go.
    juce::MemoryBlock bytes;
    EXPECT_FALSE (writeSongToMemory (song, bytes, error));
}

TEST (SongFile, FloatsAreWrittenWithAtMost15DecimalsAndReadBackEqual)
{
    // Widened single-precision values have up to twenty decimals in the shortest form; small
    // ones written that way are longer digit runs than the reader accepts.
    const float singles[] = { 0.9f, 0.1f, 5.0e-5f, 1.234567e-7f, 3.0e-12f, 0.33333334f, 1.0f, 0.0f, -0.75f, 3.4e38f, 123456.78f };
    for (const float f : singles)
    {
        SCOPED_TRACE (f);
        auto object = makeJsonObject();
        // Widening brings in the extra digits: 0.9f as a double is about 0.899999976158142.
        setKey (object, "v", (double) f);
        const auto text = toJsonText (object);
        const auto number = text.fromFirstOccurrenceOf (": ", false, false).upToFirstOccurrenceOf ("\r\n", false, false);
        // The digits between the point and any exponent; a number without a point gives an empty
        // string and passes.
        const auto decimals = number.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("e", false, false);
        EXPECT_LE (decimals.length(), 15) << number;
        EXPECT_EQ (getFloatProperty (parseJsonText (text), "v", -1.0), f) << number;
    }

    // Tempos as typed, and a third of one, read back as the very same double.
    for (const double bpm : { 120.0, 133.5, 133.33333333333334, 20.000001, 999.0 })
    {
        auto song = testsongs::makeSong();
        song.bpm = bpm;
        const auto json = parseJsonText (toJsonText (songToJson (song)));
        // 133.33333333333334 needs 14 decimals, so a cap of 15 still leaves room for the exact
        // double.
        EXPECT_EQ ((double) json["transport"]["bpm"], bpm);
    }
}

TEST (SongFile, JsonTextKeepsTheFrameworksLayout)
{
    auto inner = makeJsonObject();
    setKey (inner, "x", 1);
    setKey (inner, "s", "a\"b\n\xc3\xa9");
    auto object = makeJsonObject();
    setKey (object, "list", juce::Array<juce::var> { 1, 2.5, true, juce::var() });
    setKey (object, "empty", juce::Array<juce::var>());
    setKey (object, "inner", inner);
    setKey (object, "none", makeJsonObject());

    // The framework's own writer gives the same text wherever it writes no floating value
    // with many decimals.
    EXPECT_EQ (toJsonText (object), juce::JSON::toString (object, false));
}

namespace
{
/** The song saved, then its archive written again by `rezip`, and read back with what it lacked. */
struct Rezipped
{
    // song is null when the load failed, with the reason in error; missing names the entries the
    // reader had to do without and is empty when there were none.
    std::unique_ptr<core::Song> song;
    juce::String error, missing;
};

// rename gets an entry's name and returns the name to write; an empty string leaves the entry out
// of the new archive.
Rezipped saveRezipAndLoad (const core::Song& song, const TempFolder& tmp,
                           const std::function<juce::String (const juce::String&)>& rename)
{
    juce::String error;
    const auto saved = tmp.file ("saved.quor");
    EXPECT_TRUE (saveSongFile (song, saved, error)) << error;
    juce::MemoryBlock bytes;
    saved.loadFileAsData (bytes);
    const auto rezipped = crafted::rezipped (bytes, rename);
    const auto file = tmp.file ("rezipped.quor");
    EXPECT_TRUE (file.replaceWithData (rezipped.getData(), rezipped.getSize()));

    Rezipped read;
    // A marker the loader has to overwrite: if it left the string alone, a check for an empty text
    // would fail.
    read.missing = "not set";
    read.song = loadSongFile (file, read.error, &read.missing);
    return read;
}

/** The rich song with an instrument holding a sample without audio, which writes no entry. */
core::Song songWithAnEmptySample()
{
    // The result has three instruments: Pad, Empty with one silent sample, and a copy of Pad with
    // its own audio.
    auto song = makeRichSong();
    song.instruments[1].samples.push_back (core::Sample {});
    song.instruments[1].samples.back().name = "silent";
    song.instruments.push_back (song.instruments[0]);
    song.instruments.back().name = "Pad again";
    // Audio of its own, which the file keeps in an entry of its own (audio shared in memory is
    // written once).
    for (auto& sample : song.instruments.back().samples)
        sample.frames.edit();
    return song;
}
} // namespace

TEST (SongFile, EntryNamesWrittenWithBackslashesReadAsTheirOwn)
{
    // Some zip tools write the folders of an entry's name with backslashes.
    TempFolder tmp;
    const auto song = makeRichSong();
    const auto read = saveRezipAndLoad (song, tmp, [] (const juce::String& name) { return name.replaceCharacter ('/', '\\'); });
    // Makes sure that the archive really has backslashes; without this check a rename that did
    // nothing would pass the test.
    ASSERT_TRUE (entryNames (tmp.file ("rezipped.quor")).contains ("instruments\\0001\\0.wav"));
    ASSERT_NE (read.song, nullptr) << read.error;

    auto expected = song;
    expected.effectMemory = true;
    expected.loopPattern = expected.loopSequence = expected.loopWholeSong = false;
    EXPECT_EQ (*read.song, expected);
    EXPECT_EQ (read.missing, "");
}

TEST (SongFile, EntriesItsDocumentsCallForThatAreMissingAreNamed)
{
    TempFolder tmp;
    const auto song = songWithAnEmptySample();
    struct Case
    {
        juce::StringArray leftOut;
        juce::String said;
    };
    // Messages count instruments from 1, and patterns and samples from 0. A missing instrument
    // document also costs the instruments after it, since reading stops at the gap: without 0001
    // both others go. Of four missing entries three are spelled out and the last is counted, with
    // the pattern first although the test lists it last.
    const Case cases[] = {
        { {}, "" },   // a sample without audio has no entry, and lacks none
        { { "instruments/0001/0.wav" },
          "The song opened without instruments/0001/0.wav (sample 0 \"pad L/R\" of instrument 1 has no audio)." },
        { { "patterns/0001.bin" }, "The song opened without patterns/0001.bin (pattern 1 is empty)." },
        { { "tracks.json" }, "The song opened without tracks.json (the song has one track of default settings)." },
        { { "instruments/0002.json" }, "The song opened without instruments/0002.json (instrument 3 after it was not read)." },
        { { "instruments/0001.json" }, "The song opened without instruments/0001.json (the 2 instruments after it were not read)." },
        { { "instruments/0001/0.wav", "instruments/0001/1.wav", "instruments/0003/0.wav", "patterns/0000.bin" },
          "The song opened without 4 of its entries: patterns/0000.bin (pattern 0 is empty), "
          "instruments/0001/0.wav (sample 0 \"pad L/R\" of instrument 1 has no audio), "
          "instruments/0001/1.wav (sample 1 \"ping\" of instrument 1 has no audio) and 1 more." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.leftOut.joinIntoString (", "));
        const auto read = saveRezipAndLoad (song, tmp, [&c] (const juce::String& name) { return c.leftOut.contains (name) ? juce::String() : name; });
        ASSERT_NE (read.song, nullptr) << read.error;
        EXPECT_EQ (read.missing, c.said);
    }

    // What is left out opens as the reader's defaults: the sample keeps its settings, without audio.
    const auto read = saveRezipAndLoad (song, tmp, [] (const juce::String& name) { return name == "instruments/0001/0.wav" ? juce::String() : name; });
    ASSERT_NE (read.song, nullptr);
    const auto& sample = read.song->instruments[0].samples[0];
    EXPECT_EQ (sample.name, "pad L/R");
    // The loop end stays at 450 although no frames are left, so loop points say nothing about
    // whether there is audio.
    EXPECT_EQ (sample.loopEnd, 450u);
    EXPECT_TRUE (sample.frames.empty());
    EXPECT_EQ (read.song->instruments[2].samples[0].frames.size(), song.instruments[2].samples[0].frames.size());
}

TEST (SongFile, ADocumentWhoseDataEndsEarlyIsDamaged)
{
    TempFolder tmp;
    const auto whole = crafted::songWithInstrument ("{\"name\": \"lead\", \"samples\": []}");
    const juce::String entry ("instruments/0001.json");
    // The entry's data stays as it is; one of its two stated sizes is kept and the other raised by
    // ten bytes, so the data runs out early.
    const auto cut = crafted::withClaimedSizes (whole, entry, crafted::claimedSize (whole, entry, true),
                                                crafted::claimedSize (whole, entry, false) + 10);
    const auto file = tmp.file ("cut.quor");
    ASSERT_TRUE (file.replaceWithData (cut.getData(), cut.getSize()));
    juce::String error;
    // A missing instrument document lets the song open with a notice, but one that is cut short
    // fails the whole load.
    EXPECT_EQ (loadSongFile (file, error), nullptr);
    EXPECT_EQ (error, "instruments/0001.json is damaged: its data ends before the size the file states for it.");
}

TEST (SongFile, AnEntryNameThatIsNoTextIsLookedAtAsBytes)
{
    // A name whose last byte starts a UTF-8 sequence the name does not hold: looking for the
    // instruments after a missing one must not read past it (the sanitizer build shows it).
    TempFolder tmp;
    // The name is packed with a plain last character and patched afterwards. Its length does not
    // change, so the offsets in the archive stay right.
    auto bytes = crafted::songFile ("{}", { { "instruments/0002.json", crafted::bytesOf ("{\"name\": \"two\"}") },
                                            { "instruments/@", crafted::bytesOf ("{}") } });
    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    const std::string placeholder ("instruments/@");
    // A zip holds each name twice, in the entry's own header and in the directory at the end, so
    // the loop goes on after the first match and patches both.
    for (size_t i = 0; i + placeholder.size() <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, placeholder.data(), placeholder.size()) == 0)
            data[i + placeholder.size() - 1] = 0xF0;
    const auto file = tmp.file ("names.quor");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    juce::String error, missing;
    auto song = loadSongFile (file, error, &missing);
    ASSERT_NE (song, nullptr) << error;
    // Reading stops at the missing first instrument, and the entry whose name is no text is not
    // counted among those after it: the message speaks of instrument 2 alone.
    EXPECT_TRUE (song->instruments.empty());
    EXPECT_EQ (missing, "The song opened without 2 of its entries: tracks.json (the song has one track of default settings) "
                        "and instruments/0001.json (instrument 2 after it was not read).");
}
} // namespace song_file_test
