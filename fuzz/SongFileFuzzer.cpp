// libFuzzer target: any bytes, read as a song file. The reader must refuse or accept them
// without crashing, leaking or allocating without bound.
#include "PlayableSong.h"
#include "formats/SongFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("quor_fuzz_" + juce::String (juce::Time::currentTimeMillis()) + ".quor");
    file.replaceWithData (data, size);

    juce::String error;
    auto song = formats::loadSongFile (file, error);

    if (song != nullptr)
        trapUnlessPlayable (*song);
    return 0;
}
