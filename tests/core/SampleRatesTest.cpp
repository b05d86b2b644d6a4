// What rate a sample keeps, from every door a rate comes in by: S3M and IT modules, WAV, AIFF,
// FLAC and Ogg files. Each comes in at the rates around the limits of its own field and of the
// song file, and what comes in is measured, saved, opened again, exported as an instrument and
// imported again at the rate it was given.
#include "ItFixture.h"
#include "S3mFixture.h"
#include "TempFolder.h"
#include "TestAudio.h"
#include "TestSongs.h"
#include "formats/InstrumentFile.h"
#include "formats/ModuleFormat.h"
#include "formats/NumberWords.h"
#include "formats/SampleDecode.h"
#include "formats/SampleWavInput.h"
#include "formats/SongFile.h"
#include "formats/SongLimits.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace sample_rates_test
{
namespace
{
enum class Source { s3m, it, wav, aiff, flac, ogg };

const char* nameOf (Source source)
{
    switch (source)
    {
        case Source::s3m:  return "S3M";
        case Source::it:   return "IT";
        case Source::wav:  return "WAV";
        case Source::aiff: return "AIFF";
        case Source::flac: return "FLAC";
        case Source::ogg:  return "Ogg";
    }
    return "";
}

constexpr std::uint64_t top = 268435455;           // the highest rate a sample keeps
constexpr std::uint64_t two31 = std::uint64_t (1) << 31, two32 = std::uint64_t (1) << 32;
constexpr std::uint64_t refused = 0;

std::vector<std::uint8_t> body (std::size_t bytes)
{
    std::vector<std::uint8_t> data (bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = (std::uint8_t) (i * 37);
    return data;
}

/** A module or sound file as the trackers and the framework's writers lay them out, with its rate
    field written as the file says it whatever the writer would make of it. */
juce::MemoryBlock moduleAt (Source source, std::uint64_t rate)
{
    if (source == Source::s3m)
    {
        S3mInstrumentDesc instrument { 1, "rated", body (64) };
        instrument.c2Rate = (std::uint32_t) rate;
        const auto m = makeS3m ({ 0 }, { instrument }, { { { 0, 0, 0x40, 1 } } });
        return { m.b.data(), m.b.size() };
    }

    ItModuleDesc desc;
    ItSampleDesc sample;
    sample.name = "rated";
    sample.data = body (64);
    sample.c5Rate = (std::uint32_t) rate;
    desc.samples = { sample };
    desc.patterns = { { packItPattern (64, { { 0, 0, 60, 1 } }) } };
    const auto m = makeIt (desc);
    return { m.b.data(), m.b.size() };
}

juce::MemoryBlock written (juce::AudioFormat& format, int bits)
{
    juce::AudioBuffer<float> buffer (1, 4096);
    for (int f = 0; f < buffer.getNumSamples(); ++f)
        buffer.setSample (0, f, 0.5f * std::sin (0.05f * (float) f));
    juce::MemoryBlock bytes;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0,
                                                                             1, bits, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer.reset();
    return bytes;
}

std::size_t find (const juce::MemoryBlock& bytes, const char* tag, std::size_t length)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    for (std::size_t at = 0; at + length <= bytes.getSize(); ++at)
        if (std::memcmp (data + at, tag, length) == 0)
            return at;
    ADD_FAILURE() << "no " << tag;
    return 0;
}

std::uint8_t* bytesOf (juce::MemoryBlock& block) { return static_cast<std::uint8_t*> (block.getData()); }

void putLittle32 (std::uint8_t* at, std::uint64_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (std::uint8_t) (value >> (8 * i));
}

/** The 80-bit extended number of an AIFF header. */
void putExtended (std::uint8_t* at, std::uint64_t value)
{
    std::memset (at, 0, 10);
    if (value == 0)
        return;
    int exponent = 63;
    while ((value >> exponent) == 0)
        --exponent;
    const auto field = 16383 + exponent;
    at[0] = (std::uint8_t) (field >> 8);
    at[1] = (std::uint8_t) field;
    const auto mantissa = value << (63 - exponent);
    for (int i = 0; i < 8; ++i)
        at[2 + i] = (std::uint8_t) (mantissa >> (56 - 8 * i));
}

/** The checksum of an Ogg page, taken with its own field zeroed. */
std::uint32_t oggChecksum (const std::uint8_t* page, std::size_t length)
{
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        crc ^= (std::uint32_t) page[i] << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

/** The framework's writers write only the rates they can; the rate field is set afterwards. */
juce::MemoryBlock soundAt (Source source, std::uint64_t rate)
{
    switch (source)
    {
        case Source::wav:
        {
            juce::WavAudioFormat wav;
            auto bytes = written (wav, 16);
            auto* format = bytesOf (bytes) + find (bytes, "fmt ", 4);
            putLittle32 (format + 12, rate);
            putLittle32 (format + 16, rate * 2);     // the bytes a second, as a 32-bit field keeps them
            return bytes;
        }
        case Source::aiff:
        {
            juce::AiffAudioFormat aiff;
            auto bytes = written (aiff, 16);
            putExtended (bytesOf (bytes) + find (bytes, "COMM", 4) + 16, rate);
            return bytes;
        }
        case Source::flac:
        {
            // The stream information block comes first: its 20-bit rate follows 10 bytes of sizes.
            juce::FlacAudioFormat flac;
            auto bytes = written (flac, 16);
            auto* info = bytesOf (bytes) + 8;
            info[10] = (std::uint8_t) (rate >> 12);
            info[11] = (std::uint8_t) (rate >> 4);
            info[12] = (std::uint8_t) (((rate & 15) << 4) | (info[12] & 15));
            return bytes;
        }
        case Source::ogg:
        {
            // The identification header fills the first page alone; its rate follows the channel count.
            juce::OggVorbisAudioFormat ogg;
            auto bytes = written (ogg, 16);
            auto* page = bytesOf (bytes);
            putLittle32 (page + find (bytes, "\x01vorbis", 7) + 12, rate);
            std::size_t length = 27 + page[26];
            for (int s = 0; s < page[26]; ++s)
                length += page[27 + s];
            putLittle32 (page + 22, 0);
            putLittle32 (page + 22, oggChecksum (page, length));
            return bytes;
        }
        case Source::s3m:
        case Source::it:
            break;
    }
    return moduleAt (source, rate);
}

/** The song a source makes: the module's own, or one with the sound file as its one sample. */
std::optional<core::Song> imported (Source source, const juce::File& file, juce::String& why, int& heldNotes)
{
    heldNotes = 0;
    if (source == Source::s3m || source == Source::it)
    {
        auto result = importModuleFile (file, ModuleFormat::unknown, &why);
        if (! result.has_value())
            return std::nullopt;
        for (const auto& note : result->notes)
            heldNotes += note.title == "Sample rates" ? note.count : 0;
        return std::move (result->song);
    }

    formats::DecodedSampleAudio audio;
    if (! formats::decodeSoundFile (file, audio, why))
        return std::nullopt;
    auto song = testsongs::makeSong ({ 1 });
    core::Instrument instrument;
    core::Sample sample;
    sample.name = "rated";
    audio.moveInto (sample);
    instrument.samples.push_back (sample);
    instrument.regions.push_back ({ 0, 0, 127 });
    song.instruments.push_back (instrument);
    return song;
}

struct RateCase
{
    Source source;
    std::uint64_t rate;     // what the file's field says
    std::uint64_t kept;     // the rate the sample keeps; 0: the file is refused
};

const RateCase rateCases[] = {
    // Modules: a 32-bit field; 0 is the trackers' 8363 Hz, and a rate beyond the file is held.
    { Source::s3m, 0, 8363 }, { Source::s3m, 1, 1 }, { Source::s3m, top, top }, { Source::s3m, top + 1, top },
    { Source::s3m, two31 - 1, top }, { Source::s3m, two31, top }, { Source::s3m, two32 - 1, top },
    { Source::it, 0, 8363 }, { Source::it, 1, 1 }, { Source::it, top, top }, { Source::it, top + 1, top },
    { Source::it, two31 - 1, top }, { Source::it, two31, top }, { Source::it, two32 - 1, top },
    // WAV: a 32-bit field that the framework's reader reads signed.
    { Source::wav, 0, refused }, { Source::wav, 1, 1 }, { Source::wav, top, top }, { Source::wav, top + 1, top },
    { Source::wav, two31 - 1, top }, { Source::wav, two31, refused }, { Source::wav, two32 - 1, refused },
    // AIFF: an 80-bit number, which the framework's reader takes from 2 Hz to 2^30 - 1.
    { Source::aiff, 0, refused }, { Source::aiff, 1, refused }, { Source::aiff, 2, 2 }, { Source::aiff, top, top }, { Source::aiff, top + 1, top },
    { Source::aiff, (1u << 30) - 1, top }, { Source::aiff, 1u << 30, refused }, { Source::aiff, two31 - 1, refused },
    { Source::aiff, two31, refused }, { Source::aiff, two32 - 1, refused },
    // FLAC: a 20-bit field, all of it within what a sample keeps.
    { Source::flac, 0, refused }, { Source::flac, 1, 1 }, { Source::flac, (1u << 20) - 1, (1u << 20) - 1 },
    // Ogg Vorbis: a 32-bit field, read unsigned.
    { Source::ogg, 0, refused }, { Source::ogg, 1, 1 }, { Source::ogg, top, top }, { Source::ogg, top + 1, top },
    { Source::ogg, two31 - 1, top }, { Source::ogg, two31, top }, { Source::ogg, two32 - 1, top },
};
} // namespace

TEST (SampleRates, EveryDoorKeepsARateItsFilesOpenAgain)
{
    testing_support::TempFolder folder;
    for (const auto& c : rateCases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.source)) + " at " + juce::String ((juce::int64) c.rate) + " Hz");
        const auto source = folder.file ("source." + juce::String (nameOf (c.source)).toLowerCase());
        const auto bytes = soundAt (c.source, c.rate);
        ASSERT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));

        juce::String why;
        int heldNotes = 0;
        const auto song = imported (c.source, source, why, heldNotes);
        if (c.kept == refused)
        {
            // The refusal names the rate the file states.
            EXPECT_FALSE (song.has_value());
            EXPECT_TRUE (why.contains ("sample rate is " + formats::hertzText ((double) c.rate) + ";")) << why;
            continue;
        }
        ASSERT_TRUE (song.has_value()) << why;
        ASSERT_EQ (song->instruments.size(), 1u);
        ASSERT_EQ (song->instruments[0].samples.size(), 1u);
        EXPECT_EQ (song->instruments[0].samples[0].sampleRate, (double) c.kept);
        // The import says so when a module's rate was more than the file keeps.
        EXPECT_EQ (heldNotes, c.rate > top && (c.source == Source::s3m || c.source == Source::it) ? 1 : 0);

        EXPECT_EQ (formats::whySongFileCannotHold (*song), juce::String());
        juce::String error;
        const auto songFile = folder.file ("song.quor");
        ASSERT_TRUE (formats::saveSongFile (*song, songFile, error)) << error;
        const auto reopened = formats::loadSongFile (songFile, error);
        ASSERT_NE (reopened, nullptr) << error;
        ASSERT_EQ (reopened->instruments.size(), 1u);
        EXPECT_EQ (reopened->instruments[0].samples.at (0).sampleRate, (double) c.kept);

        const auto instrumentFile = folder.file ("instrument.quorinst");
        ASSERT_TRUE (formats::saveInstrumentFile (reopened->instruments[0], instrumentFile, error)) << error;
        core::Instrument again;
        ASSERT_TRUE (formats::loadInstrumentFile (instrumentFile, again, error)) << error;
        ASSERT_EQ (again.samples.size(), 1u);
        EXPECT_EQ (again.samples[0].sampleRate, (double) c.kept);
        EXPECT_EQ (again.samples[0].frames, reopened->instruments[0].samples[0].frames);
    }
}

TEST (SampleRates, ASoundFileKnowsTheRateItStatedWhenItWasHeld)
{
    testing_support::TempFolder folder;
    for (const auto& c : rateCases)
    {
        if (c.kept == refused || c.source == Source::s3m || c.source == Source::it)
            continue;
        SCOPED_TRACE (juce::String (nameOf (c.source)) + " at " + juce::String ((juce::int64) c.rate) + " Hz");
        const auto file = folder.file ("held." + juce::String (nameOf (c.source)).toLowerCase());
        const auto bytes = soundAt (c.source, c.rate);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        formats::DecodedSampleAudio audio;
        juce::String why;
        ASSERT_TRUE (formats::decodeSoundFile (file, audio, why)) << why;
        EXPECT_EQ (audio.sampleRate, (double) c.kept);
        EXPECT_EQ (audio.fileSampleRate, (double) c.rate);
        EXPECT_EQ (audio.rateWasHeld(), c.rate > top);
    }
}

TEST (SampleRates, ARateAFileIsRefusedForIsNamed)
{
    const auto aiffWith = [] (std::initializer_list<std::uint8_t> rate)
    {
        juce::AiffAudioFormat aiff;
        auto bytes = written (aiff, 16);
        std::copy (rate.begin(), rate.end(), bytesOf (bytes) + find (bytes, "COMM", 4) + 16);
        return bytes;
    };
    const juce::String wavRange ("; a WAV file is read at 1 to 2,147,483,647 Hz.");
    const juce::String aiffRange ("; an AIFF file is read at 2 to 1,073,741,823 Hz.");
    struct Case { const char* name; juce::MemoryBlock bytes; juce::String said; };
    const Case cases[] = {
        { "wav", soundAt (Source::wav, 0), "The audio says its sample rate is 0 Hz" + wavRange },
        { "wav", soundAt (Source::wav, two31), "The audio says its sample rate is 2,147,483,648 Hz" + wavRange },
        { "aiff", soundAt (Source::aiff, 1), "The audio says its sample rate is 1 Hz" + aiffRange },
        { "aiff", soundAt (Source::aiff, 1u << 30), "The audio says its sample rate is 1,073,741,824 Hz" + aiffRange },
        { "aiff", aiffWith ({ 0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0 }), "The audio says its sample rate is no number" + aiffRange },
        { "aiff", aiffWith ({ 0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }), "The audio says its sample rate is -44,100 Hz" + aiffRange },
        { "flac", soundAt (Source::flac, 0), "The audio says its sample rate is 0 Hz; a FLAC file is read at 1 to 1,048,575 Hz." },
        { "ogg", soundAt (Source::ogg, 0), "The audio says its sample rate is 0 Hz; an Ogg Vorbis file is read at 1 to 4,294,967,295 Hz." },
    };

    testing_support::TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.said);
        const auto file = folder.file (juce::String ("refused.") + c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        formats::DecodedSampleAudio audio;
        juce::String why;
        EXPECT_FALSE (formats::decodeSoundFile (file, audio, why));
        EXPECT_EQ (why, c.said);
    }
}

TEST (SampleRates, ARateNoFileKeepsIsNamedAndNeverWritten)
{
    struct Case
    {
        double rate;
        const char* said;
        double afterSetter;   // what the model's setter makes of it, from 44,100 Hz
    };
    const Case cases[] = {
        { 0.0, "a rate of 0 Hz", 44100.0 },
        { -8363.0, "a rate of -8,363 Hz", 44100.0 },
        { std::numeric_limits<double>::quiet_NaN(), "a rate that is not a number", 44100.0 },
        { 0.5, "a rate of 0.5 Hz", 1.0 },
        { (double) (top + 1), "a rate of 268,435,456 Hz", (double) top },
        { (double) two31, "a rate of 2,147,483,648 Hz", (double) top },
        { (double) (two32 - 1), "a rate of 4,294,967,295 Hz", (double) top },
        { std::numeric_limits<double>::infinity(), "an infinite rate", (double) top },
    };

    testing_support::TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.said);
        auto song = testsongs::makeSong ({ 1 });
        core::Instrument instrument;
        instrument.samples.emplace_back();                      // no audio: no entry, nothing to say
        instrument.samples.push_back (testaudio::makeSample ("Kick", 2, 100, c.rate));
        instrument.samples.front().sampleRate = c.rate;
        song.instruments.push_back (core::Instrument());
        song.instruments.push_back (instrument);

        const auto reach = juce::String (", which a song file cannot hold (1 to 268,435,455 Hz).");
        const auto expected = juce::String ("Sample 1 \"Kick\" of instrument 2 has ") + c.said + reach;
        EXPECT_EQ (formats::measureSongFile (song).why, expected);
        EXPECT_EQ (formats::measureSongFile (song).unkeptRates, 1u);

        juce::String error;
        const auto file = folder.file ("song.quor");
        EXPECT_FALSE (formats::saveSongFile (song, file, error));
        EXPECT_EQ (error, expected);
        EXPECT_FALSE (file.exists());

        EXPECT_EQ (formats::whyInstrumentFileCannotHold (instrument),
                   juce::String ("Sample 1 \"Kick\" has ") + c.said + ", which an instrument file cannot hold (1 to 268,435,455 Hz).");
        EXPECT_FALSE (formats::saveInstrumentFile (instrument, folder.file ("instrument.quorinst"), error));

        // The writer of the WAV entries takes no rate that its header cannot say.
        EXPECT_EQ (formats::SampleWavInput::of (instrument.samples[1], 24), nullptr);
        EXPECT_EQ (formats::SampleWavInput::of (instrument.samples[1], 32), nullptr);

        core::Sample set;
        set.setSampleRate (c.rate);
        EXPECT_EQ (set.sampleRate, c.afterSetter);
        EXPECT_TRUE (core::isKeptSampleRate (set.sampleRate));
    }
}
} // namespace sample_rates_test
