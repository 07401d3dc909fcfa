#pragma once
// Plays a frame animation on a sprite: over its duration it shows each frame
// in turn, for as many loops as the animation asks, and can put the sprite's
// starting frame back when it stops. A frame with user info posts
// "CCAnimationFrameDisplayedNotification" when it is shown.

#include <cstdint>
#include <vector>

#include "CCActionInterval.h"

class CCAnimation;
class CCSprite;
class CCSpriteFrame;

// The name of the notification a frame with user info posts when shown.
inline constexpr const char* CCAnimationFrameDisplayedNotification = "CCAnimationFrameDisplayedNotification";

class CCAnimate : public CCActionInterval {
public:
    static Ref<CCAnimate> actionWithAnimation(CCAnimation* animation);
    CCAnimate();
    ~CCAnimate() override;
    virtual bool initWithAnimation(CCAnimation* animation);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    // These play a copy of the animation carrying the restore flag; the
    // duration forms also spread the duration evenly over its frames.
    using CCActionInterval::actionWithDuration;
    using CCActionInterval::initWithDuration;
    static Ref<CCAnimate> actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
    static Ref<CCAnimate> actionWithDuration(double duration, CCAnimation* animation, bool restoreOriginalFrame);
    bool initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
    bool initWithDuration(double duration, CCAnimation* animation, bool restoreOriginalFrame);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void update(double t) override;
    // The frames in reverse order with the same timing, loops and restore flag.
    Ref<CCFiniteTimeAction> reverse() const override;

    CCAnimation* animation() const { return _animation; }
    void setAnimation(CCAnimation* animation);
    const std::vector<float>& splitTimes() const { return _splitTimes; }

protected:
    std::vector<float> _splitTimes;
    int64_t _nextFrame = 0;
    Ref<CCAnimation> _animation;
    Ref<CCSpriteFrame> _origFrame;
    uint64_t _executedLoops = 0;
    CCSprite* _sprite = nullptr;
};
