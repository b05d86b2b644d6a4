// The one decoder of sample audio: formats, bit depths, damaged headers, caps and non-finite values.
#include "formats/SampleDecode.h"

#include "CraftedFiles.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace sample_decode_test
{
using namespace formats;

namespace
{
// Runs the decoder over bytes held in memory. maxFloats counts interleaved values, not frames:
// 1000 stereo frames need a cap of 2000.
bool decode (const juce::MemoryBlock& bytes, DecodedSampleAudio& audio, juce::String& error,
             std::uint64_t maxFloats = maxDecodedSampleFloats)
{
    // Passing false makes the stream read the block in place instead of copying it, which works
    // because the stream is gone before the caller's block is.
    juce::MemoryInputStream input (bytes, false);
    return decodeSampleAudio (input, audio, error, maxFloats);
}

/** Bytes of a file written by one of the framework's writers from the given channels. */
juce::MemoryBlock writeWith (juce::AudioFormat& format, const juce::AudioBuffer<float>& buffer, int bits, double rate = 44100.0)
{
    juce::MemoryBlock bytes;
    // The writer takes over the memory stream and deletes it together with itself.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate,
                                                                             (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // Destroying the writer completes the file's header and deletes the stream, which then trims
    // the block to what was really written. The block must not be read before this point.
    writer.reset();
    return bytes;
}

// Each channel runs at its own multiple of the first one's pitch, so a swapped or wrongly picked
// channel shows up in a comparison. The peak of 0.5 keeps every value clear of clipping.
juce::AudioBuffer<float> sine (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (c, f, 0.5f * std::sin (0.01f * (float) (f * (c + 1))));
    return buffer;
}

/** What the framework's own reader makes of the bytes, interleaved. */
std::vector<float> readWithFramework (juce::AudioFormat& format, const juce::MemoryBlock& bytes, int& channels)
{
    // The reader owns the stream once it opens; the true makes the framework delete the stream
    // when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    if (reader == nullptr)
        return {};
    // Capped at two because the decoder under test keeps at most the first two channels. When no
    // reader could be made, channels is left as the caller set it.
    channels = (int) std::min (2u, reader->numChannels);
    juce::AudioBuffer<float> buffer (channels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    std::vector<float> out;
    // Frames outside and channels inside give the decoder's own layout: the value of frame f and
    // channel c lands at f * channels + c.
    for (int f = 0; f < buffer.getNumSamples(); ++f)
        for (int c = 0; c < channels; ++c)
            out.push_back (buffer.getSample (c, f));
    return out;
}
} // namespace

TEST (SampleDecode, WavOfEveryWritableDepthDecodesToTheFrameworksValues)
{
    // The framework's writer stores 32 bits as floating point and the smaller depths as integers,
    // so both kinds of conversion are covered.
    for (int bits : { 8, 16, 24, 32 })
    {
        juce::WavAudioFormat wav;
        const auto bytes = writeWith (wav, sine (2, 3000), bits, 32000.0);
        int channels = 0;
        const auto expected = readWithFramework (wav, bytes, channels);

        DecodedSampleAudio audio;
        juce::String error;
        ASSERT_TRUE (decode (bytes, audio, error)) << bits << ": " << error;
        EXPECT_EQ (audio.channels, 2);
        EXPECT_EQ (audio.sampleRate, 32000.0);
        // Counts frames, not values: the 3000 stereo frames are 6000 floats in audio.frames.
        EXPECT_EQ (audio.getNumFrames(), 3000u);
        // Compared exactly, so the decoder has to scale integers to floats just as the framework's
        // reader does, with no rounding difference allowed.
        EXPECT_EQ (audio.frames, expected) << bits;
    }
}

TEST (SampleDecode, AiffFlacAndOggDecode)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const auto buffer = sine (1, 20000);

    for (auto* format : std::initializer_list<juce::AudioFormat*> { &aiff, &flac, &ogg })
    {
        const auto bytes = writeWith (*format, buffer, format == &ogg ? 16 : 24, 48000.0);
        DecodedSampleAudio audio;
        juce::String error;
        ASSERT_TRUE (decode (bytes, audio, error)) << format->getFormatName() << ": " << error;
        EXPECT_EQ (audio.channels, 1);
        EXPECT_EQ (audio.sampleRate, 48000.0);

        if (format == &ogg)
        {
            // The same decoder as the framework's reader: the same values, but for rounding.
            int channels = 0;
            const auto expected = readWithFramework (*format, bytes, channels);
            // Equal sizes have to be certain before the loop below, which indexes both vectors by
            // the length of one.
            ASSERT_EQ (audio.frames.size(), expected.size());
            // A sparse check: a step of 97 over 20000 values compares 207 of them, spread over the
            // whole length.
            for (size_t i = 0; i < expected.size(); i += 97)
                EXPECT_NEAR (audio.frames[i], expected[i], 1.0e-6f) << i;
        }
        else
        {
            int channels = 0;
            // AIFF and FLAC are lossless, so here the values have to match exactly, unlike those
            // of Ogg above.
            EXPECT_EQ (audio.frames, readWithFramework (*format, bytes, channels)) << format->getFormatName();
        }
    }
}

TEST (SampleDecode, MoreThanTwoChannelsGiveTheFirstTwo)
{
    juce::WavAudioFormat wav;
    const auto buffer = sine (4, 100);
    DecodedSampleAudio audio;
    juce::String error;
    // Written as 32-bit floating point, the samples survive the file unchanged, which is why the
    // checks below can compare with the source buffer by EXPECT_EQ.
    ASSERT_TRUE (decode (writeWith (wav, buffer, 32), audio, error)) << error;
    ASSERT_EQ (audio.channels, 2);
    ASSERT_EQ (audio.getNumFrames(), 100u);
    // The stride is 2, the number of channels kept, not the 4 in the file: frame 50 sits at 100
    // for the first channel and at 101 for the second.
    EXPECT_EQ (audio.frames[2 * 50], buffer.getSample (0, 50));
    EXPECT_EQ (audio.frames[2 * 50 + 1], buffer.getSample (1, 50));
}

TEST (SampleDecode, DepthsTheFrameworkCannotConvertAreRefused)
{
    // (64-bit floating point is turned down by the framework's reader itself.)
    struct Case { int format; int bits; const char* says; };
    // In a WAV header format 1 is integer PCM and format 3 is IEEE floating point. The same depth
    // can therefore be fine in one and refused in the other, as 16 bits is here for format 3.
    for (const auto& c : { Case { 1, 4, "4-bit" }, Case { 1, 12, "12-bit" }, Case { 3, 64, "could not be decoded" },
                           Case { 3, 16, "16-bit floating-point" } })
    {
        const auto bytes = crafted::rawWav (c.format, 2, 44100, c.bits, juce::MemoryBlock (64, true));
        DecodedSampleAudio audio;
        juce::String error;
        EXPECT_FALSE (decode (bytes, audio, error)) << c.bits;
        // The message has to name the depth it turned down, so that each case fails for its own
        // reason and not for some other damage to the header.
        EXPECT_TRUE (error.contains (c.says)) << error;
        EXPECT_TRUE (audio.frames.empty());
    }
}

TEST (SampleDecode, NonFiniteFloatValuesBecomeZero)
{
    // Only NaN and the two infinities are replaced. The 1.5 at the end is finite though beyond
    // full scale, and has to come through without being clamped.
    const float values[] = { 0.25f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), -0.5f, 1.5f };
    juce::MemoryBlock data (values, sizeof (values));

    DecodedSampleAudio audio;
    juce::String error;
    // The header is crafted around the raw floats, so the odd values reach the decoder without
    // passing through a writer's conversion.
    ASSERT_TRUE (decode (crafted::rawWav (3, 1, 44100, 32, data), audio, error)) << error;
    EXPECT_EQ (audio.frames, (std::vector<float> { 0.25f, 0.0f, 0.0f, 0.0f, -0.5f, 1.5f }));
}

TEST (SampleDecode, FrameCountsBeyondTheDataAreRefusedBeforeAllocating)
{
    // A 32-bit data length far beyond the bytes, and a 64-bit one in an RF64 header.
    for (const auto& bytes : { crafted::rawWav (1, 2, 44100, 16, juce::MemoryBlock (16, true), 0x7ffffff0u),
                               crafted::rf64Wav (std::uint64_t (1) << 40) })
    {
        // In the first case 16 bytes hold 4 stereo 16-bit frames, while the header's 0x7ffffff0
        // bytes would be 536870908 frames.
        DecodedSampleAudio audio;
        juce::String error;
        EXPECT_FALSE (decode (bytes, audio, error));
        // The whole text is compared to show which check refused the file: the one of the claim
        // against the data, not the one of the cap, which has a message of its own.
        EXPECT_EQ (error, "The audio claims more frames than its data holds.");
    }
}

TEST (SampleDecode, AudioBeyondTheCapIsRefused)
{
    juce::WavAudioFormat flacFree;
    juce::FlacAudioFormat flac;
    // One plain and one compressed format, so the cap has to hold both where the header gives the
    // length and where the audio has to be decoded.
    for (auto* format : std::initializer_list<juce::AudioFormat*> { &flacFree, &flac })
    {
        const auto bytes = writeWith (*format, sine (2, 1000), 16);
        DecodedSampleAudio audio;
        juce::String error;
        // The file holds 2 * 1000 = 2000 values, one more than this cap allows.
        EXPECT_FALSE (decode (bytes, audio, error, 1999)) << format->getFormatName();
        EXPECT_TRUE (error.startsWith ("The audio is longer than a sample may be")) << error;
        EXPECT_TRUE (audio.frames.empty());
        // The cap is inclusive: exactly 2000 values pass. The same audio and error objects go in
        // again, so a refusal must leave them fit for another decode.
        EXPECT_TRUE (decode (bytes, audio, error, 2000)) << error;
    }
}

TEST (SampleDecode, FlacAndOggHoldOnlyWhatReallyDecodes)
{
    // A FLAC stream whose header claims 2^35 frames and which holds no audio frame at all.
    DecodedSampleAudio audio;
    juce::String error;
    // The count in a FLAC header is not held against the data as a WAV's is. The decode succeeds
    // and the result is simply as long as what was decoded, here nothing.
    EXPECT_TRUE (decode (crafted::flacHeaderOnly (std::uint64_t (1) << 35), audio, error)) << error;
    EXPECT_TRUE (audio.frames.empty());

    // A real FLAC file cut in half keeps the frames before the cut.
    juce::FlacAudioFormat flac;
    auto whole = writeWith (flac, sine (1, 50000), 16);
    juce::MemoryBlock half (whole.getData(), whole.getSize() / 2);
    ASSERT_TRUE (decode (half, audio, error)) << error;
    // Half the bytes should give something near 25000 frames. The bounds are wide because
    // compressed frames differ in size, so a cut at half the bytes is not a cut at half the time.
    EXPECT_GT (audio.getNumFrames(), 10000u);
    EXPECT_LT (audio.getNumFrames(), 50000u);

    // Noise, so that the audio and not the codebooks fill the file.
    juce::AudioBuffer<float> noise (2, 200000);
    // A fixed seed gives the same noise on each run, and with it the same place for the cut.
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < 200000; ++f)
            noise.setSample (c, f, random.nextFloat() - 0.5f);

    juce::OggVorbisAudioFormat ogg;
    auto oggBytes = writeWith (ogg, noise, 16);
    juce::MemoryBlock oggHalf (oggBytes.getData(), oggBytes.getSize() / 2);
    ASSERT_TRUE (decode (oggHalf, audio, error)) << error;
    // Around 100000 of the 200000 frames are expected, with room on both sides for the variable
    // bit rate and the headers at the start.
    EXPECT_GT (audio.getNumFrames(), 50000u);
    EXPECT_LT (audio.getNumFrames(), 150000u);
}

TEST (SampleDecode, DataInNoKnownFormatIsRefusedWithAMessage)
{
    const char* cases[] = { "", "RIF", "hello, world", "RIFF\x10\0\0\0WAVEjunk", "fLaC\0\0\0\0", "OggS garbage" };
    for (const auto* text : cases)
    {
        // Made anew for each case, so that a message left by one refusal cannot pass for the
        // message of the next.
        DecodedSampleAudio audio;
        juce::String error;
        juce::MemoryBlock bytes (text, std::strlen (text));
        EXPECT_FALSE (decode (bytes, audio, error)) << text;
        EXPECT_TRUE (error.isNotEmpty()) << text;
    }
}

TEST (SampleDecode, AnEmptyWavSucceedsWithoutFrames)
{
    DecodedSampleAudio audio;
    juce::String error;
    // A complete header with no frames behind it counts as a success, unlike an input of no bytes,
    // which is refused above. Callers therefore have to check for empty frames themselves.
    ASSERT_TRUE (decode (testaudio::makeWav (2, 0), audio, error)) << error;
    EXPECT_TRUE (audio.frames.empty());
}

TEST (SampleDecode, FilesDecodeAndMissingFilesSaySo)
{
    const auto file = juce::File::createTempFile (".wav");
    // The data and the size come from two separate calls with the same arguments, so makeWav has
    // to give the same length each time. Both temporary blocks live until replaceWithData returns.
    file.replaceWithData (testaudio::makeWav (1, 300).getData(), testaudio::makeWav (1, 300).getSize());

    DecodedSampleAudio audio;
    juce::String error;
    EXPECT_TRUE (decodeSampleFile (file, audio, error)) << error;
    EXPECT_EQ (audio.getNumFrames(), 300u);
    // Deleted before the second decode, so that the path is known to lead nowhere when the message
    // is checked.
    file.deleteFile();

    EXPECT_FALSE (decodeSampleFile (file, audio, error));
    EXPECT_EQ (error, "File does not exist: " + file.getFullPathName());
}

TEST (SampleDecode, MoveIntoSetsFramesChannelsAndRateOnly)
{
    DecodedSampleAudio audio;
    audio.frames = { 0.1f, 0.2f, 0.3f, 0.4f };
    audio.channels = 2;
    audio.sampleRate = 22050.0;

    core::Sample sample;
    // The name and root note are set beforehand because moveInto must leave them alone; the
    // decoded audio has no say over them.
    sample.name = "kept";
    sample.rootNote = 50;
    audio.moveInto (sample);
    // The size counts values: four floats in two channels are two frames.
    EXPECT_EQ (sample.frames.size(), 4u);
    EXPECT_EQ (sample.channels, 2);
    EXPECT_EQ (sample.sampleRate, 22050.0);
    EXPECT_EQ (sample.name, "kept");
    EXPECT_EQ (sample.rootNote, 50);
}

TEST (SampleDecode, AMetadataChunkClaimingMoreThanTheFileEndsTheFileThere)
{
    // The audio, then a "smpl" chunk claiming 4 GB of which a few bytes are there: the
    // framework's reader would allocate the claim before reading it.
    auto bytes = crafted::rawWav (1, 1, 44100, 16, juce::MemoryBlock (200, true));
    // The tail is an id, a size and 40 bytes, appended without touching the RIFF header written
    // before it. The claimed 4294967280 bytes are thus far more than what follows.
    juce::MemoryOutputStream tail;
    tail.write ("smpl", 4);
    crafted::putLE (tail, 0xfffffff0u, 4);
    tail.writeRepeatedByte (1, 40);
    bytes.append (tail.getData(), tail.getDataSize());

    DecodedSampleAudio audio;
    juce::String error;
    ASSERT_TRUE (decode (bytes, audio, error)) << error;
    // The 200 bytes of 16-bit mono give 100 frames: a broken chunk behind the audio must not cost
    // any of it.
    EXPECT_EQ (audio.getNumFrames(), 100u);
    // The 40 bytes that are there would make a nonsense root note if the cut-off chunk were read
    // as far as it goes, so no note at all may appear.
    EXPECT_FALSE (audio.metadata.containsKey ("MidiUnityNote"));
}

TEST (SampleDecode, AWavWhoseRecorderLeftItsSizesUnsetIsReadToTheEndOfTheFile)
{
    juce::WavAudioFormat wav;
    const auto buffer = sine (2, 1000);
    const auto whole = writeWith (wav, buffer, 16);
    int channels = 0;
    // The yardstick is read from the intact file, before any size is overwritten.
    const auto expected = readWithFramework (wav, whole, channels);
    ASSERT_EQ (expected.size(), 2000u);

    // Where the framework's writer put the data chunk's size.
    const auto* bytes = static_cast<const char*> (whole.getData());
    size_t dataSizeAt = 0;
    // Starts past the 12 bytes of "RIFF", size and "WAVE", and stops while an id and its size
    // still fit. The place is searched for because other chunks may come first; with only a
    // 16-byte format chunk ahead, the id would be at 36 and its size at 40.
    for (size_t i = 12; i + 8 <= whole.getSize(); ++i)
        if (std::memcmp (bytes + i, "data", 4) == 0)
        {
            dataSizeAt = i + 4;
            break;
        }
    // Zero stands for not found; a real hit is at 16 or later.
    ASSERT_GT (dataSizeAt, 0u);

    // A value of 1 means that the field is left as the writer set it; 0 and 0xffffffff are written
    // into the file.
    struct Case { const char* what; std::uint32_t riff; std::uint32_t data; };
    const Case cases[] = {
        { "RIFF size 0", 0, 1 }, { "RIFF size -1", 0xffffffffu, 1 },
        { "data size 0", 1, 0 }, { "data size -1", 1, 0xffffffffu },
        { "both 0", 0, 0 }, { "both -1", 0xffffffffu, 0xffffffffu },
    };
    for (const auto& c : cases)
    {
        // Each case patches its own copy, so the damage of one does not carry over into the next.
        auto streamed = whole;
        auto* out = static_cast<char*> (streamed.getData());
        const auto put = [] (char* at, std::uint32_t value)
        {
            // RIFF sizes are little-endian on any machine, and memcpy is used because the place in
            // the file need not be aligned for a 32-bit write.
            const auto little = juce::ByteOrder::swapIfBigEndian (value);
            std::memcpy (at, &little, 4);
        };
        if (c.riff != 1)
            put (out + 4, c.riff);
        if (c.data != 1)
            put (out + dataSizeAt, c.data);

        DecodedSampleAudio audio;
        juce::String error;
        ASSERT_TRUE (decode (streamed, audio, error)) << c.what << ": " << error;
        EXPECT_EQ (audio.channels, 2) << c.what;
        // The audio must run right to the end of the file and no further: bytes wrongly taken in
        // or left out would change the length of the vector.
        EXPECT_EQ (audio.frames, expected) << c.what;
    }
}

TEST (SampleDecode, AFormatChunkWhoseRateTheFrameworksReaderWouldDivideByIsRefused)
{
    // Two format chunks, the second with a depth over 64 bits, a rate of 2^32 - 1 Hz and 2^31 bytes a
    // second: the framework's reader would divide -2^31 by -1, which traps.
    const std::uint8_t bytes[] = {
        0x52, 0x49, 0x46, 0x46, 0x44, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
        0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x52, 0x49, 0x46, 0x46, 0x44, 0x00, 0x00, 0x00, 0x57,
        0x3b, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x80, 0x3e, 0x00, 0x00, 0x60, 0x70, 0x00, 0x01, 0xa8,
        0x3a, 0x00, 0x00, 0xbf, 0x00, 0x00, 0x00, 0x3e,
    };
    juce::MemoryInputStream input (bytes, sizeof (bytes), false);
    DecodedSampleAudio audio;
    juce::String error;
    // The main point is that the call returns at all instead of trapping. After that only a
    // refusal with some message is asked for, not its wording.
    EXPECT_FALSE (decodeSampleAudio (input, audio, error, std::uint64_t (1) << 24));
    EXPECT_FALSE (error.isEmpty());
}

TEST (SampleDecode, TheHeaderTellsWhatAPlainFileDecodesToAndCompressedAudioSaysNothing)
{
    // createTempFile only picks an unused name, so a folder can be created under it.
    const auto folder = juce::File::createTempFile ("extent");
    folder.createDirectory();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    // The seed is fixed because some cases rest on the noise not passing for real audio, which has
    // to hold on each run alike.
    juce::Random random (3);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // A streamed WAV whose recorder left its data size unset is as long as its file.
    auto streamed = writeWith (wav, sine (2, 1000), 16);
    for (size_t i = 12; i + 8 <= streamed.getSize(); ++i)
        if (std::memcmp (static_cast<const char*> (streamed.getData()) + i, "data", 4) == 0)
        {
            // Four bytes of 0xff are the size -1, the same in either byte order.
            std::memset (static_cast<char*> (streamed.getData()) + i + 4, 0xff, 4);
            break;
        }
    // The length of 3 leaves out the string's terminating zero. The block starts as an MP3 with a
    // tag does, and the case below names it .flac to show that the mark counts for more than the
    // name.
    juce::MemoryBlock id3Tagged ("ID3", 3);
    id3Tagged.append (noise.getData(), noise.getSize());

    using Kind = SoundFileExtent::Kind;
    // The values are floats after the cut to two channels. They stay 0 for compressed and
    // unreadable files, where the kind alone is the answer.
    struct Case { const char* name; juce::MemoryBlock bytes; Kind kind; std::uint64_t values; };
    const Case cases[] = {
        { "mono.wav", testaudio::makeWav (1, 1000), Kind::plain, 1000 },
        { "stereo.wav", testaudio::makeWav (2, 1000), Kind::plain, 2000 },
        { "float.wav", writeWith (wav, sine (2, 700), 32), Kind::plain, 1400 },
        // More than two channels keep their first two.
        { "four.wav", writeWith (wav, sine (4, 500), 16), Kind::plain, 1000 },
        { "stereo.aiff", writeWith (aiff, sine (2, 600), 24), Kind::plain, 1200 },
        { "streamed.wav", streamed, Kind::plain, 2000 },
        // A claim its data cannot back is the claim: the decoder refuses it before reading.
        { "claims.wav", crafted::rawWav (1, 1, 44100, 16, juce::MemoryBlock (64, true), 0x7ffffff0u), Kind::plain, 0x3ffffff8u },
        { "empty.wav", testaudio::makeWav (2, 0), Kind::plain, 0 },
        { "short.flac", writeWith (flac, sine (2, 800), 16), Kind::compressed, 0 },
        { "short.ogg", writeWith (ogg, sine (2, 800), 16), Kind::compressed, 0 },
        // MP3 has no mark: a file named so is tried as MP3, which only decoding tells.
        { "noise.mp3", noise, Kind::compressed, 0 },
        { "tagged.flac", id3Tagged, Kind::compressed, 0 },
        { "noise.wav", noise, Kind::unreadable, 0 },
        // A WAV holding MPEG audio (format 0x55) has no plain audio: named .mp3, it is tried as MP3.
        { "wrapped.mp3", crafted::rawWav (0x55, 2, 44100, 0, noise), Kind::compressed, 0 },
        { "wrapped.wav", crafted::rawWav (0x55, 2, 44100, 0, noise), Kind::unreadable, 0 },
        { "nothing.ogg", juce::MemoryBlock(), Kind::unreadable, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The name matters as well as the bytes: the same noise is compressed audio as .mp3 and
        // unreadable as .wav.
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto extent = measureSoundFile (file);
        EXPECT_EQ (extent.kind, c.kind);
        EXPECT_EQ (extent.values, c.values);

        // What the header says of a plain file is what it decodes to; what it cannot read, the
        // decoder refuses too (or it would be decoded at once, however long).
        DecodedSampleAudio audio;
        juce::String error;
        const auto decoded = decodeSoundFile (file, audio, error);
        // Being plain does not promise a decode: claims.wav is measured as plain and then refused,
        // so lengths are compared only when there is audio. For compressed files either outcome is
        // accepted.
        if (c.kind == Kind::plain && decoded)
        {
            EXPECT_EQ (audio.frames.size(), c.values);
        }
        if (c.kind == Kind::unreadable)
        {
            EXPECT_FALSE (decoded);
        }
    }

    // What is no file to read is unreadable, without being opened.
    for (const auto& path : { folder, folder.getChildFile ("gone.wav") })
        EXPECT_EQ (measureSoundFile (path).kind, Kind::unreadable) << path.getFullPathName();
    folder.deleteRecursively();
}
} // namespace sample_decode_test
