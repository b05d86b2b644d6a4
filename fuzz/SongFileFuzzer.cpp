// libFuzzer target: any bytes, read as a song file. The reader must refuse or accept them
// without crashing, leaking or allocating without bound.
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
    {
        // A song that comes back must be fit to play: one width, something to play.
        const auto width = (size_t) song->getTotalNoteColumns();
        for (const auto& pattern : song->patterns)
            for (const auto& row : pattern.rows)
                if (row.size() != width)
                    __builtin_trap();
        if (song->patterns.empty() || song->sequence.empty() || song->tracks.empty())
            __builtin_trap();
        for (auto entry : song->sequence)
            if (! song->isValidPattern (entry))
                __builtin_trap();
    }
    return 0;
}
