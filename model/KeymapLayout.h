// The modes and options with which an instrument's samples are spread across the keyboard
// (Instrument::layoutSamplesAcrossKeyboard). Plain values; callers own their copies.
#pragma once

#include <cstdint>

namespace core
{

/** How the key map is laid out. Any value other than Auto, OnePerKey and DistributeEvenly
    lays out by root note. */
enum class KeymapLayoutMode : std::int32_t
{
    Auto = 0,
    OnePerKey = 1,
    DistributeEvenly = 2,
    ByRootNote = 3
};

/** Every caller passes these defaults: one key per sample from C-5 upwards, and the whole
    0..119 note range to share out evenly. */
struct KeymapLayoutOptions
{
    std::int32_t firstKey = 60;
    std::int32_t keyStep = 1;
    std::int32_t lowestKey = 0;
    std::int32_t highestKey = 119;
};

} // namespace core
