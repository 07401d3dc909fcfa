// Animation plists (formats 1 and 2) read into the animation cache over a
// few known sprite frames.

#include <cstdint>

#include "CCAnimationCache.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "FuzzSupport.h"
#include "PropertyList.h"

// The texture loaded once in LLVMFuzzerInitialize; every input's sprite frames are cut from it, so
// it has to stay alive across runs.
static Ref<CCTexture2D> texture;

// Registers four 16 by 16 frames named "frame0.png" to "frame3.png", taken left to right from the
// 64 by 16 image; frame 2, for example, starts at x = 32.
static void addKnownFrames() {
    for (int i = 0; i < 4; ++i) {
        auto frame = CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(i * 16, 0, 16, 16));
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame.get(),
                                                                     "frame" + std::to_string(i) + ".png");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    fuzz::writeScratchPNG("frames.png", 64, 16);
    // When the scratch image cannot be loaded, initialization returns 1.
    texture = CCTextureCache::sharedTextureCache()->addImage("frames.png");
    return texture ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto dict = PropertyList::parse(data, size);
    if (!dict) return 0;
    // The frames are added again for each input because the end of every run removes all sprite
    // frames.
    addKnownFrames();
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    cache->addAnimationsWithDictionary(*dict);
    // Looking up each named animation reads back whatever the input stored.
    if (const Value* animations = dict->find("animations"); animations && animations->isDictionary())
        for (const auto& [name, entry] : animations->asDictionary()) (void)cache->animationByName(name);
    // Clearing both caches means the next input starts from the four known frames alone.
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    return 0;
}
