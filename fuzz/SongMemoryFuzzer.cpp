// libFuzzer target: any bytes, read as the song file a state chunk carries (readSongFromMemory).
// A song that comes back must be fit to play; a refusal must say why.
#include "PlayableSong.h"
#include "formats/SongFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    if (auto song = formats::readSongFromMemory (data, size, error))
        trapUnlessPlayable (*song);
    else if (error.isEmpty())
        __builtin_trap();
    return 0;
}
