#pragma once
// The process-wide store of named frame animations, filled in code or from
// animation property lists (formats 1 and 2).

#include <string>
#include <unordered_map>

#include "CCAnimation.h"
#include "Ref.h"
#include "Value.h"

class CCAnimationCache : public Object {
public:
    static CCAnimationCache* sharedAnimationCache();
    // Drops the shared cache; the next sharedAnimationCache() is empty.
    static void purgeSharedAnimationCache();

    // Fails "Attempted to allocate a second instance of a singleton." while
    // the shared cache exists.
    CCAnimationCache();
    ~CCAnimationCache() override;
    std::string description() const override;

    // Stores the animation under the name, replacing one of that name.
    void addAnimation(CCAnimation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    // The animation of that name; null when there is none.
    CCAnimation* animationByName(const std::string& name) const;

    // Loads every animation of a property list found by file lookup. A file
    // that cannot be read as a dictionary is logged and skipped.
    void addAnimationsWithFile(const std::string& plist);
    // Loads the sprite sheets the dictionary lists, then its animations.
    void addAnimationsWithDictionary(const Value& dictionary);
    void parseVersion1(const Value& animations);
    void parseVersion2(const Value& animations);

    size_t animationCount() const { return _animations.size(); }

private:
    std::unordered_map<std::string, Ref<CCAnimation>> _animations;
};
