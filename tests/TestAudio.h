// Sample fixtures for the file-format tests: samples with known audio and WAV bytes written
// with JUCE's own writer.
#pragma once

#include "model/Song.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace testaudio
{

/** A sample of `frames` frames whose values are exact in 24-bit audio (multiples of 1/2^23). */
inline core::Sample makeSample (const std::string& name, int channels, int frames, double rate = 48000.0)
{
    core::Sample s;
    s.name = name;
    s.channels = channels;
    s.sampleRate = rate;
    s.frames.resize ((size_t) (channels * frames));
    for (size_t i = 0; i < s.frames.size(); ++i)
        s.frames.edit()[i] = (float) ((int) ((i * 7919) % 20001) - 10000) / 8388608.0f;
    return s;
}

/** WAV bytes of `channels` channels of `frames` frames of a ramp, at the given bit depth. */
inline juce::MemoryBlock makeWav (int channels, int frames, int bits = 16, double rate = 44100.0)
{
    juce::MemoryBlock bytes;
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (c, f, (float) (c + 1) * 0.1f * (float) f / (float) frames);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate, (unsigned int) channels, bits, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    writer.reset();
    return bytes;
}

} // namespace testaudio
