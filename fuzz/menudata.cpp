// The menu description: read as the bundle's "menu" into the description
// cache, then a scene and every layer it names built from it (backgrounds,
// z orders, sprite nodes), shown and hidden.

#include <cstdint>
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
    fuzz::openGLView();
    GameEngineRegisterClasses();
    fuzz::writeScratchPNG("image.png", 8, 8);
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
        layer->hide();
    }
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
