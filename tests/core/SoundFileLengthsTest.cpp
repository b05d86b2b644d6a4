// What a sound file costs before any of its sound is decoded: a header of tens of thousands of
// cue points, markers or chunks is read in one pass and keeps only the first few, and is said to
// be long, so that it is read beside the window; a sound longer than a sample may be is refused
// from what its header or its stream's last frame or page says, in words of time, and a stream
// that does not say stops decoding as soon as it passes the cap. Counts, never clocks.
#include "formats/SampleDecode.h"
#include "formats/WatchedInput.h"

#include "LongSoundFiles.h"
#include "TempFolder.h"
#include "Watchdog.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

namespace sound_file_lengths_test
{
using namespace formats;

/** The keys of the metadata that belong to a numbered entry at or past `number`. */
int keysNumberedFrom (const juce::StringPairArray& metadata, int number)
{
    int count = 0;
    for (const auto& key : metadata.getAllKeys())
    {
        const auto digits = key.retainCharacters ("0123456789");
        if (digits.isNotEmpty() && digits.getIntValue() >= number)
            ++count;
    }
    return count;
}

TEST (SoundFileLengths, TensOfThousandsOfCuePointsAndMarkersAreReadInOnePassKeepingTheFirstFew)
{
    // Read as they were, the points took minutes: every value the reader found was copied with a
    // look-up through all those copied before.
    const testing_support::Watchdog watchdog (std::chrono::seconds (60), "reading the markers");
    testing_support::TempFolder temp;
    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = { { "cues.wav", longsound::wavWithCuePoints (10000) }, { "markers.aiff", longsound::aiffWithMarkers (5000) } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        DecodedSampleAudio audio;
        juce::String error;
        ASSERT_TRUE (decodeSoundFile (file, audio, error)) << error;
        EXPECT_EQ (audio.getNumFrames(), 44100u);

        // The first points with their labels are kept, none past the bound.
        EXPECT_TRUE (audio.metadata.containsKey ("Cue0Offset"));
        EXPECT_EQ (audio.metadata["CueLabel0Text"], "Marker 1");
        EXPECT_TRUE (audio.metadata.containsKey ("Cue" + juce::String (keptMetadataEntries - 1) + "Offset"));
        EXPECT_EQ (keysNumberedFrom (audio.metadata, keptMetadataEntries), 0);
        EXPECT_LT (audio.metadata.size(), 12 * keptMetadataEntries);
    }
}

TEST (SoundFileLengths, AHeaderOfManyChunksOrMuchMetadataIsMeasuredAsLongAndAPlainOneByItsLength)
{
    testing_support::TempFolder temp;
    using Kind = SoundFileExtent::Kind;
    struct Case { const char* name; juce::MemoryBlock bytes; Kind kind; std::uint64_t values; };
    const Case cases[] = {
        { "cues.wav", longsound::wavWithCuePoints (10000), Kind::longHeader, 0 },
        { "markers.aiff", longsound::aiffWithMarkers (5000), Kind::longHeader, 0 },
        { "chunks.wav", longsound::wavWithEmptyChunks (2000000), Kind::longHeader, 0 },
        // What an editor writes of a take with its markers is read at once.
        { "a few cues.wav", longsound::wavWithCuePoints (40), Kind::plain, 44100 },
        { "a few markers.aiff", longsound::aiffWithMarkers (40), Kind::plain, 44100 },
        { "a few chunks.wav", longsound::wavWithEmptyChunks (10), Kind::plain, 44100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto extent = measureSoundFile (file);
        EXPECT_EQ (extent.kind, c.kind);
        EXPECT_EQ (extent.values, c.values);
    }
}

TEST (SoundFileLengths, ASoundLongerThanASampleMayBeIsRefusedBeforeItsDecodeInWordsOfTime)
{
    // An hour of stereo at 44.1 kHz: 317,520,000 values, more than the 2^28 a sample may hold.
    const auto hour = longsound::silentOgg (3600.0);
    ASSERT_GT (hour.getSize(), 0u);

    struct Case { const char* name; juce::MemoryBlock bytes; std::uint64_t cap; const char* words; };
    const Case cases[] = {
        { "an hour of Ogg", hour, maxDecodedSampleFloats, "about 50 minutes of stereo at 44.1 kHz at most" },
        { "an hour of Ogg against a smaller cap", hour, 2u * 44100u * 90u, "about 90 seconds of stereo at 44.1 kHz at most" },
        { "a FLAC file", {}, 2u * 44100u * 5u, "about 5 seconds of stereo at 44.1 kHz at most" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = c.bytes;
        if (bytes.isEmpty())
        {
            // Ten seconds of noise, so that its frames fill the file.
            juce::AudioBuffer<float> noise (2, 441000);
            juce::Random random (3);
            for (int ch = 0; ch < 2; ++ch)
                for (int f = 0; f < noise.getNumSamples(); ++f)
                    noise.setSample (ch, f, random.nextFloat() - 0.5f);
            juce::FlacAudioFormat flac;
            std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
        }

        longsound::CountingInput input (bytes);
        DecodedSampleAudio audio;
        juce::String error;
        auto why = SampleDecodeFailure::none;
        EXPECT_FALSE (decodeSoundFile (input, false, audio, error, c.cap, &why));
        EXPECT_EQ (why, SampleDecodeFailure::tooLong);
        EXPECT_EQ (error, "The audio is longer than a sample may be (" + juce::String (c.words) + ").");
        EXPECT_TRUE (audio.frames.empty());
        // Its headers and last page or frame were read, not its sound.
        EXPECT_LT (input.bytesRead, 300000) << "of " << bytes.getSize();
        EXPECT_LT (input.bytesRead, (std::int64_t) bytes.getSize() / 2);
    }

    // An hour of stereo WAV at 48 kHz, its sound data a hole in the file: the header says it all.
    testing_support::TempFolder temp;
    const auto wavFile = temp.file ("hour.wav");
    {
        juce::MemoryOutputStream header;
        header.write ("RIFF", 4);
        const std::uint64_t dataBytes = 3600u * 48000u * 4u;
        longsound::putLE (header, 36 + dataBytes, 4);
        header.write ("WAVEfmt ", 8);
        for (const auto& [value, bytes] : { std::pair<std::uint64_t, int> { 16, 4 }, { 1, 2 }, { 2, 2 }, { 48000, 4 }, { 192000, 4 }, { 4, 2 }, { 16, 2 } })
            longsound::putLE (header, value, bytes);
        header.write ("data", 4);
        longsound::putLE (header, dataBytes, 4);
        ASSERT_TRUE (wavFile.replaceWithData (header.getData(), header.getDataSize()));
        std::filesystem::resize_file (wavFile.getFullPathName().toStdString(), 44 + dataBytes);
    }
    DecodedSampleAudio audio;
    juce::String error;
    auto why = SampleDecodeFailure::none;
    EXPECT_FALSE (decodeSoundFile (wavFile, audio, error, maxDecodedSampleFloats, &why));
    EXPECT_EQ (why, SampleDecodeFailure::tooLong);
    EXPECT_EQ (error, "The audio is longer than a sample may be (about 46 minutes of stereo at 48 kHz at most).");
}

TEST (SoundFileLengths, AStreamThatDoesNotSayItsLengthStopsDecodingOnceItPassesTheCap)
{
    // Recorded as it was sent and cut off: no page ends the stream, so only decoding tells.
    const auto cutOff = longsound::oggOf (300.0, true, 44100.0, false);
    ASSERT_GT (cutOff.getSize(), 0u);
    const std::uint64_t cap = 2u * 44100u * 30u;

    longsound::CountingInput input (cutOff);
    DecodedSampleAudio audio;
    juce::String error;
    auto why = SampleDecodeFailure::none;
    EXPECT_FALSE (decodeSoundFile (input, false, audio, error, cap, &why));
    EXPECT_EQ (why, SampleDecodeFailure::tooLong);
    EXPECT_EQ (error, "The audio is longer than a sample may be (about 30 seconds of stereo at 44.1 kHz at most).");
    // Thirty seconds of the five minutes were decoded, and a little more.
    EXPECT_LT (input.bytesRead, (std::int64_t) cutOff.getSize() / 4) << "of " << cutOff.getSize();

    // A stream ended as the encoder ends it decodes whole within a larger cap.
    const auto whole = longsound::silentOgg (60.0);
    juce::MemoryInputStream wholeInput (whole, false);
    ASSERT_TRUE (decodeSoundFile (wholeInput, false, audio, error, 2u * 44100u * 80u)) << error;
    EXPECT_GE (audio.getNumFrames(), 59u * 44100u);
    EXPECT_LE (audio.getNumFrames(), 70u * 44100u);
}

TEST (SoundFileLengths, ACancelWhileTheReaderStepsThroughCueLabelsEndsTheRead)
{
    // The framework's reader steps through a list of labels until it reaches the list's end; a
    // cancelled load's input read nothing and moved nowhere, so it never got there.
    const testing_support::Watchdog watchdog (std::chrono::seconds (30), "the cancelled read");
    const auto bytes = longsound::wavWithCuePoints (10000);
    std::int64_t list = 0;
    for (auto* b = static_cast<const char*> (bytes.getData()); std::memcmp (b + list, "LIST", 4) != 0; ++list) {}

    /** Cancels the load once a read reaches into the labels. */
    struct CancelInLabels : juce::MemoryInputStream
    {
        CancelInLabels (const juce::MemoryBlock& b, formats::LoadWatch& w, std::int64_t at) : juce::MemoryInputStream (b, false), watch (w), from (at) {}
        int read (void* destination, int howMany) override
        {
            if (getPosition() >= from)
                watch.cancel();
            return juce::MemoryInputStream::read (destination, howMany);
        }
        formats::LoadWatch& watch;
        std::int64_t from;
    };

    formats::LoadWatch watch;
    const formats::LoadWatch::Scope scope (watch);
    formats::WatchedInput input (std::make_unique<CancelInLabels> (bytes, watch, list + 12 + 24 * 100), watch);
    DecodedSampleAudio audio;
    juce::String error;
    EXPECT_FALSE (decodeSoundFile (input, false, audio, error));
    EXPECT_TRUE (watch.wasCancelled());
    EXPECT_TRUE (audio.frames.empty());
}
} // namespace sound_file_lengths_test
