/*
 * Builds frame animations from the default sprite sheet. The constructor reads the sheet's plist
 * frames dictionary, which known() consults before any frame is fetched from the shared sprite
 * frame cache. loadAnimationFames collects numbered frames and stores the list by name, and
 * getAnimationWithDelay reuses a stored list before loading one.
 */
#include "GameEngineAnimationProvider.h"

#include "CCFileUtils.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"

namespace {
Ref<GameEngineAnimationProvider>& shared() {
    static Ref<GameEngineAnimationProvider> provider;
    return provider;
}
}  // namespace

GameEngineAnimationProvider* GameEngineAnimationProvider::Instance() {
    // Runs once, so a singleton reset clears the shared provider and the next call builds a fresh
    // one.
    static bool registered = [] {
        Singletons::registerReset("GameEngineAnimationProvider", [] { shared() = nullptr; });
        return true;
    }();
    (void)registered;
    if (!shared()) shared() = makeRef<GameEngineAnimationProvider>();
    return shared().get();
}

GameEngineAnimationProvider::GameEngineAnimationProvider() {
    const std::string path =
        CCFileUtils::sharedFileUtils()->fullPathForFilename(std::string(kGameEngineSpriteSheetDefault) + ".plist");
    // Without the file or a frames dictionary, _dictFrames stays empty and every frame name counts
    // as unknown.
    if (!path.empty()) {
        if (std::optional<Value> list = PropertyList::readFile(path); list && list->isDictionary()) {
            const Value& frames = (*list)["frames"];
            if (frames.isDictionary()) _dictFrames = frames;
        }
    }
    _frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
}

bool GameEngineAnimationProvider::known(const std::string& frameName) const {
    return _dictFrames.isDictionary() && _dictFrames.contains(frameName);
}

const CCAnimation::SpriteFrames& GameEngineAnimationProvider::loadAnimationFames(const std::string& name) {
    CCAnimation::SpriteFrames frames;
    int missing = 0;
    // missing counts misses in total, not in a row: with frames 0, 1 and 3, numbers 2 and 4 miss
    // and the loop ends at 4 with three frames; a name with no frames ends after 0 and 1 with an
    // empty list, which is cached too.
    for (int i = 0; missing < 2; ++i) {
        const std::string frameName = name + std::to_string(i) + ".png";
        CCSpriteFrame* frame = known(frameName) ? _frameCache->spriteFrameByName(frameName) : nullptr;
        if (frame)
            frames.push_back(frame);
        else
            ++missing;
    }
    // Returns a reference into the map, which stays valid while the entry remains.
    return _dictAnimations[name] = std::move(frames);
}

Ref<CCAnimation> GameEngineAnimationProvider::getAnimationWithDelay(const std::string& name, float delay) {
    auto it = _dictAnimations.find(name);
    const CCAnimation::SpriteFrames& frames = it != _dictAnimations.end() ? it->second : loadAnimationFames(name);
    return CCAnimation::animationWithSpriteFrames(frames, delay);
}

Ref<CCAnimation> GameEngineAnimationProvider::getAnimation(const std::string& name) {
    return getAnimationWithDelay(name, 0.05f);
}

Ref<CCSprite> GameEngineAnimationProvider::getSprite(const std::string& frameName) {
    // Unlike the other lookups, goes straight to the frame cache without checking the plist's
    // frame names.
    CCSpriteFrame* frame = _frameCache->spriteFrameByName(frameName);
    return frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
}

CGRect GameEngineAnimationProvider::loadSingleFrame(const std::string& name) {
    const std::string frameName = name + ".png";
    CCSpriteFrame* frame = known(frameName) ? _frameCache->spriteFrameByName(frameName) : nullptr;
    return frame ? frame->rect() : CGRectZero;
}
