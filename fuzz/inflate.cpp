// Inflating zlib and gzip data in memory under a cap, and gzip files.

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "ZipUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    unsigned char* out = nullptr;
    int n = ccInflateMemoryWithLimit(data, int(size), &out, 16, size_t(4) << 20);
    // An empty stream may give 0 bytes in a buffer; a failure gives no buffer.
    if (n < 0 || (n > 0 && out == nullptr) || n > (4 << 20)) std::abort();
    std::free(out);

    out = nullptr;
    n = ccInflateGZipFile(fuzz::writeInputFile(data, size, "input.gz").c_str(), &out);
    if (n < 0 && out != nullptr) std::abort();
    std::free(out);
    return 0;
}
