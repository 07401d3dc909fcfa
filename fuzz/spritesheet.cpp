// Sprite-sheet plists (frame layouts 0 to 3, aliases, texture metadata) read
// into the sprite-frame cache, and a sprite made of every frame.

#include <cstdint>

#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "FuzzSupport.h"
#include "PropertyList.h"

static Ref<CCTexture2D> texture;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    fuzz::writeScratchPNG("sheet.png", 64, 32);
    texture = CCTextureCache::sharedTextureCache()->addImage("sheet.png");
    return texture ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Through the file, so that the sheet's own texture name is followed.
    fuzz::writeInputFile(data, size, "input.plist");
    cache->addSpriteFramesWithFile("input.plist");
    cache->removeSpriteFrames();
    // And with a texture of our own.
    if (auto dict = PropertyList::parse(data, size)) {
        cache->addSpriteFramesWithDictionary(*dict, texture.get());
        if (const Value* frames = dict->find("frames"); frames && frames->isDictionary())
            for (const auto& [name, frame] : frames->asDictionary())
                if (CCSpriteFrame* f = cache->spriteFrameByName(name)) (void)CCSprite::spriteWithSpriteFrame(f);
        cache->removeSpriteFrames();
    }
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
