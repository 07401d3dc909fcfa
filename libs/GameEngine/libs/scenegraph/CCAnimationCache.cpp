/*
 * Keeps one lazily created animation cache for the process and fills it from code or from
 * property-list dictionaries. A file is resolved through the file utilities, read as a property
 * list and passed to addAnimationsWithDictionary. That method first loads the listed sprite sheets
 * into the sprite frame cache, then dispatches on the format number to parseVersion1 or
 * parseVersion2. Both parsers look frames up by name in the sprite frame cache, so the sheets must
 * be loaded first. The parsers store results in the shared cache, not in the instance they are
 * called on.
 */
#include "CCAnimationCache.h"

#include "Assert.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"
#include "Support/CCFileUtils.h"

namespace {
// A function-local static, so the holder exists on first use and both purge and the reset hook can
// clear it.
Ref<CCAnimationCache>& sharedInstance() {
    static Ref<CCAnimationCache> instance;
    return instance;
}
}  // namespace

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
    Ref<CCAnimationCache>& instance = sharedInstance();
    if (!instance) {
        // The lambda runs once per process, so the reset hook is registered once even when the
        // cache is purged and created again.
        static bool registered = [] {
            Singletons::registerReset("CCAnimationCache", [] { sharedInstance() = nullptr; });
            return true;
        }();
        (void)registered;
        // The constructor's assertion sees the slot still empty, because the assignment happens
        // only after makeRef returns.
        instance = makeRef<CCAnimationCache>();
    }
    return instance.get();
}

void CCAnimationCache::purgeSharedAnimationCache() { sharedInstance() = nullptr; }

CCAnimationCache::CCAnimationCache() {
    VM_ASSERT(!sharedInstance(), "Attempted to allocate a second instance of a singleton.");
    _animations.reserve(20);
}

CCAnimationCache::~CCAnimationCache() = default;

std::string CCAnimationCache::description() const {
    return stringWithFormat("<%s = %p | num of animations =  %lu>", className().c_str(),
                            static_cast<const void*>(this), (unsigned long)_animations.size());
}

void CCAnimationCache::addAnimation(CCAnimation* animation, const std::string& name) {
    // Replaces any animation of the same name; the map keeps its own reference.
    _animations[name] = animation;
}

void CCAnimationCache::removeAnimationByName(const std::string& name) { _animations.erase(name); }

CCAnimation* CCAnimationCache::animationByName(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.get();
}

void CCAnimationCache::addAnimationsWithFile(const std::string& plist) {
    VM_ASSERT(!plist.empty(), "Invalid texture file name");
    std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    std::optional<Value> dict;
    // An empty path means the file was not found; reading is skipped and dict stays empty, which
    // leads to the log below.
    if (!path.empty()) dict = PropertyList::readFile(path);
    if (!dict || !dict->isDictionary()) {
        VMLog("scenegraph: CCAnimationCache: File could not be found: %s", plist.c_str());
        return;
    }
    addAnimationsWithDictionary(*dict);
}

void CCAnimationCache::addAnimationsWithDictionary(const Value& dictionary) {
    const Value* animations = dictionary.find("animations");
    if (!animations) return;
    // Without a properties dictionary the data is taken as format 1 and no sprite sheets are
    // loaded.
    int64_t format = 1;
    const Value* properties = dictionary.find("properties");
    if (properties && properties->isDictionary()) {
        format = (*properties)["format"].intValue();
        for (const Value& sheet : (*properties)["spritesheets"].asArray())
            CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet.stringValue());
    }
    switch (format) {
        case 1: parseVersion1(*animations); break;
        case 2: parseVersion2(*animations); break;
        // A damaged or foreign file adds nothing rather than stopping the game.
        default:
            VMLog("scenegraph: CCAnimationCache: Invalid animation format %lld", static_cast<long long>(format));
            break;
    }
}

void CCAnimationCache::parseVersion1(const Value& animations) {
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Format 1: each entry lists frame names and one delay; every frame gets one unit and the
    // animation plays one loop.
    for (const auto& [name, entry] : animations.asDictionary()) {
        const Value* frameNames = entry.find("frames");
        if (!frameNames) continue;
        float delay = entry["delay"].floatValue();
        CCAnimation::Frames frames;
        frames.reserve(frameNames->size());
        for (const Value& frameName : frameNames->asArray()) {
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(frameName.stringValue());
            // Names absent from the sprite frame cache are dropped, so an animation may be shorter
            // than listed; one with no frames left is not stored.
            if (!spriteFrame) continue;
            auto f = makeRef<CCAnimationFrame>();
            f->initWithSpriteFrame(spriteFrame, 1, Value());
            frames.push_back(f);
        }
        if (frames.empty()) continue;
        sharedAnimationCache()->addAnimation(CCAnimation::animationWithAnimationFrames(frames, delay, 1), name);
    }
}

void CCAnimationCache::parseVersion2(const Value& animations) {
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& [name, entry] : animations.asDictionary()) {
        const Value* frameList = entry.find("frames");
        if (!frameList) continue;
        const Value* loopsValue = entry.find("loops");
        // A missing loops key means one loop; a negative value is clamped to 0 below.
        int64_t loops = loopsValue ? loopsValue->intValue() : 1;
        bool restore = entry["restoreOriginalFrame"].boolValue();
        CCAnimation::Frames frames;
        frames.reserve(frameList->size());
        for (const Value& frameEntry : frameList->asArray()) {
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(frameEntry["spriteframe"].stringValue());
            if (!spriteFrame) continue;
            auto f = makeRef<CCAnimationFrame>();
            const Value* notification = frameEntry.find("notification");
            f->initWithSpriteFrame(spriteFrame, frameEntry["delayUnits"].floatValue(),
                                   notification && notification->isDictionary() ? *notification : Value());
            frames.push_back(f);
        }
        // Unlike format 1, an animation whose frames were all dropped is still stored, with no
        // frames.
        auto animation = makeRef<CCAnimation>();
        animation->initWithAnimationFrames(frames, entry["delayPerUnit"].floatValue(),
                                           loops < 0 ? 0 : static_cast<uint64_t>(loops));
        animation->setRestoreOriginalFrame(restore);
        sharedAnimationCache()->addAnimation(animation, name);
    }
}
