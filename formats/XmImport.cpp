/*
 * Turns the bytes of XM modules into songs and those of XI files into single instruments. A
 * ModuleByteReader moves through the file, so the order of the reads is the file's layout and must
 * not be changed. readXmData goes through header, orders, patterns and instruments; readXiData
 * jumps to fixed offsets, then shares the body, sample and key region steps with XM. Sizes stored
 * in the file, rather than the bytes consumed, decide where the next block starts. Effects that
 * are counted as dropped become notes or messages on the result, while a damaged block refuses the
 * whole import.
 */
#include "formats/XmImport.h"

#include "engine/EffectCodes.h"
#include "formats/GlideTarget.h"
#include "formats/ModuleConversion.h"
#include "formats/ModuleFormat.h"
#include "formats/NameText.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace moduleimport;

namespace
{

constexpr const char* xmSignature = "Extended Module: ";
constexpr const char* xiSignature = "Extended Instrument: ";
// The fixed part of the header ends here: 17 bytes of signature, 20 of title, 1 marker, 20 of
// tracker name and 2 of version. The header size field starts at this offset.
constexpr std::uint64_t xmMinimumSize = 60;
constexpr std::uint64_t xiMinimumSize = 66;

// FastTracker II never writes more than 16 samples into an instrument; a larger count can only
// come from a damaged file and must not size thousands of samples.
constexpr int maxSamplesPerInstrument = 16;

constexpr int maxChannels = 64;
// Three 32-bit lengths (12), six single bytes (6) and the name (22) make 40. An XM file states its
// own header size as well, and that one decides where the next header starts.
constexpr std::uint64_t xmSampleHeaderBytes = 40;
constexpr int maxPatterns = 256;
constexpr int maxInstruments = 128;
constexpr int maxPatternRows = 256;
constexpr int keyMapNotes = 96;
constexpr int envelopePoints = 12;
constexpr std::uint64_t midiProgramAt = 243, midiMuteAt = 247;   // from the instrument's start

// Genuine .xi layout: the instrument body of an XM instrument without its size, type and
// sample-count fields, followed by 22 reserved bytes, the sample count and 40-byte headers.
constexpr std::uint64_t xiNameOffset = 21;
constexpr std::uint64_t xiKeyMapOffset = 66;
constexpr std::uint64_t xiSampleCountOffset = 296;
constexpr std::uint64_t xiSampleHeaderSize = 40;

// Compares without the terminating zero and leaves the reader's position alone. A file shorter
// than the signature gives a null pointer and so counts as no match.
bool startsWith (const ModuleByteReader& reader, const char* signature)
{
    const auto length = std::strlen (signature);
    const auto* bytes = reader.bytesAt (0, length);
    return bytes != nullptr && std::memcmp (bytes, signature, length) == 0;
}

//==============================================================================
struct XmInstrumentBody
{
    // One sample index per note, note 0 first. The values come raw from the file and may point
    // past the samples that exist; buildKeyRegions sorts those out.
    std::array<std::uint8_t, keyMapNotes> keyMap {};
    // Each point is two neighbouring values, position then level: point i lies at 2 * i and 2 * i
    // + 1.
    std::array<std::uint16_t, envelopePoints * 2> volumePoints {}, panPoints {};
    std::uint8_t numVolumePoints = 0, numPanPoints = 0;
    std::uint8_t volumeSustain = 0, volumeLoopStart = 0, volumeLoopEnd = 0;
    std::uint8_t panSustain = 0, panLoopStart = 0, panLoopEnd = 0;
    std::uint8_t volumeType = 0, panType = 0;
    core::AutoVibrato vibrato;
    std::uint16_t fadeout = 0;
    // Two separate bytes in the file, read as one value because the code merely asks whether
    // either of them is non-zero.
    std::uint16_t midiOnAndChannel = 0;
};

bool readPointBlock (ModuleByteReader& reader, std::array<std::uint16_t, envelopePoints * 2>& points)
{
    // The block has a fixed size of 24 values, 48 bytes, whatever number of points is in use; that
    // number comes later in the body. One check up front covers the whole loop.
    if (! reader.canRead (points.size() * 2))
        return false;

    for (auto& v : points)
        v = reader.readU16LE();
    return true;
}

/** Key map, envelopes, auto-vibrato and fadeout: the part XM instruments and XI files share. */
bool readInstrumentBody (ModuleByteReader& reader, XmInstrumentBody& body)
{
    if (! reader.canRead (body.keyMap.size()))
        return false;

    std::memcpy (body.keyMap.data(), reader.current(), body.keyMap.size());
    reader.position += body.keyMap.size();

    // The two blocks follow each other, volume first. Swapping the calls would exchange the
    // envelopes without any read failing.
    if (! readPointBlock (reader, body.volumePoints) || ! readPointBlock (reader, body.panPoints))
        return false;

    body.numVolumePoints = reader.readU8();
    body.numPanPoints = reader.readU8();
    body.volumeSustain = reader.readU8();
    body.volumeLoopStart = reader.readU8();
    body.volumeLoopEnd = reader.readU8();
    body.panSustain = reader.readU8();
    body.panLoopStart = reader.readU8();
    body.panLoopEnd = reader.readU8();
    body.volumeType = reader.readU8();
    body.panType = reader.readU8();
    body.vibrato.type = reader.readU8();
    body.vibrato.sweep = reader.readU8();
    body.vibrato.depth = reader.readU8();
    body.vibrato.rate = reader.readU8();
    body.fadeout = reader.readU16LE();
    body.midiOnAndChannel = reader.readU16LE();

    // The single fields above are read unchecked; a file that ends among them is caught here,
    // before the caller applies the body.
    return ! reader.hasOverrun();
}

// The type byte holds flags: 1 for on, 2 for sustain, 4 for loop. An envelope that is off or has
// no points comes back as a default one, which also keeps n - 1 below from becoming negative.
core::Envelope makeEnvelope (std::uint8_t type, std::uint8_t count, const std::array<std::uint16_t, envelopePoints * 2>& points,
                             std::uint8_t sustain, std::uint8_t loopStart, std::uint8_t loopEnd)
{
    core::Envelope envelope;
    if ((type & 1) == 0 || count == 0)
        return envelope;

    // The count is a byte from the file and can claim up to 255 points, but the array holds 12: a
    // count of 20 gives 12 points.
    const int n = std::min ((int) count, envelopePoints);
    envelope.enabled = true;

    // Levels run from 0 to 64 in the file and become fractions: a point of 10 and 32 is stored at
    // position 10 with level 0.5.
    for (int i = 0; i < n; ++i)
        envelope.points.push_back ({ (std::int32_t) points[(size_t) (2 * i)], (float) points[(size_t) (2 * i + 1)] / 64.0f });

    // An index past the last point is pulled back to it: with 3 points, a sustain point of 5
    // becomes 2.
    if ((type & 2) != 0)
    {
        envelope.sustainEnabled = true;
        envelope.sustainPoint = (std::uint8_t) std::min (n - 1, (int) sustain);
    }

    // The order of the ends is tested on the raw values, before they are limited. With 3 points, a
    // loop from 2 to 5 passes the test and ends up as 2 to 2, a loop on one point; a loop from 2
    // to 2 in the file is not enabled.
    if ((type & 4) != 0 && loopStart < loopEnd)
    {
        envelope.loopEnabled = true;
        envelope.loopStart = (std::uint8_t) std::min (n - 1, (int) loopStart);
        envelope.loopEnd = (std::uint8_t) std::min (n - 1, (int) loopEnd);
    }

    return envelope;
}

void applyInstrumentBody (const XmInstrumentBody& body, core::Instrument& instrument)
{
    instrument.volumeEnvelope = makeEnvelope (body.volumeType, body.numVolumePoints, body.volumePoints,
                                              body.volumeSustain, body.volumeLoopStart, body.volumeLoopEnd);
    instrument.panEnvelope = makeEnvelope (body.panType, body.numPanPoints, body.panPoints,
                                           body.panSustain, body.panLoopStart, body.panLoopEnd);
    instrument.autoVibrato = body.vibrato;
    instrument.fadeout = body.fadeout;
}

//==============================================================================
struct XmSampleHeader
{
    // In bytes as the file gives them, also for 16-bit samples; readSamples halves them there to
    // get frames.
    std::uint32_t length = 0, loopStart = 0, loopLength = 0;
    std::uint8_t volume = 0, type = 0, panning = 0;
    std::int8_t finetune = 0, relativeNote = 0;
    std::uint8_t nameLength = 0;   // FastTracker 2 fills the byte before the name with it
    std::string name;
};

/** Reads `count` sample headers (keeping the first 16) and then their bodies, in file order;
    `fastTrackerBytes`, when given, is set when a kept header fills its name-length byte. */
bool readSamples (ModuleByteReader& reader, core::Instrument& instrument, std::uint32_t count,
                  std::uint64_t headerSize, int rootBase, bool* fastTrackerBytes)
{
    // With a header size of 0 every header would be the same bytes, read again for each of up to
    // 65,535 samples the count claims: such an instrument has no samples to read.
    if (headerSize == 0)
        return true;

    // The count comes from the file, so the reservation is limited to the kept number rather than
    // trusting up to 65,535.
    std::vector<XmSampleHeader> headers;
    headers.reserve ((size_t) std::min<std::uint32_t> (count, maxSamplesPerInstrument));
    std::vector<std::uint32_t> skippedLengths;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The next header is found from here by the stated size, so that headers longer than the
        // 40 bytes known here are stepped over correctly.
        const auto start = reader.position;

        // Beyond the kept samples only the body length matters, to pass over the body later.
        if (headers.size() >= (size_t) maxSamplesPerInstrument)
        {
            const auto length = reader.readU32LE();
            // After the 4 bytes of the length, the other 36 of a standard header must still be
            // there, just as for a kept sample; otherwise the whole instrument counts as damaged.
            if (reader.hasOverrun() || ! reader.canRead (xmSampleHeaderBytes - 4) || ! reader.seek (start + headerSize))
                return false;
            skippedLengths.push_back (length);
            continue;
        }

        XmSampleHeader h;
        h.length = reader.readU32LE();
        h.loopStart = reader.readU32LE();
        h.loopLength = reader.readU32LE();
        h.volume = reader.readU8();
        h.finetune = (std::int8_t) reader.readU8();
        h.type = reader.readU8();
        h.panning = reader.readU8();
        h.relativeNote = (std::int8_t) reader.readU8();
        h.nameLength = reader.readU8();
        h.name = formats::utf8FromEightBitText (reader.readFixedString (22));

        // Checked before the header is kept, so that fields read past the end of the file never
        // become a sample.
        if (reader.hasOverrun() || ! reader.seek (start + headerSize))
            return false;

        if (fastTrackerBytes != nullptr && h.nameLength != 0)
            *fastTrackerBytes = true;
        headers.push_back (std::move (h));
    }

    // The bodies come after all the headers, in the same order, so this second pass starts with
    // the reader just behind the last header.
    for (const auto& h : headers)
    {
        auto sample = makeModuleSample();
        sample.name = h.name;
        sample.sampleRate = 8363.0;
        // A higher relative note lowers the root: with a base of 48, a relative note of +12 gives
        // 36, and -12 gives 60. The clamp keeps extreme bytes such as -128 inside the note range
        // of 0 to 119.
        sample.rootNote = (std::uint8_t) std::clamp (rootBase - (int) h.relativeNote, 0, 119);
        // The signed byte covers one semitone each way: 64 gives 0.5 and -128 gives -1.0.
        sample.fineTuning = (float) h.finetune / 128.0f;
        sample.defaultPan = (float) h.panning / 255.0f;
        sample.defaultPanSet = true;
        // The field holds 0..64; a damaged larger value must not make the sample louder than full.
        sample.defaultVolume = h.volume != 0 ? (float) std::min<int> (h.volume, 64) / 64.0f : 1.0f;
        sample.fileBitDepth = (h.type & 0x10) != 0 ? 16 : 8;

        const int loopBits = h.type & 3;
        const std::uint8_t loopType = loopBits == 1 ? 1 : (loopBits == 2 ? 2 : 0);
        std::uint64_t loopStart = 0, loopEnd = 0;

        // With an empty body, or one that runs past the end of the file, nothing is decoded and
        // the loop stays 0 to 0. The sample is still added below, because the key map finds
        // samples by their index and a gap would shift all the later ones.
        if (h.length != 0 && reader.canRead (h.length))
        {
            if ((h.type & 0x10) != 0)
            {
                // Two bytes make a frame, so the length and loop points are halved: a loop start
                // of 1000 and length of 500 bytes become frames 500 to 750. An odd last byte is
                // not decoded, yet the position below still moves past it.
                framesFromDelta16LE (reader.current(), h.length / 2, sample.frames, { &reader, reader.position });
                loopStart = h.loopStart / 2;
                loopEnd = (std::uint64_t) (h.loopStart / 2) + h.loopLength / 2;
            }
            else
            {
                framesFromDelta8 (reader.current(), h.length, sample.frames, { &reader, reader.position });
                loopStart = h.loopStart;
                // Widened before adding, since both values are 32-bit numbers from the file:
                // 0xFFFFFFF0 plus 0x20 would otherwise wrap round to 0x10.
                loopEnd = (std::uint64_t) h.loopStart + h.loopLength;
            }

            // Everything after a body lies further on in the file: it is never read again.
            reader.release (reader.position, h.length);
            reader.position += h.length;
        }

        // Runs after decoding, so that the loop is applied to a sample whose frames are already in
        // place.
        applyModuleLoop (sample, loopType, loopStart, loopEnd);
        instrument.samples.push_back (std::move (sample));
    }

    // Bodies of the samples beyond the kept ones are passed over so the next instrument is found.
    for (auto length : skippedLengths)
        if (reader.canRead (length))
        {
            reader.release (reader.position, length);
            reader.position += length;
        }

    return true;
}

// Joins neighbouring notes with the same sample into one region. A map with 48 entries of 0
// followed by 48 of 1 gives sample 0 on notes 0 to 47 and sample 1 on 48 to 95. The samples must
// have been read before, since their number decides which entries count.
void buildKeyRegions (const std::array<std::uint8_t, keyMapNotes>& keyMap, core::Instrument& instrument)
{
    const auto numSamples = instrument.samples.size();

    for (int first = 0; first < keyMapNotes;)
    {
        int last = first;
        while (last + 1 < keyMapNotes && keyMap[(size_t) (last + 1)] == keyMap[(size_t) first])
            ++last;

        // An entry that points past the samples gets no region, so its notes stay without a
        // sample.
        if (keyMap[(size_t) first] < numSamples)
            instrument.regions.push_back ({ (std::int32_t) keyMap[(size_t) first], (std::uint8_t) first, (std::uint8_t) last });

        first = last + 1;
    }

    // When no entry of the map names an existing sample, the first sample is spread over the full
    // note range, so that the instrument can still be played.
    if (instrument.regions.empty() && numSamples > 0)
        instrument.regions.push_back ({ 0, 0, 119 });
}

//==============================================================================
void storeEffect (std::uint8_t effect, std::uint8_t param, core::NoteColumn& cell, XmEffectTallies& tallies)
{
    using namespace engine;

    // The effects shared with the classic MOD set are converted first; those it reports as
    // notClassic go on to the table of XM's own letters below. The other outcomes return without
    // touching the cell, and two of them are counted for the notes that readXmData writes.
    const auto converted = convertClassicEffect (effect, param);

    switch (converted.outcome)
    {
        case EffectOutcome::converted:   cell.effect = converted.code; cell.param = converted.param; return;
        case EffectOutcome::finePanning: ++tallies.finePanning; return;
        case EffectOutcome::invertLoop:  ++tallies.invertLoop; return;
        case EffectOutcome::notClassic:  break;
        case EffectOutcome::none:
        case EffectOutcome::channelVolume:
        case EffectOutcome::specialCommand:
        case EffectOutcome::unsupported:
        case EffectOutcome::unreproduced:
        case EffectOutcome::unknownLetter:
        default: return;
    }

    std::uint8_t code = 0;
    // Effect numbers go on from the digits into letters, so A is 10 and G is 16. The parameter of
    // these effects is stored unchanged.
    switch (effect)
    {
        case 16: code = EffectCode::setGlobalVolume; break;      // G
        case 17: code = EffectCode::globalVolumeSlide; break;    // H
        case 20: code = EffectCode::keyOff; break;               // K
        case 21: code = EffectCode::setEnvelopePosition; break;  // L
        case 25: code = EffectCode::panSlide; break;             // P
        case 27: code = EffectCode::multiRetrigger; break;       // R
        case 29: code = EffectCode::tremor; break;               // T
        case 33: code = EffectCode::extraFinePorta; break;       // X
        default:
            // The tally is indexed by the effect byte itself, so its table needs an entry for each
            // of the 256 values. The cell keeps its effect slot as it was.
            ++tallies.byEffect[effect];
            return;
    }

    cell.effect = code;
    cell.param = param;
}

juce::String xmEffectName (int k)
{
    if (k <= 9)
        return juce::String (k);
    // Adding 55 takes 10 to 65, the letter A, and 33 to 88, the letter X.
    return juce::String::charToString ((juce::juce_wchar) (std::uint8_t) (k + 55));
}

} // namespace

//==============================================================================
void convertXmVolumeColumn (std::uint8_t v, core::NoteColumn& cell, std::int32_t& droppedVolumeCommands)
{
    using namespace engine;

    if (v == 0)
        return;

    // Stretches 0..64 to 0..127, rounding down: 0x10 gives 0, 0x30 gives 32 * 127 / 64 = 63 and
    // 0x50 gives 127. A set volume takes up no effect slot.
    if (v >= 0x10 && v <= 0x50)
    {
        cell.volume = (std::uint8_t) ((v - 16) * 127 / 64);
        return;
    }

    std::uint8_t* code = nullptr;
    std::uint8_t* param = nullptr;

    // Both code and parameter must be zero for a slot to be free: effect 0 with a parameter is an
    // arpeggio in XM and must not be overwritten.
    if (cell.effect == 0 && cell.param == 0)        { code = &cell.effect;  param = &cell.param; }
    else if (cell.effect2 == 0 && cell.param2 == 0) { code = &cell.effect2; param = &cell.param2; }
    else
    {
        ++droppedVolumeCommands;
        return;
    }

    const std::uint8_t y = v & 15;
    auto write = [&] (std::uint8_t c, std::uint8_t p) { *code = c; *param = p; };

    // The upper four bits choose the command and the lower four its amount. Slides put that amount
    // into one half of the parameter by direction: 0x63 becomes a volumeSlide of 0x03 and 0x73 one
    // of 0x30.
    switch (v >> 4)
    {
        case 0x6: write (EffectCode::volumeSlide, y); break;
        case 0x7: write (EffectCode::volumeSlide, (std::uint8_t) (y * 16)); break;
        case 0x8: write (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::fineVolumeDown, y)); break;
        case 0x9: write (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::fineVolumeUp, y)); break;
        case 0xA: write (EffectCode::vibrato, (std::uint8_t) (y * 16)); break;
        case 0xB: write (EffectCode::vibrato, y); break;
        // Multiplying by 17 spreads 0..15 evenly over 0..255: 0xC8 gives 136 and 0xCF gives 255.
        case 0xC: write (EffectCode::setPanning, (std::uint8_t) (y * 17)); break;
        case 0xD: write (EffectCode::panSlide, y); break;
        case 0xE: write (EffectCode::panSlide, (std::uint8_t) (y * 16)); break;
        case 0xF: write (EffectCode::tonePorta, (std::uint8_t) (2 * y)); break;
        default: break;   // 0x01..0x0F and 0x51..0x5F carry nothing
    }
}

// Unpacks one pattern and leaves the reader at the start of the next. moduleChannels is the number
// the file declares and must be used to walk the data; keptChannels is how many the song has room
// for.
bool readXmPattern (ModuleByteReader& reader, core::Pattern& pattern, int moduleChannels, int keptChannels,
                    std::int32_t& droppedVolumeCommands, XmEffectTallies& tallies)
{
    const auto start = reader.position;
    const std::uint32_t headerLength = reader.readU32LE();
    reader.skipByte();
    int rows = reader.readU16LE();
    const std::uint16_t packedSize = reader.readU16LE();

    // The header states its own length, counted from its first byte; seeking by it steps over
    // fields beyond the ones read here.
    if (reader.hasOverrun() || ! reader.seek (start + headerLength))
        return false;

    rows = std::clamp (rows, 1, maxPatternRows);
    pattern.resize (rows, keptChannels);

    // A pattern without data is a valid empty one: it has its rows and channels by now, and there
    // is nothing to unpack.
    if (packedSize == 0)
        return reader.isWithin();

    const auto dataEnd = reader.position + packedSize;
    // Starts at 0 for each pattern, so an instrument number is not carried over from the pattern
    // read before.
    std::vector<std::uint8_t> lastInstrument ((size_t) keptChannels, 0);

    // Stops at the end of the packed data even if rows remain; those rows then stay as resize left
    // them.
    for (int r = 0; r < rows && reader.position < dataEnd; ++r)
    {
        for (int c = 0; c < moduleChannels; ++c)
        {
            if (reader.position >= dataEnd)
                break;

            std::uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
            const auto b = reader.readU8();

            // A byte with its top bit set is a mask that tells which of the five fields follow:
            // 0x83 is followed by note and instrument, and 0x80 alone is an empty cell. Without
            // that bit the byte is the note itself and the other four fields follow in full.
            if ((b & 0x80) != 0)
            {
                if (b & 0x01) note = reader.readU8();
                if (b & 0x02) instrument = reader.readU8();
                if (b & 0x04) volume = reader.readU8();
                if (b & 0x08) effect = reader.readU8();
                if (b & 0x10) param = reader.readU8();
            }
            else
            {
                note = b;
                instrument = reader.readU8();
                volume = reader.readU8();
                effect = reader.readU8();
                param = reader.readU8();
            }

            if (reader.hasOverrun())
                return false;

            // The cell has to be unpacked before it is passed over, because the channels are
            // interleaved row by row. With 70 declared and 64 kept, skipping the reads for the
            // last 6 would shift every later cell.
            if (c >= keptChannels)
                continue;

            auto& cell = pattern.getCell (r, c);

            // XM counts its notes from 1 and the song from 0, so 49 becomes 48. A value of 98 or
            // more matches no branch and leaves the note of the cell alone.
            if (note == 0)                       cell.note = core::NoteColumn::emptyNote;
            else if (note == 97)                 cell.note = core::NoteColumn::keyOff;
            else if (note <= 96)                 cell.note = (std::uint8_t) (note - 1);

            storeEffect (effect, param, cell, tallies);
            convertXmVolumeColumn (volume, cell, droppedVolumeCommands);

            // A note without an instrument number gets the one last seen in its channel within
            // this pattern, or 0 if there was none. A glide target is left without one. That
            // question is put to the finished cell, so this step must come after both effect
            // conversions.
            if (instrument != 0)
            {
                cell.instrument = instrument;
                lastInstrument[(size_t) c] = instrument;
            }
            else if (note >= 1 && note <= 96 && ! noteIsGlideTarget (cell))
            {
                cell.instrument = lastInstrument[(size_t) c];
            }
        }
    }

    // Goes to the stated end of the data, whether the loops stopped short of it or a last cell
    // read beyond it, so that the next pattern starts in the right place.
    return reader.seek (dataEnd);
}

// Reads one instrument with its samples and leaves the reader behind them. The flag behind
// fastTrackerBytes is raised here but not cleared, so it gathers evidence over all the instruments
// of a file.
bool readXmInstrument (ModuleByteReader& reader, core::Instrument& instrument, bool xmRootBase, bool* fastTrackerBytes)
{
    const auto start = reader.position;
    const std::uint32_t headerSize = reader.readU32LE();
    if (reader.hasOverrun())
        return false;

    instrument.name = formats::utf8FromEightBitText (reader.readFixedString (22));
    reader.skipByte();
    const std::uint16_t numSamples = reader.readU16LE();
    if (reader.hasOverrun())
        return false;

    // Without samples the sample header size and the body are not read; the stated size leads
    // straight to the next instrument.
    if (numSamples == 0)
        return reader.seek (start + headerSize);

    const std::uint32_t sampleHeaderSize = reader.readU32LE();
    XmInstrumentBody body;
    if (! readInstrumentBody (reader, body))
        return false;

    applyInstrumentBody (body, instrument);

    // FastTracker 2 keeps an instrument's MIDI settings after its fadeout (on and channel, then
    // in the header's longer form program, bend range and mute); the older ModPlug Tracker left
    // them at zero. The bend range tells nothing.
    if (fastTrackerBytes != nullptr)
    {
        bool marked = body.midiOnAndChannel != 0;
        // Looks at the bytes without moving the reader. A shorter header may end before them: with
        // a size of 243, offset 243 would already belong to the first sample header, so the check
        // against headerSize keeps that data from counting as a mark.
        for (const auto at : { midiProgramAt, midiProgramAt + 1, midiMuteAt })
            if (at < headerSize)
                if (const auto* byte = reader.bytesAt (start + at, 1); byte != nullptr && *byte != 0)
                    marked = true;
        if (marked)
            *fastTrackerBytes = true;
    }

    // The sample headers start where the stated size ends, however much of the instrument header
    // was understood.
    if (! reader.seek (start + headerSize))
        return false;

    if (! readSamples (reader, instrument, numSamples, sampleHeaderSize, xmRootBase ? 48 : 60, fastTrackerBytes))
        return false;

    // Comes after the samples, since the regions are checked against the number that were really
    // read.
    buildKeyRegions (body.keyMap, instrument);
    return reader.isWithin();
}

//==============================================================================
static std::optional<ModuleImportResult> readXmData (const ModuleByteReader& bytes, juce::String* whyRefused)
{
    auto reader = bytes;

    if (reader.size < xmMinimumSize || ! startsWith (reader, xmSignature))
        return refuse<ModuleImportResult> (whyRefused, "Not an XM module.");

    ModuleImportResult result;
    auto& song = result.song;

    reader.position = 17;
    const auto* titleBytes = reader.bytesAt (17, 20);
    // Searches the raw title bytes, because the padding tells apart two trackers that write the
    // same name; modPlugHeader below relies on it.
    const bool titleHasZeros = titleBytes != nullptr && std::find (titleBytes, titleBytes + 20, 0) != titleBytes + 20;
    const auto name = reader.readFixedString (20);
    reader.skipByte();
    const auto tracker = reader.readFixedString (20);
    const std::uint16_t version = reader.readU16LE();
    const std::uint32_t headerSize = reader.readU32LE();
    const int songLength = std::clamp ((int) reader.readU16LE(), 1, 256);
    reader.readU16LE();            // restart position
    const int declaredChannels = reader.readU16LE();
    const int numPatterns = std::min ((int) reader.readU16LE(), maxPatterns);
    const int numInstruments = std::min ((int) reader.readU16LE(), maxInstruments);
    const int flags = reader.readU16LE();
    int speed = reader.readU16LE();
    const int declaredBpm = reader.readU16LE();

    if (version != 0x0103 && version != 0x0104)
        result.messages.add ("XM version " + juce::String::toHexString ((int) version).toUpperCase()
                             + " is not 1.04 - import may be inaccurate.");

    // The header fields were read unchecked, and this one test answers for them all before they
    // size any pattern or instrument. The order table takes 256 bytes whatever the song length
    // says.
    if (reader.hasOverrun() || ! reader.canRead (256))
        return refuse<ModuleImportResult> (whyRefused, "The XM header is truncated.");

    std::vector<std::uint8_t> orders (reader.current(), reader.current() + 256);
    reader.position += 256;

    //--------------------------------------------------------------------------
    const int channels = std::clamp (declaredChannels, 1, maxChannels);
    // Just the number of song tracks is limited. The declared number is kept, since readXmPattern
    // needs it to unpack the rows.
    if (declaredChannels > maxChannels)
        result.messages.add ("XM has " + juce::String (declaredChannels) + " channels - capped at 64.");

    // A speed of 0 would make the division below fail. The default of 6 gives 24 / 6 = 4 lines per
    // beat; a speed of 3 gives 8, and one of 5, which does not divide 24, falls back to 4.
    if (speed == 0)
        speed = 6;

    // The song keeps the module's own tempo and speed (rows are counted in classic ticks); the
    // lines per beat only say how the grid shows beats.
    const int lpb = 24 % speed == 0 ? 24 / speed : 4;

    ModuleSongSetup setup;
    setup.name = formats::utf8FromEightBitText (name);
    setup.bpm = std::clamp ((double) declaredBpm, 32.0, 999.0);
    setup.lpb = lpb;
    setup.ticksPerRow = speed;
    setup.moduleGain = moduleGainForChannels (channels, 4);
    setup.effectMemory = true;
    setup.profile = core::CompatProfile::Xm;
    setup.amiga = core::AmigaResampling::Off;
    // Bit 0 of the flags stands for linear frequencies in XM, so a cleared bit means Amiga ones.
    setup.amigaFrequencies = (flags & 1) == 0;
    applySongSetup (song, setup);

    // The older ModPlug Tracker wrote FastTracker 2's name and header but padded the title with
    // zeros, where FastTracker 2 pads it with spaces, and left the bytes that FastTracker 2 fills
    // in its instruments at zero (those are read with the instruments). Other trackers' names,
    // whether the players know them or not, play FastTracker 2's finetunes.
    const bool modPlugHeader = tracker == "FastTracker v2.00   " && headerSize == 276 && version >= 0x0104 && titleHasZeros;
    bool fastTrackerBytes = false;

    addModuleTracks (song, channels, "CH");

    //--------------------------------------------------------------------------
    if (! reader.seek (60 + (std::uint64_t) headerSize))
        return refuse<ModuleImportResult> (whyRefused, "The XM header points past the end of the file.");

    std::int32_t droppedVolumeCommands = 0;
    XmEffectTallies tallies;

    for (int p = 0; p < numPatterns; ++p)
    {
        // Asked before each pattern, and below before each instrument, so that a cancelled load
        // ends at the next block. It comes back as a refusal with its own message.
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        // The 64 rows are a placeholder: readXmPattern resizes the pattern to the number of rows
        // in the file.
        const int index = song.addPattern (64);
        if (! readXmPattern (reader, song.patterns[(size_t) index], declaredChannels, channels, droppedVolumeCommands, tallies))
            return refuse<ModuleImportResult> (whyRefused, "XM pattern " + juce::String (p) + " is damaged or truncated.");
    }

    if (tallies.finePanning > 0)
        result.notes.push_back ({ "E8x - Set Panning (coarse)",
                                  "Channel pan wasn't applied (only fine pan, 8xx, is supported).", tallies.finePanning, 1 });
    if (tallies.invertLoop > 0)
        result.notes.push_back ({ "EFx - Invert Loop", "Not supported - these commands were dropped.", tallies.invertLoop, 1 });

    // One note per kind of effect with the number of cells it was dropped from, instead of a
    // message for each cell.
    for (int k = 0; k < 256; ++k)
        if (tallies.byEffect[(size_t) k] > 0)
            result.notes.push_back ({ "Effect " + xmEffectName (k) + " - unsupported",
                                      "QuorNote doesn't have this effect yet, so it was dropped.", tallies.byEffect[(size_t) k], 1 });

    //--------------------------------------------------------------------------
    for (int i = 0; i < numInstruments; ++i)
    {
        if (formats::loadCancelled())
            return refuse<ModuleImportResult> (whyRefused, formats::loadCancelledMessage);

        // The reference stays valid through the step, as the instrument list does not grow again
        // until the next round.
        song.instruments.emplace_back();
        auto& instrument = song.instruments.back();

        if (! readXmInstrument (reader, instrument, true, &fastTrackerBytes))
            return refuse<ModuleImportResult> (whyRefused, "XM instrument " + juce::String (i + 1) + " is damaged or truncated.");

        if (instrument.name.empty())
            instrument.name = "Inst " + std::to_string (i + 1);
    }

    //--------------------------------------------------------------------------
    song.modPlugFinetunes = modPlugHeader && ! fastTrackerBytes;
    song.sequence = clampedSequence (orders, songLength, numPatterns);

    // A module may declare no patterns at all; the song still gets one, empty and 64 rows long.
    if (song.patterns.empty())
        song.addPattern (64);

    fillMissingInstruments (song, channels);

    if (droppedVolumeCommands > 0)
        result.messages.add (juce::String (droppedVolumeCommands)
                             + " cell(s) had vol-col and standard effects in both effect slots - the vol-col op was dropped.");

    return result;
}

static std::optional<XiImportResult> readXiData (const ModuleByteReader& bytes, const juce::String& fallbackName,
                                                 juce::String* whyRefused)
{
    auto reader = bytes;

    if (reader.size < xiMinimumSize || ! startsWith (reader, xiSignature))
        return refuse<XiImportResult> (whyRefused, "Not an XI instrument.");

    XiImportResult result;
    auto& instrument = result.instrument;

    // The name directly follows the 21 characters of the signature.
    reader.position = xiNameOffset;
    instrument.name = formats::utf8FromEightBitText (reader.readFixedString (22));

    XmInstrumentBody body;
    reader.position = xiKeyMapOffset;
    // The body up to its fadeout ends at 66 + 208 = 274, and 22 reserved bytes later the sample
    // count stands at 296. The shared reader also takes 2 of those reserved bytes as MIDI
    // settings, which is harmless here because the seek sets the position anew.
    if (! readInstrumentBody (reader, body) || ! reader.seek (xiSampleCountOffset))
        return refuse<XiImportResult> (whyRefused, "The XI instrument is truncated.");

    const std::uint16_t numSamples = reader.readU16LE();
    if (reader.hasOverrun())
        return refuse<XiImportResult> (whyRefused, "The XI instrument is truncated.");

    applyInstrumentBody (body, instrument);

    // XI files state no sample header size, so the fixed 40 is passed in. No flag is handed over,
    // because the question of which tracker wrote the file is asked for XM modules alone.
    if (! readSamples (reader, instrument, numSamples, xiSampleHeaderSize, 60, nullptr) || ! reader.isWithin())
        return refuse<XiImportResult> (whyRefused, "The XI samples are damaged or truncated.");

    buildKeyRegions (body.keyMap, instrument);

    // An instrument without a name of its own takes the one from the caller, which for
    // importXiFile is the file name without its extension.
    if (instrument.name.empty())
        instrument.name = fallbackName.toStdString();

    return result;
}

//==============================================================================
std::optional<ModuleImportResult> importXmFile (const juce::File& file, juce::String* whyRefused)
{
    // The bytes decide: a file named for one format that holds another imports as what it holds.
    return importModuleFile (file, ModuleFormat::xm, whyRefused);
}

std::optional<XiImportResult> importXiFile (const juce::File& file, juce::String* whyRefused)
{
    const auto bytes = loadModuleFile (file, whyRefused, "an .xi instrument");
    if (bytes == nullptr)
        return std::nullopt;

    // The loaded bytes stay owned by this function while the reader looks into them, so the parse
    // has to finish before it returns.
    const auto name = file.getFileNameWithoutExtension();
    return refuseOnExhaustion<XiImportResult> (whyRefused, [&] { return readXiData (bytes->reader(), name, whyRefused); });
}

// Wraps the memory in a reader and hands over to the overload below, so that both ways in share
// one parse. The data is read in place and must stay valid for the length of the call.
std::optional<ModuleImportResult> importXmData (const void* data, std::size_t size, juce::String* whyRefused)
{
    return importXmData (ModuleByteReader (data, size), whyRefused);
}

std::optional<ModuleImportResult> importXmData (const ModuleByteReader& bytes, juce::String* whyRefused)
{
    return refuseOnExhaustion<ModuleImportResult> (whyRefused, [&] { return readXmData (bytes, whyRefused); });
}

std::optional<XiImportResult> importXiData (const void* data, std::size_t size, const juce::String& fallbackName,
                                            juce::String* whyRefused)
{
    return refuseOnExhaustion<XiImportResult> (whyRefused, [&] { return readXiData (ModuleByteReader (data, size), fallbackName, whyRefused); });
}
