// libFuzzer entry for one of the MOD, S3M and IT readers, chosen at build time by
// QUOR_FUZZ_READER (1 MOD, 2 S3M, 3 IT): a crash, leak, overread or runaway allocation in it
// shows up under the sanitizers.
#include "formats/ItImport.h"
#include "formats/ModImport.h"
#include "formats/S3mImport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

std::optional<ModuleImportResult> importOne (const std::uint8_t* data, std::size_t size)
{
#if QUOR_FUZZ_READER == 1
    return importModData (data, size);
#elif QUOR_FUZZ_READER == 2
    return importS3mData (data, size);
#else
    return importItData (data, size);
#endif
}

// Most mutations break the signature; writing it back into a copy lets the fuzzer reach the
// sample, instrument and pattern readers from any input.
void importWithSignature (const std::uint8_t* data, std::size_t size)
{
#if QUOR_FUZZ_READER == 1
    const std::size_t at = 1080; const char tag[] = "M.K.";
#elif QUOR_FUZZ_READER == 2
    const std::size_t at = 44; const char tag[] = "SCRM";
#else
    const std::size_t at = 0; const char tag[] = "IMPM";
#endif

    if (size < at + 4)
        return;

    std::vector<std::uint8_t> copy (data, data + size);
    std::memcpy (copy.data() + at, tag, 4);
#if QUOR_FUZZ_READER == 2
    copy[29] = 16;
#endif
    (void) importOne (copy.data(), copy.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    (void) importOne (data, size);
    importWithSignature (data, size);
    return 0;
}
