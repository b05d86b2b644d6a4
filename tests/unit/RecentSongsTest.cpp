// The recent-songs file shared by both deliverables.
#include "core/RecentSongs.h"

#include <gtest/gtest.h>

namespace recent_songs_test
{
namespace
{
// The list file is reached through core::getRecentSongsFile(), so it outlives a single test and is
// reset on both sides of each one. The song files lie apart from it in a folder of their own.
class RecentSongs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be created before
        // songs can go in it.
        folder = juce::File::createTempFile ("recent");
        folder.createDirectory();
        // Entries left by an earlier run would upset the counts below.
        core::clearRecentSongs();
    }

    void TearDown() override
    {
        core::getRecentSongsFile().deleteFile();
        folder.deleteRecursively();
    }

    // Writes a real file, because addRecentSong skips paths where no file exists.
    juce::File song (const juce::String& name)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("x");
        return file;
    }

    juce::File folder;
};
} // namespace

TEST_F (RecentSongs, NewestFirstWithCrlfAndNoTrailingBreak)
{
    core::addRecentSong (song ("a.quor"));
    core::addRecentSong (song ("b.quor"));

    const auto text = core::getRecentSongsFile().loadFileAsString();
    // The whole text is compared, so a break after the last path or a plain line feed between the
    // two would fail here.
    EXPECT_EQ (text, folder.getChildFile ("b.quor").getFullPathName() + "\r\n" + folder.getChildFile ("a.quor").getFullPathName());
    EXPECT_EQ (core::getRecentSongsFile().getParentDirectory().getFileName(), "QuorNote");
}

TEST_F (RecentSongs, ReAddingMovesAPathToTheFront)
{
    core::addRecentSong (song ("a.quor"));
    core::addRecentSong (song ("b.quor"));
    core::addRecentSong (song ("a.quor"));

    const auto list = core::loadRecentSongs();
    ASSERT_EQ (list.size(), 2);
    EXPECT_TRUE (list[0].endsWith ("a.quor"));
    EXPECT_TRUE (list[1].endsWith ("b.quor"));
}

TEST_F (RecentSongs, KeepsTenAndDropsTheOldest)
{
    // Eleven songs, 0 to 10, are one more than the list holds, so song0 has to drop out.
    for (int i = 0; i < 11; ++i)
        core::addRecentSong (song ("song" + juce::String (i) + ".quor"));

    const auto list = core::readRecentSongsList();
    ASSERT_EQ (list.size(), 10);
    EXPECT_TRUE (list[0].endsWith ("song10.quor"));
    EXPECT_FALSE (list.contains (folder.getChildFile ("song0.quor").getFullPathName()));
}

TEST_F (RecentSongs, LetterCaseMakesADifferentEntry)
{
    // On a disk that ignores letter case both names reach the same file, yet the two paths differ
    // as text and both stay listed.
    core::addRecentSong (song ("Case.quor"));
    core::addRecentSong (song ("case.quor"));
    EXPECT_EQ (core::readRecentSongsList().size(), 2);
}

TEST_F (RecentSongs, DeletedFilesAreHiddenButStayStored)
{
    auto gone = song ("gone.quor");
    core::addRecentSong (gone);
    core::addRecentSong (song ("kept.quor"));
    // Deleted after it was added: loadRecentSongs filters by what exists now, while
    // readRecentSongsList returns what is stored.
    gone.deleteFile();

    EXPECT_EQ (core::loadRecentSongs().size(), 1);
    EXPECT_EQ (core::readRecentSongsList().size(), 2);
}

TEST_F (RecentSongs, FoldersAndMissingFilesAreNotAdded)
{
    // Three inputs that are no song: an existing folder, a path without a file and an empty File.
    core::addRecentSong (folder);
    core::addRecentSong (folder.getChildFile ("missing.quor"));
    core::addRecentSong (juce::File());
    EXPECT_TRUE (core::readRecentSongsList().isEmpty());
}

TEST_F (RecentSongs, ClearingLeavesAnEmptyFile)
{
    core::addRecentSong (song ("a.quor"));
    core::clearRecentSongs();
    EXPECT_TRUE (core::loadRecentSongs().isEmpty());
    EXPECT_TRUE (core::getRecentSongsFile().existsAsFile());
    // Zero bytes means that neither a byte order mark nor a line break remains.
    EXPECT_EQ (core::getRecentSongsFile().getSize(), 0);
}

TEST_F (RecentSongs, OnlyTheStartOfAnOverlongFileIsRead)
{
    const auto a = song ("a.quor"), b = song ("b.quor");
    juce::String text = a.getFullPathName() + "\r\n" + b.getFullPathName() + "\r\n";
    text << juce::String::repeatedString ("x", 10 * 1024 * 1024);   // one endless line
    // The two false flags ask for plain UTF-8 without a byte order mark, and nullptr keeps the
    // line breaks of the text as they are.
    core::getRecentSongsFile().replaceWithText (text, false, false, nullptr);

    const auto entries = core::readRecentSongsList();
    EXPECT_EQ (entries, juce::StringArray (a.getFullPathName(), b.getFullPathName()));

    // Adding writes back the two sound entries and no part of the cut line.
    core::addRecentSong (song ("c.quor"));
    EXPECT_EQ (core::readRecentSongsList().size(), 3);
    EXPECT_LT (core::getRecentSongsFile().getSize(), 4096);
}

TEST (RecentSongsText, StreamsAreSplitIntoAtMostTenEntries)
{
    juce::String text;
    // Mixes the breaks: every third path ends in a bare line feed, and every fifth is followed by
    // a blank line. Song 0 gets both, and blank lines must not use up any of the ten places.
    for (int i = 0; i < 30; ++i)
        text << "/songs/" << i << ".quor" << (i % 3 == 0 ? "\n" : "\r\n") << (i % 5 == 0 ? "\r\n" : "");
    // The false flag makes the stream read the string's own memory, so text has to outlive input.
    juce::MemoryInputStream input (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    const auto entries = core::readRecentSongsList (input);
    ASSERT_EQ (entries.size(), 10);
    EXPECT_EQ (entries[0], "/songs/0.quor");
    EXPECT_EQ (entries[9], "/songs/9.quor");
}

TEST (RecentSongsText, DamagedUtf8ReadsAsAnEmptyList)
{
    // The last two bytes begin a four-byte UTF-8 character that is cut short. The sound first line
    // is given up along with it.
    const char damaged[] = { '/', 'a', '.', 'q', '\n', '/', 'b', (char) 0xf0, (char) 0x9f };
    juce::MemoryInputStream input (damaged, sizeof (damaged), false);
    EXPECT_TRUE (core::readRecentSongsList (input).isEmpty());
}

TEST (RecentSongsText, AByteOrderMarkIsNoPartOfTheFirstPath)
{
    const struct { std::string bytes; juce::StringArray expected; } cases[] = {
        { "\xef\xbb\xbf", {} },
        { "\xef\xbb\xbf\n", {} },
        { "\xef\xbb\xbf/songs/a.quor\n/songs/b.quor", { "/songs/a.quor", "/songs/b.quor" } },
    };
    for (const auto& c : cases)
    {
        // Exactly the file's bytes, nothing after them, as a file read from disk.
        juce::MemoryBlock exact (c.bytes.data(), c.bytes.size());
        juce::MemoryInputStream input (exact, false);
        EXPECT_EQ (core::readRecentSongsList (input), c.expected) << c.bytes.size();
    }
}
} // namespace recent_songs_test
