// Whatever the user offers as a file, by a chooser or a drop, that is no file to read (a pipe nobody
// writes into, a device, a folder) is refused at once with what it is and the path, as song,
// instrument, module and sound alike; nothing is opened that could hold the window.
#include "EditorFileInternals.h"
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "TempFolder.h"
#include "Watchdog.h"
#include "formats/FileGate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace file_gate_test
{
using testing_support::EditorHarness;

namespace
{
using Request = EditorInternals::FileChooserRequest;

using testing_support::TempFolder;

struct Offered
{
    const char* kind;           // what the path is
    const char* said;           // what the refusal calls it
};

const Offered offeredKinds[] = { { "pipe", "a pipe" }, { "device", "a device" }, { "folder", "a folder" },
                                 { "loop", "a loop of symbolic links" } };

/** A pipe, a link to a device, a folder or a link to itself, named `name` in the folder. */
juce::File makeOffered (const juce::File& folder, const juce::String& kind, const juce::String& name)
{
    const auto file = folder.getChildFile (kind + "-" + name);
    const auto path = file.getFullPathName().toStdString();
    if (kind == "pipe")
        EXPECT_EQ (mkfifo (path.c_str(), 0600), 0);
    else if (kind == "device")
        EXPECT_EQ (symlink ("/dev/zero", path.c_str()), 0);
    else if (kind == "loop")
        EXPECT_EQ (symlink (file.getFileName().toRawUTF8(), path.c_str()), 0);
    else
        EXPECT_TRUE (file.createDirectory());
    return file;
}

struct FileGateRoutes : ::testing::Test
{
    FileGateRoutes()
    {
        h.open();
        inside (editor()).showFileChooser = [this] (Request r) { requests.push_back (std::move (r)); };
        inside (h.processor).song.name = "Kept";
        instrumentsBefore = inside (h.processor).song.instruments.size();
    }

    QuorNoteEditor& editor() { return *h.editor; }

    void answer (const juce::File& file)
    {
        ASSERT_FALSE (requests.empty());
        auto request = std::move (requests.back());
        requests.clear();
        request.onResult (juce::Array<juce::File> { file });
    }

    /** What the status line says once the editor has run what the offer posted. */
    juce::String saidAfter (const std::function<void()>& offer)
    {
        inside (editor()).statusMessage.clear();
        offer();
        h.finishLoad();
        return inside (editor()).statusMessage;
    }

    void expectNothingChanged()
    {
        EXPECT_EQ (h.processor.getSong().name, "Kept");
        EXPECT_EQ (h.processor.getSong().instruments.size(), instrumentsBefore);
        EXPECT_FALSE (EditorFileInternals (editor()).hasPendingImport());
    }

    // A pipe that held the message thread would hold it for ever.
    testing_support::Watchdog watchdog;
    EditorHarness h;
    TempFolder temp;
    std::vector<Request> requests;
    size_t instrumentsBefore = 0;
};
} // namespace

TEST_F (FileGateRoutes, AsSongInstrumentModuleAndSoundEachIsRefusedWithWhatItIs)
{
    struct Route
    {
        const char* what;            // as the reader names what it wanted
        const char* name;            // the file's name, its extension chosen for the route
        const char* prefix;          // the status line before the refusal
        std::function<void (FileGateRoutes&, const juce::File&)> byChooser;
        bool dropped;                // a drop of such a file reaches its reader
    };
    const Route routes[] = {
        { "a song file", "x.quor", "Could not open that song: ",
          [] (FileGateRoutes& t, const juce::File& f) { inside (t.editor()).showOpenSongDialog(); t.answer (f); }, true },
        { "an instrument file", "x.quorinst", "Could not import instrument: ",
          [] (FileGateRoutes& t, const juce::File& f) { inside (t.editor()).showImportInstrumentDialog(); t.answer (f); }, false },
        { "a module", "x.xm", "Could not import that module: ",
          [] (FileGateRoutes& t, const juce::File& f) { inside (t.editor()).showImportModuleDialog(); t.answer (f); }, true },
        { "an .xi instrument", "x.xi", "Could not import that .xi: ",
          [] (FileGateRoutes& t, const juce::File& f) { inside (t.editor()).showImportModuleDialog(); t.answer (f); }, false },
        { "a sound file", "x.wav", "Could not read that file: ",
          [] (FileGateRoutes& t, const juce::File& f) { inside (t.editor()).chooseSamplesToImport(); t.answer (f); }, true },
    };

    for (const auto& route : routes)
    {
        for (const auto& offered : offeredKinds)
        {
            SCOPED_TRACE (juce::String (offered.kind) + " as " + route.what);
            const auto file = makeOffered (temp.dir, offered.kind, route.name);
            // A sound file is named as the user knows it, by its name, then what it is.
            const bool sound = juce::String (route.what) == "a sound file";
            const auto expected = route.prefix + (sound ? file.getFileName() + " -- It" : file.getFullPathName()) + " is " + offered.said
                                + ", not " + route.what + ".";

            EXPECT_EQ (saidAfter ([&] { route.byChooser (*this, file); }), expected) << "by the chooser";
            expectNothingChanged();

            // A dropped folder is a folder of sounds to load, whatever its name says.
            const bool droppedFolderOfSounds = juce::String (offered.kind) == "folder" && sound;
            if (route.dropped && ! droppedFolderOfSounds)
            {
                EXPECT_TRUE (editor().isInterestedInFileDrag ({ file.getFullPathName() }));
                EXPECT_EQ (saidAfter ([&] { editor().filesDropped ({ file.getFullPathName() }, 10, 10); }), expected) << "by a drop";
                expectNothingChanged();
            }
        }
    }
}

TEST_F (FileGateRoutes, AMissingSongIsStillMissingAndAFolderNamedLikeASongIsAFolder)
{
    inside (editor()).openSong (temp.dir.getChildFile ("gone.quor").getFullPathName());
    EXPECT_EQ (inside (editor()).statusMessage, "That song file is missing: gone.quor");

    const auto folder = temp.dir.getChildFile ("x.quor");
    folder.createDirectory();
    inside (editor()).openSong (folder.getFullPathName());
    EXPECT_EQ (inside (editor()).statusMessage, "Could not open that song: " + folder.getFullPathName() + " is a folder, not a song file.");
    expectNothingChanged();
}

TEST (FileGate, SaysWhatAPathIsWithoutOpeningIt)
{
    TempFolder temp;
    const auto plain = temp.dir.getChildFile ("plain.wav");
    ASSERT_TRUE (plain.replaceWithText ("1234567890"));

    EXPECT_EQ (formats::kindOfFile (plain), formats::FileKind::regular);
    EXPECT_EQ (formats::kindOfFile (temp.dir), formats::FileKind::folder);
    EXPECT_EQ (formats::kindOfFile (juce::File ("/dev/null")), formats::FileKind::device);
    EXPECT_EQ (formats::kindOfFile (temp.dir.getChildFile ("none")), formats::FileKind::missing);
    EXPECT_EQ (formats::kindOfFile (juce::File()), formats::FileKind::missing);
    const auto loop = temp.dir.getChildFile ("loop.wav");
    ASSERT_EQ (symlink ("loop.wav", loop.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (formats::kindOfFile (loop), formats::FileKind::linkLoop);
    EXPECT_EQ (formats::whyNotReadable (loop, "a sound file"), loop.getFullPathName() + " is a loop of symbolic links, not a sound file.");
    EXPECT_EQ (formats::whyNotWritable (loop, "an audio file"), loop.getFullPathName() + " is a loop of symbolic links, not an audio file.");
    EXPECT_EQ (formats::whyNotWritable (juce::File ("/dev/zero"), "an audio file"), "/dev/zero is a device, not an audio file.");
    EXPECT_EQ (formats::whyNotWritable (plain, "an audio file"), "");
    EXPECT_EQ (formats::whyNotWritable (temp.dir.getChildFile ("none"), "an audio file"), "");

    juce::String why;
    EXPECT_NE (formats::openFileToRead (plain, "a sound file", 10, why), nullptr) << why;
    EXPECT_EQ (formats::openFileToRead (plain, "a sound file", 9, why), nullptr);
    EXPECT_EQ (why, plain.getFullPathName() + " is too large to be a sound file (9 bytes at most).");
    EXPECT_EQ (formats::openFileToRead (temp.dir.getChildFile ("none"), "a sound file", 10, why), nullptr);
    EXPECT_EQ (why, "File does not exist: " + temp.dir.getChildFile ("none").getFullPathName());
}
} // namespace file_gate_test
