// "bundle": every resource of the bundle folder, each loaded once the way the
// game loads its kind, on dark grey: bitmap fonts as labels, images as
// sprites, the frames of sprite sheets as sprites, particle lists as running
// systems. A damaged file is logged by its loader and left out; the scene
// shows everything else.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "CCParticleSystemQuad.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "PropertyList.h"
#include "TestScene.h"

namespace {

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The bundle's file names in order, without the device variants: the file
// lookup picks those itself.
std::vector<std::string> bundleFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(AppPaths::bundleDirectory(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        const std::string stem = entry.path().stem().string();
        if (endsWith(stem, "-hd")) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The frame names of a sprite sheet, or nothing when the list is no sheet
// (a particle list, another list of the bundle, or a file that does not read).
// particleList tells whether the list may be a particle list: it is when it
// names its particle count or does not read at all (its loader says why).
std::vector<std::string> sheetFrameNames(const std::string& name, bool& particleList) {
    std::vector<std::string> frames;
    particleList = false;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
    if (path.empty()) return frames;
    std::optional<Value> root = PropertyList::readFile(path);
    particleList = !root || !root->isDictionary() || root->find("maxParticles") != nullptr;
    const Value* list = root && root->isDictionary() ? root->find("frames") : nullptr;
    if (!list || !list->isDictionary()) return frames;
    for (const auto& [frameName, frame] : list->asDictionary()) frames.push_back(frameName);
    std::sort(frames.begin(), frames.end());
    return frames;
}

Ref<CCScene> makeBundleScene() {
    const CGSize size = CCDirector::sharedDirector()->winSize();
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(40, 40, 40, 255)));

    std::vector<Ref<CCNode>> items;
    for (const std::string& name : bundleFiles()) {
        if (endsWith(name, ".fnt")) {
            if (Ref<CCLabelBMFont> label = CCLabelBMFont::labelWithString("Velmoratrix 0123", name))
                items.push_back(label);
        } else if (endsWith(name, ".png") || endsWith(name, ".jpg")) {
            if (Ref<CCSprite> sprite = CCSprite::spriteWithFile(name)) items.push_back(sprite);
        } else if (endsWith(name, ".plist")) {
            bool particleList = false;
            std::vector<std::string> frames = sheetFrameNames(name, particleList);
            if (!frames.empty()) {
                CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(name);
                for (const std::string& frame : frames)
                    if (Ref<CCSprite> sprite = CCSprite::spriteWithSpriteFrameName(frame)) items.push_back(sprite);
            } else if (particleList) {
                if (Ref<CCParticleSystemQuad> particles = CCParticleSystemQuad::particleWithFile(name))
                    items.push_back(particles);
            }
        }
    }

    // A grid of equal cells, each item scaled down to fit its cell.
    const size_t columns = 4;
    const size_t rows = std::max<size_t>(1, (items.size() + columns - 1) / columns);
    const CGSize cell = CGSizeMake(size.width / columns, size.height / double(rows));
    for (size_t i = 0; i < items.size(); ++i) {
        CCNode* item = items[i].get();
        const CGSize content = item->contentSize();
        if (content.width > cell.width || content.height > cell.height) {
            item->setScale(float(std::min(cell.width / content.width, cell.height / content.height)));
        }
        item->setPosition(CGPointMake(cell.width * (double(i % columns) + 0.5),
                                      size.height - cell.height * (double(i / columns) + 0.5)));
        scene->addChild(item);
    }
    return scene;
}

const TestSceneRegistrar bundleScene("bundle", makeBundleScene);

}  // namespace
