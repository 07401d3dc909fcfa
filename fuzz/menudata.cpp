// The menu description: read as the bundle's "menu" into the description
// cache, then a scene and every layer it names built from it (backgrounds,
// z orders, buttons, labels and sprites), shown, touched and hidden.

#include <cstdint>
#include <cstdlib>
#include <set>

#include "CCFileUtils.h"
#include "CCTextureCache.h"
#include "ClassRegistry.h"
#include "FuzzSupport.h"
#include "GameEngineClasses.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    // Page buttons open addresses: never a browser here.
    setenv("VELMORATRIX_URL_OPENER", "/nonexistent/velmoratrix-url-opener", 1);
    fuzz::openGLView();
    GameEngineRegisterClasses();
    fuzz::writeScratchPNG("image.png", 8, 8);
    fuzz::writeScratchPNG("page.png", 8, 8);
    // A font of every printable character, for captions and labels.
    std::string fnt = "common lineHeight=8 base=7 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"page.png\"\n";
    for (int c = 32; c < 127; ++c)
        fnt += "char id=" + std::to_string(c) + " x=0 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=5 page=0\n";
    fuzz::writeInputFile(reinterpret_cast<const uint8_t*>(fnt.data()), fnt.size(), "font.fnt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInputFile(data, size, "menu.menudata");
    GameEngineMenuLayer::menuDescriptionCache().clear();
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();

    // The scene and layer names the description holds (a few of each).
    std::set<std::string> scenes{"ScGame"}, layers{"LrGame"};
    if (auto root = PropertyList::parse(data, size)) {
        const Value& list = (*root)["children"]["children"];
        for (size_t i = 0; list.isArray() && i < list.size() && i < 4; ++i) {
            if (list[i]["Name"].isString()) scenes.insert(list[i]["Name"].asString());
            const Value& entries = list[i]["children"];
            for (size_t j = 0; entries.isArray() && j < entries.size() && j < 8; ++j)
                if (entries[j]["Name"].isString()) layers.insert(entries[j]["Name"].asString());
        }
    }
    for (const std::string& name : scenes) {
        Ref<GameEngineScene> scene = makeRef<GameEngineScene>();
        scene->initFromDict("menu", name);
        scene->showMenuBackground(false);
    }
    for (const std::string& name : layers) {
        Ref<GameEngineMenuLayer> layer = makeRef<GameEngineMenuLayer>();
        layer->initFromDict("menu", name);
        layer->show();
        for (const CGPoint& p : {CGPointMake(10, 10), CGPointMake(240, 160), CGPointMake(470, 300)}) layer->ccDown(p);
        for (int key = 0; key < 17; ++key) layer->onControllerKeyDown(key);
        layer->hide();
    }
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
