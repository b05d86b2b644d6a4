// Saving what is shared in memory once, and writing audio as it is read: a sample's WAV made a block
// at a time is the framework writer's own, audio that samples share is written once into song and
// instrument files and read back shared, and a save the user stops leaves the file it would replace.
#include "SharedBodyFixtures.h"
#include "TempFolder.h"
#include "formats/InstrumentDocument.h"
#include "formats/InstrumentFile.h"
#include "formats/ItImport.h"
#include "formats/JsonFields.h"
#include "formats/LoadWatch.h"
#include "formats/SampleWavInput.h"
#include "formats/SongFile.h"
#include "formats/ZipEntries.h"
#include "platform/SameBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace shared_bodies_saved_test
{
namespace
{
using testing_support::TempFolder;

core::Sample toneSample (int channels, int frames, double rate = 44100.0)
{
    core::Sample sample;
    sample.name = "tone";
    sample.channels = channels;
    sample.sampleRate = rate;
    std::vector<float> values ((size_t) (channels * frames));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin ((float) i * 0.37f) * 0.9f + 1.0e-7f * (float) i;
    sample.frames = std::move (values);
    return sample;
}

/** The WAV the framework's writer makes of the sample, all at once: what the files held before.
    24-bit values are handed to it as the nearest steps of 2^-23, which its reader reads back as
    the values they were. */
juce::MemoryBlock frameworkWav (const core::Sample& sample, int bits)
{
    juce::MemoryBlock bytes;
    const int channels = std::min (sample.channels, 2);
    const auto frames = sample.frames.size() / (size_t) sample.channels;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                              sample.sampleRate, (unsigned int) channels, bits, {}, 0));
        juce::AudioBuffer<float> all (channels, (int) frames);
        for (int c = 0; c < channels; ++c)
            for (size_t f = 0; f < frames; ++f)
                all.setSample (c, (int) f, sample.frames[f * (size_t) sample.channels + (size_t) c]);
        if (bits == 32)
        {
            writer->writeFromAudioSampleBuffer (all, 0, (int) frames);
        }
        else
        {
            std::vector<std::vector<int>> steps ((size_t) channels, std::vector<int> (frames));
            std::vector<const int*> pointers;
            for (int c = 0; c < channels; ++c)
            {
                for (size_t f = 0; f < frames; ++f)
                    steps[(size_t) c][f] = (int) std::clamp (std::nearbyint (all.getSample (c, (int) f) * 8388608.0), -8388608.0, 8388607.0) * 256;
                pointers.push_back (steps[(size_t) c].data());
            }
            pointers.push_back (nullptr);
            writer->write (pointers.data(), (int) frames);
        }
    }
    return bytes;
}

juce::MemoryBlock readAll (juce::InputStream& in)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    char buffer[1000];
    for (int got; (got = in.read (buffer, (int) sizeof (buffer))) > 0;)
        out.write (buffer, (size_t) got);
    return bytes;
}

std::vector<juce::String> entryNames (const juce::MemoryBlock& archive)
{
    juce::ZipFile zip (new juce::MemoryInputStream (archive, false), true);
    std::vector<juce::String> names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.push_back (zip.getEntry (i)->filename);
    return names;
}

std::vector<juce::String> wavEntries (const std::vector<juce::String>& names)
{
    std::vector<juce::String> wavs;
    for (const auto& name : names)
        if (name.endsWith (".wav"))
            wavs.push_back (name);
    return wavs;
}

juce::var jsonEntry (const juce::MemoryBlock& archive, const juce::String& name)
{
    juce::ZipFile zip (new juce::MemoryInputStream (archive, false), true);
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName (name)));
    return in != nullptr ? juce::JSON::parse (in->readEntireStreamAsString()) : juce::var();
}

std::set<const float*> buffersOf (const core::Song& song)
{
    std::set<const float*> buffers;
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
            if (! sample.frames.empty())
                buffers.insert (sample.frames.data());
    return buffers;
}
} // namespace

TEST (SampleWavInput, MakesTheFrameworkWritersBytesABlockAtATime)
{
    // Mono and stereo, a third channel left out as the writers always left it, odd and even data
    // (24-bit mono of an odd length pads a byte), more frames than one block.
    struct Case { int channels, frames, bits; };
    const Case cases[] = { { 1, 1, 24 }, { 1, 333, 24 }, { 2, 70001, 24 }, { 3, 500, 24 },
                           { 1, 333, 32 }, { 2, 65536, 32 }, { 2, 131073, 24 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + juce::String (c.frames) + " frames, " + juce::String (c.bits) + " bits");
        const auto sample = toneSample (c.channels, c.frames, 32000.0);
        auto input = formats::SampleWavInput::of (sample, c.bits);
        ASSERT_NE (input, nullptr);
        const auto expected = frameworkWav (sample, c.bits);
        EXPECT_EQ (input->getTotalLength(), (juce::int64) expected.getSize());
        EXPECT_TRUE (platform::sameBytes (readAll (*input), expected));
        EXPECT_TRUE (input->isExhausted());

        juce::MemoryBlock encoded;
        ASSERT_TRUE (formats::encodeSampleWav (sample, encoded, c.bits));
        EXPECT_TRUE (platform::sameBytes (encoded, expected));
    }

    // No audio, no stream; the audio it reads is the sample's as it was when the stream was made.
    EXPECT_EQ (formats::SampleWavInput::of (core::Sample(), 24), nullptr);
    auto sample = toneSample (1, 100);
    const auto expected = frameworkWav (sample, 24);
    auto input = formats::SampleWavInput::of (sample, 24);
    sample.frames.edit()[0] = 0.0f;
    EXPECT_TRUE (platform::sameBytes (readAll (*input), expected));
}

TEST (SharedBodiesSaved, AudioSharedInMemoryIsWrittenOnceAndReadBackShared)
{
    // Instrument 1 holds one body twice and a body of its own; instrument 2 names the shared body
    // again; instrument 3 holds the same buffer at another rate, which a file cannot share.
    const auto body = toneSample (2, 3000);
    core::Song song;
    song.addTrack ("Track 1");
    song.sequence.push_back (song.addPattern (16));
    core::Instrument first, second, third;
    first.samples = { body, toneSample (1, 500), body };
    second.samples = { body };
    auto otherRate = body;
    otherRate.sampleRate = 22050.0;
    third.samples = { otherRate };
    song.instruments = { first, second, third };

    juce::MemoryBlock bytes;
    juce::String error;
    ASSERT_TRUE (formats::writeSongToMemory (song, bytes, error)) << error;
    EXPECT_EQ (wavEntries (entryNames (bytes)),
               (std::vector<juce::String> { "instruments/0001/0.wav", "instruments/0001/1.wav", "instruments/0003/0.wav" }));

    // Samples name the entry that holds their audio; a reader that does not know another
    // instrument's entry is told to refuse the file rather than open it silent.
    const auto sharing = jsonEntry (bytes, "instruments/0002.json")["samples"][0];
    EXPECT_EQ ((int) sharing["index"], 0);
    EXPECT_EQ ((int) sharing["audio_instrument"], 1);
    EXPECT_EQ ((int) jsonEntry (bytes, "instruments/0001.json")["samples"][2]["index"], 0);
    EXPECT_EQ ((int) jsonEntry (bytes, "manifest.json")["minimum_reader_version"], 5);

    const auto back = formats::readSongFromMemory (bytes.getData(), bytes.getSize(), error);
    ASSERT_NE (back, nullptr) << error;
    ASSERT_EQ (back->instruments.size(), 3u);
    const auto& samples = back->instruments[0].samples;
    EXPECT_EQ (samples[0].frames.data(), samples[2].frames.data());
    EXPECT_EQ (samples[0].frames.data(), back->instruments[1].samples[0].frames.data());
    EXPECT_NE (samples[0].frames.data(), back->instruments[2].samples[0].frames.data());
    EXPECT_EQ (buffersOf (*back).size(), 3u);
    EXPECT_EQ (back->instruments[2].samples[0].sampleRate, 22050.0);
    EXPECT_EQ (back->instruments[1].samples[0].channels, 2);
    EXPECT_EQ (samples[1].getNumFrames(), 500u);
    // The audio comes back as a 24-bit file keeps it.
    for (size_t i = 0; i < body.frames.size(); i += 997)
        EXPECT_NEAR (back->instruments[1].samples[0].frames[i], body.frames[i], 1.0e-6f);

    // Without sharing across instruments the file stays readable by the readers before.
    core::Song within;
    within.addTrack ("Track 1");
    within.sequence.push_back (within.addPattern (16));
    within.instruments = { first };
    ASSERT_TRUE (formats::writeSongToMemory (within, bytes, error)) << error;
    EXPECT_EQ ((int) jsonEntry (bytes, "manifest.json")["minimum_reader_version"], 1);
    EXPECT_EQ (wavEntries (entryNames (bytes)).size(), 2u);
}

TEST (SharedBodiesSaved, ASongImportedFromOneBodyIsSavedAndReopenedWithOneBody)
{
    // 4,000 samples of an IT that name one compressed body: one entry of audio, one copy read back.
    juce::String why;
    auto imported = importItData (sharedbody::itWithOneCompressedBody (4000, 32768).b.data(),
                                  sharedbody::itWithOneCompressedBody (4000, 32768).b.size(), &why);
    ASSERT_TRUE (imported.has_value()) << why;

    TempFolder temp;
    const auto file = temp.dir.getChildFile ("one-body.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (imported->song, file, error)) << error;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (wavEntries (entryNames (bytes)).size(), 1u);

    const auto back = formats::loadSongFile (file, error);
    ASSERT_NE (back, nullptr) << error;
    EXPECT_EQ (buffersOf (*back).size(), 1u);
    EXPECT_EQ (back->instruments.size(), imported->song.instruments.size());
}

TEST (SharedBodiesSaved, AnInstrumentFileKeepsSharedAudioOnce)
{
    core::Instrument instrument;
    instrument.name = "Pads";
    const auto body = toneSample (1, 2000);
    instrument.samples = { body, toneSample (2, 100), body, body };

    TempFolder temp;
    const auto file = temp.dir.getChildFile ("pads.quorinst");
    juce::String error;
    ASSERT_TRUE (formats::saveInstrumentFile (instrument, file, error)) << error;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (wavEntries (entryNames (bytes)), (std::vector<juce::String> { "samples/0.wav", "samples/1.wav" }));

    core::Instrument back;
    ASSERT_TRUE (formats::loadInstrumentFile (file, back, error)) << error;
    ASSERT_EQ (back.samples.size(), 4u);
    EXPECT_EQ (back.samples[0].frames.data(), back.samples[2].frames.data());
    EXPECT_EQ (back.samples[0].frames.data(), back.samples[3].frames.data());
    EXPECT_TRUE (back.samples[3].frames == body.frames);   // 32-bit float: exact
}

TEST (SharedBodiesSaved, ASaveTheUserStopsLeavesTheEarlierFile)
{
    TempFolder temp;
    const auto file = temp.dir.getChildFile ("song.quor");
    core::Song earlier;
    earlier.addTrack ("Track 1");
    earlier.name = "Earlier";
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (earlier, file, error)) << error;
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    auto later = earlier;
    later.name = "Later";
    core::Instrument instrument;
    instrument.samples = { toneSample (2, 200000) };
    later.instruments = { instrument };

    formats::LoadWatch watch;
    watch.cancel();
    {
        const formats::LoadWatch::Scope scope (watch);
        EXPECT_FALSE (formats::saveSongFile (later, file, error));
        EXPECT_FALSE (formats::saveInstrumentFile (instrument, temp.dir.getChildFile ("pad.quorinst"), error));
    }
    EXPECT_EQ (error, formats::saveCancelledMessage);
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (platform::sameBytes (after, before));
    // Nothing is left beside it, not even a hidden temporary file.
    EXPECT_EQ (temp.dir.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);

    // A save that goes on tells the watch how far it got.
    formats::LoadWatch going;
    {
        const formats::LoadWatch::Scope scope (going);
        ASSERT_TRUE (formats::saveSongFile (later, file, error)) << error;
    }
    EXPECT_FLOAT_EQ (going.getProgress(), 1.0f);
}
} // namespace shared_bodies_saved_test
