// MP3 through libmpg123: real files made by Debian's lame keep their pitch, length and level and
// seek where asked; damaged, cut and made-up frames decode or are refused, never read or written
// past (the sanitizer build shows it).
#include "formats/LoadWatch.h"
#include "formats/Mp3AudioFormat.h"
#include "formats/SampleDecode.h"

#include "CraftedFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace mp3_decode_test
{
using namespace formats;

namespace
{
using testing_support::TempFolder;

struct Tone
{
    int channels;
    double rate;
    double hz[2];   // per channel
};

constexpr float toneAmplitude = 0.5f;

/** Two seconds of the tone written by the framework's WAV writer (16 bits). */
juce::File writeToneWav (const juce::File& file, const Tone& tone, int frames)
{
    juce::AudioBuffer<float> buffer (tone.channels, frames);
    for (int c = 0; c < tone.channels; ++c)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (c, f, toneAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * tone.hz[c] * f / tone.rate));

    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), tone.rate, (unsigned int) tone.channels, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

/** Runs Debian's lame (layer III) or twolame (layer II) on `from`; false when it is not there or fails. */
bool runEncoder (const juce::String& program, const juce::StringArray& options, const juce::File& from, const juce::File& to)
{
    to.deleteFile();
    juce::StringArray command { program, "--quiet" };
    command.addArray (options);
    command.add (from.getFullPathName());
    command.add (to.getFullPathName());
    juce::ChildProcess encoder;
    if (! encoder.start (command))
        return false;
    encoder.waitForProcessToFinish (30000);
    return encoder.getExitCode() == 0 && to.existsAsFile();
}

bool runLame (const juce::StringArray& options, const juce::File& from, const juce::File& to)
{
    return runEncoder ("lame", options, from, to);
}

/** The file encoded by Debian's lame as a user's encoder would (its defaults). */
bool encodeWithLame (const juce::File& wav, const juce::File& mp3)
{
    return runLame ({}, wav, mp3);
}

/** What lame's own decoder makes of the file, interleaved. */
std::vector<float> decodeWithLame (const juce::File& mp3, const juce::File& wav)
{
    std::vector<float> out;
    if (! runLame ({ "--decode" }, mp3, wav))
        return out;
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return out;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    for (int f = 0; f < buffer.getNumSamples(); ++f)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            out.push_back (buffer.getSample (c, f));
    return out;
}

/** Frequency (from rising zero crossings) and RMS level of one channel over a stretch of frames. */
struct Measured
{
    double hz = 0, rms = 0;
};

Measured measure (const std::vector<float>& interleaved, int channels, int channel, double rate, std::size_t from, std::size_t count)
{
    int rising = 0, first = -1, last = -1;
    double sum = 0;
    for (std::size_t f = from; f < from + count; ++f)
    {
        const auto v = interleaved[f * (std::size_t) channels + (std::size_t) channel];
        sum += (double) v * v;
        if (f > from && interleaved[(f - 1) * (std::size_t) channels + (std::size_t) channel] < 0.0f && v >= 0.0f)
        {
            last = (int) f;
            if (first < 0)
                first = (int) f;
            else
                ++rising;
        }
    }
    return { rising > 0 ? rising * rate / (last - first) : 0.0, std::sqrt (sum / (double) count) };
}
} // namespace

TEST (Mp3Decode, LameFilesKeepTheirPitchLengthAndLevel)
{
    TempFolder temp;
    struct Case
    {
        Tone tone;
        bool tagged;   // lame wrote its delay and padding down (its tag needs a frame large enough)
    };
    const Case cases[] = {
        { { 1, 44100.0, { 440.0, 0.0 } }, true },      // MPEG-1
        { { 2, 48000.0, { 440.0, 660.0 } }, true },    // MPEG-1, each channel its own
        { { 1, 22050.0, { 300.0, 0.0 } }, false },     // MPEG-2 at 32 kbit/s
    };
    for (const auto& [tone, tagged] : cases)
    {
        SCOPED_TRACE (juce::String (tone.channels) + " channel(s) at " + juce::String (tone.rate));
        const int frames = (int) (2 * tone.rate);
        const auto mp3 = temp.file ("tone.mp3");
        if (! encodeWithLame (writeToneWav (temp.file ("tone.wav"), tone, frames), mp3))
            GTEST_SKIP() << "lame is not installed";

        DecodedSampleAudio audio;
        juce::String error;
        ASSERT_TRUE (decodeSoundFile (mp3, audio, error)) << error;
        EXPECT_EQ (audio.channels, tone.channels);
        EXPECT_EQ (audio.sampleRate, tone.rate);
        // Lossy audio has no depth of its own, as an Ogg file has none.
        EXPECT_EQ (audio.bitsPerSample, 0);
        EXPECT_FALSE (audio.floatingPoint);

        // Where lame wrote its delay and padding down they are left out, and what remains is what
        // lame's own decoder makes of the file; else they stay, as no decoder can know them.
        const auto reference = decodeWithLame (mp3, temp.file ("lame.wav"));
        if (tagged)
        {
            EXPECT_EQ (audio.getNumFrames(), (std::size_t) frames);
            ASSERT_EQ (reference.size(), audio.frames.size());
            for (std::size_t i = 0; i < reference.size(); ++i)
                ASSERT_NEAR (audio.frames[i], reference[i], 1.0e-4f) << i;
        }
        else
        {
            EXPECT_GE (audio.getNumFrames(), (std::size_t) frames);
            EXPECT_LE (audio.getNumFrames(), (std::size_t) frames + 3 * 1152);
        }

        // lame's encoding leaves the tone 0.45 dB quieter; its own decoder hears the same.
        for (int c = 0; c < tone.channels; ++c)
        {
            SCOPED_TRACE ("channel " + juce::String (c));
            const auto from = (std::size_t) frames / 4, count = (std::size_t) frames / 2;
            const auto m = measure (audio.frames, audio.channels, c, audio.sampleRate, from, count);
            EXPECT_NEAR (m.hz, tone.hz[c], tone.hz[c] * 0.002);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (m.rms / (toneAmplitude / std::sqrt (2.0))), -0.45, 0.1);
            EXPECT_NEAR (m.rms, measure (reference, audio.channels, c, audio.sampleRate, from, count).rms, m.rms * 0.002);
        }
    }
}

TEST (Mp3Decode, TheReaderSeeksToAnyFrame)
{
    TempFolder temp;
    const Tone tone { 2, 44100.0, { 440.0, 660.0 } };
    const auto mp3 = temp.file ("tone.mp3");
    if (! encodeWithLame (writeToneWav (temp.file ("tone.wav"), tone, 88200), mp3))
        GTEST_SKIP() << "lame is not installed";

    Mp3AudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (mp3.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 88200);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->getFormatName(), "MP3 file");

    juce::AudioBuffer<float> whole (2, 88200);
    ASSERT_TRUE (reader->read (&whole, 0, 88200, 0, true, true));

    // Backwards, forwards, inside one frame and across the end: each read as the whole had it.
    struct Jump { juce::int64 start; int count; };
    const Jump jumps[] = { { 60000, 1000 }, { 1000, 3000 }, { 1500, 100 }, { 88100, 100 }, { 44101, 1 } };
    for (const auto& jump : jumps)
    {
        SCOPED_TRACE (jump.start);
        juce::AudioBuffer<float> part (2, jump.count);
        ASSERT_TRUE (reader->read (&part, 0, jump.count, jump.start, true, true));
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < jump.count; ++f)
                ASSERT_NEAR (part.getSample (c, f), whole.getSample (c, (int) jump.start + f), 1.0e-4f) << c << " " << f;
    }

    // Past the end there is nothing: silence, and a read that says it failed.
    juce::AudioBuffer<float> beyond (2, 100);
    beyond.applyGain (0.0f);
    reader->read (&beyond, 0, 100, 88150, true, true);
    for (int f = 50; f < 100; ++f)
        EXPECT_EQ (beyond.getSample (0, f), 0.0f);
}

TEST (Mp3Decode, DamagedFramesDecodeOrAreRefusedWithoutOverrunning)
{
    TempFolder temp;
    std::vector<std::pair<juce::String, juce::MemoryBlock>> inputs;
    for (int seed = 1; seed <= 24; ++seed)
        for (const std::size_t bytes : { std::size_t (231), std::size_t (104 * 12 + 31) })
            inputs.push_back ({ "intensity stereo, seed " + juce::String (seed) + ", " + juce::String ((int) bytes) + " bytes",
                                crafted::mp3IntensityStereoGarbage (seed, bytes, seed % 2 == 0) });

    // A real file cut short, and one whose frames keep their headers but lose their data.
    const auto mp3 = temp.file ("real.mp3");
    if (encodeWithLame (writeToneWav (temp.file ("real.wav"), { 2, 44100.0, { 440.0, 660.0 } }, 44100), mp3))
    {
        juce::MemoryBlock real;
        mp3.loadFileAsData (real);
        inputs.push_back ({ "cut to 231 bytes", juce::MemoryBlock (real.getData(), 231) });
        inputs.push_back ({ "cut in half", juce::MemoryBlock (real.getData(), real.getSize() / 2) });
        juce::Random random (3);
        auto* bytes = static_cast<std::uint8_t*> (real.getData());
        for (std::size_t i = 0; i + 4 < real.getSize(); ++i)
            if (! (bytes[i] == 0xff && (bytes[i + 1] & 0xe0) == 0xe0) && i % 418 > 40)
                bytes[i] = (std::uint8_t) random.nextInt (256);
        inputs.push_back ({ "data scrambled", real });
    }

    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE (name);
        const auto file = temp.file ("damaged.mp3");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        DecodedSampleAudio audio;
        juce::String error;
        if (decodeSoundFile (file, audio, error))
        {
            EXPECT_GE (audio.channels, 1);
            EXPECT_LE (audio.channels, 2);
            EXPECT_GT (audio.sampleRate, 0.0);
            // No more than one block of 1152 frames for each frame the bytes can hold.
            EXPECT_LE (audio.getNumFrames(), (bytes.getSize() / 24 + 1) * 1152);
            for (auto v : audio.frames)
                ASSERT_TRUE (std::isfinite (v));
        }
        else
        {
            EXPECT_TRUE (error.isNotEmpty());
            EXPECT_TRUE (audio.frames.empty());
        }

        // The reader on its own, asked for frames in any order and beyond its end.
        std::unique_ptr<juce::AudioFormatReader> reader (Mp3AudioFormat().createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        if (reader != nullptr)
        {
            juce::AudioBuffer<float> buffer (2, 3000);
            for (const juce::int64 start : { (juce::int64) 0, reader->lengthInSamples / 2, (juce::int64) 1, reader->lengthInSamples + 5 })
                reader->read (&buffer, 0, 3000, start, true, true);
        }
    }
}

namespace
{
/** The tone encoded by lame with its defaults, or an empty block when lame could not run. */
juce::MemoryBlock encoded (const juce::String& program, TempFolder& temp, const Tone& tone, double seconds, const juce::StringArray& options = {})
{
    const auto mp3 = temp.file ("part.mp3");
    juce::MemoryBlock bytes;
    if (runEncoder (program, options, writeToneWav (temp.file ("part.wav"), tone, (int) (seconds * tone.rate)), mp3))
        mp3.loadFileAsData (bytes);
    return bytes;
}

juce::MemoryBlock lameEncoded (TempFolder& temp, const Tone& tone, double seconds, const juce::StringArray& options = {})
{
    return encoded ("lame", temp, tone, seconds, options);
}
} // namespace

TEST (Mp3Decode, FilesJoinedEndToEndDecodeWholeAtTheFirstPartsRateAndChannels)
{
    // Two files joined as `cat` joins them: the second part at another rate and channel count, or
    // in another layer (lame writes layer III, twolame layer II).
    TempFolder temp;
    // A stereo part that follows a mono one is mixed down: its channels carry one tone.
    const Tone stereo44 { 2, 44100.0, { 440.0, 660.0 } }, mono22 { 1, 22050.0, { 330.0, 0.0 } },
        stereo44OneTone { 2, 44100.0, { 550.0, 550.0 } }, stereo32 { 2, 32000.0, { 500.0, 770.0 } };
    struct Case
    {
        Tone first, second;
        double firstSeconds, secondSeconds;
        const char* secondEncoder;
    };
    const Case cases[] = { { stereo44, mono22, 2.0, 10.0, "lame" },
                           { mono22, stereo44OneTone, 2.0, 3.0, "lame" },
                           { stereo44, stereo44, 2.0, 3.0, "twolame" },
                           { stereo44, stereo32, 2.0, 3.0, "twolame" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first.rate) + " Hz, then " + juce::String (c.second.rate) + " Hz from " + c.secondEncoder);
        auto joined = lameEncoded (temp, c.first, c.firstSeconds);
        const auto second = encoded (c.secondEncoder, temp, c.second, c.secondSeconds);
        if (joined.isEmpty() || second.isEmpty())
            GTEST_SKIP() << "lame or twolame is not installed";
        joined.append (second.getData(), second.getSize());
        const auto file = temp.file ("joined.mp3");
        ASSERT_TRUE (file.replaceWithData (joined.getData(), joined.getSize()));

        // The reader knows the length from the frames it counted, before decoding any.
        std::unique_ptr<juce::AudioFormatReader> reader (Mp3AudioFormat().createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        const auto counted = reader->lengthInSamples;

        DecodedSampleAudio audio;
        juce::String error;
        ASSERT_TRUE (decodeSoundFile (file, audio, error)) << error;
        EXPECT_EQ (audio.sampleRate, c.first.rate);
        EXPECT_EQ (audio.channels, c.first.channels);

        // Both parts whole (each with its encoder's delay and padding at most), the second at the first's rate.
        const auto seconds = (double) audio.getNumFrames() / audio.sampleRate;
        EXPECT_GE (seconds, c.firstSeconds + c.secondSeconds);
        EXPECT_LE (seconds, c.firstSeconds + c.secondSeconds + 0.15);
        EXPECT_NEAR ((double) counted, (double) audio.getNumFrames(), 2 * 1152.0);

        // Each part keeps its pitch and level in every channel.
        for (int ch = 0; ch < audio.channels; ++ch)
        {
            SCOPED_TRACE ("channel " + juce::String (ch));
            const auto rate = audio.sampleRate;
            const auto inFirst = measure (audio.frames, audio.channels, ch, rate, (std::size_t) (0.5 * rate), (std::size_t) rate);
            const auto inSecond = measure (audio.frames, audio.channels, ch, rate, (std::size_t) ((c.firstSeconds + 0.5) * rate),
                                           (std::size_t) rate);
            EXPECT_NEAR (inFirst.hz, c.first.hz[std::min (ch, c.first.channels - 1)], 2.0);
            EXPECT_NEAR (inSecond.hz, c.second.hz[std::min (ch, c.second.channels - 1)], 2.0);
            EXPECT_GT (inSecond.rms, 0.25);
        }
    }
}

TEST (Mp3Decode, AFreeFormatStreamDecodes)
{
    // lame writes a free-format stream (no bit rate in its frame headers) when asked for one.
    TempFolder temp;
    const Tone tone { 2, 44100.0, { 440.0, 660.0 } };
    const auto bytes = lameEncoded (temp, tone, 2.0, { "--freeformat", "-b", "450" });
    if (bytes.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    const auto* header = static_cast<const std::uint8_t*> (bytes.getData());
    ASSERT_EQ (header[2] >> 4, 0) << "not a free-format frame";
    const auto file = temp.file ("free.mp3");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    DecodedSampleAudio audio;
    juce::String error;
    ASSERT_TRUE (decodeSoundFile (file, audio, error)) << error;
    EXPECT_EQ (audio.channels, 2);
    EXPECT_EQ (audio.sampleRate, 44100.0);
    EXPECT_EQ (audio.getNumFrames(), (std::size_t) 88200);
    const auto m = measure (audio.frames, 2, 1, 44100.0, 22050, 44100);
    EXPECT_NEAR (m.hz, 660.0, 1.5);
}

TEST (Mp3Decode, AStreamCountedPastTheCapIsRefusedBeforeItIsDecoded)
{
    TempFolder temp;
    const auto bytes = lameEncoded (temp, { 2, 44100.0, { 440.0, 660.0 } }, 2.0);
    if (bytes.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    const auto file = temp.file ("long.mp3");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    // A load asked to stop at its first check inside the decoding: a refusal by the count comes first.
    formats::LoadWatch watch;
    watch.cancel();
    const formats::LoadWatch::Scope scope (watch);
    const std::uint64_t cap = 2 * 88200 - 2;
    DecodedSampleAudio audio;
    juce::String error;
    auto why = SampleDecodeFailure::none;
    EXPECT_FALSE (decodeSoundFile (file, audio, error, cap, &why));
    EXPECT_EQ (why, SampleDecodeFailure::tooLong);
    EXPECT_EQ (error, "The audio is longer than a sample may be (about 2 seconds of stereo at 44.1 kHz at most).");
    EXPECT_TRUE (audio.frames.empty());
}
} // namespace mp3_decode_test
