#include "formats/InstrumentFile.h"

#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"
#include "formats/ZipEntries.h"

namespace formats
{

namespace
{
const juce::String sampleFolder ("samples/");

juce::String sampleEntryName (int sampleIndex)
{
    return sampleFolder + juce::String (sampleIndex) + ".wav";
}

juce::String describeSample (int sampleIndex, const juce::String& sampleName)
{
    return juce::String (sampleIndex) + " (\"" + sampleName + "\").";
}
} // namespace

juce::var instrumentManifestToJson()
{
    auto manifest = makeJsonObject();
    setKey (manifest, "magic", "QUORINST");
    setKey (manifest, "format", "quorinst");
    setKey (manifest, "format_version", 3);
    setKey (manifest, "minimum_reader_version", 1);
    setKey (manifest, "creator", "QuorStation 0.3.1");
    setKey (manifest, "created_iso8601", juce::Time::getCurrentTime().toISO8601 (true));
    return manifest;
}

bool saveInstrumentFile (const core::Instrument& instrument, const juce::File& target, juce::String& error)
{
    juce::ZipFile::Builder zip;
    addTextEntry (zip, "manifest.json", toJsonText (instrumentManifestToJson()));
    addTextEntry (zip, "instrument.json", toJsonText (instrumentToJson (instrument)));

    // Float audio so that an instrument moves between songs without losing resolution.
    std::vector<SampleAudioEntry> audio;
    SampleFailure failure;
    if (! encodeInstrumentSamples (instrument, 32, audio, failure))
    {
        error = "Failed to encode sample " + describeSample (failure.sampleIndex, failure.sampleName);
        return false;
    }

    for (const auto& entry : audio)
        addStoredEntry (zip, sampleEntryName (entry.sampleIndex), entry.wavBytes);

    return writeArchiveInPlace (zip, target, error);
}

bool loadInstrumentFile (const juce::File& file, core::Instrument& instrument, juce::String& error)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        error = "File does not exist: " + file.getFullPathName();
        return false;
    }

    juce::ZipFile zip (file);
    if (zip.getNumEntries() <= 0)
    {
        error = "Not a valid .quorinst file (zip is empty or unreadable).";
        return false;
    }

    juce::String manifestText;
    if (! readZipEntryText (zip, "manifest.json", manifestText))
    {
        error = juce::String::fromUTF8 ("Missing manifest.json \xe2\x80\x94 not a .quorinst file.");
        return false;
    }

    const auto manifest = parseJsonText (manifestText);
    if (getStringProperty (manifest, "magic", {}) != "QUORINST")
    {
        error = "Not a .quorinst file (wrong magic in manifest).";
        return false;
    }

    const int minimumReader = getIntProperty (manifest, "minimum_reader_version", 0);
    if (minimumReader > instrumentReaderVersion)
    {
        error = "This file requires a newer reader (min v" + juce::String (minimumReader)
              + "; this build supports v" + juce::String (instrumentReaderVersion) + ").";
        return false;
    }

    juce::String documentText;
    if (! readZipEntryText (zip, "instrument.json", documentText))
    {
        error = "Missing instrument.json.";
        return false;
    }

    const SampleAudioLookup findAudio = [&zip] (int sampleIndex, juce::MemoryBlock& wavBytes)
    {
        return readZipEntry (zip, sampleEntryName (sampleIndex), wavBytes, maxSampleEntryBytes);
    };

    core::Instrument read;
    SampleFailure failure;
    if (! instrumentFromJson (parseJsonText (documentText), findAudio, read, failure))
    {
        error = "Could not decode sample " + describeSample (failure.sampleIndex, failure.sampleName);
        return false;
    }

    instrument = std::move (read);
    return true;
}

} // namespace formats
