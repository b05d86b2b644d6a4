/*
 * Supplies the steps a module import is built from: loading the file, setting up the song,
 * building its sequence, translating effect commands and turning sample bytes into float frames. A
 * sample starts in makeModuleSample, gets its frames from one of the framesFrom functions, then
 * its loop from applyModuleLoop, and is wrapped by instrumentFromSample. That order matters,
 * because the loop is limited to the frames already present. The effect converters return an
 * outcome beside the code, so a caller can count what was dropped. fillMissingInstruments needs
 * both the patterns and the sequence in place.
 */
#include "formats/ModuleConversion.h"

#include "engine/EffectCodes.h"
#include "formats/GlideTarget.h"
#include "formats/FileGate.h"

#include <algorithm>
#include <cmath>

namespace moduleimport
{

using namespace engine;

//==============================================================================
std::unique_ptr<ModuleFileBytes> loadModuleFile (const juce::File& file, juce::String* whyRefused, const juce::String& whatItShouldBe)
{
    // Lets each failing path store its reason and return null in one expression; the reason is
    // dropped when the caller passed no string for it.
    const auto refusal = [whyRefused] (const juce::String& reason)
    {
        if (whyRefused != nullptr)
            *whyRefused = reason;
        return std::unique_ptr<ModuleFileBytes>();
    };

    juce::String why;
    auto input = formats::openFileToRead (file, whatItShouldBe, maxModuleFileBytes, why);
    if (input == nullptr)
        return refusal (why);

    try
    {
        auto bytes = std::make_unique<ModuleFileBytes>();
        // The stream is handed over to the byte block here. A false result is reported as a file
        // that ended before its stated size.
        if (bytes->load (std::move (input)))
            return bytes;
        return refusal ("Could not read " + file.getFullPathName() + ": it ended before its size.");
    }
    catch (const std::bad_alloc&) {}

    // Reached only after an allocation failed. Unwinding has already destroyed the byte block, so
    // its memory is free again when this message is built.
    return refusal ("There is not enough memory to import this file.");
}

//==============================================================================
void applySongSetup (core::Song& song, const ModuleSongSetup& setup)
{
    song.name = setup.name;
    song.bpm = setup.bpm;
    song.lpb = setup.lpb;
    song.ticksPerRow = setup.ticksPerRow;
    song.moduleGain = setup.moduleGain;
    // Not taken from the setup: every song configured here gets the authentic style.
    song.moduleStyle = core::ModuleStyle::Authentic;
    song.effectMemory = setup.effectMemory;
    song.compatProfile = setup.profile;
    song.amigaResampling = setup.amiga;
    song.amigaFrequencies = setup.amigaFrequencies;
    song.amigaLimits = setup.amigaLimits;
    song.sharedPortaMemory = setup.sharedPortaMemory;
}

float moduleGainForChannels (int channels, int maxChannels)
{
    // Zero or negative counts are treated as one channel, which avoids a division by zero. The
    // inner max keeps the upper bound of the clamp from falling below its lower one.
    const int n = std::clamp (channels, 1, std::max (1, maxChannels));
    // Four channels give 0.5 and sixteen give 0.25, unless maxChannels caps the count earlier.
    return 1.0f / std::sqrt ((float) n);
}

void addModuleTracks (core::Song& song, int numChannels, const std::string& prefix)
{
    // Track names count from 1, so the prefix "Ch" gives Ch1, Ch2 and so on.
    for (int c = 0; c < numChannels; ++c)
        song.addTrack (prefix + std::to_string (c + 1));
}

std::vector<std::int32_t> clampedSequence (const std::vector<std::uint8_t>& orders, int songLength, int numPatterns)
{
    // Every order keeps its slot, so positions in the song do not shift; an entry beyond the
    // patterns plays the last one instead. Orders 0, 5, 2 with three patterns become 0, 2, 2.
    std::vector<std::int32_t> sequence;
    const int count = std::min (songLength, (int) orders.size());
    const int last = std::max (0, numPatterns - 1);

    for (int i = 0; i < count; ++i)
        sequence.push_back (std::min ((int) orders[(size_t) i], last));

    // The result has at least one slot, even for a song length of 0.
    if (sequence.empty())
        sequence.push_back (0);

    return sequence;
}

std::vector<std::int32_t> filteredSequence (const std::vector<std::uint8_t>& orders, int numPatterns)
{
    // Unlike clampedSequence this drops entries, so later slots move up. Orders 0, 254, 1, 255, 2
    // with two patterns become 0, 1.
    std::vector<std::int32_t> sequence;

    for (auto entry : orders)
    {
        // 255 ends the list, and whatever follows it is ignored; 254 is only a marker to step
        // over.
        if (entry == 255)
            break;
        if (entry == 254 || (int) entry >= numPatterns)
            continue;
        sequence.push_back (entry);
    }

    if (sequence.empty())
        sequence.push_back (0);

    return sequence;
}

//==============================================================================
std::string latin1Name (const std::uint8_t* field, std::size_t width)
{
    // A Latin-1 byte equals its Unicode code point, so each one is appended as a character and the
    // whole is then encoded as UTF-8: byte 0xE9 comes out as the two bytes 0xC3 0xA9. The field
    // needs no terminating zero when it is full.
    juce::String text;
    for (std::size_t i = 0; i < width && field[i] != 0; ++i)
        text += juce::String::charToString ((juce::juce_wchar) field[i]);
    return text.toStdString();
}

std::string rawName (const std::uint8_t* field, std::size_t width)
{
    // Cuts the field where latin1Name would but leaves the bytes unconverted, for callers that
    // deal with the encoding themselves.
    std::size_t length = 0;
    while (length < width && field[length] != 0)
        ++length;
    return std::string (reinterpret_cast<const char*> (field), length);
}

std::uint8_t cellVolumeFromModule (int volume) noexcept
{
    // Maps 0..64 onto 0..127 and rounds down: 64 gives 127, 32 gives 63 and 1 gives 1. Values
    // outside the range are clamped first, so the product fits the byte.
    return (std::uint8_t) (std::clamp (volume, 0, 64) * 127 / 64);
}

//==============================================================================
ConvertedEffect convertClassicEffect (std::uint8_t effect, std::uint8_t param) noexcept
{
    auto keep = [] (std::uint8_t code, std::uint8_t p) { return ConvertedEffect { code, p, EffectOutcome::converted }; };

    // Must come before the pass-through below, which would otherwise report an empty cell as a
    // converted effect.
    if (effect == 0 && param == 0)
        return {};

    // These numbers serve unchanged as engine codes, including effect 0 with a parameter.
    if (effect <= 11)
        return keep (effect, param);

    switch (effect)
    {
        case 12: return keep (EffectCode::setVolume, cellVolumeFromModule (param));
        // The row is written as two decimal digits, one in each nibble: 0x32 means row 32, not 50.
        case 13: return keep (EffectCode::patternBreak, (std::uint8_t) ((param >> 4) * 10 + (param & 15)));

        case 14:
            // The high nibble selects the extended command. The two that are dropped carry their
            // own outcomes so they can be tallied apart; the others keep the whole parameter.
            if ((param >> 4) == ExtendedCode::panning)    return { 0, 0, EffectOutcome::finePanning };
            if ((param >> 4) == ExtendedCode::invertLoop) return { 0, 0, EffectOutcome::invertLoop };
            return keep (EffectCode::extended, param);

        case 15:
            // Parameter 0 has no effect, 1 to 31 set the speed and 32 to 255 the tempo.
            if (param == 0)  return {};
            if (param < 32)  return keep (EffectCode::setSpeed, param);
            return keep (EffectCode::setTempo, param);

        default:
            return { 0, 0, EffectOutcome::notClassic };
    }
}

ConvertedEffect convertLetterEffect (std::uint8_t letter, std::uint8_t param, LetterFormat format) noexcept
{
    auto keep = [] (std::uint8_t code, std::uint8_t p) { return ConvertedEffect { code, p, EffectOutcome::converted }; };
    auto drop = [] (EffectOutcome why) { return ConvertedEffect { 0, 0, why }; };

    const bool it = format == LetterFormat::it;
    const std::uint8_t x = param >> 4, y = param & 15;

    if (letter == 0)
        return {};

    // Letters are stored as 1 for A up to 26 for Z, hence the subtraction of 64 from each
    // character code.
    switch (letter)
    {
        case 'A' - 64: return keep (EffectCode::setSpeed, param);
        case 'B' - 64: return keep (EffectCode::jumpToSlot, param);
        case 'C' - 64: return keep (EffectCode::patternBreak, (std::uint8_t) (x * 10 + y));

        case 'D' - 64:
            // 0x3F is a fine slide up by 3 and 0xF3 a fine slide down by 3. 0xFF fits both
            // patterns and goes down by 15, because this test excludes 0xF0 and above. 0x0F and
            // 0xF0 have a zero nibble and remain ordinary slides.
            if (param < 0xF0 && y == 0xF && x != 0)
                return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::fineVolumeUp, x));
            if (param >= 0xF0 && y != 0)
                return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::fineVolumeDown, y));
            return keep (EffectCode::volumeSlide, param);

        case 'E' - 64:
            // The parameter range picks the step size: below 0xE0 a normal slide, 0xE4 an extra
            // fine one sent as 0x24, and 0xF4 a fine one of 4.
            if (param < 0xE0) return keep (EffectCode::portaDown, param);
            if (param < 0xF0) return keep (EffectCode::extraFinePorta, (std::uint8_t) (0x20 + y));
            return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::finePortaDown, y));

        case 'F' - 64:
            if (param < 0xE0) return keep (EffectCode::portaUp, param);
            // The engine uses one code for both extra fine directions; the high nibble is 1 for up
            // here and 2 for down above.
            if (param < 0xF0) return keep (EffectCode::extraFinePorta, (std::uint8_t) (0x10 + y));
            return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::finePortaUp, y));

        case 'G' - 64: return keep (EffectCode::tonePorta, param);
        case 'H' - 64: return keep (EffectCode::vibrato, param);
        case 'I' - 64: return keep (EffectCode::tremor, param);
        case 'J' - 64: return keep (EffectCode::arpeggio, param);
        case 'K' - 64: return keep (EffectCode::vibratoVolSlide, param);
        case 'L' - 64: return keep (EffectCode::tonePortaVolSlide, param);
        case 'M' - 64:
        case 'N' - 64: return drop (EffectOutcome::channelVolume);
        case 'O' - 64: return keep (EffectCode::sampleOffset, param);
        case 'P' - 64: return keep (EffectCode::panSlide, param);
        case 'Q' - 64: return keep (EffectCode::multiRetrigger, param);
        case 'R' - 64: return keep (EffectCode::tremolo, param);

        case 'S' - 64:
            switch (x)
            {
                case 0x1: return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::glissando, y));
                case 0x3: return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::vibratoWaveform, y));
                case 0x4: return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::tremoloWaveform, y));
                // Multiplying by 17 spreads 0..15 evenly over 0..255: 8 becomes 136 and 15 becomes
                // 255.
                case 0x8: return keep (EffectCode::setPanning, (std::uint8_t) (y * 17));
                case 0xC:
                    // Scream Tracker ignores a cut at tick 0.
                    if (! it && y == 0)
                        return {};
                    return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::noteCut, y));
                case 0xD: return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::noteDelay, y));
                case 0xE: return keep (EffectCode::extended, ExtendedCode::parameter (ExtendedCode::patternDelay, y));
                default:  return drop (EffectOutcome::specialCommand);
            }

        case 'T' - 64:
            // In Impulse Tracker, values below 0x20 slide the tempo instead of setting it, so
            // passing them on would set a far too low tempo.
            if (it && param < 0x20)
                return drop (EffectOutcome::unreproduced);
            return keep (EffectCode::setTempo, param);

        case 'U' - 64: return keep (EffectCode::fineVibrato, param);
        case 'V' - 64: return keep (EffectCode::setGlobalVolume, param);

        case 'W' - 64:
            return it ? keep (EffectCode::globalVolumeSlide, param) : drop (EffectOutcome::unsupported);

        case 'X' - 64:
            return it ? keep (EffectCode::setPanning, param) : drop (EffectOutcome::unsupported);

        case 'Y' - 64:
        case 'Z' - 64:
            // The same letter is dropped for a different reason in each format, which lets the
            // import notes tell the cases apart.
            return drop (it ? EffectOutcome::unreproduced : EffectOutcome::unsupported);

        default:
            return drop (it ? EffectOutcome::unknownLetter : EffectOutcome::unsupported);
    }
}

//==============================================================================
core::Sample makeModuleSample()
{
    // A mono, unlooped sample at full volume. The importer adds frames, rate, root note and
    // whatever else its format stores.
    core::Sample sample;
    sample.channels = 1;
    sample.loopType = 0;
    sample.loopStart = sample.loopEnd = 0;
    sample.fineTuning = 0.0f;
    sample.tuneSemitones = 0.0f;
    sample.keyTracking = true;
    sample.defaultPan = 0.5f;
    // The centre value above is only a placeholder while this flag is false.
    sample.defaultPanSet = false;
    sample.defaultVolume = 1.0f;
    sample.colourSeed = -1;
    sample.moduleSample = true;
    return sample;
}

double moduleSampleRate (std::uint32_t rate, std::int32_t& held) noexcept
{
    // A rate of 0 gets the 8363 Hz default and is not counted as held.
    if (rate == 0)
        return 8363.0;
    // The counter is added to, never reset, so one variable can run through all samples of a
    // module and then go to noteHeldSampleRates.
    if ((double) rate > core::highestSampleRate)
        ++held;
    return core::heldSampleRate ((double) rate, 8363.0);
}

void noteHeldSampleRates (std::vector<ModuleImportNote>& notes, std::int32_t held)
{
    if (held > 0)
        notes.push_back ({ "Sample rates", "Rates above 268,435,455 Hz, more than a song file keeps, play at 268,435,455 Hz.", held, 1,
                           ModuleImportNote::Counted::samples });
}

/** Converts `count` values of `bytesPerValue` bytes in slices: the frames grow by a slice at a
    time (reserved once) and each slice's bytes go back to the file once converted. */
template <typename Convert>
static void convertInSlices (std::size_t count, std::size_t bytesPerValue, core::SampleFrames& sampleFrames, BodyInFile body,
                             Convert&& convert)
{
    // 262,144 values a slice: 300,000 values take two passes, ending at 262,144 and at 300,000.
    constexpr std::size_t sliceValues = std::size_t (1) << 18;

    auto& frames = sampleFrames.edit();
    frames.clear();
    // With the full count reserved, the later resizes do not move the frames, so no second copy of
    // them exists in memory.
    frames.reserve (count);
    for (std::size_t first = 0; first < count; first += sliceValues)
    {
        const auto end = first + std::min (sliceValues, count - first);
        frames.resize (end);
        auto* out = frames.data();
        // Each index is converted once and in rising order. The delta decoders depend on this,
        // since each value builds on the one before.
        for (std::size_t i = first; i < end; ++i)
            out[i] = convert (i);

        // From the body's start: a page the slices share goes once the later one is converted.
        if (body.reader != nullptr)
            body.reader->release (body.offset, (std::uint64_t) end * bytesPerValue);
    }
}

void framesFromSigned8 (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body)
{
    // The cast reads 0x80 to 0xFF as negative, so 0x80 gives -1.0 and 0x7F just under 1.0.
    convertInSlices (count, 1, frames, body, [bytes] (std::size_t i) { return (float) (std::int8_t) bytes[i] / 128.0f; });
}

void framesFromUnsigned8 (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body)
{
    // Silence is stored as 128 here, so it is subtracted before scaling.
    convertInSlices (count, 1, frames, body, [bytes] (std::size_t i) { return ((float) bytes[i] - 128.0f) / 128.0f; });
}

static inline std::uint16_t word16 (const std::uint8_t* p) noexcept
{
    // Built from single bytes, so the source may lie at an odd address and the host's byte order
    // does not matter.
    return (std::uint16_t) (p[0] | (p[1] << 8));
}

void framesFromSigned16LE (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body)
{
    // The count is in values, so 2 * count bytes must be readable. Bytes 0x00 0x80 form 0x8000,
    // which the signed cast turns into -1.0.
    convertInSlices (count, 2, frames, body, [bytes] (std::size_t i) { return (float) (std::int16_t) word16 (bytes + 2 * i) / 32768.0f; });
}

void framesFromUnsigned16LE (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body)
{
    convertInSlices (count, 2, frames, body, [bytes] (std::size_t i) { return ((float) word16 (bytes + 2 * i) - 32768.0f) / 32768.0f; });
}

void framesFromDelta8 (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body)
{
    std::uint8_t sum = 0;      // unsigned so the running sum wraps the way the trackers wrote it
    // The sum is captured by reference so that it carries on from one slice to the next.
    convertInSlices (count, 1, frames, body, [bytes, &sum] (std::size_t i)
    {
        // Two deltas of 100 add up to 200, which reads as -56 when signed and gives -0.4375.
        sum = (std::uint8_t) (sum + bytes[i]);
        return (float) (std::int8_t) sum / 128.0f;
    });
}

void framesFromDelta16LE (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body)
{
    std::uint16_t sum = 0;
    convertInSlices (count, 2, frames, body, [bytes, &sum] (std::size_t i)
    {
        sum = (std::uint16_t) (sum + word16 (bytes + 2 * i));
        return (float) (std::int16_t) sum / 32768.0f;
    });
}

void applyModuleLoop (core::Sample& sample, std::uint8_t loopType, std::uint64_t start, std::uint64_t end)
{
    // The frames have to be decoded before this call; on an empty sample every loop is switched
    // off.
    const std::uint64_t frames = sample.getNumFrames();
    sample.loopType = loopType;
    // Limited while still 64 bits wide: narrowing first could turn a huge offset into a small,
    // plausible one.
    sample.loopStart = (std::uint32_t) std::min (start, frames);
    sample.loopEnd = (std::uint32_t) std::min (end, frames);

    // A loop that lies past the end collapses: with 1000 frames, 1200 to 1400 becomes 1000 to 1000
    // and is removed. Reversed bounds end the same way.
    if (loopType != 0 && sample.loopStart >= sample.loopEnd)
    {
        sample.loopType = 0;
        sample.loopStart = sample.loopEnd = 0;
    }
}

void fillMissingInstruments (core::Song& song, int channels)
{
    // Holds the latest instrument of each channel. It lives outside the sequence loop, so an
    // instrument carries over from one pattern to the next in playing order.
    std::vector<std::uint8_t> lastInstrument ((size_t) std::max (channels, 0), 0);

    for (auto entry : song.sequence)
    {
        if (! song.isValidPattern (entry))
            continue;

        auto& pattern = song.patterns[(size_t) entry];
        // Rows past the play length are left alone and do not affect the carried instrument.
        const int rows = std::min (pattern.getPlayLength(), pattern.getNumRows());

        for (int r = 0; r < rows; ++r)
        {
            auto& row = pattern.rows[(size_t) r];
            const int width = std::min (channels, (int) row.size());

            for (int c = 0; c < width; ++c)
            {
                auto& cell = row[(size_t) c];
                // After a cell with instrument 3, a bare note in that channel is given 3.
                // Key-offs, empty cells and glide targets are left as they are. A pattern played
                // again keeps what its first pass filled in, since those cells now have an
                // instrument. Before any instrument has appeared the stored 0 changes nothing.
                if (cell.instrument != 0)
                    lastInstrument[(size_t) c] = cell.instrument;
                else if (cell.note != core::NoteColumn::keyOff && cell.note != core::NoteColumn::emptyNote && ! noteIsGlideTarget (cell))
                    cell.instrument = lastInstrument[(size_t) c];
            }
        }
    }
}

core::Instrument instrumentFromSample (core::Sample sample, std::string name)
{
    core::Instrument instrument;
    instrument.name = std::move (name);
    instrument.samples.push_back (std::move (sample));
    // One region spans notes 0 to 119, so every note a cell can get from the MOD import finds the
    // sample.
    instrument.regions.push_back ({ 0, 0, 119 });
    return instrument;
}

} // namespace moduleimport
