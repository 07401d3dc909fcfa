// Atlas character maps: the plist that names a label atlas's image, item size
// and first character.

#include <cstdint>

#include "CCLabelAtlas.h"
#include "CCTextureCache.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    fuzz::writeScratchPNG("digits.png", 64, 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInputFile(data, size, "charmap.plist");
    if (auto label = CCLabelAtlas::labelWithString("0123 :;?", "charmap.plist")) label->setString("9876543210");
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
