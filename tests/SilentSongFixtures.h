// Song files whose audio entries are long runs of silence, deflated as the program deflates: a few
// hundred kilobytes of file that decode to hundreds of megabytes. Made as they are written, never
// held whole. Shared by the tests, the state chunk helper of the host test and the benchmarks.
#pragma once

#include "formats/SongFile.h"

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace silentsong
{

/** A 24-bit stereo WAV of silence, `dataBytes` of audio after its header, made as it is read. */
class SilentWavStream : public juce::InputStream
{
public:
    explicit SilentWavStream (juce::int64 dataBytes) : data (dataBytes - dataBytes % 6)
    {
        juce::MemoryOutputStream h (header, false);
        h.write ("RIFF", 4);
        h.writeInt ((int) (36 + data));
        h.write ("WAVEfmt ", 8);
        h.writeInt (16);
        h.writeShort (1);
        h.writeShort (2);
        h.writeInt (44100);
        h.writeInt (44100 * 6);
        h.writeShort (6);
        h.writeShort (24);
        h.write ("data", 4);
        h.writeInt ((int) data);
    }

    juce::int64 getTotalLength() override { return (juce::int64) header.getSize() + data; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override { position = juce::jlimit ((juce::int64) 0, getTotalLength(), p); return true; }

    int read (void* dest, int wanted) override
    {
        const auto n = (int) std::min<juce::int64> (wanted, getTotalLength() - position);
        auto* out = static_cast<char*> (dest);
        const auto headerSize = (juce::int64) header.getSize();
        for (int i = 0; i < n; ++i, ++position)
            out[i] = position < headerSize ? static_cast<const char*> (header.getData())[position] : 0;
        return n;
    }

private:
    juce::MemoryBlock header;
    juce::int64 data, position = 0;
};

/** The bytes of a song file as the program writes it, with one instrument of `samples` samples
    whose objects all name the instrument's first audio entry, and that entry a silent 24-bit
    stereo WAV of `wavBytes`, deflated at level 9. */
inline juce::MemoryBlock songFileWithSilence (juce::int64 wavBytes, int samples = 1)
{
    core::Song s;
    s.addTrack ("Track 1");
    s.sequence.push_back (s.addPattern (16));
    core::Instrument instrument;
    instrument.name = "silence";
    for (int i = 0; i < samples; ++i)
    {
        core::Sample sample;
        sample.name = "silence " + std::to_string (i + 1);
        sample.channels = 2;
        sample.frames = { 0.0f, 0.0f };
        instrument.samples.push_back (std::move (sample));
    }
    instrument.regions.push_back ({ 0, 0, 119 });
    s.instruments.push_back (std::move (instrument));

    juce::MemoryBlock bytes;
    juce::String error;
    if (! formats::writeSongToMemory (s, bytes, error))
        throw std::runtime_error (error.toStdString());

    // Every sample object names entry 0; the one entry left is the silence.
    juce::ZipFile small (new juce::MemoryInputStream (bytes, false), true);
    juce::ZipFile::Builder zip;
    for (int i = 0; i < small.getNumEntries(); ++i)
    {
        const auto name = small.getEntry (i)->filename;
        if (name == "instruments/0001/0.wav")
        {
            zip.addEntry (new SilentWavStream (wavBytes), 9, name, juce::Time::getCurrentTime());
        }
        else if (name == "instruments/0001.json")
        {
            std::unique_ptr<juce::InputStream> in (small.createStreamForEntry (i));
            auto document = juce::JSON::parse (in->readEntireStreamAsString());
            if (auto* list = document["samples"].getArray())
                for (auto& sample : *list)
                    if (auto* object = sample.getDynamicObject())
                    {
                        object->setProperty ("index", 0);
                        object->setProperty ("file", "0.wav");
                    }
            const auto text = juce::JSON::toString (document);
            zip.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, name,
                          juce::Time::getCurrentTime());
        }
        else if (! name.endsWith (".wav"))
        {
            zip.addEntry (small.createStreamForEntry (i), 9, name, juce::Time::getCurrentTime());
        }
    }
    juce::MemoryBlock result;
    {
        juce::MemoryOutputStream out (result, false);
        zip.writeToStream (out, nullptr);
    }
    return result;
}

} // namespace silentsong
