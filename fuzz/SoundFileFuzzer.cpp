// libFuzzer target: a sound file on its own, as the user drops or chooses one. The input is decoded
// from memory (WAV, AIFF, FLAC, Ogg Vorbis), and, where that finds no such audio, from a file named
// .mp3 as the program reads a dropped MP3 (through libmpg123); the file's header is measured as the
// loader measures it to decide where the file is read. A crash, overread, hang or runaway
// allocation in the decoders or the framework's readers beneath them shows up under the sanitizers.
#include "formats/SampleDecode.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
const juce::File& soundFile()
{
    static const juce::TemporaryFile temporary (".mp3");
    return temporary.getFile();
}

void expectFinite (const formats::DecodedSampleAudio& audio)
{
    for (auto v : audio.frames)
        if (! std::isfinite (v))
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t (4) << 20))
        return 0;

    // A cap far below the decoder's own keeps a few bytes that claim hours of audio from
    // filling the fuzzer's memory with silence; the decoder's limit is the same code.
    constexpr std::uint64_t maxFloats = std::uint64_t (1) << 24;

    formats::DecodedSampleAudio audio;
    juce::String error;
    auto why = formats::SampleDecodeFailure::none;
    juce::MemoryInputStream input (data, size, false);
    if (formats::decodeSampleAudio (input, audio, error, maxFloats, &why))
        expectFinite (audio);

    if (! soundFile().replaceWithData (data, size))
        return 0;

    // Where a file is read (beside the window or at once) is told from its header alone; a header
    // that cannot be read is one the decoder refuses as well.
    const auto extent = formats::measureSoundFile (soundFile());
    if (extent.kind == formats::SoundFileExtent::Kind::unreadable
        && formats::decodeSoundFile (soundFile(), audio, error, maxFloats))
        __builtin_trap();

    if (why == formats::SampleDecodeFailure::unreadable && formats::decodeSoundFile (soundFile(), audio, error, maxFloats))
        expectFinite (audio);
    return 0;
}
