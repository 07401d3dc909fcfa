// PNG and JPEG decoding (the kind told by the first bytes), and the decoded
// image encoded again.

#include <cstdint>
#include <cstdlib>

#include "CCImage.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<CCImage> image = CCImage::imageWithData(data, size);
    if (!image) return 0;
    if (image->pixels().size() != size_t(image->width()) * image->height() * 4) std::abort();
    if (image->width() * size_t(image->height()) <= 4096) (void)image->pngRepresentation();
    return 0;
}
