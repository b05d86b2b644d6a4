// A file replaced only while it is still the write its writer knows, decided by what the file holds
// (the mark its writer left in it) rather than by its time or size: a file touched or copied back is
// still that write, another's written in place with the same size and time is not. A file reached
// through a link keeps its link, and a file system that refuses locks is written all the same.
#include "TempFolder.h"
#include "platform/PlainFiles.h"

#include <gtest/gtest.h>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using testing_support::TempFolder;

/** The mark a test's writer leaves: its file's first line, "mark " and the mark. */
/** Whether two looks found the same file with the same size and time. */
bool asLookedAt (const std::optional<platform::FileIdentity>& a, const std::optional<platform::FileIdentity>& b)
{
    return a.has_value() && b.has_value() && a->isSameFileAs (*b) && a->size == b->size && a->modifiedNs == b->modifiedNs;
}

juce::String markOf (std::string_view head)
{
    const auto line = head.substr (0, head.find ('\n'));
    return line.substr (0, 5) == "mark " ? juce::String (std::string (line.substr (5))) : juce::String();
}

/** A file of the test's writer: its mark, then a body. */
juce::String fileText (const juce::String& mark, const juce::String& body)
{
    return (mark.isEmpty() ? juce::String() : "mark " + mark + "\n") + body + "\n";
}

void writeFile (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

/** Writes `text` into the file that is there, as a program that rewrites a file in place does. */
void rewriteInPlace (const juce::File& file, const juce::String& text)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC);
    ASSERT_GE (fd, 0);
    const auto size = (ssize_t) text.getNumBytesAsUTF8();
    EXPECT_EQ (::write (fd, text.toRawUTF8(), (size_t) size), size);
    ::close (fd);
}

/** Sets the file's modification time to `seconds` since the epoch, as touch -d and touch -r do. */
void setTime (const juce::File& file, time_t seconds)
{
    const struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

/** A replacement, marked `mark`, made beside `destination`, the file it is to replace. */
juce::File replacementBeside (const juce::File& destination, const juce::String& mark)
{
    const auto replacement = destination.getSiblingFile (destination.getFileName() + ".new");
    writeFile (replacement, fileText (mark, "the new write"));
    return replacement;
}

platform::Replacement replace (const juce::File& target, const juce::File& replacement, const platform::MarkedFile& expected,
                               platform::MarkedFile& placed)
{
    return platform::replaceIfUnchanged (replacement, target, expected, markOf, placed);
}

/** Puts the system's lock back once a test is done with its own. */
struct LockCallSet
{
    explicit LockCallSet (int (*call) (int, int)) { platform::lockFileCall = call; }
    ~LockCallSet() { platform::lockFileCall = ::flock; }
};

int refusal = 0;
int refuseLocks (int, int)
{
    errno = refusal;
    return -1;
}
} // namespace

TEST (PlainFiles, AFileReachedThroughALinkKeepsItsLinkAndWhatItNamesTakesTheWrite)
{
    TempFolder home, dotfiles;
    const auto target = dotfiles.file ("QuorStation.settings");
    const auto link = home.file ("QuorStation.settings");
    writeFile (target, fileText ("run-1 100", "the session"));
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    EXPECT_EQ (platform::writeDestinationOf (link), target);
    const auto expected = platform::markedFileOf (link, markOf);
    EXPECT_EQ (expected.mark, "run-1 100") << "a link is read through";

    platform::MarkedFile placed;
    ASSERT_EQ (replace (link, replacementBeside (target, "run-1 200"), expected, placed), platform::Replacement::done);
    EXPECT_TRUE (link.isSymbolicLink()) << "the link stays a link";
    EXPECT_EQ (link.getLinkedTarget(), target);
    EXPECT_EQ (target.loadFileAsString(), fileText ("run-1 200", "the new write"));
    EXPECT_EQ (placed.mark, "run-1 200");
    EXPECT_TRUE (asLookedAt (placed.identity, platform::identityOf (target)));
    EXPECT_EQ (dotfiles.names(), juce::StringArray ("QuorStation.settings")) << "nothing is left beside it";
}

TEST (PlainFiles, AFileTouchedOrCopiedBackIsStillTheWriteExpected)
{
    // What another program does to the file, and whether the file is still the write expected,
    // for a file with its writer's mark and for one without (a writer from before the marks).
    enum class Change { touched, copiedIntoIt, copiedBackByRenaming, rewrittenWithAnotherMark };
    struct Case
    {
        const char* name;
        Change change;
        bool marked, sameWrite;
    };
    const Case cases[] = {
        { "touched", Change::touched, true, true },
        { "touched, no mark", Change::touched, false, true },
        { "a copy of it copied into it", Change::copiedIntoIt, true, true },
        { "a copy of it copied into it, no mark", Change::copiedIntoIt, false, true },
        { "a copy of it renamed over it", Change::copiedBackByRenaming, true, true },
        { "a copy of it renamed over it, no mark", Change::copiedBackByRenaming, false, false },
        { "another write put in its place", Change::rewrittenWithAnotherMark, true, false },
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto file = temp.file ("QuorStation.settings");
        const auto text = fileText (c.marked ? "run-1 100" : "", "the session");
        writeFile (file, text);
        setTime (file, 1000000);
        const auto expected = platform::markedFileOf (file, markOf);

        const auto copy = temp.file ("copy");
        switch (c.change)
        {
            case Change::touched:
                setTime (file, 2000000);
                break;
            case Change::copiedIntoIt:
                ASSERT_TRUE (file.copyFileTo (copy));
                rewriteInPlace (file, copy.loadFileAsString());
                break;
            case Change::copiedBackByRenaming:
                ASSERT_TRUE (file.copyFileTo (copy));
                ASSERT_TRUE (copy.moveFileTo (file));
                break;
            case Change::rewrittenWithAnotherMark:
                writeFile (copy, fileText ("run-2 150", "the session"));
                ASSERT_TRUE (copy.moveFileTo (file));
                break;
        }

        platform::MarkedFile placed;
        const auto result = replace (file, replacementBeside (file, "run-1 200"), expected, placed);
        EXPECT_EQ (result, c.sameWrite ? platform::Replacement::done : platform::Replacement::changedMeanwhile) << c.name;
        EXPECT_EQ (file.loadFileAsString() == fileText ("run-1 200", "the new write"), c.sameWrite) << c.name;
    }
}

TEST (PlainFiles, AnotherWriteRewrittenInPlaceWithTheSameSizeAndTimeIsLeftAsItIs)
{
    TempFolder temp;
    const auto file = temp.file ("QuorStation.settings");
    writeFile (file, fileText ("run-1 100", "the session of one"));
    setTime (file, 1000000);
    const auto expected = platform::markedFileOf (file, markOf);

    // Another writer's file of the same size, copied into this one, its time put back (touch -r):
    // device, inode, size and time are all as they were.
    const auto others = fileText ("run-2 150", "the session of two");
    ASSERT_EQ (others.length(), file.loadFileAsString().length());
    rewriteInPlace (file, others);
    setTime (file, 1000000);
    ASSERT_TRUE (asLookedAt (platform::identityOf (file), expected.identity));

    platform::MarkedFile placed;
    EXPECT_EQ (replace (file, replacementBeside (file, "run-1 200"), expected, placed), platform::Replacement::changedMeanwhile);
    EXPECT_EQ (file.loadFileAsString(), others);
    EXPECT_EQ (placed.mark, "run-2 150") << "the write found in its place is told";
}

TEST (PlainFiles, AFileSystemThatRefusesLocksIsWrittenAllTheSame)
{
    // A home on NFS without its lock service (ENOLCK), a file system without locks, a system without
    // the call: the lock guards two writers, it never decides whether the file is written.
    for (const int error : { ENOLCK, EOPNOTSUPP, ENOSYS })
    {
        TempFolder temp;
        const auto file = temp.file ("QuorStation.settings");
        writeFile (file, fileText ("run-1 100", "the session"));
        const auto expected = platform::markedFileOf (file, markOf);

        refusal = error;
        const LockCallSet refused (refuseLocks);
        platform::MarkedFile placed;
        EXPECT_EQ (replace (file, replacementBeside (file, "run-1 200"), expected, placed), platform::Replacement::done) << error;
        EXPECT_EQ (file.loadFileAsString(), fileText ("run-1 200", "the new write")) << error;

        // Without a lock another's write is still found by what the file holds, and left.
        writeFile (temp.file ("other"), fileText ("run-2 300", "the other's session"));
        ASSERT_TRUE (temp.file ("other").moveFileTo (file));
        EXPECT_EQ (replace (file, replacementBeside (file, "run-1 400"), placed, placed), platform::Replacement::changedMeanwhile) << error;
        EXPECT_EQ (file.loadFileAsString(), fileText ("run-2 300", "the other's session")) << error;
    }
}
