/*
 * Checks the instrument file, a zip with a manifest, the JSON document and one WAV entry for each
 * sample that has audio, and the export step that writes it from the editor. Files made by
 * saveInstrumentFile are read back with loadInstrumentFile or opened as plain zips to inspect
 * names, order and text. Zips assembled by hand cover what the writer does not produce, such as a
 * wrong magic, odd entry names or broken audio. The export tests drive finishInstrumentExport with
 * a FakeEditor that records messages and refocus calls. Files go into a TempDir that each test
 * owns and that vanishes with it.
 */
#include "formats/InstrumentExport.h"
#include "formats/InstrumentFile.h"
#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"

#include "CraftedFiles.h"

#include <gtest/gtest.h>

namespace instrument_file_test
{
using namespace formats;

namespace
{
// Owns a scratch folder for one test. The destructor also runs when an ASSERT leaves the test
// early, so no files remain. Declare it before any stream or zip opened inside the folder, so that
// those are closed before the folder is deleted.
struct TempDir
{
    // createTempFile only picks an unused name; the constructor has to create the folder.
    juce::File dir = juce::File::createTempFile ("quorinst-test");
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};

// Builds a sample with interleaved frames, numFrames for each channel. numFrames must be at least
// 2, since the loop end is computed unsigned and would wrap below that; 300 frames give a loop end
// of 298.
core::Sample audioSample (const std::string& name, int channels, int numFrames, double rate)
{
    core::Sample sample;
    sample.name = name;
    sample.channels = channels;
    sample.sampleRate = rate;
    for (int i = 0; i < numFrames * channels; ++i)
        sample.frames.push_back (std::sin ((float) i * 0.37f) * 0.9f + 1.0e-7f * (float) i); // not 24-bit exact
    sample.rootNote = 57;
    sample.loopType = 1;
    sample.loopStart = 3;
    sample.loopEnd = (std::uint32_t) numFrames - 2;
    return sample;
}

/** Three samples, the middle one without audio. */
core::Instrument threeSampleInstrument()
{
    core::Instrument instrument;
    instrument.name = "Bass";
    instrument.samples.push_back (audioSample ("low", 1, 300, 44100.0));
    core::Sample empty;
    empty.name = "nothing";
    instrument.samples.push_back (empty);
    instrument.samples.push_back (audioSample ("high", 2, 200, 22050.0));
    instrument.regions = { { 0, 0, 59 }, { 1, 60, 60 }, { 2, 61, 119 } };
    instrument.fadeout = 300;
    instrument.volumeEnvelope.enabled = true;
    instrument.volumeEnvelope.points = { { 0, 1.0f }, { 20, 0.25f } };
    instrument.autoVibrato.depth = 4;
    return instrument;
}

// Lists the names in the order of the zip's directory, so a comparison with a fixed list checks
// the order of the entries as well as their presence.
std::vector<juce::String> entryNames (const juce::File& file)
{
    juce::ZipFile zip (file);
    std::vector<juce::String> names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.push_back (zip.getEntry (i)->filename);
    return names;
}

// A missing entry gives an empty string, the same as an entry with no text. The stream is declared
// after the zip it reads from and is therefore destroyed first.
juce::String entryText (const juce::File& file, const juce::String& name)
{
    juce::ZipFile zip (file);
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName (name)));
    return in != nullptr ? in->readEntireStreamAsString() : juce::String();
}

/** Writes a zip of text entries, for files the writer would never make. */
juce::File writeZip (const juce::File& file, std::vector<std::pair<juce::String, juce::String>> entries)
{
    // The builder takes ownership of the streams and reads them only in writeToStream; each stream
    // keeps its own copy of the text.
    juce::ZipFile::Builder builder;
    for (auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, name, juce::Time::getCurrentTime());
    // FileOutputStream continues at the end of an existing file, so without the delete a second
    // zip under the same name would be appended to the first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return file;
}

// The magic goes into the JSON unescaped, so it must not contain quotes or backslashes.
juce::String manifestWith (const juce::String& magic, int minimumReader = 1)
{
    return "{ \"magic\": \"" + magic + "\", \"minimum_reader_version\": " + juce::String (minimumReader) + " }";
}
} // namespace

TEST (InstrumentFile, RoundTripKeepsSamplesAndExactFloatAudio)
{
    TempDir temp;
    const auto file = temp.dir.getChildFile ("bass.quorinst");
    const auto original = threeSampleInstrument();
    juce::String error;
    ASSERT_TRUE (saveInstrumentFile (original, file, error)) << error;
    EXPECT_TRUE (error.isEmpty());

    // Sample 1 has no audio and leaves a gap: the entries are called 0 and 2, not 0 and 1.
    const std::vector<juce::String> expectedEntries = { "manifest.json", "instrument.json", "samples/0.wav", "samples/2.wav" };
    EXPECT_EQ (entryNames (file), expectedEntries);

    // Stored audio shows its WAV headers in the raw archive; deflated audio would not.
    juce::MemoryBlock raw;
    ASSERT_TRUE (file.loadFileAsData (raw));
    // Built with an explicit length because the archive contains zero bytes, which would end a
    // plain C string.
    const std::string rawBytes ((const char*) raw.getData(), raw.getSize());
    int wavHeaders = 0;
    // The search is case-sensitive, so the ".wav" in the entry names is not counted, only the tag
    // in each WAV header.
    for (auto at = rawBytes.find ("WAVE"); at != std::string::npos; at = rawBytes.find ("WAVE", at + 1))
        ++wavHeaders;
    EXPECT_EQ (wavHeaders, 2);

    core::Instrument read;
    ASSERT_TRUE (loadInstrumentFile (file, read, error)) << error;
    // The audio holds values that 24 bits cannot represent, so equality here depends on the file
    // storing 32-bit floats.
    EXPECT_TRUE (read == original);
    EXPECT_TRUE (read.samples[1].frames.empty());
}

TEST (InstrumentFile, ManifestAndDocumentAreTheSharedForms)
{
    TempDir temp;
    const auto file = temp.dir.getChildFile ("x.quorinst");
    const auto instrument = threeSampleInstrument();
    juce::String error;
    ASSERT_TRUE (saveInstrumentFile (instrument, file, error));

    // The document in the zip must match the shared writer's text character for character; the
    // file format adds nothing of its own.
    EXPECT_EQ (entryText (file, "instrument.json"), toJsonText (instrumentToJson (instrument)));

    const auto manifest = parseJsonText (entryText (file, "manifest.json"));
    EXPECT_EQ (getStringProperty (manifest, "magic", {}), "QUORINST");
    EXPECT_EQ (getStringProperty (manifest, "format", {}), "quorinst");
    // The two numbers are independent: a file is written as format 3 but only demands a reader of
    // at least 1.
    EXPECT_EQ (getIntProperty (manifest, "format_version", 0), 3);
    EXPECT_EQ (getIntProperty (manifest, "minimum_reader_version", 0), 1);
    // Compares the whole text with its version number, so changing either one means changing this
    // line.
    EXPECT_EQ (getStringProperty (manifest, "creator", {}), "QuorStation 0.3.1");
    EXPECT_TRUE (getStringProperty (manifest, "created_iso8601", {}).containsChar ('T'));
    // A NamedValueSet keeps the order of insertion, which lets the checks by position below
    // confirm the order in which the keys were written.
    const auto keys = manifest.getDynamicObject()->getProperties();
    ASSERT_EQ (keys.size(), 6);
    EXPECT_EQ (keys.getName (0).toString(), "magic");
    EXPECT_EQ (keys.getName (5).toString(), "created_iso8601");
}

TEST (InstrumentFile, AnInstrumentWithoutSamplesHasTwoEntries)
{
    TempDir temp;
    // Neither "new" nor "folder" exists yet; the save has to create both.
    const auto file = temp.dir.getChildFile ("new/folder/empty.quorinst");
    core::Instrument empty;
    empty.name = "Empty";
    juce::String error;
    ASSERT_TRUE (saveInstrumentFile (empty, file, error)) << error;
    const std::vector<juce::String> expected = { "manifest.json", "instrument.json" };
    EXPECT_EQ (entryNames (file), expected);

    // Starts with three samples so that the empty list afterwards proves the old content was
    // replaced.
    core::Instrument read = threeSampleInstrument();
    ASSERT_TRUE (loadInstrumentFile (file, read, error));
    EXPECT_TRUE (read.samples.empty());
    EXPECT_EQ (read.name, "Empty");
}

TEST (InstrumentFile, EleventhSampleIsNumberedPlainly)
{
    TempDir temp;
    const auto file = temp.dir.getChildFile ("many.quorinst");
    core::Instrument instrument;
    for (int i = 0; i < 11; ++i)
        instrument.samples.push_back (audioSample ("s" + std::to_string (i), 1, 10, 44100.0));
    juce::String error;
    ASSERT_TRUE (saveInstrumentFile (instrument, file, error));
    // Eleven samples end at index 10, written without padding. The entry is last because the audio
    // follows the order of the samples, not the alphabet, where "10.wav" would come before
    // "2.wav".
    EXPECT_EQ (entryNames (file).back(), "samples/10.wav");
}

TEST (InstrumentFile, ReaderRefusesWithItsMessages)
{
    TempDir temp;
    const auto dir = temp.dir;
    const auto validManifest = manifestWith ("QUORINST");
    struct Case
    {
        // Names the case in failure output; it plays no part in the check.
        const char* what;
        juce::File file;
        juce::String expected;
    };
    const auto notZip = dir.getChildFile ("text.quorinst");
    notZip.replaceWithText ("hello");
    // The files are written while this array is built, so they all exist before the loop starts.
    // The magic is compared with its case, and a manifest that is not JSON gives the same
    // wrong-magic message, because no magic can be read from it. Minimum reader 4 is refused since
    // the supported format is 3.
    const Case cases[] = {
        { "folder", dir, dir.getFullPathName() + " is a folder, not an instrument file." },
        { "missing", dir.getChildFile ("gone.quorinst"), "File does not exist: " + dir.getChildFile ("gone.quorinst").getFullPathName() },
        { "no path", juce::File(), "File does not exist: " },
        { "not a zip", notZip, notZip.getFullPathName() + " is not an instrument file." },
        { "no manifest", writeZip (dir.getChildFile ("a"), { { "instrument.json", "{}" } }),
          juce::String::fromUTF8 ("Missing manifest.json \xe2\x80\x94 not a .quorinst file.") },
        { "lower-case magic", writeZip (dir.getChildFile ("b"), { { "manifest.json", manifestWith ("quorinst") }, { "instrument.json", "{}" } }),
          "Not a .quorinst file (wrong magic in manifest)." },
        { "song magic", writeZip (dir.getChildFile ("c"), { { "manifest.json", manifestWith ("QUOR") }, { "instrument.json", "{}" } }),
          "Not a .quorinst file (wrong magic in manifest)." },
        { "manifest not JSON", writeZip (dir.getChildFile ("d"), { { "manifest.json", "QUORINST" }, { "instrument.json", "{}" } }),
          "Not a .quorinst file (wrong magic in manifest)." },
        { "newer reader", writeZip (dir.getChildFile ("e"), { { "manifest.json", manifestWith ("QUORINST", 4) }, { "instrument.json", "{}" } }),
          "This file requires a newer reader (min v4; this build supports v3)." },
        { "no document", writeZip (dir.getChildFile ("f"), { { "manifest.json", validManifest } }), "Missing instrument.json." },
    };

    for (const auto& c : cases)
    {
        // Begins with a filled instrument, so that a reader that clears or partly fills its output
        // before failing is caught by the last check.
        core::Instrument instrument = threeSampleInstrument();
        juce::String error;
        EXPECT_FALSE (loadInstrumentFile (c.file, instrument, error)) << c.what;
        EXPECT_EQ (error, c.expected) << c.what;
        EXPECT_TRUE (instrument == threeSampleInstrument()) << c.what << ": the out instrument is untouched";
    }
}

// Only the manifest decides whether a file is accepted. An unreadable document still loads, as an
// instrument with default settings, and a manifest without a minimum reader version is let
// through.
TEST (InstrumentFile, ReaderIsLenientAboutTheDocument)
{
    TempDir temp;
    const auto dir = temp.dir;
    struct Case
    {
        const char* what;
        juce::String manifest, document;
    };
    // Version 3 is the limit itself and still opens; the refusals above start at 4.
    const Case cases[] = {
        { "document not JSON", manifestWith ("QUORINST"), "this is not JSON" },
        { "document not an object", manifestWith ("QUORINST"), "[1, 2]" },
        { "no minimum reader version", "{ \"magic\": \"QUORINST\" }", "{}" },
        { "minimum reader version 3", manifestWith ("QUORINST", 3), "{}" },
    };
    for (const auto& c : cases)
    {
        // Each pass reuses the same file name, which relies on writeZip deleting the previous
        // file.
        const auto file = writeZip (dir.getChildFile ("lenient.quorinst"), { { "manifest.json", c.manifest }, { "instrument.json", c.document } });
        core::Instrument instrument;
        juce::String error;
        ASSERT_TRUE (loadInstrumentFile (file, instrument, error)) << c.what << ": " << error;
        EXPECT_EQ (instrument.name, "Instrument") << c.what;
        EXPECT_TRUE (instrument.samples.empty()) << c.what;
        EXPECT_TRUE (error.isEmpty());
    }
}

TEST (InstrumentFile, SampleAudioComesFromTheEntryOfItsIndex)
{
    TempDir temp;
    const auto source = audioSample ("five", 1, 50, 44100.0);
    juce::MemoryBlock wav;
    // Encoded at 32 bits so that the frames can be compared for exact equality further down.
    ASSERT_TRUE (encodeSampleWav (source, wav, 32));

    juce::ZipFile::Builder builder;
    const juce::String manifest = manifestWith ("QUORINST");
    // "a" asks for entry 5 by its index, while "b" and "c" have none and use their positions, 1
    // and 2.
    const juce::String document = R"({ "samples": [ { "name": "a", "index": 5 }, { "name": "b" }, { "name": "c" } ] })";
    builder.addEntry (new juce::MemoryInputStream (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8(), true), 9, "manifest.json", {});
    builder.addEntry (new juce::MemoryInputStream (document.toRawUTF8(), document.getNumBytesAsUTF8(), true), 9, "instrument.json", {});
    builder.addEntry (new juce::MemoryInputStream (wav, true), 0, "samples/5.wav", {});
    builder.addEntry (new juce::MemoryInputStream (wav, true), 0, "samples/1.wav", {});
    // This name and the next come close to "samples/2.wav" but differ in case or padding, so "c"
    // must stay without audio.
    builder.addEntry (new juce::MemoryInputStream (wav, true), 0, "Samples/2.wav", {});
    builder.addEntry (new juce::MemoryInputStream (wav, true), 0, "samples/02.wav", {});
    const auto file = temp.dir.getChildFile ("indexed.quorinst");
    {
        // The inner scope closes the stream, so the zip is completely on disk before it is loaded.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    core::Instrument instrument;
    juce::String error;
    ASSERT_TRUE (loadInstrumentFile (file, instrument, error)) << error;
    ASSERT_EQ (instrument.samples.size(), 3u);
    EXPECT_EQ (instrument.samples[0].frames, source.frames);
    EXPECT_EQ (instrument.samples[1].frames, source.frames) << "no index: the position counts";
    EXPECT_TRUE (instrument.samples[2].frames.empty()) << "entry names match exactly";
}

TEST (InstrumentFile, UndecodableAudioIsReported)
{
    TempDir temp;
    juce::ZipFile::Builder builder;
    const juce::String manifest = manifestWith ("QUORINST");
    const juce::String document = R"({ "samples": [ { "name": "broken", "index": 0 } ] })";
    // Starts with the RIFF tag but has no valid WAVE header after it, so the entry is found and
    // its decoding fails.
    const juce::String garbage = "RIFF this is no wave";
    builder.addEntry (new juce::MemoryInputStream (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8(), true), 9, "manifest.json", {});
    builder.addEntry (new juce::MemoryInputStream (document.toRawUTF8(), document.getNumBytesAsUTF8(), true), 9, "instrument.json", {});
    builder.addEntry (new juce::MemoryInputStream (garbage.toRawUTF8(), garbage.getNumBytesAsUTF8(), true), 0, "samples/0.wav", {});
    const auto file = temp.dir.getChildFile ("broken.quorinst");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    core::Instrument instrument;
    juce::String error;
    EXPECT_FALSE (loadInstrumentFile (file, instrument, error));
    // The message carries the sample's number and its name, taken from the document.
    EXPECT_EQ (error, "Could not decode sample 0 (\"broken\").");
}

TEST (InstrumentFile, FailedSaveLeavesTheTargetAlone)
{
    TempDir temp;
    // A plain file takes the place of the target's parent folder, so the folder cannot be created
    // and the save fails before it can write anything.
    const auto blocker = temp.dir.getChildFile ("blocker");
    blocker.replaceWithText ("a file where a folder should be");
    juce::String error;
    EXPECT_FALSE (saveInstrumentFile (threeSampleInstrument(), blocker.getChildFile ("x.quorinst"), error));
    // Only the start is compared because the rest is a path that changes with every run.
    EXPECT_TRUE (error.startsWith ("Could not create the folder: a file stands in its place (")) << error;
    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder should be");
}

//==============================================================================
namespace
{
// Stands in for the editor and records what the export asks of it, so the tests can count calls
// and read messages without a window.
struct FakeEditor : InstrumentExportHost
{
    juce::StringArray statusMessages;
    int refocusCalls = 0;

    void showStatusMessage (const juce::String& m) override { statusMessages.add (m); }
    void refocusPatternEditorAsync() override { ++refocusCalls; }
};
} // namespace

// An empty string means that the export may go ahead. Refused alike are index -1, an index past
// the end (2 with two instruments) and a slot that holds only a default instrument.
TEST (InstrumentExport, RefusesAnEmptySlot)
{
    core::Song song;
    song.instruments.push_back (core::Instrument {});
    song.instruments.push_back (threeSampleInstrument());
    const juce::String refused = "No instrument to export -- the active slot is empty.";
    EXPECT_EQ (instrumentExportRefusal (song, -1), refused);
    EXPECT_EQ (instrumentExportRefusal (song, 0), refused);
    EXPECT_EQ (instrumentExportRefusal (song, 1), juce::String());
    EXPECT_EQ (instrumentExportRefusal (song, 2), refused);
}

// Works on paths alone, without touching the disk. A missing extension is added and a foreign one
// replaced, while ".QUORINST" counts as correct and keeps its capitals.
TEST (InstrumentExport, SettlesTheExtension)
{
    const juce::File dir ("/tmp/x");
    EXPECT_EQ (withInstrumentFileExtension (dir.getChildFile ("bass")), dir.getChildFile ("bass.quorinst"));
    EXPECT_EQ (withInstrumentFileExtension (dir.getChildFile ("bass.txt")), dir.getChildFile ("bass.quorinst"));
    EXPECT_EQ (withInstrumentFileExtension (dir.getChildFile ("bass.QUORINST")), dir.getChildFile ("bass.QUORINST"));
}

TEST (InstrumentExport, WritesTheInstrumentCopiedWhenTheChooserOpened)
{
    TempDir temp;
    FakeEditor editor;
    auto chosen = threeSampleInstrument();
    // The changed name marks this copy: finding it in the file shows that the instrument passed in
    // is the one that was written.
    chosen.name = "Other";

    finishInstrumentExport (&editor, chosen, temp.dir.getChildFile ("out.txt"));
    EXPECT_EQ (editor.refocusCalls, 1);
    // A successful export is silent; it only gives the focus back to the pattern editor.
    EXPECT_TRUE (editor.statusMessages.isEmpty());

    core::Instrument read;
    juce::String error;
    // "out.txt" was chosen, but the file appears as "out.quorinst".
    ASSERT_TRUE (loadInstrumentFile (temp.dir.getChildFile ("out.quorinst"), read, error)) << error;
    EXPECT_EQ (read.name, "Other");
}

TEST (InstrumentExport, CancelAndGoneEditorWriteNothing)
{
    TempDir temp;
    FakeEditor editor;
    const auto instrument = threeSampleInstrument();

    // An empty File is the result of a cancelled chooser. Nothing is written, yet the focus still
    // returns to the editor.
    finishInstrumentExport (&editor, instrument, juce::File());
    EXPECT_EQ (editor.refocusCalls, 1);

    // With no editor left the export does nothing, even though the chosen path is valid.
    finishInstrumentExport (nullptr, instrument, temp.dir.getChildFile ("closed"));
    EXPECT_EQ (editor.refocusCalls, 1);

    EXPECT_TRUE (editor.statusMessages.isEmpty());
    // Counts folders too, so a folder created on the way would also be noticed.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (InstrumentExport, FailureShowsTheWritersMessage)
{
    TempDir temp;
    FakeEditor editor;
    const auto blocker = temp.dir.getChildFile ("blocker");
    blocker.replaceWithText ("x");

    // The blocker is a file, so "blocker/bass.quorinst" has no folder to go into.
    finishInstrumentExport (&editor, threeSampleInstrument(), blocker.getChildFile ("bass"));
    ASSERT_EQ (editor.statusMessages.size(), 1);
    EXPECT_EQ (editor.statusMessages[0], "Could not export instrument: Could not create the folder: a file stands in its place ("
                                             + blocker.getFullPathName() + ")");
    // The focus returns after a failure too, so all three outcomes with a live editor behave alike
    // here.
    EXPECT_EQ (editor.refocusCalls, 1);
}

TEST (InstrumentFile, ASampleEntryThatIsMissingIsNamedAndOneWithoutAudioIsNot)
{
    // The middle sample has no audio and so no entry; the others have theirs, unless a zip tool left one out.
    TempDir temp;
    const auto saved = temp.dir.getChildFile ("bass.quorinst");
    juce::String error;
    ASSERT_TRUE (saveInstrumentFile (threeSampleInstrument(), saved, error)) << error;
    // The saved file is read once and serves as the source for each variant below.
    juce::MemoryBlock bytes;
    saved.loadFileAsData (bytes);

    struct Case
    {
        juce::StringArray leftOut;
        juce::String said;
    };
    // Missing audio is reported but does not fail the load. One missing entry has its own wording;
    // two are counted and joined with "and". Sample 1 is not mentioned in any case, since it had
    // no audio when it was saved.
    const Case cases[] = {
        { {}, "" },
        { { "samples/2.wav" }, "The instrument opened without samples/2.wav (sample 2 \"high\" has no audio)." },
        { { "samples/0.wav", "samples/2.wav" },
          "The instrument opened without 2 of its entries: samples/0.wav (sample 0 \"low\" has no audio) and "
          "samples/2.wav (sample 2 \"high\" has no audio)." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.leftOut.joinIntoString (", "));
        // The callback gives each entry its new name, and an empty name drops the entry from the
        // copy.
        const auto rezipped = crafted::rezipped (bytes, [&c] (const juce::String& name) { return c.leftOut.contains (name) ? juce::String() : name; });
        const auto file = temp.dir.getChildFile ("rezipped.quorinst");
        ASSERT_TRUE (file.replaceWithData (rezipped.getData(), rezipped.getSize()));
        core::Instrument instrument;
        // Filled beforehand so that the first case shows the loader clears the text when nothing
        // is missing.
        juce::String missing = "not set";
        ASSERT_TRUE (loadInstrumentFile (file, instrument, error, &missing)) << error;
        EXPECT_EQ (missing, c.said);
        ASSERT_EQ (instrument.samples.size(), 3u);
        // Sample 2 is empty exactly when its entry was left out, so one missing entry does not
        // cost the other samples their audio.
        EXPECT_EQ (instrument.samples[2].frames.empty(), c.leftOut.contains ("samples/2.wav"));
    }

    // Backslashes for the folder, as some zip tools write them, name the same entries.
    const auto backslashed = crafted::rezipped (bytes, [] (const juce::String& name) { return name.replaceCharacter ('/', '\\'); });
    const auto file = temp.dir.getChildFile ("backslashed.quorinst");
    ASSERT_TRUE (file.replaceWithData (backslashed.getData(), backslashed.getSize()));
    core::Instrument instrument;
    juce::String missing;
    ASSERT_TRUE (loadInstrumentFile (file, instrument, error, &missing)) << error;
    EXPECT_EQ (missing, "");
    // The empty message alone would not prove that the audio was found, so the frames are compared
    // with a freshly built instrument.
    EXPECT_EQ (instrument.samples[0].frames, threeSampleInstrument().samples[0].frames);
    EXPECT_EQ (instrument.samples[2].frames, threeSampleInstrument().samples[2].frames);
}
} // namespace instrument_file_test
