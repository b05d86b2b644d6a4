// Works out a loaded sample's root note and tempo, with where each came from and how sure it is:
// the file's metadata first, then its name, then measurement. Pure functions; the sample loader calls them.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace engine
{

/** One pitch measurement; nothing found is {0, -1, 0, 0}. */
struct PitchEstimate
{
    float frequency = 0.0f;
    std::int32_t note = -1;         // MIDI note, -1 = none
    float cents = 0.0f;             // deviation of the frequency from that note
    float confidence = 0.0f;        // 0..1
};

/** The analysis of one sound. The codes of the sources are those of core::RootSource and
    core::TempoSource. */
struct SampleAnalysis
{
    std::int32_t rootNote = -1;
    std::int32_t rootSource = 0;
    float rootConfidence = 0.0f;
    float fineTuning = 0.0f;        // semitones that bring the sound onto rootNote
    float tempo = 0.0f;             // beats per minute, 0 = none
    std::int32_t tempoSource = 0;
    float tempoConfidence = 0.0f;
};

/** Root note and tempo of a sound.
    @param metadata     the audio-format reader's metadata values (ACID chunk of a WAV file,
                        Apple loop chunk of an AIFF file)
    @param fileName     the file's name with its extension
    @param samples      one channel: the only one of a mono file, the mean of a stereo one */
SampleAnalysis analyseSample (const juce::StringPairArray& metadata, const juce::String& fileName,
                              const float* samples, std::int32_t frameCount, double sampleRate);

/** Root note declared by a one-shot ACID chunk or an Apple loop chunk, -1 when none. */
std::int32_t metadataRootNote (const juce::StringPairArray& metadata);

/** Tempo declared by an ACID chunk (directly or as beats over the duration), 0 when none. */
float metadataTempo (const juce::StringPairArray& metadata, double durationSeconds);

/** Tempo written before "bpm" in a file name ("loop 120bpm.wav", "Beat-92-BPM.wav"), 40..300; 0 when none. */
float tempoFromFileName (const juce::String& fileName);

/** The tempo nearest to 120 at which the sound lasts 1, 2, 4 or 8 bars of four beats, within
    70..180; 0 when none. */
float estimateTempoFromLength (std::int64_t frameCount, double sampleRate);

/** Pitch of a sound: YIN over up to six windows after the attack, decided by a vote. */
PitchEstimate detectPitch (const float* samples, std::int32_t frameCount, double sampleRate);

/** Pitch of one window by the YIN method. */
PitchEstimate detectPitchYin (const float* samples, std::int32_t count, double sampleRate,
                              double lowestFrequency, double highestFrequency, double threshold);

} // namespace engine
