#include "formats/ItImport.h"

#include "engine/EffectCodes.h"
#include "formats/ModuleByteReader.h"
#include "formats/ModuleFormat.h"
#include "formats/ModuleFrameBudget.h"
#include "formats/NameText.h"
#include "formats/SongLimits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

using namespace moduleimport;

namespace
{

constexpr std::uint64_t itMinimumSize = 192;
constexpr int itMaxCount = 4000;
constexpr int itChannels = 64;
constexpr int itKeys = 120;                    // the keyboard: one entry (note, sample) per note
constexpr std::uint64_t sampleHeaderBytes = 80;
constexpr std::uint64_t instrumentHeaderBytes = 304;
constexpr std::uint64_t instrumentReadBytes = 0x182 + 6 + 3 * 25;   // up to the end of the pan envelope

// Rows times tracks over all patterns. Genuine modules stay far below it; a file whose pattern
// offsets all name one long pattern must not make the song grow without bound.
constexpr std::uint64_t maxPatternCells = std::uint64_t (1) << 24;

struct ItCell
{
    std::uint8_t note = 255, instrument = 0, volume = 255, effect = 0, param = 0;
    bool notePresent = false;
};

using ItRow = std::array<ItCell, itChannels>;

struct ItPattern
{
    std::int32_t rowCount = 64;
    std::vector<ItRow> rows;
};

bool hasTag (const ModuleByteReader& reader, std::uint64_t offset, const char* tag)
{
    const auto* bytes = reader.bytesAt (offset, 4);
    return bytes != nullptr && std::memcmp (bytes, tag, 4) == 0;
}

/** Rows of the pattern at `offset`, as the header gives them (1..256), or 64 for no pattern. */
int patternRowCount (const ModuleByteReader& reader, std::uint64_t offset)
{
    reader.restore (offset, 8);
    if (offset == 0 || ! reader.fits (offset, 8))
        return 64;
    return std::clamp ((int) reader.u16LEAt (offset + 2), 1, 256);
}

/** Unpacks the pattern at `offset` into `pattern` (sized and cleared here); returns the highest
    channel a channel byte named, or -1. */
int unpackPattern (const ModuleByteReader& reader, std::uint64_t offset, ItPattern& pattern)
{
    pattern.rowCount = patternRowCount (reader, offset);
    pattern.rows.assign ((size_t) pattern.rowCount, ItRow {});

    if (offset == 0 || ! reader.fits (offset, 8))
        return -1;

    reader.restore (offset + 8, reader.u16LEAt (offset));

    struct Memory { std::uint8_t mask = 0, note = 255, instrument = 0, volume = 255, effect = 0, param = 0; bool notePresent = false; };
    std::array<Memory, itChannels> memory {};

    const std::uint64_t start = offset + 8;
    const std::uint64_t end = std::min (start + reader.u16LEAt (offset), reader.size);
    std::uint64_t at = start;
    auto left = [&] (std::uint64_t n) { return at + n <= end; };

    int highest = -1;
    int row = 0;

    while (at < end && row < pattern.rowCount)
    {
        const std::uint8_t b = reader.data[at++];
        if (b == 0)
        {
            ++row;
            continue;
        }

        const int c = (b - 1) & 63;
        highest = std::max (highest, c);
        auto& m = memory[(size_t) c];
        auto& cell = pattern.rows[(size_t) row][(size_t) c];

        if ((b & 0x80) != 0 && left (1))
            m.mask = reader.data[at++];

        if ((m.mask & 1) != 0)
        {
            if (left (1))
                m.note = reader.data[at++];
            cell.note = m.note;
            cell.notePresent = m.notePresent = true;
        }
        if ((m.mask & 2) != 0)
        {
            if (left (1))
                m.instrument = reader.data[at++];
            cell.instrument = m.instrument;
        }
        if ((m.mask & 4) != 0)
        {
            if (left (1))
                m.volume = reader.data[at++];
            cell.volume = m.volume;
        }
        if ((m.mask & 8) != 0)
        {
            if (left (2))
            {
                m.effect = reader.data[at];
                m.param = reader.data[at + 1];
            }
            at += 2;
            cell.effect = m.effect;
            cell.param = m.param;
        }
        if ((m.mask & 16) != 0)
        {
            cell.note = m.note;
            cell.notePresent = m.notePresent;
        }
        if ((m.mask & 32) != 0)
            cell.instrument = m.instrument;
        if ((m.mask & 64) != 0)
            cell.volume = m.volume;
        if ((m.mask & 128) != 0)
        {
            cell.effect = m.effect;
            cell.param = m.param;
        }
    }

    return highest;
}

/** The volume (values 0..64) or pan (-32..32) envelope of a new-format instrument at `at`: flags,
    node count, loop and sustain-loop nodes, then 25 nodes of value and tick. A sustain loop
    becomes a sustain point at its start: the song model holds no sustain loop. */
core::Envelope readItEnvelope (const ModuleByteReader& reader, std::uint64_t at, bool pan)
{
    core::Envelope envelope;
    constexpr int maxNodes = 25;
    if (! reader.fits (at, 6 + 3 * maxNodes))
        return envelope;

    const int flags = reader.u8At (at);
    const int count = std::min ((int) reader.u8At (at + 1), maxNodes);
    if ((flags & 1) == 0 || count == 0)
        return envelope;

    for (int i = 0; i < count; ++i)
    {
        const auto node = at + 6 + 3 * (std::uint64_t) i;
        const int value = pan ? std::clamp ((int) (std::int8_t) reader.u8At (node), -32, 32) + 32
                              : std::min ((int) reader.u8At (node), 64);
        envelope.points.push_back ({ (std::int32_t) reader.u16LEAt (node + 1), (float) value / 64.0f });
    }

    const auto last = (std::uint8_t) (count - 1);
    envelope.enabled = true;
    const int loopStart = reader.u8At (at + 2), loopEnd = reader.u8At (at + 3), sustain = reader.u8At (at + 4);
    if ((flags & 2) != 0 && loopStart <= loopEnd)
    {
        envelope.loopEnabled = true;
        envelope.loopStart = (std::uint8_t) std::min (loopStart, (int) last);
        envelope.loopEnd = (std::uint8_t) std::min (loopEnd, (int) last);
    }
    if ((flags & 4) != 0)
    {
        envelope.sustainEnabled = true;
        envelope.sustainPoint = (std::uint8_t) std::min (sustain, (int) last);
    }
    return envelope;
}

/** Bakes a global volume (the sample's 0..64, the instrument's 0..128) into the frames, the one
    place the song model can hold it for every note the sample plays. */
void scaleFrames (core::Sample& sample, float gain)
{
    if (gain != 1.0f)
        for (auto& f : sample.frames.edit())
            f *= gain;
}

/** The bits of a gain, to tell volumes apart in a key. */
std::uint32_t gainBits (float gain) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &gain, sizeof (bits));
    return bits;
}

void convertPattern (const ItPattern& source, core::Pattern& pattern, int channels, int numInstruments,
                     ItEffectTallies& tallies)
{
    for (int r = 0; r < source.rowCount; ++r)
        for (int c = 0; c < channels; ++c)
        {
            const auto& in = source.rows[(size_t) r][(size_t) c];
            auto& cell = pattern.getCell (r, c);

            if (in.notePresent)
            {
                if (in.note == 254)
                {
                    // ^^^ cuts the note dead, where === and ~~~ let it go: a cut at once in the
                    // second effect pair, which nothing else of the cell takes.
                    cell.effect2 = engine::EffectCode::extended;
                    cell.param2 = engine::ExtendedCode::parameter (engine::ExtendedCode::noteCut, 0);
                }
                else if (in.note >= 253)
                {
                    cell.note = core::NoteColumn::keyOff;
                }
                else if (in.note <= 119)
                    cell.note = in.note;
            }

            if (in.instrument >= 1 && in.instrument <= numInstruments)
                cell.instrument = in.instrument;

            if (in.volume <= 64)
                cell.volume = cellVolumeFromModule (in.volume);

            if (in.effect != 0 || in.param != 0)
            {
                const auto converted = convertItEffect (in.effect, in.param, tallies);
                cell.effect = converted.code;
                cell.param = converted.param;
            }
            else if (in.volume >= 128 && in.volume <= 192)
            {
                cell.effect = engine::EffectCode::setPanning;
                cell.param = (std::uint8_t) ((in.volume - 128) * 255 / 64);
            }
        }
}

/** A run of keys of an instrument's keyboard that name one sample. */
struct KeyRun
{
    int sample, lowNote, highNote;
    bool fixedNote;     // every key of the run plays `note`; else each plays its key + `note` - `lowNote`
    int note;           // the note the lowest key plays
};

/** The tuning a run of keys gives its sample: the copies of one instrument are one per tuning. */
std::tuple<int, bool, int> tuningOf (const KeyRun& run)
{
    return { run.sample, run.fixedNote, run.fixedNote ? run.note : run.note - run.lowNote };
}

/** The instrument header at `q`, when there is one. */
bool isInstrumentHeader (const ModuleByteReader& reader, std::uint64_t q)
{
    return q != 0 && reader.fits (q, instrumentHeaderBytes) && hasTag (reader, q, "IMPI");
}

/** Each instrument's keyboard as runs of keys naming one sample, and for each sample the last
    instrument whose keyboard names it (-1 for none). A key naming no sample, or a sample without
    audio, plays nothing. Each key also names the note its sample plays: a run moves along with
    the keys (transposed by a fixed interval, most often none) or stays on one note (a kit, every
    key at C-5). */
std::vector<std::vector<KeyRun>> scanItKeyboards (const ModuleByteReader& reader, std::uint64_t instrumentTable, int instruments,
                                                  const std::vector<bool>& sounds, std::vector<int>& lastUser)
{
    const int numSamples = (int) sounds.size();
    std::vector<std::vector<KeyRun>> runsOf ((size_t) instruments);
    lastUser.assign ((size_t) numSamples, -1);
    for (int m = 0; m < instruments; ++m)
    {
        const std::uint64_t q = reader.u32LEAt (instrumentTable + 4 * (std::uint64_t) m);
        reader.restore (q, instrumentReadBytes);
        if (! isInstrumentHeader (reader, q))
            continue;

        auto& runs = runsOf[(size_t) m];
        for (int key = 0; key < itKeys; ++key)
        {
            const int s = reader.u8At (q + 64 + 2 * (std::uint64_t) key + 1);
            if (s < 1 || s > numSamples || ! sounds[(size_t) s - 1])
                continue;

            // A note byte beyond the keyboard leaves the key at its own note.
            const int named = reader.u8At (q + 64 + 2 * (std::uint64_t) key);
            const int note = named < itKeys ? named : key;

            if (! runs.empty() && runs.back().sample == s && runs.back().highNote == key - 1)
            {
                auto& run = runs.back();
                const bool single = run.lowNote == run.highNote;
                const int previousNote = run.fixedNote ? run.note : run.note + run.highNote - run.lowNote;
                if (note == previousNote + 1 && ! run.fixedNote)
                {
                    run.highNote = key;
                    continue;
                }
                if (note == previousNote && (single || run.fixedNote))
                {
                    run.fixedNote = true;
                    run.highNote = key;
                    continue;
                }
            }
            runs.push_back ({ s, key, key, false, note });
            lastUser[(size_t) s - 1] = m;
        }
    }
    return runsOf;
}

/** Gives each instrument the samples and key regions its keyboard plays. The runs of keys naming
    one sample become key regions of that sample, so that the last instrument to play a sample
    takes it over instead of a copy and the import holds each sample's audio once; each region's
    sample is tuned to the notes its keys name. False when the copies that bake an instrument's
    volume into a sample take more audio than the budget holds. */
bool makeItKeyboards (const ModuleByteReader& reader, std::uint64_t instrumentTable, bool newInstruments,
                      std::vector<core::Sample>& samples, std::vector<core::Instrument>& instruments, ModuleFrameBudget& budget)
{
    // Copies of a sample with an instrument's volume baked in, by the buffer they were made
    // from (held, so that no other buffer takes its address) and the volume.
    using ScaledKey = std::pair<const core::SampleFrames::Buffer*, std::uint32_t>;
    std::map<ScaledKey, core::SampleFrames> scaledCopies;
    std::vector<std::shared_ptr<const core::SampleFrames::Buffer>> scaledSources;

    std::vector<bool> sounds;
    for (const auto& sample : samples)
        sounds.push_back (! sample.frames.empty());
    std::vector<int> lastUser;
    const auto runsOf = scanItKeyboards (reader, instrumentTable, (int) instruments.size(), sounds, lastUser);

    for (int m = 0; m < (int) instruments.size(); ++m)
    {
        const std::uint64_t q = reader.u32LEAt (instrumentTable + 4 * (std::uint64_t) m);
        if (! isInstrumentHeader (reader, q))
            continue;

        auto& instrument = instruments[(size_t) m];

        // A new-format instrument's global volume goes into its copies of the samples; the
        // instruments that play one sample at one volume share that copy.
        const float gain = newInstruments ? (float) std::min ((int) reader.u8At (q + 0x18), 128) / 128.0f : 1.0f;

        // Each sample the keyboard names, taken once; and each tuning of it that the runs
        // play, in the order of the keys (the tunings share the sample's audio).
        std::map<int, core::Sample> taken;
        std::map<std::tuple<int, bool, int>, int> indexOf;
        for (const auto& run : runsOf[(size_t) m])
        {
            const int interval = run.note - run.lowNote;
            const auto tuning = tuningOf (run);
            auto [found, added] = indexOf.try_emplace (tuning, (int) instrument.samples.size());
            instrument.regions.push_back ({ found->second, (std::uint8_t) run.lowNote, (std::uint8_t) run.highNote });
            if (! added)
                continue;

            auto base = taken.find (run.sample);
            if (base == taken.end())
            {
                auto& sample = samples[(size_t) run.sample - 1];
                const bool last = lastUser[(size_t) run.sample - 1] == m;
                base = taken.emplace (run.sample, last ? std::move (sample) : sample).first;
                auto& own = base->second;

                if (gain != 1.0f && ! own.frames.empty())
                {
                    const auto source = own.frames.shared();
                    const ScaledKey scaledKey { source.get(), gainBits (gain) };
                    if (const auto scaled = scaledCopies.find (scaledKey); scaled != scaledCopies.end())
                    {
                        own.frames = scaled->second;
                    }
                    else
                    {
                        if (! own.frames.isUnshared() && ! budget.take (own.frames.size()))
                            return false;
                        scaleFrames (own, gain);
                        if (! last)
                        {
                            scaledCopies.emplace (scaledKey, own.frames);
                            scaledSources.push_back (source);
                        }
                    }
                }
            }

            auto& tuned = instrument.samples.emplace_back (base->second);
            if (run.fixedNote)
            {
                tuned.keyTracking = false;
                tuned.tuneSemitones += (float) (run.note - tuned.rootNote);
            }
            else
            {
                tuned.tuneSemitones += (float) interval;
            }
        }
    }
    return true;
}

/** Whether the import reads audio for the sample whose header is at `p`: one flagged as present,
    of some length, whose body the file holds (a compressed body decodes what follows its start,
    a plain one must lie whole in the file). A download cut short leaves headers whose bodies lie
    past the end: those samples stay empty, and no keyboard makes tuned copies of them. */
bool itSampleBodyInFile (const ModuleByteReader& reader, std::uint64_t p)
{
    const int flags = reader.u8At (p + 18);
    const std::uint64_t length = reader.u32LEAt (p + 48);
    if ((flags & 1) == 0 || length == 0)
        return false;

    const std::uint64_t dataOffset = reader.u32LEAt (p + 72);
    if ((flags & 8) != 0)
        return dataOffset < reader.size;
    const std::uint64_t bytes = (flags & 2) != 0 ? 2 * length : length;
    return dataOffset != 0 && reader.fits (dataOffset, bytes);
}

/** What the headers alone say the song holds at the least: the patterns and their rows, and the
    instruments with the tuned copies and key regions their keyboards make of the samples whose
    bodies the file holds. Read before any sample or pattern body. */
formats::SongCounts countItHeaders (const ModuleByteReader& reader, std::uint64_t instrumentTable, std::uint64_t sampleTable,
                                    std::uint64_t patternTable, int numInstruments, int numSamples, int numPatterns,
                                    bool instrumentMode)
{
    formats::SongCounts counts;
    counts.patterns = (std::uint64_t) numPatterns;
    for (int w = 0; w < numPatterns; ++w)
        counts.rows += (std::uint64_t) patternRowCount (reader, reader.u32LEAt (patternTable + 4 * (std::uint64_t) w));

    std::vector<bool> sounds ((size_t) numSamples, false);
    for (int s = 0; s < numSamples; ++s)
    {
        const std::uint64_t p = reader.u32LEAt (sampleTable + 4 * (std::uint64_t) s);
        reader.restore (p, sampleHeaderBytes);
        sounds[(size_t) s] = p != 0 && reader.fits (p, sampleHeaderBytes) && hasTag (reader, p, "IMPS")
                          && itSampleBodyInFile (reader, p);
    }
    counts.moduleSamples = (std::uint64_t) numSamples;

    if (! instrumentMode)
    {
        counts.instruments = counts.samples = counts.regions = (std::uint64_t) numSamples;
        return counts;
    }

    counts.instruments = (std::uint64_t) std::min (numInstruments, itMaxCount);
    std::vector<int> lastUser;
    for (const auto& runs : scanItKeyboards (reader, instrumentTable, (int) counts.instruments, sounds, lastUser))
    {
        std::vector<std::tuple<int, bool, int>> tunings;
        for (const auto& run : runs)
            tunings.push_back (tuningOf (run));
        std::sort (tunings.begin(), tunings.end());
        counts.samples += (std::uint64_t) (std::unique (tunings.begin(), tunings.end()) - tunings.begin());
        counts.regions += runs.size();
    }
    return counts;
}

} // namespace

//==============================================================================
std::uint64_t maxItCompressedFrames (std::uint64_t sourceLength) noexcept
{
    return sourceLength * 8;
}

/** Decodes the blocks, handing each frame to `store` (index, value in the sample's own range);
    frames a short or broken block leaves undecoded are not handed over. Returns the bytes of the
    source the blocks took. */
template <typename Store>
static std::uint64_t decodeItBlocks (const std::uint8_t* source, std::uint64_t sourceLength, std::uint64_t frameCount,
                                     bool sixteenBit, bool it215, Store&& store)
{
    const std::uint64_t blockFrames = sixteenBit ? 0x4000 : 0x8000;
    const int topWidth = sixteenBit ? 17 : 9;
    const int changeBits = sixteenBit ? 4 : 3;
    const std::int32_t window = sixteenBit ? 8 : 4;

    // The tracker keeps its sums in variables of the sample's width; genuine files count on them
    // wrapping there.
    auto wrap = [sixteenBit] (std::int32_t v) -> std::int32_t
    {
        return sixteenBit ? (std::int32_t) (std::int16_t) (std::uint16_t) v : (std::int32_t) (std::int8_t) (std::uint8_t) v;
    };

    std::uint64_t position = 0;
    std::uint64_t i = 0;

    while (i < frameCount && source != nullptr)
    {
        // A cancelled load leaves the rest undecoded: its importer then hands back nothing.
        if (position > sourceLength || sourceLength - position < 2 || formats::loadCancelled())
            break;

        const std::uint64_t declared = (std::uint64_t) (source[position] | (source[position + 1] << 8));
        position += 2;
        if (declared == 0)
            continue;

        const std::uint64_t blockBytes = std::min (declared, sourceLength - position);
        const std::uint64_t count = std::min (blockFrames, frameCount - i);

        ItBitReader bits (source + position, blockBytes);
        std::int32_t d1 = 0, d2 = 0;
        int width = topWidth;
        std::uint64_t j = 0;

        while (j < count && width >= 1 && width <= topWidth)
        {
            std::int32_t v = (std::int32_t) bits.readBits (width);
            if (bits.isExhausted() && v == 0)
                break;

            const std::int32_t h = std::int32_t (1) << (width - 1);

            if (width <= 6)
            {
                if (v == h)
                {
                    const int x = (int) bits.readBits (changeBits);
                    width = (x + 1 < width) ? x + 1 : x + 2;
                    continue;
                }
                if ((v & h) != 0)
                    v -= 2 * h;
            }
            else if (width < topWidth)
            {
                const std::int32_t lower = h - window, upper = h + window - 1;
                if (v >= lower && v <= upper)
                {
                    const int x = (int) (v - lower + 1);
                    width = (x < width) ? x : x + 1;
                    continue;
                }
                if ((v & h) != 0)
                    v -= 2 * h;
            }
            else
            {
                if ((v & h) != 0)
                {
                    width = (v & ~h) + 1;
                    continue;
                }
            }

            d1 = wrap (d1 + v);
            d2 = wrap (d2 + d1);
            store (i + j, it215 ? d2 : d1);
            ++j;
        }

        position += blockBytes;
        i += count;
    }

    return position;
}

void decodeItCompressedSample (const std::uint8_t* source, std::uint64_t sourceLength, std::uint64_t frameCount,
                               bool sixteenBit, bool it215, std::vector<std::int32_t>& output)
{
    output.assign ((size_t) frameCount, 0);
    decodeItBlocks (source, sourceLength, frameCount, sixteenBit, it215,
                    [&output] (std::uint64_t k, std::int32_t value) { output[(size_t) k] = value; });
}

ConvertedEffect convertItEffect (std::uint8_t letter, std::uint8_t param, ItEffectTallies& tallies) noexcept
{
    auto converted = convertLetterEffect (letter, param, LetterFormat::it);

    // IT's global volume runs 0..128, the engine's set-global-volume 0..64.
    if (converted.code == engine::EffectCode::setGlobalVolume)
        converted.param = (std::uint8_t) ((std::min ((int) converted.param, 128) + 1) / 2);

    // IT songs play channel volumes: Mxx sets one, Nxy slides it.
    if (converted.outcome == EffectOutcome::channelVolume)
        converted = { letter == 'M' - 64 ? engine::EffectCode::setChannelVolume : engine::EffectCode::channelVolumeSlide, param,
                      EffectOutcome::converted };
    else if (converted.outcome == EffectOutcome::specialCommand || converted.outcome == EffectOutcome::unreproduced)
        ++tallies.someEffects;
    else if (converted.outcome == EffectOutcome::unknownLetter)
        ++tallies.unknownLetters;

    return converted;
}

//==============================================================================
static std::optional<ModuleImportResult> readItData (const ModuleByteReader& reader, juce::String* whyRefused)
{

    if (reader.size < itMinimumSize || ! hasTag (reader, 0, "IMPM"))
        return refuse<ModuleImportResult> (whyRefused, "Not an IT module.");

    const int numOrders = reader.u16LEAt (32);
    const int numInstruments = reader.u16LEAt (34);
    const int numSamples = reader.u16LEAt (36);
    const int numPatterns = reader.u16LEAt (38);

    if (numSamples == 0 || numPatterns == 0 || numSamples > itMaxCount || numPatterns > itMaxCount)
        return refuse<ModuleImportResult> (whyRefused, "The IT header holds impossible counts.");

    const std::uint64_t instrumentTable = 192 + (std::uint64_t) numOrders;
    const std::uint64_t sampleTable = instrumentTable + 4 * (std::uint64_t) numInstruments;
    const std::uint64_t patternTable = sampleTable + 4 * (std::uint64_t) numSamples;
    const std::uint64_t headerEnd = patternTable + 4 * (std::uint64_t) numPatterns;
    if (reader.size < headerEnd)
        return refuse<ModuleImportResult> (whyRefused, "The IT header is truncated.");

    // A song that no file could hold is refused from what the headers count, before the bodies
    // are read or a copy of a sample is made.
    const bool instrumentMode = (reader.u8At (44) & 4) != 0;
    const auto counts = countItHeaders (reader, instrumentTable, sampleTable, patternTable, numInstruments, numSamples,
                                        numPatterns, instrumentMode);
    if (const auto refusal = formats::whySongFileCannotHoldAtLeast (counts); refusal.isNotEmpty())
        return refuse<ModuleImportResult> (whyRefused, refusal);
    reader.restore (0, headerEnd);

    const bool it215 = reader.u16LEAt (42) >= 0x0215;
    const bool newInstruments = reader.u16LEAt (42) >= 0x0200;
    const bool stereo = (reader.u8At (44) & 1) != 0;
    const int globalVolume = std::min ((int) reader.u8At (48), 128);
    const int mixingVolume = std::min ((int) reader.u8At (49), 128);
    const int speed = std::max ((int) reader.u8At (50), 1);
    const int tempo = std::max ((int) reader.u8At (51), 32);

    ModuleImportResult result;
    auto& song = result.song;
    // The audio of the file's bytes at the compression's best ratio, and as much again for the
    // copies that bake an instrument's volume into a sample that other instruments play too.
    ModuleFrameBudget budget (reader.size, maxItCompressedFrames (1), 2);
    ModuleSampleBodies bodies;
    auto tooMuchAudio = [whyRefused] { return refuse<ModuleImportResult> (whyRefused, "The IT module holds more sample data than can be loaded."); };

    //==========================================================================
    std::int32_t stereoSamples = 0, heldRates = 0;
    std::vector<core::Sample> samples;
    samples.reserve ((size_t) numSamples);

    // Each sample's data goes from memory once decoded. Offsets may point anywhere, even into
    // data handed back before: what is read is restored first.
    for (int s = 0; s < numSamples; ++s)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        auto& sample = samples.emplace_back (makeModuleSample());
        sample.sampleRate = 8363.0;
        sample.rootNote = 60;

        reader.restore (0, headerEnd);
        const std::uint64_t p = reader.u32LEAt (sampleTable + 4 * (std::uint64_t) s);
        reader.restore (p, sampleHeaderBytes);
        if (p == 0 || ! reader.fits (p, sampleHeaderBytes) || ! hasTag (reader, p, "IMPS"))
            continue;

        sample.name = formats::utf8FromEightBitText (reader.textAt (p + 20, 26));
        const std::uint32_t rate = reader.u32LEAt (p + 60);
        sample.sampleRate = moduleSampleRate (rate, heldRates);
        sample.defaultVolume = (float) std::min ((int) reader.u8At (p + 19), 64) / 64.0f;
        const float sampleGlobalVolume = (float) std::min ((int) reader.u8At (p + 17), 64) / 64.0f;

        const int pan = reader.u8At (p + 47);
        if ((pan & 0x80) != 0)
        {
            sample.defaultPan = (pan & 0x40) != 0 ? 1.0f : (float) (pan & 0x3F) / 64.0f;
            sample.defaultPanSet = true;
        }

        const int flags = reader.u8At (p + 18);
        const bool sixteenBit = (flags & 2) != 0;
        sample.fileBitDepth = sixteenBit ? 16 : 8;
        if ((flags & 4) != 0)
            ++stereoSamples;

        // The counts that let the module in booked no audio for a body the file does not hold.
        if (! itSampleBodyInFile (reader, p))
            continue;
        const std::uint64_t length = reader.u32LEAt (p + 48);

        const std::uint64_t dataOffset = reader.u32LEAt (p + 72);
        const std::uint64_t loopBegin = reader.u32LEAt (p + 52), loopEnd = reader.u32LEAt (p + 56);
        const std::uint64_t sustainBegin = reader.u32LEAt (p + 64), sustainEnd = reader.u32LEAt (p + 68);

        // Headers naming the same body, stored alike and at the same volume, share its audio.
        const bool signedData = (reader.u8At (p + 46) & 1) != 0;
        const ModuleSampleBodies::Key key { dataOffset, length, (std::uint32_t) (flags & (2 | 8)) | (signedData ? 0x100u : 0u),
                                            gainBits (sampleGlobalVolume) };
        const auto* decoded = bodies.find (key);
        if (decoded != nullptr)
        {
            sample.frames = *decoded;
        }
        else if ((flags & 8) != 0)
        {
            const std::uint64_t available = dataOffset < reader.size ? reader.size - dataOffset : 0;
            const std::uint64_t frames = std::min (length, maxItCompressedFrames (available));
            if (! budget.take (frames))
                return tooMuchAudio();

            const float scale = sixteenBit ? 1.0f / 32768.0f : 1.0f / 128.0f;
            sample.frames.assign ((size_t) frames, 0.0f);
            auto* out = sample.frames.edit().data();

            reader.restore (dataOffset, available);
            const auto used = decodeItBlocks (reader.data + std::min (dataOffset, reader.size), available, frames, sixteenBit, it215,
                                              [out, scale] (std::uint64_t k, std::int32_t value)
                                              { out[k] = std::clamp ((float) value * scale, -1.0f, 1.0f); });
            reader.release (dataOffset, used);
        }
        else
        {
            const std::uint64_t bytes = sixteenBit ? 2 * length : length;
            const auto* body = dataOffset != 0 ? reader.bytesAt (dataOffset, bytes) : nullptr;
            if (body == nullptr)
                continue;
            if (! budget.take (length))
                return tooMuchAudio();

            reader.restore (dataOffset, bytes);
            if (sixteenBit)
                (signedData ? framesFromSigned16LE : framesFromUnsigned16LE) (body, (size_t) length, sample.frames, { &reader, dataOffset });
            else
                (signedData ? framesFromSigned8 : framesFromUnsigned8) (body, (size_t) length, sample.frames, { &reader, dataOffset });
        }

        if (decoded == nullptr)
        {
            scaleFrames (sample, sampleGlobalVolume);
            bodies.keep (key, sample.frames);
        }

        // Bit 4 loop, bit 6 ping-pong; bit 5 a sustain loop (bit 7 ping-pong), which the song
        // model cannot hold apart: a sample with only a sustain loop keeps it as its loop, so
        // its notes sound on as long as the tracker holds them.
        if ((flags & 16) != 0 && loopBegin < loopEnd)
            applyModuleLoop (sample, (flags & 64) != 0 ? 2 : 1, std::min (length, loopBegin), std::min (length, loopEnd));
        else if ((flags & 32) != 0 && sustainBegin < sustainEnd)
            applyModuleLoop (sample, (flags & 128) != 0 ? 2 : 1, std::min (length, sustainBegin), std::min (length, sustainEnd));
    }
    reader.restore (0, headerEnd);

    // From here on a sample's buffer is shared only with the samples of the same body, so that
    // the last instrument to play a sample can bake its volume in place.
    bodies.clear();

    //==========================================================================
    if (! instrumentMode)
    {
        for (auto& sample : samples)
        {
            auto name = sample.name;
            song.instruments.push_back (instrumentFromSample (std::move (sample), std::move (name)));
        }
    }
    else
    {
        // The header's count places the tables; the song keeps no more instruments than IT's
        // other counts allow.
        const int keptInstruments = std::min (numInstruments, itMaxCount);
        if (keptInstruments < numInstruments)
            result.messages.add ("IT has " + juce::String (numInstruments) + " instruments - capped at " + juce::String (itMaxCount) + ".");
        song.instruments.resize ((size_t) keptInstruments);

        if (! makeItKeyboards (reader, instrumentTable, newInstruments, samples, song.instruments, budget))
            return tooMuchAudio();

        for (int m = 0; m < keptInstruments; ++m)
        {
            const std::uint64_t q = reader.u32LEAt (instrumentTable + 4 * (std::uint64_t) m);
            if (! isInstrumentHeader (reader, q))
                continue;

            auto& instrument = song.instruments[(size_t) m];
            instrument.name = formats::utf8FromEightBitText (reader.textAt (q + 32, 26));

            // What a new note does to the one still sounding on its channel (old-format
            // instruments keep the same byte further on); an unknown action cuts, as before.
            const int action = reader.u8At (q + (newInstruments ? 0x11 : 0x1A));
            if (action <= (int) core::NewNoteAction::NoteFade)
                instrument.newNoteAction = (core::NewNoteAction) action;

            // What a new-format instrument adds to its notes besides its global volume: default
            // pan, fadeout and envelopes.
            if (newInstruments)
            {
                const int pan = reader.u8At (q + 0x19);
                for (auto& copy : instrument.samples)
                    if ((pan & 0x80) == 0 && ! copy.defaultPanSet)
                    {
                        copy.defaultPan = (float) std::min (pan, 64) / 64.0f;
                        copy.defaultPanSet = true;
                    }

                // IT counts the fadeout down from 1024, the song model from 32768.
                instrument.fadeout = (std::uint16_t) std::min (32 * (int) reader.u16LEAt (q + 0x14), 0xFFFF);
                instrument.volumeEnvelope = readItEnvelope (reader, q + 0x130, false);
                instrument.panEnvelope = readItEnvelope (reader, q + 0x182, true);
            }
        }
    }

    // Samples that no instrument plays go before the patterns are read.
    samples = {};

    //==========================================================================
    // The tracks follow the highest channel any pattern uses, so every pattern is unpacked once
    // to find it and once more, into the same buffer, to convert it.
    std::vector<std::uint64_t> patternOffsets ((size_t) numPatterns);
    ItPattern buffer;
    int highestChannel = -1;
    std::uint64_t totalRows = 0;

    for (int w = 0; w < numPatterns; ++w)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        patternOffsets[(size_t) w] = reader.u32LEAt (patternTable + 4 * (std::uint64_t) w);
        highestChannel = std::max (highestChannel, unpackPattern (reader, patternOffsets[(size_t) w], buffer));
        totalRows += (std::uint64_t) buffer.rowCount;
    }

    const int channels = std::clamp (highestChannel + 1, 1, itChannels);
    if (totalRows * (std::uint64_t) channels > maxPatternCells)
        return refuse<ModuleImportResult> (whyRefused, "The IT module's patterns are too large to load.");

    const auto name = reader.textAt (4, 26);
    // The song's global and mixing volumes scale the whole song. At IT's usual mixing volume of
    // 48 the files Impulse Tracker saved play as loud as the reference players play them when
    // the mixing volume counts in 64ths.
    const float gain = moduleGainForChannels (channels, 8) * (float) globalVolume / 128.0f * (float) mixingVolume / 64.0f;
    ModuleSongSetup setup { latin1Name (reinterpret_cast<const std::uint8_t*> (name.data()), name.size()), (double) tempo, 4, speed,
                            gain, true, core::CompatProfile::It, core::AmigaResampling::Off };
    // Without the header's "compatible Gxx" Impulse Tracker keeps one memory for E, F and G.
    setup.sharedPortaMemory = (reader.u8At (44) & 32) == 0;
    applySongSetup (song, setup);

    addModuleTracks (song, channels, "Ch");

    // Channel volume (0..64) and pan (0..64, 100 surround, +128 switched off) become the track's.
    for (int c = 0; c < channels; ++c)
    {
        auto& track = song.tracks[(size_t) c];
        track.defaultVolume = (std::uint8_t) ((std::min ((int) reader.u8At (128 + (std::uint64_t) c), 64) * 127 + 32) / 64);
        const int pan = reader.u8At (64 + (std::uint64_t) c);
        track.muted = pan >= 128;
        if (stereo && (pan & 0x7F) <= 64)
            track.pan = (float) (pan & 0x7F) / 64.0f;
    }

    ItEffectTallies tallies;
    for (const auto offset : patternOffsets)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        unpackPattern (reader, offset, buffer);
        const int index = song.addPattern (buffer.rowCount);
        convertPattern (buffer, song.patterns[(size_t) index], channels, (int) song.instruments.size(), tallies);
    }

    std::vector<std::uint8_t> orders ((size_t) numOrders);
    for (int i = 0; i < numOrders; ++i)
        orders[(size_t) i] = reader.u8At (192 + (std::uint64_t) i);
    song.sequence = filteredSequence (orders, numPatterns);

    auto addNote = [&result] (const char* title, const char* detail, std::int32_t count, std::uint8_t flag,
                              ModuleImportNote::Counted counted = ModuleImportNote::Counted::cells)
    {
        if (count > 0)
            result.notes.push_back ({ title, detail, count, flag, counted });
    };
    addNote ("Stereo samples", "Stereo samples import as their left channel only.", stereoSamples, 0, ModuleImportNote::Counted::samples);
    addNote ("Some effects", "A few IT effects (panbrello, MIDI macro, tempo slide, uncommon Sxy) are not reproduced.",
             tallies.someEffects, 1);
    noteHeldSampleRates (result.notes, heldRates);

    return result;
}

std::optional<ModuleImportResult> importItFile (const juce::File& file, juce::String* whyRefused)
{
    // The bytes decide: a file named for one format that holds another imports as what it holds.
    return importModuleFile (file, ModuleFormat::it, whyRefused);
}

std::optional<ModuleImportResult> importItData (const void* data, std::size_t size, juce::String* whyRefused)
{
    return importItData (ModuleByteReader (data, size), whyRefused);
}

std::optional<ModuleImportResult> importItData (const ModuleByteReader& bytes, juce::String* whyRefused)
{
    return refuseOnExhaustion<ModuleImportResult> (whyRefused, [&] { return readItData (bytes, whyRefused); });
}
