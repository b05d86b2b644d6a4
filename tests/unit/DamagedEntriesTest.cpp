// Archive entries that end before the size they state or claim more than the archive holds, and WAV
// chunks that claim gigabytes: every reader ends at once, with a refusal or with what is sound, and
// allocates nothing the file cannot hold. Song, instrument, state chunk and dropped sound alike.
#include "core/QuorNoteAudioProcessor.h"
#include "ProcessorInternals.h"
#include "formats/InstrumentFile.h"
#include "formats/JsonFields.h"
#include "formats/SampleDecode.h"
#include "formats/SongFile.h"

#include "AllocationCounter.h"
#include "CraftedChunks.h"
#include "CraftedFiles.h"
#include "EditorHarness.h"
#include "TestAudio.h"
#include "ThreadReads.h"
#include "Watchdog.h"
#include "WrapperType.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace damaged_entries_test
{
using testing_support::EditorHarness;
using testing_support::ThreadReads;

namespace
{
struct DamagedFolder
{
    DamagedFolder() { dir.createDirectory(); }
    ~DamagedFolder() { dir.deleteRecursively(); }
    juce::File file (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto f = dir.getChildFile (name);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }
    juce::File dir = juce::File::createTempFile ("damaged");
};

/** Runs a read to its end: one that reads an entry for ever ends the test program instead. What it
    read from files on the way comes back. */
template <typename Read>
ThreadReads readsOf (Read&& read)
{
    testing_support::Watchdog watchdog (std::chrono::seconds (60), "a read");
    const auto before = ThreadReads::now();
    read();
    return ThreadReads::now() - before;
}

/** An entry read as far as it goes, once: the file's bytes are read a few times over at most
    (an archive's end, its directory, then its entries), in calls of a few kilobytes each, rather
    than again and again up to the size an entry claims. */
void expectReadOnce (const ThreadReads& reads, const juce::MemoryBlock& file)
{
    const auto size = (std::int64_t) file.getSize();
    std::printf ("  %lld bytes of %lld in %lld calls\n", (long long) reads.bytes, (long long) size, (long long) reads.calls);
    EXPECT_LE (reads.bytes, 4 * size + 65536);
    EXPECT_LE (reads.calls, 64 + 4 * size / 4096);
}
} // namespace

TEST (DamagedEntries, SongsAreRefusedWholeOrReadOnceAsFileAndAsBytes)
{
    DamagedFolder temp;
    for (const auto& crafted : crafted::damagedEntrySongFiles())
    {
        SCOPED_TRACE (crafted.name);
        const auto file = temp.file ("damaged.quor", crafted.bytes);

        juce::String fromMemory, fromFile;
        std::unique_ptr<core::Song> a, b;
        readsOf ([&] { a = formats::readSongFromMemory (crafted.bytes.getData(), crafted.bytes.getSize(), fromMemory); });
        expectReadOnce (readsOf ([&] { b = formats::loadSongFile (file, fromFile); }), crafted.bytes);

        if (crafted.expectedError.isEmpty())
        {
            ASSERT_NE (a, nullptr) << fromMemory;
            ASSERT_NE (b, nullptr) << fromFile;
            EXPECT_EQ (a->instruments.at (0).samples.at (0).getNumFrames(), 64);
        }
        else
        {
            EXPECT_EQ (a, nullptr);
            EXPECT_EQ (b, nullptr);
            EXPECT_EQ (fromMemory, crafted.expectedError);
            // From a file the refusal names it.
            if (crafted.expectedError.startsWith ("The song is damaged: "))
                EXPECT_EQ (fromFile, file.getFullPathName() + " is damaged: " + crafted.expectedError.fromFirstOccurrenceOf (": ", false, false));
            else
                EXPECT_EQ (fromFile, crafted.expectedError);
        }
    }
}

TEST (DamagedEntries, InstrumentsAreRefusedWholeOrReadOnce)
{
    DamagedFolder temp;
    for (const auto& crafted : crafted::damagedEntryInstrumentFiles())
    {
        SCOPED_TRACE (crafted.name);
        const auto file = temp.file ("damaged.quorinst", crafted.bytes);

        core::Instrument fromMemory, fromFile;
        fromMemory.name = fromFile.name = "before";
        juce::String memoryError, fileError;
        bool readMemory = false, readFile = false;
        readsOf ([&] { readMemory = formats::readInstrumentFromMemory (crafted.bytes.getData(), crafted.bytes.getSize(), fromMemory, memoryError); });
        expectReadOnce (readsOf ([&] { readFile = formats::loadInstrumentFile (file, fromFile, fileError); }), crafted.bytes);

        EXPECT_EQ (readMemory, crafted.expectedError.isEmpty()) << memoryError;
        EXPECT_EQ (readFile, crafted.expectedError.isEmpty()) << fileError;
        if (crafted.expectedError.isEmpty())
        {
            EXPECT_EQ (fromMemory.samples.at (0).getNumFrames(), 64);
            continue;
        }
        EXPECT_EQ (memoryError, crafted.expectedError);
        if (crafted.expectedError.startsWith ("The instrument is damaged: "))
            EXPECT_EQ (fileError, file.getFullPathName() + " is damaged: " + crafted.expectedError.fromFirstOccurrenceOf (": ", false, false));
        else
            EXPECT_EQ (fileError, crafted.expectedError);
        EXPECT_EQ (fromMemory.name, "before");
        EXPECT_EQ (fromFile.name, "before");
    }
}

TEST (DamagedEntries, InAStateChunkTheProcessorKeepsAndHandsBackItsPreviousSong)
{
    for (const auto& crafted : crafted::damagedEntrySongFiles())
    {
        SCOPED_TRACE (crafted.name);
        QuorNoteAudioProcessor processor;
        inside (processor).song.name = "previous";
        processor.publishSong();

        const auto chunk = crafted::currentFormChunk (crafted.bytes);
        juce::MemoryOutputStream legacy;
        legacy.write ("QRNO", 4);
        legacy.writeInt (1);
        legacy.writeFloat (0.5f);
        legacy.write (crafted.bytes.getData(), crafted.bytes.getSize());

        for (const auto& form : { chunk, legacy.getMemoryBlock() })
        {
            inside (processor).song.name = "previous";
            readsOf ([&] { processor.setStateInformation (form.getData(), (int) form.getSize()); });

            const auto expected = crafted.expectedError.isEmpty() ? "crafted" : "previous";
            EXPECT_EQ (processor.getSong().name, expected);

            juce::MemoryBlock handedBack;
            processor.getStateInformation (handedBack);
            QuorNoteAudioProcessor restored;
            restored.setStateInformation (handedBack.getData(), (int) handedBack.getSize());
            EXPECT_EQ (restored.getSong().name, expected);
        }
    }
}

//==============================================================================
namespace
{
/** Each chunk the framework's WAV reader would allocate whole, after data that a recorder writing
    as it goes left with its RIFF size unset (or set), claiming all but 4 GB. */
struct ChunkCase
{
    std::uint32_t riffSize;
    const char* id;
};

std::vector<ChunkCase> chunkCases()
{
    std::vector<ChunkCase> cases;
    for (auto riff : { 0u, 0xffffffffu, 36u + 128u + 8u + 16u })
        for (auto* id : { "bext", "smpl", "inst", "cue " })
            cases.push_back ({ riff, id });
    return cases;
}

std::uint64_t addressSpaceInUse()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("VmSize:"))
            return (std::uint64_t) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
    return 0;
}

/** Runs `read` in a child process whose address space may grow by no more than 64 MB: far below
    what the chunks claim, far above what the files hold. True when it returned true there. */
template <typename Read>
bool readsUnderAddressSpaceLimit (Read&& read)
{
    const auto limit = addressSpaceInUse() + (std::uint64_t (64) << 20);
    const auto child = fork();
    if (child == 0)
    {
        rlimit bound { (rlim_t) limit, (rlim_t) limit };
        setrlimit (RLIMIT_AS, &bound);
        std::_Exit (read() ? 0 : 1);
    }
    int status = 0;
    for (int waited = 0; waitpid (child, &status, WNOHANG) == 0; ++waited)
    {
        if (waited > 600)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            ADD_FAILURE() << "the read did not end within a minute";
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

TEST (WavChunkSizes, AChunkAfterTheDataClaimingGigabytesIsHeldToWhatTheFileHolds)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "a sanitizer reserves more address space than any limit would leave";

    DamagedFolder temp;
    for (const auto& c : chunkCases())
    {
        SCOPED_TRACE (juce::String (c.id) + " after data, RIFF size " + juce::String::toHexString ((juce::int64) c.riffSize));
        const auto wav = crafted::wavWithChunkAfterData (c.riffSize, c.id, 0xfffffff0u, 64);
        const auto sound = temp.file ("streamed.wav", wav);
        const auto instrument = temp.file ("streamed.quorinst",
                                           crafted::instrumentFile ("{\"samples\": [{\"name\": \"s\"}]}", { { "0.wav", wav } }, 0));

        EXPECT_TRUE (readsUnderAddressSpaceLimit ([&]
        {
            formats::DecodedSampleAudio audio;
            juce::String error;
            return formats::decodeSoundFile (sound, audio, error) && audio.getNumFrames() == 64;
        })) << "as a sound file";

        EXPECT_TRUE (readsUnderAddressSpaceLimit ([&]
        {
            core::Instrument read;
            juce::String error;
            return formats::loadInstrumentFile (instrument, read, error) && read.samples.at (0).getNumFrames() == 64;
        })) << "inside an instrument file";
    }
}

TEST (WavChunkSizes, ADroppedStreamedSoundLoadsWithoutTakingWhatItsChunkClaims)
{
    DamagedFolder temp;
    testing_support::EditorHarness h;
    h.open();
    const auto before = inside (h.processor).song.instruments.size();

    const auto sound = temp.file ("streamed.wav", crafted::wavWithChunkAfterData (0, "bext", 0xfffffff0u, 64));
    std::int64_t peak = 0;
    {
        alloccount::Scope counting;
        h.editor->filesDropped ({ sound.getFullPathName() }, 10, 10);
        peak = counting.peakBytes();
    }
    h.pump();

    ASSERT_EQ (h.processor.getSong().instruments.size(), before + 1);
    EXPECT_EQ (h.processor.getSong().instruments.back().samples.at (0).getNumFrames(), 64);
    if (alloccount::countsHere)
    {
        EXPECT_LT (peak, std::int64_t (64) << 20);
    }
}

//============================================================================== Missing entries
namespace
{
/** The archive rewritten: an entry the function gives no bytes for is left out, the others hold
    what it gives (a zip tool that dropped an entry, or a file of an older writer). */
juce::MemoryBlock rewritten (const juce::MemoryBlock& zipBytes, const std::function<juce::MemoryBlock (const juce::String&, juce::MemoryBlock)>& change)
{
    juce::ZipFile zip (new juce::MemoryInputStream (zipBytes, false), true);
    juce::ZipFile::Builder builder;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
        juce::MemoryBlock bytes;
        entry->readIntoMemoryBlock (bytes);
        auto changed = change (zip.getEntry (i)->filename, std::move (bytes));
        if (changed.getSize() > 0)
            builder.addEntry (new juce::MemoryInputStream (changed, true), 9, zip.getEntry (i)->filename, zip.getEntry (i)->fileTime);
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** A song of one instrument "Kick" with one sample, as a song file's bytes (`whole`) and as a zip
    tool wrote it again without that sample's audio entry (`lacking`). */
struct KickSongBytes
{
    juce::MemoryBlock whole, lacking;
};

KickSongBytes kickSongWithoutItsAudio()
{
    core::Instrument kick;
    kick.name = "Kick";
    kick.samples.push_back (testaudio::makeSample ("kick", 1, 64));
    auto song = makeDefaultSong();
    song.instruments = { kick };
    KickSongBytes bytes;
    juce::String error;
    if (! formats::writeSongToMemory (song, bytes.whole, error))
        ADD_FAILURE() << error;
    bytes.lacking = rewritten (bytes.whole, [] (const juce::String& name, juce::MemoryBlock entry)
    {
        return name == "instruments/0001/0.wav" ? juce::MemoryBlock() : entry;
    });
    return bytes;
}

/** An instrument document as the writers before "has_audio" wrote it: the same, without that key. */
juce::MemoryBlock withoutHasAudio (const juce::MemoryBlock& document)
{
    auto value = formats::parseJsonText (document.toString());
    if (auto* samples = value["samples"].getArray())
        for (auto& sample : *samples)
            if (auto* object = sample.getDynamicObject())
                object->removeProperty ("has_audio");
    const auto text = formats::toJsonText (value);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** What each route says of a song or instrument file without the audio entry `lacking`. */
struct RouteSentences
{
    juce::String songOpen, instrumentImport, hostRestore, stationRestore;
};

RouteSentences sentencesWithout (const core::Instrument& instrument, bool olderDocuments)
{
    const DamagedFolder folder;
    RouteSentences said;
    juce::String error;

    auto song = makeDefaultSong();
    song.instruments = { instrument };
    juce::MemoryBlock songBytes;
    EXPECT_TRUE (formats::writeSongToMemory (song, songBytes, error)) << error;
    const auto lackingSong = rewritten (songBytes, [olderDocuments] (const juce::String& name, juce::MemoryBlock bytes)
    {
        if (name == "instruments/0001/0.wav")
            return juce::MemoryBlock();
        return olderDocuments && name == "instruments/0001.json" ? withoutHasAudio (bytes) : bytes;
    });

    // Opened from its file.
    EXPECT_NE (formats::loadSongFile (folder.file ("lacking.quor", lackingSong), error, &said.songOpen), nullptr) << error;

    // Imported as an instrument file.
    const auto whole = folder.dir.getChildFile ("whole.quorinst");
    EXPECT_TRUE (formats::saveInstrumentFile (instrument, whole, error)) << error;
    juce::MemoryBlock instrumentBytes;
    whole.loadFileAsData (instrumentBytes);
    const auto lackingInstrument = rewritten (instrumentBytes, [olderDocuments] (const juce::String& name, juce::MemoryBlock bytes)
    {
        if (name == "samples/0.wav")
            return juce::MemoryBlock();
        return olderDocuments && name == "instrument.json" ? withoutHasAudio (bytes) : bytes;
    });
    core::Instrument imported;
    EXPECT_TRUE (formats::loadInstrumentFile (folder.file ("lacking.quorinst", lackingInstrument), imported, error, &said.instrumentImport)) << error;

    // Restored from a session: a host's project, and QuorStation's settings file.
    const auto chunk = crafted::currentFormChunk (lackingSong);
    {
        QuorNoteAudioProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        said.hostRestore = processor.getStateRestoreNote();
    }
    {
        const testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
        QuorNoteAudioProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        said.stationRestore = processor.getStateRestoreNote();
    }
    return said;
}
} // namespace

TEST (MissingEntries, EachMissingEntryIsNamedOnceOnEveryRouteInBothDocumentForms)
{
    // Nineteen tuned copies of one sample, whose one audio entry a zip tool left out; and a song of
    // an older writer, whose documents do not say which samples hold audio.
    core::Instrument copies;
    copies.name = "Keys";
    for (int i = 0; i < 19; ++i)
    {
        auto& copy = copies.samples.emplace_back (i == 0 ? testaudio::makeSample ("sine", 1, 64) : copies.samples.front());
        copy.tuneSemitones = (float) i;
    }
    core::Instrument kick;
    kick.name = "Kick";
    kick.samples.push_back (testaudio::makeSample ("kick", 1, 64));

    struct Case
    {
        const char* what;
        const core::Instrument& instrument;
        bool older;
        const char* consequence;
    };
    const Case cases[] = {
        { "tuned copies", copies, false, "sample 0 \"sine\"%s has no audio, nor have the 18 samples that share it" },
        { "older documents", kick, true, "sample 0 \"kick\"%s has no audio" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto said = sentencesWithout (c.instrument, c.older);
        const auto ofSong = "The song opened without instruments/0001/0.wav ("
                          + juce::String (c.consequence).replace ("%s", " of instrument 1") + ").";
        EXPECT_EQ (said.songOpen, ofSong);
        EXPECT_EQ (said.hostRestore, ofSong);
        EXPECT_EQ (said.stationRestore, ofSong);
        EXPECT_EQ (said.instrumentImport, "The instrument opened without samples/0.wav (" + juce::String (c.consequence).replace ("%s", "") + ").");
    }
}

TEST (MissingEntries, QuorStationsSessionGoesOnNamingAFileThatLacksAnEntry)
{
    // QuorStation's session names the file of a saved song, which a zip tool then wrote again
    // without a sample's audio. The start that reads it says so; as when a host restores that
    // session, the file goes on standing for the song, so that the next start reads it again and
    // says so again, instead of restoring the song written anew with a silent sample and no word.
    const testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    const auto bytes = kickSongWithoutItsAudio();
    const DamagedFolder folder;
    const auto file = folder.file ("named.quor", bytes.whole);
    juce::MemoryBlock session;
    {
        QuorNoteAudioProcessor source;
        juce::String error;
        ASSERT_TRUE (source.openSongFile (file, error)) << error;
        source.getStateInformation (session);
    }
    ASSERT_TRUE (file.replaceWithData (bytes.lacking.getData(), bytes.lacking.getSize()));

    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE ("start " + juce::String (start));
        EditorHarness station;
        station.processor.setStateInformation (session.getData(), (int) session.getSize());
        ASSERT_EQ (station.processor.getSessionSongFile(), file) << "the session names the file";
        station.open();
        ASSERT_TRUE (station.pumpUntil ([&station] { return station.processor.getSessionSongFile() == juce::File(); }));
        ASSERT_EQ (station.processor.getSong().instruments.size(), 1u);
        EXPECT_TRUE (station.processor.getSong().instruments[0].samples.at (0).frames.empty());
        session.reset();
        station.processor.getStateInformation (session);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->getBoolAttribute ("songInFile"));
        EXPECT_FALSE (xml->hasAttribute ("quorBlob"));
    }
}

TEST (MissingEntries, ASongOpenedWithoutAnEntryStaysNamedByItsFileInTheSession)
{
    // A song file that a zip tool wrote again without a sample's audio, opened in QuorStation: the
    // status line names what it lacks. The session then names the file, as for the session's own
    // song, so that each start reads it again and names the gap again, instead of carrying the
    // song written anew with a silent sample and no word.
    const testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    const DamagedFolder folder;
    const auto file = folder.file ("opened.quor", kickSongWithoutItsAudio().lacking);

    EditorHarness station;
    station.open();
    station.editor->filesDropped ({ file.getFullPathName() }, 10, 10);
    ASSERT_TRUE (station.pumpUntil ([&station] { return station.processor.getSong().instruments.size() == 1; }));
    EXPECT_TRUE (station.editor->getStatusMessage().contains ("0.wav")) << station.editor->getStatusMessage();

    juce::MemoryBlock session;
    station.processor.getStateInformation (session);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->getBoolAttribute ("songInFile"));
    EXPECT_EQ (xml->getStringAttribute ("songFile"), file.getFullPathName());
    EXPECT_FALSE (xml->hasAttribute ("quorBlob"));
}
} // namespace damaged_entries_test
