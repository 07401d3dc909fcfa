// Base64 decoding, into a caller's buffer of the documented size and into a
// new buffer.

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "base64.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly as large as the contract asks, so that the sanitizer sees any
    // write past it.
    const unsigned int capacity = unsigned(size) * 3 / 4;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity ? capacity : 1));
    unsigned int written = 0;
    base64Decode(data, unsigned(size), buffer, &written);
    if (written > capacity) std::abort();
    std::free(buffer);

    unsigned char* out = nullptr;
    int n = ccBase64DecodeToBuffer(data, unsigned(size), &out);
    // A result, even an empty one, comes in a buffer; a failure gives none.
    if (n < 0 || (n > 0 && out == nullptr)) std::abort();
    std::free(out);
    return 0;
}
