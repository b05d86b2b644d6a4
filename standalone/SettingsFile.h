// QuorStation's settings file: the settings as the framework's properties file holds and writes
// them, except that the session's value, which may be hundreds of megabytes, can stay in the file
// as it lies (mapped, never read into a string) until the session is written again; every write
// of the file carries it over. The file is read once, at start, from one text that the session
// check looks over and the reader then reads. Every write leaves a mark of this run in the file
// (which run wrote it, and which write of the file it is) and replaces the file only while it is still the write this
// program read or last wrote, or one no other QuorStation made since: another QuorStation's session
// written meanwhile is never written over unseen, and a file another program only touched, copied
// back or rewrote in place is no other QuorStation's. A settings file that is a link stays one; the
// file it names takes the session. A session another program cut short in the file, writing over
// it in place, is left out, never read past the file's end. Owned by the application object;
// message thread.
#pragma once

#include "core/SessionFileCheck.h"
#include "core/SessionSplit.h"
#include "formats/PlainXml.h"
#include "platform/PlainFiles.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace quorstation
{

/** A settings file's session taken apart at start: the state chunk without its song's text,
    restored before the window, and where that text lies, read beside it. */
struct SessionBesideWindow
{
    std::shared_ptr<const platform::MappedFile> text;   // the file as mapped, the value lying in it
    core::SessionValue value;
    core::SessionValue::SongText song;
    juce::MemoryBlock chunk;
    std::string_view valueText;         // the value as it lies in the text

    /** Why the session's value is gone from where it lay: the settings file was shortened in
        place since it was read, by a program that writes over a file (an editor, a truncation,
        a sync tool) rather than putting a new one in its place as QuorStation does. */
    static constexpr const char* cutShort = "another program cut the settings file short";

    /** Whether the settings file read at start still holds every byte of the value where it lay;
        its bytes are read only then. */
    bool stillInFile() const { return text != nullptr && text->stillWhole(); }

    /** Decodes the session's song where it lies (SessionValue::decodeSong) while the file still
        holds it. False, with `why` in words for the user, when its text is not the song's or is
        gone from the file (cutShort); false with nothing said when `keepGoing` said to stop. */
    bool readSong (juce::MemoryBlock& bytes, const std::function<bool()>& keepGoing, const std::function<void (float)>& progress,
                   juce::String& why) const
    {
        bool stopped = false;
        const bool read = value.decodeSong (song, bytes, [&]
        {
            stopped = keepGoing != nullptr && ! keepGoing();
            return ! stopped && stillInFile();
        }, progress);
        if (! read && ! stopped)
            why = stillInFile() ? "its song is damaged" : cutShort;
        return read;
    }

    /** Whether the settings file at `file` holds this very session now, its value as it lay
        (another QuorStation carried it over): a song that came in with it is still kept there. */
    bool isHeldBy (const juce::File& file) const
    {
        const platform::MappedFile mapped (file);
        const auto now = mapped.bytes();
        if (now.empty() || ! stillInFile())
            return false;
        const auto element = core::findSessionElement (now);
        return element.has_value() && now.substr (element->valueStart, element->valueEnd - element->valueStart) == valueText;
    }
};

class SettingsFile : public juce::PropertySet,
                     private juce::Timer
{
public:
    /** The key the session is kept under. */
    static constexpr const char* sessionKey = "filterState";

    /** The value that marks which run of QuorStation wrote the file, and which write of the file
        it is; it stands first in the file, where a look at the file's first bytes finds it. No
        setting: it never goes into the settings. */
    static constexpr const char* markKey = "writtenBy";

    /** The settings file as this program last read or wrote it (which file, and the mark it
        holds), and this program's run. */
    struct Known
    {
        platform::MarkedFile file;
        juce::String run;
    };

    /** How a write of the file ended. */
    enum class Write
    {
        written,
        failed,
        /** Another QuorStation wrote its session into the file after this one read or last wrote
            it: the file was left as that one wrote it. */
        anothersKept
    };

    SettingsFile (const juce::File& fileToUse, int msBeforeSaving)
        : PropertySet (false), file (fileToUse), saveDelay (msBeforeSaving),
          known { platform::markedFileOf (fileToUse, markOf), juce::Uuid().toDashedString() }
    {
    }

    ~SettingsFile() override { saveIfNeeded(); }

    const juce::File& getFile() const noexcept { return file; }

    /** What the start made of the file: its session taken apart, or why the file cannot be read. */
    struct Reading
    {
        std::unique_ptr<SessionBesideWindow> session;
        juce::String why;   // in words for the user; empty when the file was read or there is none
    };

    /** Reads the file once, at start. A session that can be taken apart is, where it lies: the
        text around its value (in UTF-8, from a file saved in UTF-16 too) is read with the values
        beside it, its chunk without the song comes back in the reading, and its value stays in
        the file. Any other file is read from one text, the file mapped past a UTF-8 byte-order
        mark or a file saved in UTF-16 converted to UTF-8 whole: the session check looks it over
        and, when it passes, it is read whole from that same text; otherwise nothing is read and
        the reading says why, so that the file is set aside rather than written over at quit. */
    Reading readAtStart()
    {
        Reading reading;
        known.file = platform::markedFileOf (file, markOf);
        if (! file.exists())
            return reading;
        if (file.isDirectory())
            reading.why = "it is a folder";
        else if (file.getSize() == 0)
            reading.why = "it is empty";
        if (reading.why.isNotEmpty())
            return reading;

        auto mapped = std::make_shared<const platform::MappedFile> (file);
        if (mapped->data() == nullptr)
        {
            reading.why = "it cannot be read";
            return reading;
        }
        const auto bytes = mapped->bytes();
        std::string converted;
        std::string_view text;
        try
        {
            reading.session = takeSessionApart (mapped, core::fileTextOf (bytes));
            if (reading.session != nullptr)
                return reading;
            const auto read = core::settingsTextOf (bytes, converted);
            if (! read.has_value())
            {
                reading.why = "it is damaged";
                return reading;
            }
            text = *read;
        }
        catch (const std::bad_alloc&)
        {
            reading.why = "it is too large for the memory left";
            return reading;
        }

        reading.why = core::whySettingsTextUnreadable (text);
        if (reading.why.isEmpty())
            if (auto doc = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size())); doc != nullptr && doc->hasTagName ("PROPERTIES"))
                takeValuesOf (*doc);
        return reading;
    }

    /** Whether the file still holds a session that was not read into the settings. */
    bool keepsSessionAsItLies() const
    {
        return sessionOnDisk != nullptr && ! containsKey (sessionKey);
    }

    /** Whether the session the file held as it lay is gone from it: another program shortened the
        file in place since it was read (SessionBesideWindow::cutShort). A write leaves it out
        then, and never reads what is gone. */
    bool sessionCutShort() const
    {
        const juce::ScopedLock sl (getLock());
        return cutShort || (keepsSessionAsItLies() && ! sessionOnDisk->stillWhole());
    }

    bool needsToBeSaved() const
    {
        const juce::ScopedLock sl (getLock());
        return needsWriting;
    }

    void setNeedsToBeSaved (bool needs)
    {
        const juce::ScopedLock sl (getLock());
        needsWriting = needs;
    }

    bool saveIfNeeded()
    {
        const juce::ScopedLock sl (getLock());
        return ! needsWriting || save();
    }

    bool save() { return write() == Write::written; }

    /** The file as this program last read or wrote it. */
    Known fileAsKnown() const
    {
        const juce::ScopedLock sl (getLock());
        return known;
    }

    /** Whether another QuorStation wrote its session into the file after this one read or last
        wrote it (isAnothers); a file gone since is no other's session. */
    bool writtenByAnother() const
    {
        return isAnothers (fileAsKnown(), platform::markedFileOf (file, markOf));
    }

    /** Whether `found`, the file at the settings file's name, is another QuorStation's session
        written after `known`: a mark of another run that counts at least as many writes as the
        file as this program last read or wrote it (a write made over that file, or over one as old:
        two written unseen by each other, neither is taken for older).
        The order is the files' own, never a clock's: two machines sharing a home may disagree on
        the time. A write begun before this program read the file and put in place after is
        another's; the same write, a write of this run's own or an older one put back (a backup
        copied in) is none. A file without a mark (a QuorStation from before the marks) counts as
        another's only where it is another file than the one known (a new file put there): a
        touch, or a copy into the file, leaves it the same file. */
    static bool isAnothers (const Known& known, const platform::MarkedFile& found)
    {
        if (platform::isSameWrite (known.file, found))
            return false;
        const auto mark = Mark::parse (found.mark);
        if (! mark.has_value())
            return ! known.file.identity.has_value() || ! known.file.identity->isSameFileAs (*found.identity);
        return mark->run != known.run && mark->writes >= writesOf (known.file);
    }

    /** Whether `later` is a later write of the settings file than `earlier`, as the marks they
        hold count their writes (a file's time says nothing once another program touched it, nor
        between two machines' clocks); none where either holds no mark, both hold the same, or
        both count alike. */
    static std::optional<bool> isLaterWrite (const platform::MarkedFile& later, const platform::MarkedFile& earlier)
    {
        const auto laterMark = Mark::parse (later.mark), earlierMark = Mark::parse (earlier.mark);
        if (! laterMark.has_value() || ! earlierMark.has_value() || later.mark == earlier.mark
            || laterMark->writes == earlierMark->writes)
            return std::nullopt;
        return laterMark->writes > earlierMark->writes;
    }

    /** The mark the settings file's writer leaves in its first bytes, or empty. */
    static juce::String markOf (std::string_view head)
    {
        // As the framework's writer lays the value out: an element of its own, its name and its
        // value in that order.
        static const std::string opening = std::string ("<VALUE name=\"") + markKey + "\" val=\"";
        const auto at = head.find (opening);
        if (at == std::string_view::npos)
            return {};
        const auto start = at + opening.size();
        const auto end = head.find ('"', start);
        if (end == std::string_view::npos || end - start > 100)
            return {};
        return juce::String::fromUTF8 (head.data() + start, (int) (end - start));
    }

    /** The mark of this run's next write, made over the file as it knows it: the text a write
        puts under markKey. */
    juce::String newMark() const
    {
        const auto over = fileAsKnown();
        return Mark { over.run, writesOf (over.file) + 1 }.toText();
    }

    /** A write is made elsewhere (writeDocument), with every value: the save a change of a value
        waits to make is not made meanwhile, which would put another file in place. */
    void cancelTimedSave() { stopTimer(); }

    /** A write made elsewhere (writeDocument) put this file in place. */
    void fileWritten (const platform::MarkedFile& placed)
    {
        const juce::ScopedLock sl (getLock());
        takePlaced (placed);
    }

    /** Writes the file in the framework's form through a temporary file that replaces it only
        once it is whole, and only while it is still the file this program knows; the session that
        stayed in the file goes over as it lies. */
    Write write()
    {
        const juce::ScopedLock sl (getLock());
        stopTimer();
        if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
            return Write::failed;

        // A session cut short in the file is gone: the settings are written without it.
        if (keepsSessionAsItLies() && ! sessionOnDisk->stillWhole())
            leaveOutSessionCutShort();
        const bool carryOver = keepsSessionAsItLies();
        auto doc = documentOf (getAllProperties(), newMark());
        // The session's place, held here by a value no setting has, takes the value as it lies in
        // the old file.
        const auto place = "session-" + juce::Uuid().toString();
        if (carryOver)
        {
            auto* value = doc->createNewChildElement ("VALUE");
            value->setAttribute ("name", sessionKey);
            value->setAttribute ("val", place);
        }

        platform::MarkedFile placed;
        Write written = Write::failed;
        if (! carryOver)
        {
            written = writeDocument (*doc, file, known, placed);
        }
        else
        {
            const auto text = doc->toString().toStdString();
            const auto at = text.rfind (place.toStdString());
            if (at == std::string::npos)
                return Write::failed;
            const auto after = at + (std::size_t) place.length();
            written = writeThrough (file, [&] (juce::OutputStream& out)
            {
                return out.write (text.data(), at) && sessionValue->writeText (out, [this] { return sessionOnDisk->stillWhole(); })
                    && out.write (text.data() + after, text.size() - after);
            }, known, placed);
            // Cut short while it was carried over: written again without it.
            if (written == Write::failed && ! sessionOnDisk->stillWhole())
            {
                leaveOutSessionCutShort();
                return write();
            }
        }

        if (written == Write::written)
        {
            needsWriting = false;
            takePlaced (placed);
        }
        return written;
    }

    /** Writes a document into `target` as write() does, while the file there is `expected` or no
        other QuorStation's; `placed` says which file stands there after. Any thread. */
    static Write writeDocument (const juce::XmlElement& doc, const juce::File& target, const Known& expected, platform::MarkedFile& placed)
    {
        return writeThrough (target, [&doc] (juce::OutputStream& out)
        {
            doc.writeTo (out, {});
            return true;
        }, expected, placed);
    }

    /** writeDocument of the settings `properties` (documentOf, `mark` first) whose session, the
        value under sessionKey, is the framework's text form of a memory block (its characters need
        no escaping in XML): that value, hundreds of megabytes at times, is written as it stands,
        after the other values, rather than a character at a time through the XML writer. Any
        thread. */
    static Write writeWithSession (const juce::StringPairArray& properties, const juce::String& mark, const juce::File& target,
                                   const Known& expected, platform::MarkedFile& placed)
    {
        const auto session = properties[sessionKey];
        auto others = properties;
        others.remove (sessionKey);
        auto doc = documentOf (others, mark);
        // The session's place, held here by a value no setting has, takes the value as it stands.
        const auto place = "session-" + juce::Uuid().toString();
        auto* value = doc->createNewChildElement ("VALUE");
        value->setAttribute ("name", sessionKey);
        value->setAttribute ("val", place);
        const auto text = doc->toString().toStdString();
        const auto at = text.rfind (place.toStdString());
        const std::string_view raw (session.toRawUTF8(), session.getNumBytesAsUTF8());
        const auto needsEscaping = [raw]
        {
            for (const char c : { '"', '&', '<', '>', '\'', '\n', '\r', '\t' })
                if (std::memchr (raw.data(), c, raw.size()) != nullptr)
                    return true;
            return false;
        };
        if (at == std::string::npos || needsEscaping())
            return writeDocument (*documentOf (properties, mark), target, expected, placed);
        const auto after = at + (std::size_t) place.length();
        return writeThrough (target, [&] (juce::OutputStream& out)
        {
            return out.write (text.data(), at) && out.write (raw.data(), raw.size())
                && out.write (text.data() + after, text.size() - after);
        }, expected, placed);
    }

    /** The settings in the framework's form of its settings file, `mark` (newMark) first: a value
        that is XML (the audio device's setup) is kept as XML, as the framework keeps it. */
    static std::unique_ptr<juce::XmlElement> documentOf (const juce::StringPairArray& properties, const juce::String& mark)
    {
        auto doc = std::make_unique<juce::XmlElement> ("PROPERTIES");
        if (mark.isNotEmpty())
        {
            auto* value = doc->createNewChildElement ("VALUE");
            value->setAttribute ("name", markKey);
            value->setAttribute ("val", mark);
        }
        for (int i = 0; i < properties.size(); ++i)
        {
            auto* value = doc->createNewChildElement ("VALUE");
            value->setAttribute ("name", properties.getAllKeys()[i]);
            const auto text = properties.getAllValues()[i];
            if (auto xml = text.trimStart().startsWithChar ('<') ? juce::parseXML (text) : nullptr)
                value->addChildElement (xml.release());
            else
                value->setAttribute ("val", text);
        }
        return doc;
    }

protected:
    void propertyChanged() override
    {
        needsWriting = true;
        if (saveDelay > 0)
            startTimer (saveDelay);
        else if (saveDelay == 0)
            saveIfNeeded();
    }

private:
    void timerCallback() override { saveIfNeeded(); }

    /** The session's value is gone from the file it lay in (sessionCutShort): nothing of it is
        read or carried over from here on. */
    void leaveOutSessionCutShort()
    {
        cutShort = true;
        sessionOnDisk.reset();
        sessionValue.reset();
    }

    /** What a mark says: the run that wrote the file, and how many writes of the file led to it:
        each write counts one more than the file it was made over. (The marks of the builds that
        put the time of the write there instead read as large counts: a write over such a file
        counts on from it.) */
    struct Mark
    {
        juce::String run;
        juce::int64 writes = 0;

        juce::String toText() const { return run + " " + juce::String (writes); }
        static std::optional<Mark> parse (const juce::String& text)
        {
            const auto space = text.lastIndexOfChar (' ');
            const auto count = text.substring (space + 1);
            if (space <= 0 || count.isEmpty() || count.length() > 18 || ! count.containsOnly ("0123456789"))
                return std::nullopt;
            return Mark { text.substring (0, space), count.getLargeIntValue() };
        }
    };

    /** The writes that led to `file` as its mark counts them; none for a file without a mark. */
    static juce::int64 writesOf (const platform::MarkedFile& file)
    {
        const auto mark = Mark::parse (file.mark);
        return mark.has_value() ? mark->writes : 0;
    }

    /** The file this program wrote stands in place: it is the one known from now on. */
    void takePlaced (const platform::MarkedFile& placed)
    {
        known.file = placed;
    }

    /** Writes what `fill` writes into the framework's temporary file beside `target` (beside the
        file it names, for a link), which takes its place once whole, while the file there is
        `expected` or no other QuorStation's (isAnothers). */
    static Write writeThrough (const juce::File& target, const std::function<bool (juce::OutputStream&)>& fill,
                               const Known& expected, platform::MarkedFile& placed)
    {
        juce::TemporaryFile temporary (platform::writeDestinationOf (target));
        {
            juce::FileOutputStream out (temporary.getFile());
            if (! out.openedOk() || ! fill (out))
                return Write::failed;
            out.flush();
            if (out.getStatus().failed())
                return Write::failed;
        }
        // A file that changed but is no other QuorStation's session (touched, copied back) is
        // written over: the look is made again with it as the file expected.
        auto expectedFile = expected.file;
        for (int look = 0; look < 3; ++look)
        {
            switch (platform::replaceIfUnchanged (temporary.getFile(), target, expectedFile, markOf, placed))
            {
                case platform::Replacement::done:
                    return Write::written;
                case platform::Replacement::changedMeanwhile:
                    if (isAnothers (expected, placed))
                        return Write::anothersKept;
                    expectedFile = placed;
                    break;
                case platform::Replacement::failed:
                    return Write::failed;
            }
        }
        return Write::failed;
    }

    /** The session of the file's text taken apart, the values beside it read; null when the text
        holds no session, one without a song's text (it is small) or one that cannot be taken
        apart so. What is read of the text is the settings beside the session, the chunk's head
        and tail, and a search for the value's end; only the text beside the value is converted
        from UTF-16. */
    std::unique_ptr<SessionBesideWindow> takeSessionApart (std::shared_ptr<const platform::MappedFile> keeper, const core::FileText& text)
    {
        const auto element = core::findSessionElement (text);
        if (! element.has_value())
            return nullptr;
        const auto valueText = text.bytes.substr (element->valueStart, element->valueEnd - element->valueStart);
        auto value = core::SessionValue::of (valueText, text.form);
        if (! value.has_value())
            return nullptr;
        const auto song = value->findSongText ((std::size_t) formats::maxXmlBytesBesidesLargestValue);
        if (! song.has_value())
            return nullptr;
        // The chunk beside the song goes through the processor's door; one it would refuse is
        // looked over with the whole file, which sets it aside.
        auto session = std::make_unique<SessionBesideWindow> (SessionBesideWindow { keeper, *value, *song, value->withoutSong (*song), valueText });
        if (! core::stateChunkPassesTheDoor (static_cast<const char*> (session->chunk.getData()), session->chunk.getSize()))
            return nullptr;

        // The settings beside the session were looked over as the whole file is, when it was found.
        auto rest = core::utf8Of (text, 0, element->elementStart);
        const auto after = core::utf8Of (text, element->elementEnd, text.bytes.size());
        if (! rest.has_value() || ! after.has_value())
            return nullptr;
        rest->append (*after);
        auto doc = juce::parseXML (juce::String::fromUTF8 (rest->data(), (int) rest->size()));
        if (doc == nullptr || ! doc->hasTagName ("PROPERTIES"))
            return nullptr;
        takeValuesOf (*doc);
        getAllProperties().remove (sessionKey);
        sessionOnDisk = std::move (keeper);
        sessionValue = std::move (value);
        return session;
    }

    /** The values of a document in the framework's form, as its reader takes them. */
    void takeValuesOf (const juce::XmlElement& doc)
    {
        for (auto* e : doc.getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = e->getStringAttribute ("name");
            if (name.isNotEmpty() && name != markKey)
                getAllProperties().set (name, e->getFirstChildElement() != nullptr
                                                  ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                  : e->getStringAttribute ("val"));
        }
    }

    const juce::File file;
    const int saveDelay;
    bool needsWriting = false;
    Known known;
    std::shared_ptr<const platform::MappedFile> sessionOnDisk;   // the file the session's value lies in
    std::optional<core::SessionValue> sessionValue;
    bool cutShort = false;   // the session's value was left out, gone from the file

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};

} // namespace quorstation
