// PowerVR texture files, versions 2 and 3, parsed and uploaded.

#include <cstdint>

#include "CCTexturePVR.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)CCTexturePVR::pvrTextureWithContentsOfFile(fuzz::writeInputFile(data, size, "input.pvr"));
    return 0;
}
