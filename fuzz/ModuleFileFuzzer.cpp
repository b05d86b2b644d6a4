// libFuzzer target: the module import as a file chosen or dropped meets it. The input is written to
// a file and imported from there, so the reader holds the file's bytes as the program does, hands
// the pages of the sample data it has decoded back and reads them from the file again when a later
// read needs them. Each input goes in as it is and with the signature of one of the formats (XM,
// MOD, S3M, IT, chosen by its length) written into it, and as an .xi instrument. A module that is
// let in must save as a song file that opens again, its first instrument with samples as an
// instrument file that opens again, every sample at a rate those files keep, and every name it
// hands over must be UTF-8.
#include "formats/InstrumentFile.h"
#include "formats/NameText.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
const juce::File& moduleFile()
{
    static const juce::TemporaryFile temporary (".module");
    return temporary.getFile();
}

const juce::File& instrumentFile()
{
    static const juce::TemporaryFile temporary (".quorinst");
    return temporary.getFile();
}

/** The model keeps its names as UTF-8, whatever bytes a module holds, and its rates within what
    its files write and read back. */
void expectNamesAndRatesKept (const core::Instrument& instrument)
{
    if (! formats::isUtf8Text (instrument.name))
        __builtin_trap();
    for (const auto& sample : instrument.samples)
        if (! formats::isUtf8Text (sample.name) || ! core::isKeptSampleRate (sample.sampleRate))
            __builtin_trap();
}

/** An instrument exported from what an import lets in opens again at its samples' rates. */
void expectExported (const core::Instrument& instrument)
{
    juce::String error;
    core::Instrument again;
    if (! formats::saveInstrumentFile (instrument, instrumentFile(), error)
        || ! formats::loadInstrumentFile (instrumentFile(), again, error) || again.samples.size() != instrument.samples.size())
        __builtin_trap();
    // A sample without audio has no entry, and so no rate, in the file.
    for (std::size_t s = 0; s < again.samples.size(); ++s)
        if (! instrument.samples[s].frames.empty() && again.samples[s].sampleRate != std::floor (instrument.samples[s].sampleRate))
            __builtin_trap();
}

/** What an import lets in, a song file holds: the song is written and read back. */
void expectSaved (const std::optional<ModuleImportResult>& imported)
{
    if (! imported.has_value())
        return;
    const auto& song = imported->song;
    if (! formats::isUtf8Text (song.name))
        __builtin_trap();
    for (const auto& instrument : song.instruments)
        expectNamesAndRatesKept (instrument);
    for (const auto& track : song.tracks)
        if (! formats::isUtf8Text (track.name))
            __builtin_trap();
    for (const auto& pattern : song.patterns)
        if (! formats::isUtf8Text (pattern.name))
            __builtin_trap();
    juce::MemoryBlock bytes;
    juce::String error;
    if (! formats::writeSongToMemory (imported->song, bytes, error)
        || formats::readSongFromMemory (bytes.getData(), bytes.getSize(), error) == nullptr)
        __builtin_trap();

    const auto withSamples = std::find_if (song.instruments.begin(), song.instruments.end(),
                                           [] (const core::Instrument& instrument) { return ! instrument.samples.empty(); });
    if (withSamples != song.instruments.end())
        expectExported (*withSamples);
}

void importFromFile (const std::uint8_t* data, std::size_t size)
{
    if (! moduleFile().replaceWithData (data, size))
        return;
    expectSaved (importXmFile (moduleFile()));
    if (const auto instrument = importXiFile (moduleFile()))
        expectNamesAndRatesKept (instrument->instrument);
}

struct Signature
{
    std::size_t at;
    const char* tag;
};

const Signature signatures[] = { { 0, "Extended Module: " }, { 1080, "M.K." }, { 44, "SCRM" }, { 0, "IMPM" } };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t (4) << 20))
        return 0;

    importFromFile (data, size);

    // Most mutations break the signature; writing one back lets the fuzzer reach the sample,
    // instrument and pattern readers of every format from any input.
    const auto& signature = signatures[size % std::size (signatures)];
    const auto length = std::strlen (signature.tag);
    if (size >= signature.at + length)
    {
        std::vector<std::uint8_t> copy (data, data + size);
        std::memcpy (copy.data() + signature.at, signature.tag, length);
        importFromFile (copy.data(), copy.size());
    }
    return 0;
}
