// Particle plists, with the texture named beside them or embedded (base64 of
// gzip of an image), and a few updates of the system they describe.

#include <cstdint>

#include "CCParticleSystemQuad.h"
#include "CCTextureCache.h"
#include "FuzzSupport.h"
#include "PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    fuzz::writeScratchPNG("particle.png", 8, 8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto dict = PropertyList::parse(data, size);
    if (!dict) return 0;
    auto system = makeRef<CCParticleSystemQuad>();
    if (system->initWithDictionary(*dict, fuzz::scratchDirectory())) {
        for (int i = 0; i < 3; ++i) system->update(1.0 / 30);
    }
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
