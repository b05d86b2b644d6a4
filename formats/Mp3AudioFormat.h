// MP3 as a framework audio format, decoded by the system's libmpg123 instead of the framework's
// own decoder, which writes past its buffers on damaged frames. Read only; the caller owns it.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace formats
{

/** Reads ".mp3" files (MPEG-1, 2 and 2.5, layers I to III, free format too) through libmpg123.
    Its readers give 32-bit floating-point audio at the stream's first rate and channel count:
    later frames of another rate or channel count (files joined end to end) are converted to them.
    They know the length from counting the frames before anything is decoded: exact for a stream
    of one rate (encoder delay and padding left out where the encoder wrote them down), within a
    frame of each change of rate otherwise; once a read meets the end of what decodes,
    lengthInSamples is where it ended. They seek to any frame of a stream of one rate, and read
    from the framework stream they are given, which must be able to seek. */
class Mp3AudioFormat : public juce::AudioFormat
{
public:
    Mp3AudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** A reader of the stream, or null when it holds no MPEG audio libmpg123 can decode; the
        stream then is deleted only when `deleteStreamIfOpeningFails` says so. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** None: the program writes no MP3. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;
};

} // namespace formats
