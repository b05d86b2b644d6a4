// Writing and refusing whole files as a user meets it: a save killed between its steps leaves no file
// that looks like a song and the next save tidies up; a link stays a link; what cannot be a document
// (a huge file of another kind, a device, a pipe) is refused at once, having read next to nothing
// of it; a failure says its cause.
#include "core/QuorNoteAudioProcessor.h"
#include "ProcessorInternals.h"
#include "core/RecentSongs.h"
#include "formats/FileProblems.h"
#include "formats/SampleDecode.h"
#include "formats/InstrumentFile.h"
#include "formats/ItImport.h"
#include "formats/MidiFileWriter.h"
#include "formats/ModImport.h"
#include "formats/S3mImport.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"

#include "AllocationCounter.h"
#include "TempFolder.h"
#include "TestSongs.h"
#include "ThreadReads.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace file_safety_test
{
namespace
{
using testing_support::TempFolder;

core::Song songNamed (const juce::String& name)
{
    auto song = testsongs::makeSong ({ 1 }, 16, 1);
    song.name = name.toStdString();
    return song;
}

juce::String songNameIn (const juce::File& file)
{
    juce::String error;
    auto song = formats::loadSongFile (file, error);
    return song != nullptr ? juce::String (song->name) : "(" + error + ")";
}

/** Writes in a child process that ends itself, as a kill would, right after `step`. */
void writeKilledAfter (formats::WriteStep step, const std::function<void()>& write)
{
    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        formats::onWriteStep = [step] (formats::WriteStep reached)
        {
            if (reached == step)
                _exit (0);
        };
        write();
        _exit (1);
    }
    int status = 0;
    waitpid (child, &status, 0);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the writer never reached its step";
}

void saveKilledAfter (const core::Song& song, const juce::File& target, formats::WriteStep step)
{
    writeKilledAfter (step, [&]
    {
        juce::String error;
        formats::saveSongFile (song, target, error);
    });
}
} // namespace

TEST (SaveInPlace, AKillBetweenAnyStepsLeavesTheSongOrItsPredecessorAndNoLookAlike)
{
    using formats::WriteStep;
    struct Case { WriteStep killedAfter; const char* songAfterwards; };
    const Case cases[] = {
        { WriteStep::temporaryOpened, "old" },
        { WriteStep::contentWritten, "old" },
        { WriteStep::flushed, "old" },
        { WriteStep::replaced, "new" },
    };

    for (const auto& c : cases)
    {
        TempFolder folder;
        const auto song = folder.file ("song.quor");
        juce::String error;
        ASSERT_TRUE (formats::saveSongFile (songNamed ("old"), song, error)) << error;

        saveKilledAfter (songNamed ("new"), song, c.killedAfter);

        EXPECT_EQ (songNameIn (song), c.songAfterwards);
        for (const auto& name : folder.names())
        {
            EXPECT_TRUE (name == "song.quor" || (name.startsWith (".song.quor.") && name.endsWith (".tmp")))
                << name << " after a kill after step " << (int) c.killedAfter;
        }

        // The next save that succeeds takes the leftovers away.
        ASSERT_TRUE (formats::saveSongFile (songNamed ("later"), song, error)) << error;
        EXPECT_EQ (folder.names(), juce::StringArray ("song.quor"));
        EXPECT_EQ (songNameIn (song), "later");
    }
}

TEST (SaveInPlace, TheMidiFileAndTheRecentSongsListArePutInPlaceWholeAsSongsAre)
{
    TempFolder folder;
    const auto midi = folder.file ("drag.mid");
    const auto pattern = songNamed ("x").patterns.front();
    ASSERT_TRUE (formats::writePatternMidiFile (pattern, 120.0, 4, midi, {}));
    juce::MemoryBlock before;
    ASSERT_TRUE (midi.loadFileAsData (before));

    writeKilledAfter (formats::WriteStep::contentWritten, [&] { formats::writePatternMidiFile (pattern, 90.0, 4, midi, {}); });
    juce::MemoryBlock after;
    ASSERT_TRUE (midi.loadFileAsData (after));
    EXPECT_EQ (after, before);

    // Its leftover goes with the next write of it.
    ASSERT_TRUE (formats::writePatternMidiFile (pattern, 90.0, 4, midi, {}));
    EXPECT_EQ (folder.names(), juce::StringArray ("drag.mid"));

    const auto first = folder.file ("first.quor"), second = folder.file ("second.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (songNamed ("a"), first, error) && formats::saveSongFile (songNamed ("b"), second, error));
    core::clearRecentSongs();
    core::addRecentSong (first);
    writeKilledAfter (formats::WriteStep::contentWritten, [&] { core::addRecentSong (second); });
    EXPECT_EQ (core::loadRecentSongs(), juce::StringArray (first.getFullPathName()));
    core::addRecentSong (second);
    EXPECT_EQ (core::loadRecentSongs(), juce::StringArray (second.getFullPathName(), first.getFullPathName()));
    for (const auto& left : core::getRecentSongsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, ".recent_songs.txt.*"))
        ADD_FAILURE() << "left behind: " << left.getFileName();
    core::clearRecentSongs();
}

TEST (SaveInPlace, AWriterThatRunsOutOfMemoryLeavesTheEarlierFileAndNoLeftover)
{
    TempFolder folder;
    const auto take = folder.file ("take.wav");
    ASSERT_TRUE (take.replaceWithText ("the take before"));

    juce::String error;
    EXPECT_THROW (formats::writeFileInPlace (take, error, [] (juce::OutputStream& out, juce::String&) -> bool
    {
        out.writeRepeatedByte (1, 100000);
        throw std::bad_alloc();
    }), std::bad_alloc);
    EXPECT_EQ (take.loadFileAsString(), "the take before");
    EXPECT_EQ (folder.names().joinIntoString (" "), "take.wav");
}

TEST (SaveInPlace, SavingOverALinkWritesThroughItAndKeepsTheLink)
{
    TempFolder folder;
    const auto real = folder.file ("songs/real.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (songNamed ("old"), real, error)) << error;

    const auto link = folder.file ("link.quor");
    std::filesystem::create_symlink ("songs/real.quor", link.getFullPathName().toStdString());

    ASSERT_TRUE (formats::saveSongFile (songNamed ("new"), link, error)) << error;
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (songNameIn (real), "new");
    EXPECT_EQ (folder.names(), juce::StringArray ({ "link.quor", "songs" }));
    EXPECT_EQ (folder.file ("songs").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (SaveInPlace, APipeIsNeverSwappedForAFileNorIsALinkToOne)
{
    TempFolder folder;
    const auto pipe = folder.file ("pipe.quor");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder.file ("link.quor");
    std::filesystem::create_symlink ("pipe.quor", link.getFullPathName().toStdString());

    for (const auto& target : { pipe, link })
    {
        juce::String error;
        EXPECT_FALSE (formats::saveSongFile (songNamed ("x"), target, error));
        EXPECT_EQ (error, "it is a device or pipe, not a file (" + target.getFullPathName() + ")");
    }
    EXPECT_TRUE (std::filesystem::is_fifo (pipe.getFullPathName().toStdString()));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (folder.names(), juce::StringArray ({ "link.quor", "pipe.quor" }));
}

TEST (SaveInPlace, AFailureNamesItsCauseAndTheFile)
{
    const juce::File file ("/home/me/song.quor");
    struct Case { const char* system; const char* said; };
    const Case cases[] = {
        { "No space left on device", "the disk is full (/home/me/song.quor)" },
        { "Permission denied", "permission was denied (/home/me/song.quor)" },
        { "Read-only file system", "the disk is read-only (/home/me/song.quor)" },
        { "Is a directory", "it is a folder (/home/me/song.quor)" },
        { "Disk quota exceeded", "the disk quota is used up (/home/me/song.quor)" },
        { "Something else", "something else (/home/me/song.quor)" },
        { "", "it could not be written (/home/me/song.quor)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formats::describeWriteFailure (file, c.system), c.said);

    if (geteuid() != 0)
    {
        TempFolder folder;
        const auto locked = folder.file ("locked");
        locked.createDirectory();
        chmod (locked.getFullPathName().toRawUTF8(), 0500);
        juce::String error;
        EXPECT_FALSE (formats::saveSongFile (songNamed ("x"), locked.getChildFile ("s.quor"), error));
        EXPECT_EQ (error, "permission was denied (" + locked.getChildFile ("s.quor").getFullPathName() + ")");
        chmod (locked.getFullPathName().toRawUTF8(), 0700);
    }
}

//==============================================================================
namespace
{
struct Refusal
{
    bool refused = false;
    juce::String why;
    std::int64_t bytesRead = 0;
    std::int64_t peakBytes = 0;
};

/** What refusing took: the bytes read from files and the most memory held (where counted). A read
    that never ends (a pipe nobody writes into) ends the test program instead. */
template <typename Read>
Refusal refusalOf (Read&& read)
{
    using testing_support::ThreadReads;
    Refusal r;
    testing_support::Watchdog watchdog (std::chrono::seconds (60), "a refusal");
    const auto before = ThreadReads::now();
    {
        alloccount::Scope counting;
        r.refused = read (r.why);
        r.peakBytes = counting.peakBytes();
    }
    r.bytesRead = (ThreadReads::now() - before).bytes;
    return r;
}

// "At once": a refusal reads a header and perhaps an archive's end, nowhere near the gigabytes.
constexpr std::int64_t refusalReadBytes = std::int64_t (1) << 20;

/** Each reader of a whole file, as the program opens one: true when it refused, with its reason. */
struct Reader
{
    const char* name;
    std::function<bool (const juce::File&, juce::String&)> refuses;
};

std::vector<Reader> everyReader()
{
    const auto module = [] (auto import)
    {
        return [import] (const juce::File& f, juce::String& why) { return ! import (f, &why).has_value(); };
    };
    return {
        { "song", [] (const juce::File& f, juce::String& why) { return formats::loadSongFile (f, why) == nullptr; } },
        { "instrument", [] (const juce::File& f, juce::String& why)
          {
              core::Instrument instrument;
              return ! formats::loadInstrumentFile (f, instrument, why);
          } },
        { "MOD", module ([] (const juce::File& f, juce::String* why) { return importModFile (f, why); }) },
        { "S3M", module ([] (const juce::File& f, juce::String* why) { return importS3mFile (f, why); }) },
        { "IT", module ([] (const juce::File& f, juce::String* why) { return importItFile (f, why); }) },
        { "XM", module ([] (const juce::File& f, juce::String* why) { return importXmFile (f, why); }) },
        { "XI", module ([] (const juce::File& f, juce::String* why) { return importXiFile (f, why); }) },
        { "sound", [] (const juce::File& f, juce::String& why)
          {
              formats::DecodedSampleAudio audio;
              return ! formats::decodeSoundFile (f, audio, why);
          } },
    };
}
} // namespace

TEST (QuickRefusals, AHugeFileOfAnotherKindIsRefusedAsSongAndInstrumentAtOnce)
{
    TempFolder folder;
    const auto huge = folder.file ("huge.quor");
    {
        juce::FileOutputStream out (huge);
        out.writeText ("not a zip at all", false, false, nullptr);
    }
    std::error_code ec;
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), std::uintmax_t (3) << 30, ec);   // sparse
    ASSERT_FALSE (ec) << ec.message();

    for (const auto& reader : everyReader())
    {
        const auto r = refusalOf ([&] (juce::String& why) { return reader.refuses (huge, why); });
        EXPECT_TRUE (r.refused) << reader.name;
        EXPECT_LT (r.bytesRead, refusalReadBytes) << reader.name;
        EXPECT_LT (r.peakBytes, std::int64_t (50) << 20) << reader.name;
        EXPECT_FALSE (r.why.isEmpty()) << reader.name;
    }
    juce::String why;
    EXPECT_EQ (formats::loadSongFile (huge, why), nullptr);
    EXPECT_EQ (why, huge.getFullPathName() + " is not a song file.");
}

TEST (QuickRefusals, AHugeFileStartingAsAZipIsRefusedAsSongInstrumentAndStateChunkAtOnce)
{
    // A zip's first entry header, then 3 GB of nothing: no directory at the end, or an end record
    // whose directory would start at the file's first byte. Either way the framework would read
    // the whole file into memory to look for the entries.
    TempFolder folder;
    const auto noEnd = folder.file ("cut.quor");
    const auto farDirectory = folder.file ("far.quor");
    const auto size = std::uintmax_t (3) << 30;
    for (const auto& file : { noEnd, farDirectory })
    {
        {
            juce::FileOutputStream out (file);
            out.write ("PK\x03\x04", 4);
            out.writeRepeatedByte (0, 26);
        }
        std::error_code ec;
        std::filesystem::resize_file (file.getFullPathName().toStdString(), size, ec);   // sparse
        ASSERT_FALSE (ec) << ec.message();
    }
    {
        juce::FileOutputStream out (farDirectory);
        ASSERT_TRUE (out.setPosition ((juce::int64) size - 22));
        const std::uint8_t end[22] = { 'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        out.write (end, sizeof (end));
    }

    const std::pair<juce::File, juce::String> cases[] = {
        { noEnd, "it has no zip directory at its end" },
        { farDirectory, "its zip directory does not end where its end record begins" },
    };
    const auto readers = everyReader();
    for (const auto& [file, cause] : cases)
    {
        SCOPED_TRACE (file.getFileName());
        for (const auto* what : { "song", "instrument" })
        {
            const auto& reader = *std::find_if (readers.begin(), readers.end(),
                                                [what] (const Reader& r) { return juce::String (r.name) == what; });
            const auto r = refusalOf ([&] (juce::String& why) { return reader.refuses (file, why); });
            EXPECT_TRUE (r.refused) << what;
            EXPECT_LT (r.bytesRead, refusalReadBytes) << what;
            EXPECT_LT (r.peakBytes, std::int64_t (50) << 20) << what;
            EXPECT_EQ (r.why, file.getFullPathName() + " is damaged: " + cause + ".") << what;
        }
    }

    // The same bytes as the song of a session in the old form, as large as a chunk can be: the
    // chunk is the host's memory, and the restore takes no copy of it and looks at next to nothing.
    testing_support::MappedBuffer chunk ((size_t) std::numeric_limits<int>::max() - 16);
    ASSERT_NE (chunk.data, nullptr);
    std::memcpy (chunk.data, "QRNO\x01\0\0\0\0\0\0\x3fPK\x03\x04", 16);
    QuorNoteAudioProcessor processor;
    inside (processor).song.name = "previous";
    const auto r = refusalOf ([&] (juce::String& why)
    {
        processor.setStateInformation (chunk.data, (int) chunk.size);
        why = processor.getStateRestoreProblem();
        return processor.getSong().name == "previous";
    });
    EXPECT_TRUE (r.refused);
    EXPECT_LT (chunk.bytesLookedAt(), refusalReadBytes);
    EXPECT_LT (r.peakBytes, std::int64_t (50) << 20);
    EXPECT_EQ (r.why, "The session's song could not be read (Not a valid .quor file (zip is empty or unreadable).); the current song was kept.");
}

TEST (QuickRefusals, DevicesAndPipesAreRefusedByEveryReaderWithoutReading)
{
    TempFolder folder;
    const auto fifo = folder.file ("pipe.xm");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { juce::File ("/dev/zero"), fifo })
    {
        for (const auto& reader : everyReader())
        {
            const auto r = refusalOf ([&] (juce::String& why) { return reader.refuses (file, why); });
            EXPECT_TRUE (r.refused) << reader.name << " " << file.getFullPathName();
            EXPECT_EQ (r.bytesRead, 0) << reader.name << " " << file.getFullPathName();
            const auto itIs = file == fifo ? " is a pipe, not " : " is a device, not ";
            EXPECT_TRUE (r.why.contains (file.getFullPathName() + itIs)) << reader.name << ": " << r.why;
        }
    }
}

TEST (QuickRefusals, RunningOutOfMemoryWhileReadingAModuleFileIsARefusal)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to run out of memory here";

    TempFolder folder;
    const auto file = folder.file ("big.xm");
    {
        juce::FileOutputStream out (file);
        out.writeText ("Extended Module: ", false, false, nullptr);
        out.writeRepeatedByte (0, 4 << 20);
    }
    for (const auto& reader : everyReader())
    {
        juce::String why;
        bool refused = false;
        {
            alloccount::Scope starved (1 << 20);
            refused = reader.refuses (file, why);
        }
        EXPECT_TRUE (refused) << reader.name;
        EXPECT_FALSE (why.isEmpty()) << reader.name;
    }
    juce::String why;
    {
        alloccount::Scope starved (1 << 20);
        EXPECT_FALSE (importXmFile (file, &why).has_value());
    }
    EXPECT_EQ (why, "There is not enough memory to import this file.");
}
} // namespace file_safety_test
