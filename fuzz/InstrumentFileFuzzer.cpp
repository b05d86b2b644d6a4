// libFuzzer target: any bytes, read as an instrument file (.quorinst). The reader must refuse or
// accept them without crashing, leaking or allocating beyond its load budget.
#include "PlayableSong.h"
#include "formats/InstrumentFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    core::Instrument instrument;
    juce::String error;
    if (formats::readInstrumentFromMemory (data, size, instrument, error))
        trapUnlessPlayable (instrument);
    else if (error.isEmpty())
        __builtin_trap();   // a refusal always says why
    return 0;
}
