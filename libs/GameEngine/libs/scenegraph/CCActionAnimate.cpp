/*
 * Plays a sprite-frame animation as an interval action. initWithAnimation sets the duration to one
 * loop's length times the loop count and precomputes, for each frame, the fraction of a loop at
 * which it begins. startWithTarget binds the sprite and, when the animation asks for it, remembers
 * the sprite's current frame. update splits overall time into a loop number and a time inside that
 * loop, then shows every frame whose start has been reached since the last one shown, so frames
 * skipped by a long step are still set and their notifications posted. stop puts the remembered
 * frame back.
 */
#include "CCActionAnimate.h"

#include <cmath>

#include "Assert.h"
#include "CCAnimation.h"
#include "CCNotificationCenter.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"

CCAnimate::CCAnimate() = default;
CCAnimate::~CCAnimate() = default;

Ref<CCAnimate> CCAnimate::actionWithAnimation(CCAnimation* animation) {
    auto a = makeRef<CCAnimate>();
    a->initWithAnimation(animation);
    return a;
}

bool CCAnimate::initWithAnimation(CCAnimation* animation) {
    VM_ASSERT(animation, "Animate: argument Animation must be non-nil");
    float singleDuration = animation->duration();
    // Example: 0.5 per loop and 3 loops give a total duration of 1.5.
    CCActionInterval::initWithDuration(singleDuration * float(animation->loops()));
    _nextFrame = 0;
    setAnimation(animation);
    _origFrame = nullptr;
    _executedLoops = 0;

    // Each frame begins at the share of one loop the frames before it take.
    _splitTimes.clear();
    _splitTimes.reserve(animation->frames().size());
    float accumUnitsOfTime = 0;
    // The singleDuration factors cancel, so each value is the delay units before the frame divided
    // by the total; delay units 1, 2, 1 give split times 0, 0.25 and 0.75.
    float newUnitOfTimeValue = singleDuration / animation->totalDelayUnits();
    for (const auto& frame : animation->frames()) {
        float value = (accumUnitsOfTime * newUnitOfTimeValue) / singleDuration;
        accumUnitsOfTime += frame->delayUnits();
        _splitTimes.push_back(value);
    }
    return true;
}

void CCAnimate::setAnimation(CCAnimation* animation) { _animation = animation; }

Ref<CCAction> CCAnimate::copy() const { return actionWithAnimation(_animation->copy()); }

void CCAnimate::startWithTarget(Object* target) {
    _sprite = dynamic_cast<CCSprite*>(target);
    VM_ASSERT(_sprite, "Animate: target must be a sprite");
    CCActionInterval::startWithTarget(target);
    _origFrame = nullptr;
    // Reset on every start so that a reused action never restores a frame saved by an earlier run.
    if (_animation->restoreOriginalFrame()) _origFrame = _sprite->displayFrame();
    _nextFrame = 0;
    _executedLoops = 0;
}

void CCAnimate::stop() {
    if (_animation->restoreOriginalFrame() && _sprite && _origFrame) _sprite->setDisplayFrame(_origFrame);
    CCActionInterval::stop();
}

void CCAnimate::update(double t) {
    if (t < 1) {
        // Example: with 3 loops and t = 0.5, loopsTime is 1.5, giving loop 1 and local time 0.5;
        // at t = 1 this branch is skipped and t stays 1, so the rest of the last loop's frames are
        // all shown.
        double loopsTime = t * double(_animation->loops());
        auto loopNumber = static_cast<uint64_t>(loopsTime);
        if (loopNumber > _executedLoops) {
            // However many loops a long frame jumped, the next update must
            // not count this one again.
            _nextFrame = 0;
            _executedLoops = loopNumber;
        }
        t = std::fmod(static_cast<float>(loopsTime), 1.0f);
    }
    const auto& frames = _animation->frames();
    auto count = static_cast<int64_t>(frames.size());
    // Scans from the first frame not yet shown and stops at the first frame whose start lies after
    // t, so repeated updates inside one frame's span do not set it again.
    for (int64_t i = _nextFrame; i < count; ++i) {
        if (_splitTimes[size_t(i)] > t) break;
        CCAnimationFrame* frame = frames[size_t(i)];
        _sprite->setDisplayFrame(frame->spriteFrame());
        // Only frames whose user info is a dictionary post, with the sprite as the sender.
        if (frame->userInfo().isDictionary())
            CCNotificationCenter::defaultCenter()->postNotification(CCAnimationFrameDisplayedNotification, _sprite,
                                                                    frame->userInfo());
        _nextFrame = i + 1;
    }
}

Ref<CCFiniteTimeAction> CCAnimate::reverse() const {
    CCAnimation::Frames reversed;
    const auto& frames = _animation->frames();
    reversed.reserve(frames.size());
    // Frames are copied last to first while delay per unit, loops and the restore flag are carried
    // over, so each frame keeps its own delay units in the reversed order.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed.push_back((*it)->copy());
    auto animation = CCAnimation::animationWithAnimationFrames(reversed, _animation->delayPerUnit(), _animation->loops());
    animation->setRestoreOriginalFrame(_animation->restoreOriginalFrame());
    return actionWithAnimation(animation);
}
