/*
 * Checks the root note, fine tuning and tempo found for a sample, and which source supplied them.
 * Some tests write generated tones or noise to a temporary WAV, read it back and analyse the mono
 * mix, so that metadata passes through a real file; others hand buffers, names or metadata
 * straight to the engine functions. Sources have an order: usable metadata comes first, then pitch
 * detection for the root, or the file name and after it the length for the tempo. A source of 0
 * means nothing was found.
 */
#include "engine/SampleAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>

namespace sample_analysis_test
{
namespace
{

// The temporary file is deleted when this object goes, so it has to outlive the analysis. Its name
// on disk is generated, so the name the analysis should see is kept apart in fileName, from which
// a tempo may be read.
struct WavFile
{
    juce::TemporaryFile temp;
    juce::String fileName;

    juce::File getFile() const { return temp.getFile(); }
};

/** Writes a WAV file with JUCE's writer (and the metadata chunks it writes), returning it. */
std::unique_ptr<WavFile> writeWav (const juce::String& fileName, const juce::AudioBuffer<float>& audio, double rate,
                                   const juce::StringPairArray& metadata = {})
{
    auto wav = std::make_unique<WavFile>();
    wav->fileName = fileName;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::OutputStream> stream (wav->getFile().createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(),
                                                                             24, metadata, 0));
    EXPECT_NE (writer, nullptr);
    // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a function
    // that returns a value, so the null case needs its own return.
    if (writer == nullptr)
        return wav;
    // The writer owns the stream once it has been created, so the pointer is let go here to avoid
    // deleting it twice. This must come after the null check: without a writer the stream is still
    // ours to delete. The writer is destroyed on return, which completes the file before a caller
    // reads it.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return wav;
}

/** Reads the file back as the sample loader does and analyses its mono mix. */
engine::SampleAnalysis analyseWav (const WavFile& wav)
{
    juce::WavAudioFormat format;
    // The reader takes over the stream, and the true has it deleted if opening fails, so the
    // released pointer does not leak either way.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.getFile().createInputStream().release(), true));
    EXPECT_NE (reader, nullptr);
    if (reader == nullptr)
        return {};

    const auto n = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, n);
    reader->read (&buffer, 0, n, 0, true, true);

    // The mix is the mean of the first two channels, or the single channel as it is.
    std::vector<float> mono ((size_t) n);
    for (int i = 0; i < n; ++i)
        mono[(size_t) i] = buffer.getNumChannels() > 1 ? (buffer.getSample (0, i) + buffer.getSample (1, i)) * 0.5f
                                                       : buffer.getSample (0, i);

    return engine::analyseSample (reader->metadataValues, wav.fileName, mono.data(), n, reader->sampleRate);
}

// Every channel gets the same sine, so a stereo file mixes down to the tone a mono one would hold.
juce::AudioBuffer<float> tone (double frequency, double seconds, double rate = 44100.0, int channels = 1, float level = 0.5f)
{
    const int n = (int) std::lround (seconds * rate);
    juce::AudioBuffer<float> audio (channels, n);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));
    return audio;
}

juce::AudioBuffer<float> noise (double seconds, double rate = 44100.0)
{
    // The fixed seed gives the same noise on every run, so results that depend on it can be
    // repeated.
    juce::Random random (1234);
    const int n = (int) std::lround (seconds * rate);
    juce::AudioBuffer<float> audio (1, n);
    for (int i = 0; i < n; ++i)
        audio.setSample (0, i, random.nextFloat() - 0.5f);
    return audio;
}

} // namespace

TEST (SampleAnalysis, AcidOneShotRootComesFromTheMetadata)
{
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::acidOneShot, "1");
    metadata.set (juce::WavAudioFormat::acidRootSet, "1");
    // Note 57 differs on purpose from the tone: 440 Hz is note 69, so a result of 57 can only come
    // from the metadata.
    metadata.set (juce::WavAudioFormat::acidRootNote, "57");
    const auto wav = writeWav ("hit.wav", tone (440.0, 0.5), 44100.0, metadata);

    const auto result = analyseWav (*wav);

    EXPECT_EQ (result.rootNote, 57);
    EXPECT_EQ (result.rootSource, 1);
    EXPECT_EQ (result.rootConfidence, 1.0f);
    EXPECT_EQ (result.fineTuning, 0.0f);
}

TEST (SampleAnalysis, AcidRootOfALoopIsNotUsed)
{
    juce::StringPairArray metadata;
    // The one-shot flag is left out, so root 57 must be passed over and detection has to find 69
    // from the tone.
    metadata.set (juce::WavAudioFormat::acidRootSet, "1");
    metadata.set (juce::WavAudioFormat::acidRootNote, "57");
    metadata.set (juce::WavAudioFormat::acidBeats, "4");
    const auto wav = writeWav ("loop.wav", tone (440.0, 2.0), 44100.0, metadata);

    const auto result = analyseWav (*wav);

    EXPECT_EQ (result.rootNote, 69);
    EXPECT_EQ (result.rootSource, 3);
    EXPECT_FLOAT_EQ (result.tempo, 120.0f);           // four beats over two seconds
    EXPECT_EQ (result.tempoSource, 1);
    EXPECT_EQ (result.tempoConfidence, 1.0f);
}

TEST (SampleAnalysis, ToneRootComesFromPitchDetection)
{
    const auto wav = writeWav ("tone.wav", tone (440.0, 2.0, 44100.0, 2), 44100.0);

    const auto result = analyseWav (*wav);

    EXPECT_EQ (result.rootNote, 69);
    EXPECT_EQ (result.rootSource, 3);
    EXPECT_NEAR (result.fineTuning, 0.0f, 0.02f);
    EXPECT_GT (result.rootConfidence, 0.95f);
}

TEST (SampleAnalysis, SharpToneGetsANegativeFineTuning)
{
    // 30 cents are 0.3 of a semitone, about 447.7 Hz. The fine tuning is the correction that
    // brings the sound back to its root, so a sharp tone gives a negative value.
    const double thirtyCentsSharp = 440.0 * std::pow (2.0, 0.3 / 12.0);
    const auto audio = tone (thirtyCentsSharp, 2.0);

    const auto result = engine::analyseSample ({}, "tone.wav", audio.getReadPointer (0), audio.getNumSamples(), 44100.0);

    EXPECT_EQ (result.rootNote, 69);
    EXPECT_NEAR (result.fineTuning, -0.3f, 0.02f);
}

TEST (SampleAnalysis, NoiseHasNoRoot)
{
    const auto audio = noise (2.0);
    const auto result = engine::analyseSample ({}, "noise.wav", audio.getReadPointer (0), audio.getNumSamples(), 44100.0);
    EXPECT_EQ (result.rootNote, -1);
    EXPECT_EQ (result.rootSource, 0);
}

TEST (SampleAnalysis, ShortSoundNeverGetsADetectedRoot)
{
    // 500 samples are about 11 ms, or five periods of the tone: a clear pitch, but too short to be
    // given a note.
    const auto audio = tone (440.0, 500.0 / 44100.0);
    EXPECT_EQ (engine::detectPitch (audio.getReadPointer (0), audio.getNumSamples(), 44100.0).note, -1);
}

TEST (SampleAnalysis, TempoFromTheFileName)
{
    // 1.7 seconds would be 3.4 beats at 120, so the expected tempo cannot come from the length and
    // has to come from the name.
    const auto wav = writeWav ("loop 120bpm.wav", noise (1.7), 44100.0);

    const auto result = analyseWav (*wav);

    EXPECT_EQ (result.tempo, 120.0f);
    EXPECT_EQ (result.tempoSource, 2);
    EXPECT_EQ (result.tempoConfidence, 0.9f);
}

TEST (SampleAnalysis, TempoFromTheLength)
{
    // The name holds no number, which leaves the length: four beats in 2.4 seconds are 4 * 60 /
    // 2.4 = 100. A guess of this kind gets a lower confidence than a tempo in the name.
    const auto wav = writeWav ("drums.wav", noise (2.4), 44100.0);

    const auto result = analyseWav (*wav);

    EXPECT_FLOAT_EQ (result.tempo, 100.0f);
    EXPECT_EQ (result.tempoSource, 3);
    EXPECT_EQ (result.tempoConfidence, 0.4f);
}

TEST (SampleAnalysis, FileNameTempos)
{
    // The number has to stand before "bpm", with at most separators between. 39 and 500 are out of
    // range while 300 is still accepted, and the 32-digit number must not overflow into a value
    // that looks usable.
    const struct { const char* name; float tempo; } cases[] = {
        { "loop 120bpm.wav", 120.0f }, { "Beat-92-BPM.wav", 92.0f }, { "x_128_bpm.aif", 128.0f },
        { "bpm120.wav", 0.0f }, { "fast 500bpm.wav", 0.0f }, { "slow 39bpm.wav", 0.0f }, { "edge 300 bpm.wav", 300.0f },
        { "no tempo.wav", 0.0f }, { "-bpm.wav", 0.0f }, { "0120bpm.wav", 120.0f },
        { "99999999999999999999999999999999bpm.wav", 0.0f }, { "\xc3\xa9t\xc3\xa9 90bpm.wav", 90.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (engine::tempoFromFileName (juce::String::fromUTF8 (c.name)), c.tempo) << c.name;
}

TEST (SampleAnalysis, TemposFromLength)
{
    // Four beats explain 2.0, 2.4 and 3.0 seconds, and 32 beats explain 16 at 120. In 1.2 seconds
    // four beats would need 200, which is not accepted; 0.2 and 31 seconds give no tempo either.
    const struct { double seconds; float tempo; } cases[] = {
        { 2.0, 120.0f }, { 2.4, 100.0f }, { 3.0, 80.0f }, { 1.2, 0.0f }, { 0.2, 0.0f }, { 31.0, 0.0f }, { 16.0, 120.0f },
    };
    // The cast truncates and can drop a frame, which shifts the tempo by slightly less than 0.001
    // at 2.4 seconds; hence the tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR (engine::estimateTempoFromLength ((std::int64_t) (c.seconds * 44100.0), 44100.0), c.tempo, 1.0e-3f) << c.seconds;
    EXPECT_EQ (engine::estimateTempoFromLength (88200, 0.0), 0.0f);
}

TEST (SampleAnalysis, MetadataTempo)
{
    juce::StringPairArray beats;
    // A stored tempo of 0 counts as absent, so the beats decide: 8 * 60 / 4 = 120.
    beats.set ("acid tempo", "0");
    beats.set ("acid beats", "8");
    EXPECT_FLOAT_EQ (engine::metadataTempo (beats, 4.0), 120.0f);

    juce::StringPairArray tooFast;
    tooFast.set ("acid tempo", "500");
    EXPECT_EQ (engine::metadataTempo (tooFast, 4.0), 0.0f);

    juce::StringPairArray direct;
    direct.set ("acid tempo", "93.5");
    EXPECT_FLOAT_EQ (engine::metadataTempo (direct, 4.0), 93.5f);

    EXPECT_EQ (engine::metadataTempo ({}, 4.0), 0.0f);
}

TEST (SampleAnalysis, MetadataRootNote)
{
    juce::StringPairArray apple;
    apple.set ("apple root set", "1");
    apple.set ("apple root note", " 48");
    EXPECT_EQ (engine::metadataRootNote (apple), 48);

    apple.set ("apple root note", "200");
    EXPECT_EQ (engine::metadataRootNote (apple), -1);

    juce::StringPairArray acidLoopWithApple = apple;       // an ACID root that is not a one-shot hides the Apple one
    // The copy still carries the refused note 200, which would give -1 by itself. Restoring 48
    // leaves the ACID root as the only reason for the result.
    acidLoopWithApple.set ("apple root note", "48");
    acidLoopWithApple.set ("acid root set", "1");
    acidLoopWithApple.set ("acid root note", "50");
    EXPECT_EQ (engine::metadataRootNote (acidLoopWithApple), -1);

    juce::StringPairArray garbage;
    // "yes" reads as 0, so no ACID root counts as set and the Apple one is used. Its oversized
    // flag still counts as set, and "60abc" yields its leading digits.
    garbage.set ("acid root set", "yes");
    garbage.set ("apple root set", "99999999999999999999999");
    garbage.set ("apple root note", "60abc");
    EXPECT_EQ (engine::metadataRootNote (garbage), 60);
}

TEST (SampleAnalysis, UnusableInputFindsNothing)
{
    const auto result = engine::analyseSample ({}, "x.wav", nullptr, 0, 0.0);
    EXPECT_EQ (result.rootNote, -1);
    EXPECT_EQ (result.tempo, 0.0f);
    EXPECT_EQ (result.tempoSource, 0);
    // Length and rate are usable here, so the null pointer alone has to stop the detection.
    EXPECT_EQ (engine::detectPitchYin (nullptr, 4096, 44100.0, 40.0, 2000.0, 0.15).note, -1);
}
} // namespace sample_analysis_test
