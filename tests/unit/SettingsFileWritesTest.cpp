// QuorStation's settings file written by two QuorStations and touched by other programs: whether
// another QuorStation wrote its session meanwhile is read from the file (the mark of the run that
// wrote it), never from its time or size; the file stays the framework's, read by its reader and
// by the build before the marks; a settings file that is a link stays one.
#include "standalone/SettingsFile.h"

#include "CraftedChunks.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using crafted::frameworkValues;
using testing_support::TempFolder;
using Write = quorstation::SettingsFile::Write;

/** A QuorStation's settings file as it starts: read, no timed saves. */
struct Running
{
    explicit Running (const juce::File& file) : settings (file, -1) { settings.readAtStart(); }
    quorstation::SettingsFile settings;

    Write writeWith (const juce::String& key, const juce::String& value)
    {
        settings.setValue (key, value);
        return settings.write();
    }
};

/** Copies `from` into the file that is there (its device and inode stay), its time set back to
    what it was, as a program that rewrites a file in place and then puts its time back does. */
void rewriteInPlaceKeepingTheTime (const juce::File& file, const juce::File& from)
{
    struct stat before {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &before), 0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (from.loadFileAsData (bytes));
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC);
    ASSERT_GE (fd, 0);
    EXPECT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
    ::close (fd);
    const struct timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

void setTime (const juce::File& file, juce::int64 seconds)
{
    const struct timespec times[2] = { { (time_t) seconds, 0 }, { (time_t) seconds, 0 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}
} // namespace

TEST (SettingsFileWrites, AnotherQuorStationsSessionIsToldFromWhatTheFileHoldsNotFromItsTimeOrSize)
{
    // One QuorStation (this) has read the file and written it once; then something happens to the
    // file, and this one writes again.
    enum class Meanwhile { nothing, touched, copiedBack, olderCopyPutBack, anotherWroteIt, anotherRewroteItInPlace };
    struct Case
    {
        const char* name;
        Meanwhile meanwhile;
        bool anothers;
    };
    const Case cases[] = {
        { "nothing", Meanwhile::nothing, false },
        { "touched by another program", Meanwhile::touched, false },
        { "copied away and back", Meanwhile::copiedBack, false },
        { "a copy older than the last write put back", Meanwhile::olderCopyPutBack, false },
        { "another QuorStation wrote its session", Meanwhile::anotherWroteIt, true },
        { "another's session written in place, the same size and time", Meanwhile::anotherRewroteItInPlace, true },
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto file = temp.file ("QuorStation.settings");
        { Running (file).writeWith ("audioSetup", "0"); }
        const auto olderCopy = temp.file ("older");
        ASSERT_TRUE (file.copyFileTo (olderCopy));

        // Another QuorStation started beside this one reads the same file.
        Running self (file), other (file);
        juce::Thread::sleep (5);
        ASSERT_EQ (self.writeWith ("shouldMuteInput", "1"), Write::written) << c.name;
        juce::Thread::sleep (5);

        const auto copy = temp.file ("copy");
        switch (c.meanwhile)
        {
            case Meanwhile::nothing:
                break;
            case Meanwhile::touched:
                setTime (file, 2000000000);
                break;
            case Meanwhile::copiedBack:
                ASSERT_TRUE (file.copyFileTo (copy));
                ASSERT_TRUE (copy.moveFileTo (file));
                break;
            case Meanwhile::olderCopyPutBack:
                ASSERT_TRUE (olderCopy.copyFileTo (file));
                break;
            case Meanwhile::anotherWroteIt:
                // The other writes its own session: it finds this one's write there, which is
                // another QuorStation's to it too, and keeps it; knowingly taken, it writes.
                ASSERT_EQ (other.writeWith ("shouldMuteInput", "0"), Write::anothersKept) << c.name;
                other.settings.fileWritten (platform::markedFileOf (file, quorstation::SettingsFile::markOf));
                ASSERT_EQ (other.settings.write(), Write::written) << c.name;
                break;
            case Meanwhile::anotherRewroteItInPlace:
            {
                // The other's session, of the same size, written into this very file, its time put back.
                const auto others = temp.file ("others");
                ASSERT_TRUE (file.copyFileTo (others));
                Running elsewhere (others);
                ASSERT_EQ (elsewhere.writeWith ("shouldMuteInput", "0"), Write::written);
                ASSERT_EQ (others.getSize(), file.getSize());
                const auto known = platform::identityOf (file);
                rewriteInPlaceKeepingTheTime (file, others);
                const auto now = platform::identityOf (file);
                ASSERT_TRUE (known.has_value() && now.has_value());
                ASSERT_TRUE (now->isSameFileAs (*known) && now->size == known->size && now->modifiedNs == known->modifiedNs)
                    << "device, inode, size and time are as they were";
                break;
            }
        }

        const auto before = file.loadFileAsString();
        EXPECT_EQ (self.settings.writtenByAnother(), c.anothers) << c.name;
        const auto result = self.writeWith ("shouldMuteInput", "2");
        EXPECT_EQ (result, c.anothers ? Write::anothersKept : Write::written) << c.name;
        if (c.anothers)
            EXPECT_EQ (file.loadFileAsString(), before) << c.name << ": the other's session is left as it was";
        else
            EXPECT_EQ (frameworkValues (file)["shouldMuteInput"], "2") << c.name;
    }
}

TEST (SettingsFileWrites, AnothersWriteBegunBeforeThisOneReadTheFileAndPutInPlaceAfterIsAnothers)
{
    // A quit writes a long session beside its window with the mark it made when it began; a
    // QuorStation started meanwhile read the file as it was, before that write took its place.
    TempFolder temp;
    const auto file = temp.file ("QuorStation.settings");
    { Running (file).writeWith ("audioSetup", "0"); }
    Running other (file);
    const auto mark = other.settings.newMark();
    const auto expected = other.settings.fileAsKnown();
    juce::Thread::sleep (5);
    Running self (file);
    juce::Thread::sleep (5);

    juce::StringPairArray session;
    session.set ("shouldMuteInput", "0");
    platform::MarkedFile placed;
    ASSERT_EQ (quorstation::SettingsFile::writeDocument (*quorstation::SettingsFile::documentOf (session, mark), file, expected, placed),
               Write::written);

    EXPECT_TRUE (self.settings.writtenByAnother());
    const auto before = file.loadFileAsString();
    EXPECT_EQ (self.writeWith ("shouldMuteInput", "2"), Write::anothersKept);
    EXPECT_EQ (file.loadFileAsString(), before) << "the other's session is left as it was";
}

TEST (SettingsFileWrites, WhoseWriteIsLaterNeverHangsOnTwoMachinesClocks)
{
    // Two machines share a home. The file was last written by a QuorStation on a machine whose clock
    // runs a day ahead, in the mark it leaves; this machine's two QuorStations read it, and the
    // other one writes its session first. Its write came later, whatever the clocks say.
    TempFolder temp;
    const auto file = temp.file ("QuorStation.settings");
    juce::StringPairArray settings;
    settings.set ("shouldMuteInput", "1");
    platform::MarkedFile placed;
    const auto aDayAhead = juce::String (juce::Time::currentTimeMillis() + 24 * 3600 * 1000);
    ASSERT_EQ (quorstation::SettingsFile::writeDocument (*quorstation::SettingsFile::documentOf (settings, "machine-ahead " + aDayAhead),
                                                         file, {}, placed),
               Write::written);

    Running self (file), other (file);
    ASSERT_EQ (other.writeWith ("shouldMuteInput", "0"), Write::written);
    EXPECT_TRUE (self.settings.writtenByAnother());
    const auto before = file.loadFileAsString();
    EXPECT_EQ (self.writeWith ("shouldMuteInput", "2"), Write::anothersKept);
    EXPECT_EQ (file.loadFileAsString(), before) << "the other's session is left as it was";

    // A leftover of a write made over the file now is a later write than it, and the file an
    // earlier one than the leftover, whatever times the files carry.
    const auto now = platform::markedFileOf (file, quorstation::SettingsFile::markOf);
    const auto leftover = temp.file ("leftover");
    juce::StringPairArray next;
    next.set ("shouldMuteInput", "3");
    ASSERT_TRUE (quorstation::SettingsFile::documentOf (next, other.settings.newMark())->writeTo (leftover));
    const auto later = platform::markedFileOf (leftover, quorstation::SettingsFile::markOf);
    EXPECT_EQ (quorstation::SettingsFile::isLaterWrite (later, now), std::optional<bool> (true));
    EXPECT_EQ (quorstation::SettingsFile::isLaterWrite (now, later), std::optional<bool> (false));
}

TEST (SettingsFileWrites, TheFileStaysTheFrameworksAndOneWithoutAMarkIsReadAndWrittenOver)
{
    TempFolder temp;
    const auto file = temp.file ("QuorStation.settings");
    // As the build before the marks wrote it: the framework's form, no mark.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n</PROPERTIES>\n"));
    {
        Running running (file);
        EXPECT_EQ (running.settings.getValue ("shouldMuteInput"), "1");
        // Touched before the first write: a file without a mark is known by where it lies.
        setTime (file, 2000000000);
        EXPECT_FALSE (running.settings.writtenByAnother());
        ASSERT_EQ (running.writeWith ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>"), Write::written);
    }

    // The framework's reader reads every value; the mark stands first, a value of its own.
    const auto values = frameworkValues (file);
    EXPECT_EQ (values["shouldMuteInput"], "1");
    EXPECT_TRUE (values["audioSetup"].contains ("DEVICESETUP"));
    EXPECT_TRUE (values[quorstation::SettingsFile::markKey].isNotEmpty());
    const auto text = file.loadFileAsString();
    EXPECT_LT (text.indexOf (quorstation::SettingsFile::markKey), text.indexOf ("shouldMuteInput"));

    // Read again, the mark is no setting.
    Running again (file);
    EXPECT_FALSE (again.settings.containsKey (quorstation::SettingsFile::markKey));
    EXPECT_EQ (again.settings.getValue ("shouldMuteInput"), "1");
}

TEST (SettingsFileWrites, ASettingsFileThatIsALinkStaysOneAndWhatItNamesTakesEveryWrite)
{
    TempFolder home, dotfiles;
    const auto target = dotfiles.file ("QuorStation.settings");
    const auto link = home.file ("QuorStation.settings");
    ASSERT_TRUE (target.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                         "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n</PROPERTIES>\n"));
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    Running running (link);
    for (const auto* value : { "0", "1" })
    {
        ASSERT_EQ (running.writeWith ("shouldMuteInput", value), Write::written) << value;
        EXPECT_TRUE (link.isSymbolicLink()) << value;
        EXPECT_EQ (link.getLinkedTarget(), target) << value;
        EXPECT_EQ (frameworkValues (target)["shouldMuteInput"], value);
    }
    EXPECT_EQ (home.names(), juce::StringArray ("QuorStation.settings"));
    EXPECT_EQ (dotfiles.names(), juce::StringArray ("QuorStation.settings"));
}
