#pragma once
// Turns numbered frames of the default sprite sheet ("name0.png",
// "name1.png" ...) into frame animations, caching the frame lists by name.

#include <map>
#include <string>

#include "CCAnimation.h"
#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "Value.h"

class GameEngineAnimationProvider : public Object {
public:
    static GameEngineAnimationProvider* Instance();

    GameEngineAnimationProvider();

    // Frames "NAME%d.png" from 0 up: one missing number is passed over, the
    // second ends the list. Cached under the name.
    const CCAnimation::SpriteFrames& loadAnimationFames(const std::string& name);
    Ref<CCAnimation> getAnimationWithDelay(const std::string& name, float delay);
    Ref<CCAnimation> getAnimation(const std::string& name);
    Ref<CCSprite> getSprite(const std::string& frameName);
    // The rectangle of "NAME.png", or the zero rectangle.
    CGRect loadSingleFrame(const std::string& name);

    const Value& dictFrames() const { return _dictFrames; }
    void setDictFrames(const Value& frames) { _dictFrames = frames; }

private:
    bool known(const std::string& frameName) const;

    CCSpriteFrameCache* _frameCache = nullptr;
    std::map<std::string, CCAnimation::SpriteFrames> _dictAnimations;
    Value _dictFrames;
};
