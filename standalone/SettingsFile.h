// QuorStation's settings file: the settings as the framework's properties file holds and writes
// them, except that the session's value, which may be hundreds of megabytes, can stay in the file
// as it lies (mapped, never read into a string) until the session is written again; every write
// of the file carries it over. The file is read once, at start, from one text that the session
// check looks over and the reader then reads. Every write replaces the file only while it is
// still the one this program read or last wrote: another QuorStation's session written
// meanwhile is never written over unseen. Owned by the application object; message thread.
#pragma once

#include "core/SessionFileCheck.h"
#include "core/SessionSplit.h"
#include "formats/PlainXml.h"
#include "platform/PlainFiles.h"

#include <juce_data_structures/juce_data_structures.h>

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
    std::shared_ptr<const void> text;   // holds the file's text the value lies in
    core::SessionValue value;
    core::SessionValue::SongText song;
    juce::MemoryBlock chunk;
};

class SettingsFile : public juce::PropertySet,
                     private juce::Timer
{
public:
    /** The key the session is kept under. */
    static constexpr const char* sessionKey = "filterState";

    /** Which file stands at the settings file's name (none: no file). */
    using Identity = std::optional<platform::FileIdentity>;

    /** How a write of the file ended. */
    enum class Write
    {
        written,
        failed,
        /** Another program (another QuorStation) wrote the file after this one read or last wrote
            it: the file was left as that one wrote it. */
        anothersKept
    };

    SettingsFile (const juce::File& fileToUse, int msBeforeSaving)
        : PropertySet (false), file (fileToUse), saveDelay (msBeforeSaving), known (platform::identityOf (fileToUse))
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
        known = platform::identityOf (file);
        if (! file.exists())
            return reading;
        if (file.isDirectory())
            reading.why = "it is a folder";
        else if (file.getSize() == 0)
            reading.why = "it is empty";
        if (reading.why.isNotEmpty())
            return reading;

        auto mapped = std::make_shared<const juce::MemoryMappedFile> (file, juce::MemoryMappedFile::readOnly);
        if (mapped->getData() == nullptr)
        {
            reading.why = "it cannot be read";
            return reading;
        }
        const std::string_view bytes (static_cast<const char*> (mapped->getData()), mapped->getSize());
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
    Identity fileAsKnown() const
    {
        const juce::ScopedLock sl (getLock());
        return known;
    }

    /** Whether another program wrote the file after this one read or last wrote it (a file gone
        since is no other's session). */
    bool writtenByAnother() const
    {
        const auto now = platform::identityOf (file);
        return now.has_value() && now != fileAsKnown();
    }

    /** The file as it stands now is taken as known: the next write replaces it. */
    void takeFileAsItStands()
    {
        const juce::ScopedLock sl (getLock());
        known = platform::identityOf (file);
    }

    /** A write is made elsewhere (writeDocument), with every value: the save a change of a value
        waits to make is not made meanwhile, which would put another file in place. */
    void cancelTimedSave() { stopTimer(); }

    /** A write made elsewhere (writeDocument) put this file in place. */
    void fileWritten (const Identity& placed)
    {
        const juce::ScopedLock sl (getLock());
        known = placed;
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

        const bool carryOver = keepsSessionAsItLies();
        auto doc = documentOf (getAllProperties());
        // The session's place, held here by a value no setting has, takes the value as it lies in
        // the old file.
        const auto place = "session-" + juce::Uuid().toString();
        if (carryOver)
        {
            auto* value = doc->createNewChildElement ("VALUE");
            value->setAttribute ("name", sessionKey);
            value->setAttribute ("val", place);
        }

        Identity placed;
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
                return out.write (text.data(), at) && sessionValue->writeText (out)
                    && out.write (text.data() + after, text.size() - after);
            }, known, placed);
        }

        if (written == Write::written)
        {
            needsWriting = false;
            known = placed;
        }
        return written;
    }

    /** Writes a document into `target` as write() does, while the file there is `expected`;
        `placed` says which file stands there after. Any thread. */
    static Write writeDocument (const juce::XmlElement& doc, const juce::File& target, const Identity& expected, Identity& placed)
    {
        return writeThrough (target, [&doc] (juce::OutputStream& out)
        {
            doc.writeTo (out, {});
            return true;
        }, expected, placed);
    }

    /** The settings in the framework's form of its settings file: a value that is XML (the audio
        device's setup) is kept as XML, as the framework keeps it. */
    static std::unique_ptr<juce::XmlElement> documentOf (const juce::StringPairArray& properties)
    {
        auto doc = std::make_unique<juce::XmlElement> ("PROPERTIES");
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

    /** Writes what `fill` writes into the framework's temporary file beside `target`, which takes
        the target's place once whole, while the file there is `expected`. */
    static Write writeThrough (const juce::File& target, const std::function<bool (juce::OutputStream&)>& fill,
                               const Identity& expected, Identity& placed)
    {
        juce::TemporaryFile temporary (target);
        {
            juce::FileOutputStream out (temporary.getFile());
            if (! out.openedOk() || ! fill (out))
                return Write::failed;
            out.flush();
            if (out.getStatus().failed())
                return Write::failed;
        }
        switch (platform::replaceIfUnchanged (temporary.getFile(), target, expected, placed))
        {
            case platform::Replacement::done:             return Write::written;
            case platform::Replacement::changedMeanwhile: return Write::anothersKept;
            case platform::Replacement::failed:           break;
        }
        return Write::failed;
    }

    /** The session of the file's text taken apart, the values beside it read; null when the text
        holds no session, one without a song's text (it is small) or one that cannot be taken
        apart so. What is read of the text is the settings beside the session, the chunk's head
        and tail, and a search for the value's end; only the text beside the value is converted
        from UTF-16. */
    std::unique_ptr<SessionBesideWindow> takeSessionApart (std::shared_ptr<const void> keeper, const core::FileText& text)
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
        auto session = std::make_unique<SessionBesideWindow> (SessionBesideWindow { keeper, *value, *song, value->withoutSong (*song) });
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
            if (name.isNotEmpty())
                getAllProperties().set (name, e->getFirstChildElement() != nullptr
                                                  ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                  : e->getStringAttribute ("val"));
        }
    }

    const juce::File file;
    const int saveDelay;
    bool needsWriting = false;
    Identity known;
    std::shared_ptr<const void> sessionOnDisk;   // holds the text the session's value lies in
    std::optional<core::SessionValue> sessionValue;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};

} // namespace quorstation
