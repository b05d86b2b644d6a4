// libFuzzer target: the rhythm generator's stored text (RhythmState::fromText), which comes from
// a host's project. The state that comes back must lie within its limits.
#include "model/RhythmState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto state = quornote::RhythmState::fromText (text);

    if (state.steps < 2 || state.steps > 32 || state.hits < 1 || state.hits > state.steps
        || state.rotation < 0 || state.rotation >= state.steps || state.accents < 0 || state.accents > state.hits
        || state.baseNote < 12 || state.baseNote > 107 || state.playMode < 0 || state.playMode > 12
        || state.scale < 0 || state.scale > 15 || state.octaves < 1 || state.octaves > 4)
        __builtin_trap();

    for (int k = 0; k < 64; ++k)
        (void) state.noteOffsetForHit (k);

    if (quornote::RhythmState::fromText (state.toText()).toText() != state.toText())
        __builtin_trap();
    return 0;
}
