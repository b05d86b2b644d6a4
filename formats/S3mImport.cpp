#include "formats/S3mImport.h"

#include "formats/ModuleByteReader.h"
#include "formats/ModuleFormat.h"
#include "formats/ModuleFrameBudget.h"
#include "formats/NameText.h"

#include <algorithm>
#include <array>

using namespace moduleimport;

namespace
{

constexpr std::uint64_t s3mMinimumSize = 96;
constexpr int s3mChannels = 32;
constexpr int s3mRows = 64;
constexpr std::uint64_t instrumentHeaderBytes = 80;

struct S3mCell
{
    std::uint8_t note = 255, instrument = 0, volume = 255, effect = 0, param = 0;
};

using S3mRow = std::array<S3mCell, s3mChannels>;
using S3mPattern = std::array<S3mRow, s3mRows>;

/** Unpacks one pattern's rows; returns the highest channel a cell used, or -1. The pattern's
    length word is not read: the players read on until the 64th row has ended, past the length
    the word states when a tracker wrote it too short, and so does this. */
int unpackPattern (const ModuleByteReader& reader, std::uint64_t start, S3mPattern& pattern)
{
    const std::uint64_t end = reader.size;
    auto within = [end] (std::uint64_t at, std::uint64_t n) { return at + n <= end; };

    int highest = -1;
    int row = 0;
    std::uint64_t at = start;

    while (at < end && row < s3mRows)
    {
        const std::uint8_t b = reader.data[at++];
        if (b == 0)
        {
            ++row;
            continue;
        }

        const int channel = b & 31;
        highest = std::max (highest, channel);
        auto& cell = pattern[(size_t) row][(size_t) channel];

        if ((b & 0x20) != 0)
        {
            if (within (at, 2))
            {
                cell.note = reader.data[at];
                cell.instrument = reader.data[at + 1];
            }
            at += 2;
        }
        if ((b & 0x40) != 0)
        {
            if (within (at, 1))
                cell.volume = reader.data[at];
            at += 1;
        }
        if ((b & 0x80) != 0)
        {
            if (within (at, 2))
            {
                cell.effect = reader.data[at];
                cell.param = reader.data[at + 1];
            }
            at += 2;
        }
    }

    return highest;
}

} // namespace

//==============================================================================
ConvertedEffect convertS3mEffect (std::uint8_t letter, std::uint8_t param, S3mEffectTallies& tallies) noexcept
{
    const auto converted = convertLetterEffect (letter, param, LetterFormat::s3m);

    if (converted.outcome == EffectOutcome::channelVolume)
        ++tallies.channelVolume;
    else if (converted.outcome == EffectOutcome::specialCommand)
        ++tallies.special;
    else if (converted.outcome == EffectOutcome::unsupported)
        ++tallies.unsupported;

    return converted;
}

//==============================================================================
static std::optional<ModuleImportResult> readS3mData (const ModuleByteReader& reader, juce::String* whyRefused)
{
    const auto* signature = reader.bytesAt (44, 4);
    if (reader.size < s3mMinimumSize || signature == nullptr || ! std::equal (signature, signature + 4, "SCRM")
        || reader.u8At (29) != 16)
        return refuse<ModuleImportResult> (whyRefused, "Not an S3M module.");

    const int numOrders = reader.u16LEAt (32);
    const int numInstruments = reader.u16LEAt (34);
    const int numPatterns = reader.u16LEAt (36);

    if (numOrders == 0 || numInstruments == 0 || numPatterns == 0 || numInstruments > 256 || numPatterns > 256)
        return refuse<ModuleImportResult> (whyRefused, "The S3M header holds impossible counts.");

    const std::uint64_t instrumentTable = 96 + (std::uint64_t) numOrders;
    const std::uint64_t patternTable = instrumentTable + 2 * (std::uint64_t) numInstruments;
    if (reader.size < patternTable + 2 * (std::uint64_t) numPatterns)
        return refuse<ModuleImportResult> (whyRefused, "The S3M header is truncated.");

    const bool signedData = reader.u16LEAt (42) == 1;
    const int speed = std::clamp ((int) reader.u8At (49), 1, 31);
    const int tempo = std::max ((int) reader.u8At (50), 32);

    ModuleImportResult result;
    auto& song = result.song;
    std::int32_t adlibInstruments = 0, heldRates = 0;
    // Eight-bit bodies: a frame for each byte of the file at most.
    ModuleFrameBudget budget (reader.size, 1);
    ModuleSampleBodies bodies;

    // Every pattern is unpacked first: the number of tracks depends on the highest channel used,
    // and a pattern reads on to its 64th row wherever that lies, even into sample data, which
    // goes from memory once it is decoded.
    std::vector<S3mPattern> patterns ((size_t) numPatterns);
    int highestChannel = 0;
    for (int j = 0; j < numPatterns; ++j)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        const std::uint64_t pointerAt = patternTable + 2 * (std::uint64_t) j;
        const std::uint64_t at = 16 * (std::uint64_t) reader.u16LEAt (pointerAt);
        if (at == 0 || ! reader.fits (at, 2))
            continue;

        highestChannel = std::max (highestChannel, unpackPattern (reader, at + 2, patterns[(size_t) j]));
    }

    // Offsets may point anywhere, even into data decoded and handed back before: what is read is
    // restored first.
    song.instruments.resize ((size_t) numInstruments);
    for (int g = 0; g < numInstruments; ++g)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        const std::uint64_t pointerAt = instrumentTable + 2 * (std::uint64_t) g;
        reader.restore (pointerAt, 2);
        const std::uint64_t at = 16 * (std::uint64_t) reader.u16LEAt (pointerAt);
        if (at == 0 || ! reader.fits (at, instrumentHeaderBytes))
            continue;

        reader.restore (at, instrumentHeaderBytes);

        auto& instrument = song.instruments[(size_t) g];
        instrument.name = formats::utf8FromEightBitText (reader.textAt (at + 48, 28));

        const int type = reader.u8At (at);
        if (type >= 2 && type <= 7)
        {
            ++adlibInstruments;
            continue;
        }
        if (type != 1)
            continue;

        auto sample = makeModuleSample();
        sample.name = instrument.name;
        const std::uint32_t rate = reader.u32LEAt (at + 32);
        sample.sampleRate = moduleSampleRate (rate, heldRates);
        sample.rootNote = 48;
        sample.defaultVolume = (float) std::min ((int) reader.u8At (at + 28), 63) / 63.0f;

        const std::uint64_t dataOffset = 16 * (((std::uint64_t) reader.u8At (at + 13) << 16) | reader.u16LEAt (at + 14));
        const std::uint64_t length = reader.u32LEAt (at + 16);
        const std::uint64_t loopStart = reader.u32LEAt (at + 20);
        const std::uint64_t loopEnd = reader.u32LEAt (at + 24);
        const int flags = reader.u8At (at + 31);
        sample.fileBitDepth = (flags & 4) != 0 ? 16 : 8;

        // 16-bit S3M data is rare and not carried over; the instrument still maps its keys.
        if ((flags & 4) == 0 && length != 0)
        {
            // Instruments naming the same body share its audio.
            const ModuleSampleBodies::Key key { dataOffset, length, signedData ? 1u : 0u, 0 };
            const auto* decoded = bodies.find (key);
            const auto* body = decoded == nullptr ? reader.bytesAt (dataOffset, length) : nullptr;
            if (decoded != nullptr)
            {
                sample.frames = *decoded;
            }
            else if (body != nullptr)
            {
                if (! budget.take (length))
                    return refuse<ModuleImportResult> (whyRefused, "The S3M module holds more sample data than can be loaded.");

                reader.restore (dataOffset, length);
                if (signedData)
                    framesFromSigned8 (body, (size_t) length, sample.frames, { &reader, dataOffset });
                else
                    framesFromUnsigned8 (body, (size_t) length, sample.frames, { &reader, dataOffset });
                bodies.keep (key, sample.frames);
            }

            if ((decoded != nullptr || body != nullptr) && (flags & 1) != 0 && loopStart < loopEnd)
                applyModuleLoop (sample, 1, loopStart, loopEnd);
        }

        instrument.samples.push_back (std::move (sample));
        instrument.regions.push_back ({ 0, 0, 119 });
    }

    const std::uint64_t panTableAt = patternTable + 2 * (std::uint64_t) numPatterns;
    reader.restore (0, panTableAt + s3mChannels);

    const int channels = std::min (highestChannel + 1, s3mChannels);
    const auto name = reader.textAt (0, 28);

    // Global volume (0..64) and master volume (bits 0..6, at least 16; bit 7 stereo) scale the
    // whole song, the master volume in 64ths as the IT import counts its mixing volume.
    const int globalVolume = std::min ((int) reader.u8At (48), 64);
    const int masterByte = reader.u8At (51);
    const int masterVolume = std::max (masterByte & 0x7F, 16);
    const bool stereo = (masterByte & 0x80) != 0;
    const float gain = moduleGainForChannels (channels, 8) * (float) globalVolume / 64.0f * (float) masterVolume / 64.0f;
    // Header flag 16, "Amiga limits": the tracker holds the pitch within the Amiga's range.
    const bool amigaLimits = (reader.u16LEAt (38) & 16) != 0;
    applySongSetup (song, { latin1Name (reinterpret_cast<const std::uint8_t*> (name.data()), name.size()), (double) tempo, 4, speed,
                             gain, true, core::CompatProfile::S3m, core::AmigaResampling::Off, false, amigaLimits });

    addModuleTracks (song, channels, "Ch");

    // Channel settings: 0..7 left, 8..15 right, bit 7 switched off; a default-pan table (flagged
    // by 252 at offset 53) gives a pan of 0..15 to the channels whose entry has bit 5 set.
    const bool panTable = reader.u8At (53) == 252;
    for (int c = 0; c < channels; ++c)
    {
        auto& track = song.tracks[(size_t) c];
        const int setting = reader.u8At (64 + (std::uint64_t) c);
        track.muted = setting >= 128;
        if (! stereo)
            continue;
        track.pan = (setting & 0x7F) >= 8 && (setting & 0x7F) < 16 ? 0.8f : 0.2f;
        const int entry = panTable ? reader.u8At (panTableAt + (std::uint64_t) c) : 0;
        if ((entry & 0x20) != 0)
            track.pan = (float) (entry & 0x0F) / 15.0f;
    }

    S3mEffectTallies tallies;
    for (const auto& source : patterns)
    {
        const int index = song.addPattern (s3mRows);
        auto& pattern = song.patterns[(size_t) index];

        for (int r = 0; r < s3mRows; ++r)
            for (int c = 0; c < channels; ++c)
            {
                // The players read nothing of a switched-off channel: its notes stay silent and
                // its speed, tempo, jumps and breaks steer nothing.
                if (song.tracks[(size_t) c].muted)
                    continue;

                const auto& in = source[(size_t) r][(size_t) c];
                auto& cell = pattern.getCell (r, c);

                if (in.note == 254)
                    cell.note = core::NoteColumn::keyOff;
                else if (in.note != 255)
                    cell.note = (std::uint8_t) std::min ((in.note >> 4) * 12 + (in.note & 15), 119);

                if (in.instrument >= 1 && in.instrument <= numInstruments)
                    cell.instrument = in.instrument;

                if (in.volume != 255)
                    cell.volume = (std::uint8_t) (std::min ((int) in.volume, 63) * 127 / 63);

                if (in.effect != 0 || in.param != 0)
                {
                    const auto converted = convertS3mEffect (in.effect, in.param, tallies);
                    cell.effect = converted.code;
                    cell.param = converted.param;
                }
            }
    }

    std::vector<std::uint8_t> orders ((size_t) numOrders);
    for (int i = 0; i < numOrders; ++i)
        orders[(size_t) i] = reader.u8At (96 + (std::uint64_t) i);
    song.sequence = filteredSequence (orders, numPatterns);

    auto addNote = [&result] (const char* title, const char* detail, std::int32_t count,
                              ModuleImportNote::Counted counted = ModuleImportNote::Counted::cells)
    {
        if (count > 0)
            result.notes.push_back ({ title, detail, count, 1, counted });
    };
    addNote ("Adlib/OPL instruments", "FM (OPL2) instruments are not synthesised; those channels are silent.", adlibInstruments,
             ModuleImportNote::Counted::instruments);
    addNote ("Mxx/Nxx - Channel volume", "Per-channel volume (set/slide) is not supported yet.", tallies.channelVolume);
    addNote ("Sxy - Special (some)", "A few uncommon Sxy sub-commands are not reproduced.", tallies.special);
    addNote ("Unsupported effects", "Some effects had no equivalent and were dropped.", tallies.unsupported);
    noteHeldSampleRates (result.notes, heldRates);

    return result;
}

std::optional<ModuleImportResult> importS3mFile (const juce::File& file, juce::String* whyRefused)
{
    // The bytes decide: a file named for one format that holds another imports as what it holds.
    return importModuleFile (file, ModuleFormat::s3m, whyRefused);
}

std::optional<ModuleImportResult> importS3mData (const void* data, std::size_t size, juce::String* whyRefused)
{
    return importS3mData (ModuleByteReader (data, size), whyRefused);
}

std::optional<ModuleImportResult> importS3mData (const ModuleByteReader& bytes, juce::String* whyRefused)
{
    return refuseOnExhaustion<ModuleImportResult> (whyRefused, [&] { return readS3mData (bytes, whyRefused); });
}
