// The pieces every module importer shares: loading, the song set-up, sequences, names, volumes,
// the classic and letter-coded effect tables, sample data and loops. Stateless free functions.
#pragma once

#include "model/Song.h"
#include "formats/ModuleFileBytes.h"
#include "formats/ModuleImportResult.h"
#include "formats/LoadWatch.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace moduleimport
{

//==============================================================================
// Loading

/** Larger files are refused before they are read: no tracker module comes near this, and a
    damaged or hostile file must not make the program allocate without bound. */
inline constexpr std::int64_t maxModuleFileBytes = 256 * 1024 * 1024;

/** The whole file in memory, opened through the file gate, or nothing (with the reason, which
    names the file) when it cannot be read as `whatItShouldBe`. */
std::unique_ptr<ModuleFileBytes> loadModuleFile (const juce::File& file, juce::String* whyRefused,
                                                 const juce::String& whatItShouldBe = "a module");

/** Writes the reason of a refusal when the caller asked for one; always returns nothing. */
template <typename Result>
std::optional<Result> refuse (juce::String* whyRefused, const juce::String& reason)
{
    if (whyRefused != nullptr)
        *whyRefused = reason;
    return std::nullopt;
}

/** Runs an import, turning memory exhaustion (which a module can cause by its sheer size or by
    a damage the readers did not foresee) into a refusal with its reason. */
template <typename Result, typename Import>
std::optional<Result> refuseOnExhaustion (juce::String* whyRefused, Import&& import)
{
    try
    {
        // A load cancelled in the middle hands back nothing it half read.
        auto result = import();
        if (result && formats::loadCancelled())
            return refuse<Result> (whyRefused, formats::loadCancelledMessage);
        return result;
    }
    catch (const std::bad_alloc&) {}
    catch (const std::length_error&) {}

    return refuse<Result> (whyRefused, "There is not enough memory to import this file.");
}

//==============================================================================
// The song

struct ModuleSongSetup
{
    std::string name;
    double bpm = 125.0;
    std::int32_t lpb = 4;
    std::int32_t ticksPerRow = 6;
    float moduleGain = 1.0f;
    bool effectMemory = true;
    core::CompatProfile profile = core::CompatProfile::Native;
    core::AmigaResampling amiga = core::AmigaResampling::Off;
    bool amigaFrequencies = false;
    bool amigaLimits = false;
    bool sharedPortaMemory = false;
};

/** Writes the set-up into the song; every imported song plays in the Authentic style. */
void applySongSetup (core::Song& song, const ModuleSongSetup& setup);

/** 1 / sqrt (channels clamped to 1..maxChannels), in single precision. */
float moduleGainForChannels (int channels, int maxChannels);

/** One track per module channel, named prefix + channel number counted from 1. */
void addModuleTracks (core::Song& song, int numChannels, const std::string& prefix);

/** Order entries up to the song length, each at most numPatterns - 1 (XM, MOD); [0] when empty. */
std::vector<std::int32_t> clampedSequence (const std::vector<std::uint8_t>& orders, int songLength, int numPatterns);

/** Order entries until a 255, skipping 254 and missing patterns (S3M, IT); [0] when empty. */
std::vector<std::int32_t> filteredSequence (const std::vector<std::uint8_t>& orders, int numPatterns);

//==============================================================================
// Text, notes and volumes

/** The field's bytes up to the first zero (at most width), read as ISO 8859-1, as UTF-8. */
std::string latin1Name (const std::uint8_t* field, std::size_t width);

/** The field's bytes up to the first zero (at most width), kept as they are. */
std::string rawName (const std::uint8_t* field, std::size_t width);

/** A module volume 0..64 as a cell volume 0..127 (64 -> 127, 32 -> 63); higher counts as 64. */
std::uint8_t cellVolumeFromModule (int volume) noexcept;

//==============================================================================
// Effects

/** What became of a module effect, so each importer can count what it reports. */
enum class EffectOutcome : std::uint8_t
{
    converted,          // code and parameter are set
    none,               // no effect, nothing to count (both 0, F00, letter 0 with a parameter)
    finePanning,        // E8x, dropped
    invertLoop,         // EFx, dropped
    channelVolume,      // M, N, dropped
    specialCommand,     // S sub-command without counterpart, dropped
    unsupported,        // S3M: W..Z and numbers above 26, dropped
    unreproduced,       // IT: T below 0x20, Y, Z, dropped
    unknownLetter,      // IT: numbers above 26, dropped and never reported
    notClassic          // classic table: effect 16 and above, the XM letters decide
};

struct ConvertedEffect
{
    std::uint8_t code = 0;
    std::uint8_t param = 0;
    EffectOutcome outcome = EffectOutcome::none;
};

/** The classic table shared by MOD and XM for effects 0..15. */
ConvertedEffect convertClassicEffect (std::uint8_t effect, std::uint8_t param) noexcept;

enum class LetterFormat : std::uint8_t { s3m, it };

/** The letter table shared by S3M and IT (A = 1 .. Z = 26). */
ConvertedEffect convertLetterEffect (std::uint8_t letter, std::uint8_t param, LetterFormat format) noexcept;

//==============================================================================
// Samples

/** A sample with the importers' defaults (mono, no frames, no loop, centred, full volume). */
core::Sample makeModuleSample();

/** The rate of a sample header (S3M's C2 rate, IT's C5 rate) as the sample keeps it: 0, which
    the trackers play as 8363 Hz, is 8363; one above what a song file keeps is held at the highest
    it keeps (core::highestSampleRate), counted in `held` for the import's notes. */
double moduleSampleRate (std::uint32_t rate, std::int32_t& held) noexcept;

/** The import's note on the rates moduleSampleRate held, when it held any. */
void noteHeldSampleRates (std::vector<ModuleImportNote>& notes, std::int32_t held);

/** Where converted bytes lie in a module file read for the import, so that a conversion hands each
    stretch back as soon as it is converted; without a reader nothing is handed back. */
struct BodyInFile
{
    const ModuleByteReader* reader = nullptr;
    std::uint64_t offset = 0;
};

// Each converts `count` values into freshly sized frames; the caller has checked the bytes fit.
// The frames are sized as the conversion goes, so a long sample never holds all of its audio
// and all of its file bytes at once.
void framesFromSigned8 (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body = {});
void framesFromUnsigned8 (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body = {});
void framesFromSigned16LE (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body = {});
void framesFromUnsigned16LE (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body = {});
void framesFromDelta8 (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body = {});
void framesFromDelta16LE (const std::uint8_t* bytes, std::size_t count, core::SampleFrames& frames, BodyInFile body = {});

/** Sets the loop with both points clamped to the frames held; a loop whose start is not below
    its end becomes no loop, with its points cleared. */
void applyModuleLoop (core::Sample& sample, std::uint8_t loopType, std::uint64_t start, std::uint64_t end);

/** A note without instrument plays the channel's last instrument in the XM player, even across
    patterns; the song's cells name it (S3M and IT songs leave it out: their players keep the
    channel's volume for such a note, and the renderer plays it so). Walks the sequence in play
    order (a pattern listed twice is walked twice) and writes the channel's last instrument into
    every such note (not into key-offs). */
void fillMissingInstruments (core::Song& song, int channels);

/** The one-sample instrument of the sample-based formats: one region over notes 0..119. */
core::Instrument instrumentFromSample (core::Sample sample, std::string name);

} // namespace moduleimport
