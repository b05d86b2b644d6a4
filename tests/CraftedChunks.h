// Session state chunks that carry crafted song files, as a host could hand them back. Shared by
// the unit tests and the helper program of the host test.
#pragma once

#include "core/QuorNoteAudioProcessor.h"

#include <string>
#include <vector>

namespace crafted
{

/** The chunk of a fresh processor whose song file is replaced by `songFile`. */
inline juce::MemoryBlock currentFormChunk (const juce::MemoryBlock& songFile)
{
    QuorNoteAudioProcessor source;
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    xml->setAttribute ("quorBlob", juce::Base64::toBase64 (songFile.getData(), songFile.getSize()));
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

/** A chunk in the framework's form ("VC2!", the text's length, the text and a zero) around any text. */
inline juce::MemoryBlock xmlChunk (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** QuorStation's settings file as the framework's writer makes it of these values; empty when it
    could not be written. */
inline std::string settingsFileOf (const juce::StringPairArray& values)
{
    juce::TemporaryFile temporary (".settings");
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile settings (temporary.getFile(), options);
        for (const auto& key : values.getAllKeys())
            settings.setValue (key, values[key]);
        if (! settings.save())
            return {};
    }
    return temporary.getFile().loadFileAsString().toStdString();
}

/** A song holding unsaved work: a sample of `frames` frames of noise and a note. */
inline core::Song songWithWork (std::size_t frames = 100000)
{
    auto song = makeDefaultSong();
    core::Sample sample;
    sample.name = "noise";
    sample.channels = 1;
    juce::Random random (3);
    std::vector<float> values (frames);
    for (auto& v : values)
        v = random.nextFloat() - 0.5f;
    sample.frames = std::move (values);
    core::Instrument instrument;
    instrument.name = "noise";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (instrument));
    song.patterns[0].rows[0][0].note = 48;
    return song;
}

/** A settings file's text in UTF-16 with its byte-order mark, as an editor may save it. */
inline std::string utf16Of (const std::string& utf8, bool bigEndian)
{
    const auto text = juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
    {
        const auto unit = (std::uint16_t) *p.getAddress();
        bytes += (char) (bigEndian ? unit >> 8 : unit & 0xff);
        bytes += (char) (bigEndian ? unit & 0xff : unit >> 8);
    }
    return bytes;
}

/** What the framework's own reader finds in a settings file. */
inline juce::StringPairArray frameworkValues (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    options.doNotSave = true;
    return juce::PropertiesFile (file, options).getAllProperties();
}

/** The settings file QuorStation keeps with `chunk` as its session, and one more value when given. */
inline std::string sessionFileOf (const juce::MemoryBlock& chunk, const juce::String& extraKey = {}, const juce::String& extraValue = {})
{
    juce::StringPairArray values;
    values.set ("filterState", chunk.toBase64Encoding());
    values.set ("shouldMuteInput", "1");
    if (extraKey.isNotEmpty())
        values.set (extraKey, extraValue);
    return settingsFileOf (values);
}

/** Documents that take the framework's XML parser down: an entity that refers to itself (68 bytes
    as a chunk), expanded for ever, and 40,000 nested elements, read by one call each. */
inline juce::String selfReferringEntityXml()
{
    return "<!DOCTYPE x [<!ENTITY a \"&&a;\"> ]><QUORNOTE_STATE v=\"&a;\"/>";
}

inline juce::String deeplyNestedXml (int depth = 40000)
{
    return "<QUORNOTE_STATE>" + juce::String::repeatedString ("<a>", depth);
}

/** Documents that stall the parser, or the settings tree it is copied into, for minutes by their
    size and shape alone: each distinct name goes into one sorted pool and each attribute is looked
    up among the element's others; each reference in a value copies the value again; every element
    and attribute is kept, and written back into every later chunk. */
inline juce::String numbered (const char* prefix, int count, const char* suffix)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out << prefix << i << suffix;
    return out.toString();
}

inline juce::String manyAttributeNamesXml (int count = 100000)
{
    return "<QUORNOTE_STATE" + numbered (" a", count, "=\"\"") + "/>";
}

inline juce::String manyElementNamesXml (int count = 100000)
{
    return "<QUORNOTE_STATE>" + numbered ("<e", count, "/>") + "</QUORNOTE_STATE>";
}

inline juce::String manyReferencesXml (int count = 1000000)
{
    return "<QUORNOTE_STATE v=\"" + juce::String::repeatedString ("&lt;", count) + "\"/>";
}

inline juce::String manySiblingsXml (int count = 1000000)
{
    return "<QUORNOTE_STATE>" + juce::String::repeatedString ("<a/>", count) + "</QUORNOTE_STATE>";
}

/** The text of a chunk with an attribute of `bytes` added that no build of ours writes: only the
    song may be that large. */
inline juce::String withLargeAttribute (const juce::MemoryBlock& chunk, int bytes = 100 << 20)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    xml->setAttribute ("junk", juce::String::repeatedString ("x", bytes));
    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}

} // namespace crafted
