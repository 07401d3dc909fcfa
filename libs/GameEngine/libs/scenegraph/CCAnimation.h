#pragma once
// Frame animations: an ordered list of sprite frames, each shown for a number
// of delay units, with seconds per unit, a loop count and whether the sprite
// gets its starting frame back when the animation stops.

#include <cstdint>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Ref.h"
#include "Value.h"

class CCSpriteFrame;
class CCTexture2D;

class CCAnimationFrame : public Object {
public:
    CCAnimationFrame();
    ~CCAnimationFrame() override;
    // userInfo: a dictionary announced when the frame is shown, or null.
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, const Value& userInfo);

    // A frame with a copy of the sprite frame and of the user info.
    Ref<CCAnimationFrame> copy() const;
    std::string description() const override;

    CCSpriteFrame* spriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(CCSpriteFrame* spriteFrame);
    float delayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const Value& userInfo() const { return _userInfo; }
    void setUserInfo(const Value& userInfo) { _userInfo = userInfo; }

protected:
    Ref<CCSpriteFrame> _spriteFrame;
    float _delayUnits = 0;
    Value _userInfo;
};

class CCAnimation : public Object {
public:
    using SpriteFrames = std::vector<Ref<CCSpriteFrame>>;
    using Frames = std::vector<Ref<CCAnimationFrame>>;

    static Ref<CCAnimation> animation();
    static Ref<CCAnimation> animationWithSpriteFrames(const SpriteFrames& frames);
    static Ref<CCAnimation> animationWithSpriteFrames(const SpriteFrames& frames, float delay);
    static Ref<CCAnimation> animationWithAnimationFrames(const Frames& frames, float delayPerUnit, uint64_t loops);

    CCAnimation();
    ~CCAnimation() override;
    virtual bool init();
    virtual bool initWithSpriteFrames(const SpriteFrames& frames);
    // One delay unit per frame, delay seconds per unit, one loop.
    virtual bool initWithSpriteFrames(const SpriteFrames& frames, float delay);
    // Shares the frame objects; the total is the sum of their delay units.
    virtual bool initWithAnimationFrames(const Frames& frames, float delayPerUnit, uint64_t loops);

    // Its own frame list of the same frame objects, and the same restore flag.
    Ref<CCAnimation> copy() const;
    std::string description() const override;

    // Total delay units times seconds per unit.
    float duration() const { return _totalDelayUnits * _delayPerUnit; }

    // Appends a frame of one delay unit without user info.
    void addSpriteFrame(CCSpriteFrame* frame);
    // A frame of the whole image, loaded through the texture cache.
    void addSpriteFrameWithFilename(const std::string& filename);
    void addSpriteFrameWithTexture(CCTexture2D* texture, const CGRect& rect);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCAnimation> animationWithFrames(const SpriteFrames& frames);
    static Ref<CCAnimation> animationWithFrames(const SpriteFrames& frames, float delay);
    bool initWithFrames(const SpriteFrames& frames);
    bool initWithFrames(const SpriteFrames& frames, float delay);
    void addFrame(CCSpriteFrame* frame);
    void addFrameWithFilename(const std::string& filename);
    void addFrameWithTexture(CCTexture2D* texture, const CGRect& rect);

    const Frames& frames() const { return _frames; }
    // Replaces the frames and recomputes the total delay units from them.
    void setFrames(Frames frames);
    float totalDelayUnits() const { return _totalDelayUnits; }
    float delayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    bool restoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    uint64_t loops() const { return _loops; }
    void setLoops(uint64_t loops) { _loops = loops; }

protected:
    Frames _frames;
    float _totalDelayUnits = 0;
    float _delayPerUnit = 0;
    bool _restoreOriginalFrame = false;
    uint64_t _loops = 1;
};
