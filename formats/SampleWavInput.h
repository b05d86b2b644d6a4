// A sample's audio as the WAV bytes the song and instrument files hold, made a block at a time as
// they are read: the writers hand these streams to the zip writer, so that a save never holds a
// sample a second time as WAV. Owned by the zip writer that reads it.
#pragma once

#include "model/Song.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace formats
{

class SampleWavInput : public juce::InputStream
{
public:
    /** The WAV of the sample (its first two channels, its rate, no metadata) at 24-bit integer or
        32-bit float samples, as the framework's WAV writer lays it out. A 24-bit value is the
        nearest step of 2^-23, which the reader reads back as the very float it was. Null when
        the sample holds no audio, so much that a plain WAV cannot say its size, or a rate it
        cannot say (core::isKeptSampleRate). The stream
        shares the sample's audio: whatever happens to the sample afterwards, it reads the audio as
        it was. */
    static std::unique_ptr<SampleWavInput> of (const core::Sample& sample, int bitsPerSample);

    /** Whether the sample holds audio, at a rate, that a plain WAV can hold (false for none at all). */
    static bool fits (const core::Sample& sample);

    ~SampleWavInput() override;

    /** Told how many bytes each read gave, for a writer's progress. */
    std::function<void (int bytes)> onRead;

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    /** Only where the stream stands: the audio is made once, from its start. */
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    /** -1 once the load watch of the reading thread is cancelled (a save the user stopped). */
    int read (void* destination, int bytes) override;

private:
    class Sink;

    SampleWavInput (const core::Sample& sample, int bitsPerSample, std::size_t frames);
    bool makeNextBlock();

    std::shared_ptr<const std::vector<float>> audio;
    std::size_t stride = 1, frames = 0, nextFrame = 0;
    int channels = 1;
    std::vector<char> pending;
    std::size_t pendingRead = 0;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AudioBuffer<float> block;     // a block of float audio, channel by channel
    std::vector<int> intBlock;          // or of integer audio, as the writer takes it
    juce::int64 length = 0, position = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (SampleWavInput)
};

} // namespace formats
