// libFuzzer target: the recent-songs file, which every instance shares and anything may have
// written. Whatever it holds, at most ten non-empty entries come back.
#include "core/RecentSongs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream input (data, size, false);
    const auto entries = core::readRecentSongsList (input);
    if (entries.size() > 10)
        __builtin_trap();
    for (const auto& entry : entries)
        if (entry.isEmpty())
            __builtin_trap();
    return 0;
}
