// CCZ files: the "CCZ!" header and one zlib stream.

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "ZipUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    // The input goes through a file because the reader takes a path.
    int n = ccInflateCCZFile(fuzz::writeInputFile(data, size, "input.ccz").c_str(), &out);
    // A failure must leave no buffer; out starts null, so the free below is harmless.
    if (n < 0 && out != nullptr) std::abort();
    std::free(out);
    return 0;
}
