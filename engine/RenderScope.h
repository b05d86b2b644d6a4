// The range of the song an export renders: the whole song, the loop range between the sequence
// loop markers, or one pattern. Plain value.
#pragma once

#include <cstdint>

namespace engine
{
struct RenderScope
{
    enum Kind : std::int32_t { wholeSong = 0, loopRange = 1, currentPattern = 2 };

    std::int32_t kind = wholeSong;
    std::int32_t patternIndex = -1;   // the pattern of a currentPattern scope, else -1
};
} // namespace engine
