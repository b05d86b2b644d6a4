// libFuzzer entry for the XM and XI readers: every input goes through both, so a crash, leak,
// overread or runaway allocation in either shows up under the sanitizers.
#include "formats/XmImport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    (void) importXmData (data, size);
    (void) importXiData (data, size, "fuzz");

    // Most mutations break the signature; trying the body under each signature as well lets the
    // fuzzer reach the pattern and instrument readers from any input.
    static const char xm[] = "Extended Module: ";
    static const char xi[] = "Extended Instrument: ";

    std::vector<std::uint8_t> withXm (data, data + size);
    if (withXm.size() >= sizeof (xm) - 1)
    {
        std::memcpy (withXm.data(), xm, sizeof (xm) - 1);
        (void) importXmData (withXm.data(), withXm.size());
    }

    std::vector<std::uint8_t> withXi (data, data + size);
    if (withXi.size() >= sizeof (xi) - 1)
    {
        std::memcpy (withXi.data(), xi, sizeof (xi) - 1);
        (void) importXiData (withXi.data(), withXi.size(), {});
    }

    return 0;
}
