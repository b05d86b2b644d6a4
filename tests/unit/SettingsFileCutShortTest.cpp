// QuorStation's settings file shortened in place by another program (an editor saving over it, a
// truncation, a sync tool) while the session's value lies in it, mapped: the reads of that value
// that follow (a settings save, the quit's write, the session's song read beside the window) end
// the program where they read past the file's new end. Each runs in a child process, so that the
// program's end shows as the child's, and what the file and the reading say after is checked there.
#include "core/QuorNoteAudioProcessor.h"
#include "standalone/SettingsFile.h"

#include "CraftedChunks.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace settings_file_cut_short_test
{
namespace
{
using crafted::frameworkValues;
using testing_support::TempFolder;
using Write = quorstation::SettingsFile::Write;

/** A settings file whose session carries a song (of `frames` frames of sound), as the framework
    writes it. */
std::string settingsWithSongInSession (std::size_t frames)
{
    QuorNoteAudioProcessor before;
    before.setSong (crafted::songWithWork (frames), false);
    juce::MemoryBlock chunk;
    before.getStateInformation (chunk);
    return crafted::sessionFileOf (chunk);
}

/** How the other program leaves the file: the same file (its device and inode), shorter. */
enum class Cut
{
    emptied,          // ": > file"
    rewrittenShorter, // an editor's save in place: a whole settings file, without the session
    cutInItsValue     // a sync tool's write stopped halfway
};

void cutShortInPlace (const juce::File& file, Cut cut)
{
    const auto path = file.getFullPathName().toRawUTF8();
    const auto size = file.getSize();
    const int fd = ::open (path, O_WRONLY | (cut == Cut::cutInItsValue ? 0 : O_TRUNC));
    ASSERT_GE (fd, 0);
    if (cut == Cut::rewrittenShorter)
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n</PROPERTIES>\n";
        EXPECT_EQ (::write (fd, text.data(), text.size()), (ssize_t) text.size());
    }
    if (cut == Cut::cutInItsValue)
    {
        EXPECT_EQ (::ftruncate (fd, size / 2), 0);
    }
    ::close (fd);
}

/** What reads the session's value once the file was cut short. */
enum class Reader
{
    settingsSave,
    quitsWrite,
    sessionSongRead,
    /** The song's text read with no look at the file first, as a read does when the cut lands
        inside the stretch it reads. */
    songReadAsTheCutLands
};

/** A settings file of a text in a folder of its own, read as QuorStation reads it at start. */
struct Started
{
    explicit Started (const std::string& text)
    {
        path.replaceWithData (text.data(), text.size());
        settings.emplace (path, -1);
        reading = settings->readAtStart();
    }

    TempFolder temp;
    const juce::File path = temp.file ("QuorStation.settings");
    std::optional<quorstation::SettingsFile> settings;   // reset: the program ends
    quorstation::SettingsFile::Reading reading;
};

/** Reads the session's value as `reader` does after the file was cut `cut`, and checks what is
    left: the session that is gone is not invented, the settings are written, the song's read
    says why it failed. */
void readAfterCut (const std::string& settingsText, Cut cut, Reader reader)
{
    Started started (settingsText);
    const auto& path = started.path;
    {
        auto& settings = *started.settings;
        const auto& reading = started.reading;
        ASSERT_NE (reading.session, nullptr);
        ASSERT_TRUE (settings.keepsSessionAsItLies());
        EXPECT_FALSE (settings.sessionCutShort());

        cutShortInPlace (path, cut);
        EXPECT_TRUE (settings.sessionCutShort());
        EXPECT_FALSE (reading.session->stillInFile());
        switch (reader)
        {
            case Reader::settingsSave:
                settings.setValue ("shouldMuteInput", "0");
                EXPECT_EQ (settings.write(), Write::written);
                EXPECT_FALSE (settings.keepsSessionAsItLies());
                EXPECT_TRUE (settings.sessionCutShort());
                break;
            case Reader::quitsWrite:
                // The settings file's owner goes with a change unsaved, as at the end of the program.
                settings.setValue ("shouldMuteInput", "0");
                break;
            case Reader::sessionSongRead:
            {
                juce::MemoryBlock song;
                juce::String why;
                EXPECT_FALSE (reading.session->readSong (song, [] { return true; }, {}, why));
                EXPECT_EQ (why, quorstation::SessionBesideWindow::cutShort);
                EXPECT_EQ (song.getSize(), 0u);
                EXPECT_FALSE (reading.session->isHeldBy (path));
                return;
            }
            case Reader::songReadAsTheCutLands:
            {
                juce::MemoryBlock song;
                reading.session->value.decodeSong (reading.session->song, song, {}, {});
                EXPECT_FALSE (reading.session->stillInFile());
                EXPECT_FALSE (reading.session->isHeldBy (path));
                return;
            }
        }
    }
    started.settings.reset();
    const auto values = frameworkValues (path);
    EXPECT_EQ (values["shouldMuteInput"], "0");
    EXPECT_FALSE (values.containsKey ("filterState"));
}
} // namespace

TEST (SettingsFileCutShort, WhatReadsTheSessionAfterAnotherProgramShortenedTheFileLivesAndInventsNothing)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // A session of a few kilobytes is carried over through the writer's buffer, one of megabytes
    // straight from the mapping.
    const auto small = settingsWithSongInSession (1000), big = settingsWithSongInSession (600000);
    ASSERT_LT (small.size(), std::size_t (16) << 10);
    ASSERT_GT (big.size(), std::size_t (1) << 20);

    struct Case
    {
        const char* name;
        const std::string& settings;
        Cut cut;
        Reader reader;
    };
    const Case cases[] = {
        { "small, emptied, then a settings save", small, Cut::emptied, Reader::settingsSave },
        { "small, rewritten shorter in place, then the quit's write", small, Cut::rewrittenShorter, Reader::quitsWrite },
        { "small, emptied, then the session's song read", small, Cut::emptied, Reader::sessionSongRead },
        { "emptied, then a settings save", big, Cut::emptied, Reader::settingsSave },
        { "rewritten shorter in place, then a settings save", big, Cut::rewrittenShorter, Reader::settingsSave },
        { "cut in its value, then a settings save", big, Cut::cutInItsValue, Reader::settingsSave },
        { "emptied, then the quit's write", big, Cut::emptied, Reader::quitsWrite },
        { "cut in its value, then the quit's write", big, Cut::cutInItsValue, Reader::quitsWrite },
        { "emptied, then the session's song read", big, Cut::emptied, Reader::sessionSongRead },
        { "rewritten shorter in place, then the session's song read", big, Cut::rewrittenShorter, Reader::sessionSongRead },
        { "cut in its value, then the session's song read", big, Cut::cutInItsValue, Reader::sessionSongRead },
        { "emptied as the session's song is read", big, Cut::emptied, Reader::songReadAsTheCutLands },
        { "cut in its value as the session's song is read", big, Cut::cutInItsValue, Reader::songReadAsTheCutLands },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The child's own checks decide its exit: a read past the file's end ends it by a signal,
        // and a write that fails on it (the system refusing to copy from the lost pages) by a check.
        EXPECT_EXIT (
            {
                readAfterCut (c.settings, c.cut, c.reader);
                std::_Exit (::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode (0), "");
    }
}

TEST (SettingsFileCutShort, AFileReplacedByARenameKeepsTheSessionItsMappingHolds)
{
    // QuorStation's own writes (and most programs') put a new file in the old one's place: the
    // mapped file stays whole, however small the new one, and its session's song still reads.
    Started started (settingsWithSongInSession (600000));
    const auto& reading = started.reading;
    ASSERT_NE (reading.session, nullptr);

    const auto other = started.temp.file ("elsewhere");
    ASSERT_TRUE (other.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES/>\n"));
    ASSERT_TRUE (other.moveFileTo (started.path));
    EXPECT_FALSE (started.settings->sessionCutShort());
    EXPECT_TRUE (reading.session->stillInFile());

    juce::MemoryBlock song;
    juce::String why;
    EXPECT_TRUE (reading.session->readSong (song, {}, {}, why));
    EXPECT_GT (song.getSize(), 0u);
    EXPECT_EQ (why, "");
}

TEST (SettingsFileCutShort, ASettingsFileThatIsALinkToADeviceIsNeverReadAndSaysWhatItIs)
{
    // /dev/zero never ends, /dev/null is always empty: neither is a settings file to read, copy or
    // set aside.
    for (const char* device : { "/dev/zero", "/dev/null" })
    {
        TempFolder temp;
        const auto path = temp.file ("QuorStation.settings");
        ASSERT_TRUE (juce::File (device).createSymbolicLink (path, false));
        quorstation::SettingsFile settings (path, -1);
        const auto reading = settings.readAtStart();
        EXPECT_EQ (reading.session, nullptr) << device;
        EXPECT_EQ (reading.why, "it is a device, not a file") << device;
        EXPECT_TRUE (path.isSymbolicLink()) << device;
    }
}
} // namespace settings_file_cut_short_test
