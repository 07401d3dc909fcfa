// Layered background files, loaded over a small power-of-two sheet whose
// frames the seeds name, and drawn a few times.

#include <cstdint>

#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "FuzzSupport.h"
#include "GameEngineBackground.h"
#include "GameEngineCamera.h"
#include "PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();
    // Sheets of the bundle's backgrounds, in miniature: the frame names the
    // seeds use, each a full-width band.
    for (const char* sheet : {"backgroundBlueSheet", "backgroundRedSheet", "backgroundGreenSheet",
                              "backgroundBlackSheet", "sheet"}) {
        // Each sheet gets a 64 by 64 image and a format-2 plist that cuts it into four full-width
        // bands.
        fuzz::writeScratchPNG(std::string(sheet) + ".png", 64, 64);
        Value frames = Value::dictionary();
        const std::string theme = sheet;
        int row = 0;
        for (const char* band : {"Clouds", "Far", "Hills", "Front"}) {
            // This drops the last five characters, "Sheet", so "backgroundBlueSheet" gives frames
            // such as "backgroundBlueClouds.png". For "sheet" the prefix is empty, which gives
            // "Clouds.png".
            const std::string prefix = theme.substr(0, theme.size() - 5);
            Value frame = Value::dictionary({{"frame", Value("{{0," + std::to_string(row) + "},{64,16}}")},
                                             {"rotated", Value(false)}});
            frames.set(prefix + band + ".png", frame);
            // Rows 0, 16, 32 and 48 fill the 64-pixel height without overlap.
            row += 16;
        }
        Value list = Value::dictionary({{"frames", frames},
                                        {"metadata", Value::dictionary({{"format", Value(int64_t(2))},
                                                                        {"textureFileName", Value(theme + ".png")}})}});
        const std::string xml = PropertyList::toXML(list);
        // The plist is written under the sheet's own name, next to the image its metadata names.
        fuzz::writeInputFile(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), theme + ".plist");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInputFile(data, size, "input.plist");
    Ref<GameEngineBackground> background = GameEngineBackground::backgroundFromFile("input.plist");
    // Input that yields no background skips the drawing, but the caches are still cleared below.
    if (background) {
        Ref<CCNode> parent = CCNode::node();
        parent->addChild(background);
        for (int i = 0; i < 3; ++i) {
            // The camera moves to (0,0), then (300,-40), then (600,-80), so each visit draws the
            // layers at a different offset.
            GameEngineCamera::Instance()->setPosition(CGPointMake(i * 300.0, i * -40.0));
            parent->visit();
        }
        parent->removeChild(background, true);
    }
    // The background is released before the caches are cleared, so the unused-texture removal does
    // not find them still held by it.
    background = nullptr;
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
