// QuorStation's settings file: the settings as the framework's properties file holds and writes
// them, except that the session's value, which may be hundreds of megabytes, can stay in the file
// as it lies (mapped, never read into a string) until the session is written again; every write
// of the file carries it over. Owned by the application object; message thread.
#pragma once

#include "core/SessionSplit.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>
#include <string_view>

namespace quorstation
{

class SettingsFile : public juce::PropertySet,
                     private juce::Timer
{
public:
    /** The key the session is kept under. */
    static constexpr const char* sessionKey = "filterState";

    SettingsFile (const juce::File& fileToUse, int msBeforeSaving)
        : PropertySet (false), file (fileToUse), saveDelay (msBeforeSaving)
    {
    }

    ~SettingsFile() override { saveIfNeeded(); }

    const juce::File& getFile() const noexcept { return file; }

    /** Reads every value the file holds, the session's too, as the framework's reader does. */
    void loadWhole()
    {
        if (auto doc = juce::parseXMLIfTagMatches (file, "PROPERTIES"))
            takeValuesOf (*doc);
    }

    /** Reads the file's values besides the session's from `rest` (the file without the session's
        element, already looked over); the session stays in `mapped`, at `value`, and is written
        back as it stands until sessionKey is set. */
    bool loadBesideSession (std::string_view rest, std::shared_ptr<const juce::MemoryMappedFile> mapped, std::string_view value)
    {
        auto doc = juce::parseXML (juce::String::fromUTF8 (rest.data(), (int) rest.size()));
        if (doc == nullptr || ! doc->hasTagName ("PROPERTIES"))
            return false;
        takeValuesOf (*doc);
        getAllProperties().remove (sessionKey);
        sessionOnDisk = std::move (mapped);
        sessionText = value;
        return true;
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

    /** Writes the file in the framework's form through a temporary file that replaces it only
        once it is whole; the session that stayed in the file goes over as it lies. */
    bool save()
    {
        const juce::ScopedLock sl (getLock());
        stopTimer();
        if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
            return false;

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

        bool written = false;
        if (! carryOver)
        {
            written = doc->writeTo (file, {});
        }
        else
        {
            const auto text = doc->toString().toStdString();
            const auto at = text.rfind (place.toStdString());
            if (at == std::string::npos)
                return false;
            const auto after = at + (std::size_t) place.length();
            juce::TemporaryFile temporary (file);
            {
                juce::FileOutputStream out (temporary.getFile());
                if (! out.openedOk())
                    return false;
                out.write (text.data(), at);
                out.write (sessionText.data(), sessionText.size());
                out.write (text.data() + after, text.size() - after);
                out.flush();
                if (out.getStatus().failed())
                    return false;
            }
            written = temporary.overwriteTargetFileWithTemporary();
        }

        if (written)
            needsWriting = false;
        return written;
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
    std::shared_ptr<const juce::MemoryMappedFile> sessionOnDisk;
    std::string_view sessionText;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};

} // namespace quorstation
