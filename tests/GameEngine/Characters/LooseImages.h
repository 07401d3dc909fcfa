#pragma once
// Images for a character without a sprite sheet, which loads each part's
// image by name through the texture cache. The test bundle has the rider's
// parts only as frames of the default sheet; these put a texture of each
// frame's size into the texture cache under the frame's name, as a loose
// image file of that name would be loaded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../scenegraph/TextureTestSupport.h"
#include "CCImage.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "TestSupport.h"

// The rider's part images ("riderWave" of the test bundle).
inline const std::vector<std::string>& riderImageNames() {
    static const std::vector<std::string> names = {"riderTorso.png",    "riderHead.png",     "riderUpperArm.png",
                                                   "riderLowerArm.png", "riderUpperLeg.png", "riderLowerLeg.png"};
    return names;
}

// Needs the frames in the frame cache (the default sheet's list loaded).
inline void addLooseImagesLikeFrames(const std::vector<std::string>& names) {
    TempDir dir;
    for (const std::string& name : names) {
        CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
        ASSERT_TRUE(frame) << name;
        const CGSize size = frame->rectInPixels().size;
        const std::string path = dir.file(name);
        ASSERT_TRUE(writeSolidPNG(path, uint32_t(size.width), uint32_t(size.height), 200, 120, 60, 255)) << name;
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(path);
        ASSERT_TRUE(image) << name;
        ASSERT_TRUE(CCTextureCache::sharedTextureCache()->addCGImage(image.get(), name)) << name;
    }
}
