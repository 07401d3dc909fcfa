// TGA files: true colour, grey and run-length encoded.

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "TGAlib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sImageTGA* tga = tgaImageLoadFile(fuzz::writeInputFile(data, size, "input.tga").c_str());
    if (tga == nullptr) return 0;
    if (tga->status == kTGAStatusOK) {
        // Touch the last pixel byte: the buffer must hold every pixel.
        const size_t bytes = size_t(tga->width) * size_t(tga->height) * (tga->pixelDepth / 8);
        if (bytes > 0) {
            volatile unsigned char last = tga->imageData[bytes - 1];
            (void)last;
        }
    }
    tgaImageFree(tga);
    return 0;
}
