/*
 * Parses the bytes of a MOD module into a song. The tag at a fixed offset settles the channel and
 * sample counts, and every later offset follows from those two: sample headers, order list,
 * patterns, then sample bodies. Both importModData overloads end in readModData, which turns
 * headers and bodies into instruments first and reads the patterns afterwards. Bytes of a body may
 * be given up once decoded, so nothing may read them a second time; the pattern bytes lie before
 * them and stay readable.
 */
#include "formats/ModImport.h"

#include "formats/ModuleByteReader.h"
#include "formats/ModuleFormat.h"
#include "formats/NameText.h"

#include <algorithm>
#include <array>
#include <cstdlib>

using namespace moduleimport;

namespace
{

// The smallest header: 20 title bytes, 15 sample headers of 30 bytes and 130 bytes of song length
// and orders make 600, with no pattern yet.
constexpr std::uint64_t modMinimumSize = 600;
// Where the order list of a 31-sample module ends: 20 + 31 * 30 + 130 = 1080.
constexpr std::uint64_t tagOffset = 1080;
constexpr int maxModChannels = 32;

// Three octaves in semitone steps. The periods fall as the pitch rises, so the index counts
// semitones up from period 856, and twelve steps halve the period (856, 428, 214).
constexpr std::array<int, 36> amigaPeriods {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113 };

// The defaults describe a module without a tag. tagBytes is both the size to skip before the
// patterns and the sign that a tag was found.
struct ModLayout
{
    int channels = 4;
    int numSamples = 15;
    std::uint64_t tagBytes = 0;
    bool refused = false;
};

bool isDigit (std::uint8_t c) noexcept { return c >= '0' && c <= '9'; }

// An unknown or absent tag is no failure here: the defaults come back, and readModData then tests
// them against the file size.
ModLayout detectLayout (const ModuleByteReader& reader)
{
    ModLayout layout;
    // Null when the file ends before offset 1084, which a small 15-sample module may do.
    const auto* tag = reader.bytesAt (tagOffset, 4);
    if (tag == nullptr)
        return layout;

    auto is = [tag] (const char* text) { return std::equal (tag, tag + 4, reinterpret_cast<const std::uint8_t*> (text)); };
    auto tagged = [&layout] (int channels) { layout.channels = channels; layout.numSamples = 31; layout.tagBytes = 4; };

    if (is ("M.K.") || is ("M!K!") || is ("M&K!") || is ("FLT4"))
        tagged (4);
    else if (is ("6CHN"))
        tagged (6);
    else if (is ("8CHN") || is ("FLT8") || is ("OCTA"))
        tagged (8);
    else if (tag[0] >= '1' && tag[0] <= '9' && tag[1] == 'C' && tag[2] == 'H')
        tagged (tag[0] - '0');
    else if (isDigit (tag[0]) && isDigit (tag[1]) && tag[2] == 'C' && tag[3] == 'N')
    {
        // "16CN" gives 1 * 10 + 6 = 16. "33CN" and above are refused, while "00CN" leaves the
        // untagged defaults in place.
        const int channels = (tag[0] - '0') * 10 + (tag[1] - '0');
        if (channels > maxModChannels)
            layout.refused = true;
        else if (channels > 0)
            tagged (channels);
    }

    return layout;
}

} // namespace

//==============================================================================
int modPeriodToNote (std::int32_t period) noexcept
{
    // Period 0 is how a cell says it has no note, so it must not be matched to the table.
    if (period < 1)
        return -1;

    int best = 0;
    // The strict comparison keeps the earlier entry on a tie: 832 is 24 away from both 856 and 808
    // and gives index 0. Periods outside the table land on its ends, 900 on 0 and 50 on 35. The
    // 64-bit difference cannot overflow.
    for (int i = 1; i < (int) amigaPeriods.size(); ++i)
        if (std::abs ((std::int64_t) period - amigaPeriods[(size_t) i]) < std::abs ((std::int64_t) period - amigaPeriods[(size_t) best]))
            best = i;

    return best;
}

ConvertedEffect convertModEffect (std::uint8_t effect, std::uint8_t param, ModEffectTallies& tallies) noexcept
{
    // The mask keeps the effect within 0 to 15, so the notClassic outcome cannot occur here.
    const auto converted = convertClassicEffect ((std::uint8_t) (effect & 15), param);

    if (converted.outcome == EffectOutcome::finePanning)
        ++tallies.finePanning;
    else if (converted.outcome == EffectOutcome::invertLoop)
        ++tallies.invertLoop;

    return converted;
}

//==============================================================================
static std::optional<ModuleImportResult> readModData (const ModuleByteReader& reader, juce::String* whyRefused)
{

    if (reader.size < modMinimumSize)
        return refuse<ModuleImportResult> (whyRefused, "The file is too short to be a MOD module.");

    const auto layout = detectLayout (reader);
    if (layout.refused)
        return refuse<ModuleImportResult> (whyRefused, "The MOD module declares more than 32 channels.");

    const int channels = layout.channels;
    const int numSamples = layout.numSamples;
    const std::uint64_t headerEnd = 20 + 30 * (std::uint64_t) numSamples;

    // The lengths and loop fields are in 16-bit words as stored; they are doubled to bytes where
    // they are used.
    struct Header { std::string name; std::uint32_t length, loopStart, loopLength; int finetune, volume; };
    std::vector<Header> headers;
    for (int i = 0; i < numSamples; ++i)
    {
        const std::uint64_t at = 20 + 30 * (std::uint64_t) i;
        // The finetune is a signed four-bit number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
        const int nibble = reader.u8At (at + 24) & 15;
        headers.push_back ({ formats::utf8FromEightBitText (reader.textAt (at, 22)), reader.u16BEAt (at + 22),
                             reader.u16BEAt (at + 26), reader.u16BEAt (at + 28),
                             nibble >= 8 ? nibble - 16 : nibble, reader.u8At (at + 25) });
    }

    const int songLength = std::clamp ((int) reader.u8At (headerEnd), 1, 128);
    std::vector<std::uint8_t> orders (128);
    int highestOrder = 0;
    for (size_t i = 0; i < orders.size(); ++i)
    {
        // All 128 entries count, even those past the song length. A pattern named only there still
        // occupies space in the file, and missing it would shift the start of every sample body.
        orders[i] = reader.u8At (headerEnd + 2 + i);
        highestOrder = std::max (highestOrder, (int) orders[i]);
    }
    const int numPatterns = std::clamp (highestOrder + 1, 1, 128);

    // 64 rows of 4 bytes for each channel, so 1024 bytes for four channels.
    const std::uint64_t patternBytes = (std::uint64_t) channels * 256;
    const std::uint64_t patternStart = headerEnd + 130 + layout.tagBytes;
    const std::uint64_t patternEnd = patternStart + (std::uint64_t) numPatterns * patternBytes;

    // Without a tag nothing marks the file as a module, so the layout has to account for it.
    if (layout.tagBytes == 0)
    {
        std::uint64_t bodies = 0;
        for (const auto& h : headers)
            bodies += 2 * (std::uint64_t) h.length;

        // The patterns must be complete, but the bodies may fall up to 8 bytes short. Adding the 8
        // on the left avoids an unsigned subtraction that could wrap.
        if (reader.size < patternEnd || reader.size + 8 < patternEnd + bodies)
            return refuse<ModuleImportResult> (whyRefused, "The file is not a MOD module, or it is truncated.");
    }

    ModuleImportResult result;
    auto& song = result.song;

    const auto name = reader.textAt (0, 20);
    // The gain drops as channels are added: 0.5 for four, 0.25 for eight, and no lower for more.
    applySongSetup (song, { latin1Name (reinterpret_cast<const std::uint8_t*> (name.data()), name.size()), 125.0, 4, 6,
                            std::clamp (2.0f / (float) channels, 0.25f, 1.0f), false,
                            core::CompatProfile::Mod, core::AmigaResampling::A1200 });

    // Sample bodies follow the patterns; a body that does not fit is skipped without moving on,
    // the way the players of the time read such files.
    std::uint64_t dataOffset = patternEnd;
    for (const auto& h : headers)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        auto sample = makeModuleSample();
        sample.name = h.name;
        sample.sampleRate = 8287.13785046729;
        // Period 428 is index 12 in the table, and 12 + 48 = 60, so a note of that period plays
        // the sample at its root.
        sample.rootNote = 60;
        sample.fineTuning = (float) h.finetune / 8.0f;
        sample.defaultVolume = (float) std::min (h.volume, 64) / 64.0f;
        sample.fileBitDepth = 8;

        const std::uint64_t bytes = 2 * (std::uint64_t) h.length;
        if (const auto* body = bytes > 0 ? reader.bytesAt (dataOffset, bytes) : nullptr)
        {
            // The patterns lie before the first body and the bodies follow each other: the
            // import never reads these bytes again.
            framesFromSigned8 (body, (size_t) bytes, sample.frames, { &reader, dataOffset });
            dataOffset += bytes;

            // A loop length of 0 or 1 word means no loop. Otherwise start 100 and length 50 in
            // words become frames 200 to 300, since one byte is one frame here.
            if (h.loopLength > 1)
            {
                const std::uint64_t start = 2 * (std::uint64_t) h.loopStart;
                applyModuleLoop (sample, 1, std::min (bytes, start), std::min (bytes, start + 2 * (std::uint64_t) h.loopLength));
            }
        }

        // A sample without a body still becomes an instrument, or the instrument numbers in the
        // cells would point at the wrong entries.
        song.instruments.push_back (instrumentFromSample (std::move (sample), h.name));
    }

    addModuleTracks (song, channels, "Ch");
    for (int c = 0; c < channels; ++c)
        song.tracks[(size_t) c].pan = (c % 4 == 0 || c % 4 == 3) ? 0.25f : 0.75f;

    ModEffectTallies tallies;
    for (int p = 0; p < numPatterns; ++p)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        const int index = song.addPattern (64);
        auto& pattern = song.patterns[(size_t) index];

        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < channels; ++c)
            {
                // Null when the file is cut off inside the patterns; such cells stay empty and the
                // import goes on.
                const auto* b = reader.bytesAt (patternStart + (std::uint64_t) p * patternBytes
                                                    + (std::uint64_t) r * (std::uint64_t) channels * 4 + (std::uint64_t) c * 4, 4);
                if (b == nullptr)
                    continue;

                auto& cell = pattern.getCell (r, c);
                // The period has 12 bits: bytes 0x01 0xAC give 256 + 172 = 428, which becomes note
                // 60.
                const int period = (b[0] & 15) * 256 + b[1];
                const int noteIndex = modPeriodToNote (period);
                if (noteIndex >= 0)
                    cell.note = (std::uint8_t) std::clamp (noteIndex + 48, 0, 119);

                // The instrument number is split over two high nibbles: 0x10 from the first byte
                // and 2 from the third make 18. Numbers without a sample header are ignored.
                const int instrument = (b[0] & 0xF0) + (b[2] >> 4);
                if (instrument >= 1 && instrument <= numSamples)
                    cell.instrument = (std::uint8_t) instrument;

                const std::uint8_t effect = b[2] & 15, param = b[3];
                // Effect 0 is a real command once its parameter is set, so a cell counts as empty
                // only when both are 0.
                if (effect != 0 || param != 0)
                {
                    const auto converted = convertModEffect (effect, param, tallies);
                    cell.effect = converted.code;
                    cell.param = converted.param;
                }
            }
    }

    // Only the first songLength orders are played, although the pattern count came from the whole
    // list.
    song.sequence = clampedSequence (orders, songLength, numPatterns);

    if (tallies.invertLoop > 0)
        result.notes.push_back ({ "EFx - Invert loop", "ProTracker invert-loop is not reproduced.", tallies.invertLoop, 1 });
    if (tallies.finePanning > 0)
        result.notes.push_back ({ "E8x - Fine panning", "Fine pan is ignored (no engine support yet).", tallies.finePanning, 1 });

    return result;
}

bool isTaggedModData (const void* data, std::size_t size) noexcept
{
    // Only the tag is examined; whether headers and patterns fit the file is left to the import.
    const auto layout = detectLayout (ModuleByteReader (data, size));
    return layout.tagBytes != 0 && ! layout.refused;
}

std::optional<ModuleImportResult> importModFile (const juce::File& file, juce::String* whyRefused)
{
    // The bytes decide: a file named for one format that holds another imports as what it holds.
    return importModuleFile (file, ModuleFormat::mod, whyRefused);
}

std::optional<ModuleImportResult> importModData (const void* data, std::size_t size, juce::String* whyRefused)
{
    return importModData (ModuleByteReader (data, size), whyRefused);
}

std::optional<ModuleImportResult> importModData (const ModuleByteReader& bytes, juce::String* whyRefused)
{
    return refuseOnExhaustion<ModuleImportResult> (whyRefused, [&] { return readModData (bytes, whyRefused); });
}
