/*
 * Builds frame animations from sprite frames or from prepared animation frames, and keeps
 * _totalDelayUnits equal to the sum of the frames' delay units so that duration() stays right. The
 * sprite-frame inits and the add methods wrap each sprite frame in a new frame of one delay unit.
 * The animation-frame init shares the given frame objects through setFrames. A copy of an
 * animation shares frame objects, while a copy of a frame duplicates its sprite frame.
 */
#include "CCAnimation.h"

#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Log.h"

// --- CCAnimationFrame --------------------------------------------------------------

CCAnimationFrame::CCAnimationFrame() = default;
CCAnimationFrame::~CCAnimationFrame() = default;

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, const Value& userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* spriteFrame) { _spriteFrame = spriteFrame; }

Ref<CCAnimationFrame> CCAnimationFrame::copy() const {
    auto f = makeRef<CCAnimationFrame>();
    // A frame without a sprite frame copies to one without, rather than dereferencing null.
    Ref<CCSpriteFrame> frame = _spriteFrame ? _spriteFrame->copy() : nullptr;
    f->initWithSpriteFrame(frame, _delayUnits, _userInfo);
    return f;
}

std::string CCAnimationFrame::description() const {
    return stringWithFormat("<%s = %p | SpriteFrame = %p, delayUnits = %0.2f >", className().c_str(),
                            static_cast<const void*>(this), static_cast<const void*>(_spriteFrame.get()),
                            double(_delayUnits));
}

// --- CCAnimation -------------------------------------------------------------------

CCAnimation::CCAnimation() = default;
CCAnimation::~CCAnimation() = default;

Ref<CCAnimation> CCAnimation::animation() {
    auto a = makeRef<CCAnimation>();
    a->init();
    return a;
}

Ref<CCAnimation> CCAnimation::animationWithSpriteFrames(const SpriteFrames& frames) {
    auto a = makeRef<CCAnimation>();
    a->initWithSpriteFrames(frames);
    return a;
}

Ref<CCAnimation> CCAnimation::animationWithSpriteFrames(const SpriteFrames& frames, float delay) {
    auto a = makeRef<CCAnimation>();
    a->initWithSpriteFrames(frames, delay);
    return a;
}

Ref<CCAnimation> CCAnimation::animationWithAnimationFrames(const Frames& frames, float delayPerUnit,
                                                           uint64_t loops) {
    auto a = makeRef<CCAnimation>();
    a->initWithAnimationFrames(frames, delayPerUnit, loops);
    return a;
}

// An empty animation with zero seconds per unit, so its duration is 0 until frames and a delay are
// set.
bool CCAnimation::init() { return initWithSpriteFrames({}, 0); }

bool CCAnimation::initWithSpriteFrames(const SpriteFrames& frames) { return initWithSpriteFrames(frames, 0); }

bool CCAnimation::initWithSpriteFrames(const SpriteFrames& frames, float delay) {
    // Resets the frames, delay, loops and total, so calling init again on a used animation starts
    // over; the restore flag keeps its value.
    _loops = 1;
    _delayPerUnit = delay;
    _frames.clear();
    _frames.reserve(frames.size());
    _totalDelayUnits = 0;
    for (const auto& spriteFrame : frames) {
        auto f = makeRef<CCAnimationFrame>();
        f->initWithSpriteFrame(spriteFrame, 1, Value());
        _frames.push_back(f);
        // Each wrapped frame counts one unit, so three frames with delay 0.1 give 3 units and a
        // duration of 0.3 seconds.
        _totalDelayUnits++;
    }
    return true;
}

bool CCAnimation::initWithAnimationFrames(const Frames& frames, float delayPerUnit, uint64_t loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(frames);
    return true;
}

void CCAnimation::setFrames(Frames frames) {
    _frames = std::move(frames);
    _totalDelayUnits = 0;
    // Units may be fractional: frames of 1, 0.5 and 2 units sum to 3.5.
    for (const auto& f : _frames) _totalDelayUnits += f->delayUnits();
}

Ref<CCAnimation> CCAnimation::copy() const {
    // The new animation gets its own vector, so appending to the copy leaves this list alone, but
    // changing a shared frame's delay shows in both.
    auto a = animationWithAnimationFrames(_frames, _delayPerUnit, _loops);
    a->setRestoreOriginalFrame(_restoreOriginalFrame);
    return a;
}

std::string CCAnimation::description() const {
    return stringWithFormat("<%s = %p | frames=%lu, totalDelayUnits=%f, delayPerUnit=%f, loops=%lu>",
                            className().c_str(), static_cast<const void*>(this), (unsigned long)_frames.size(),
                            double(_totalDelayUnits), double(_delayPerUnit), (unsigned long)_loops);
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* frame) {
    auto f = makeRef<CCAnimationFrame>();
    f->initWithSpriteFrame(frame, 1, Value());
    _frames.push_back(f);
    // Bumps the total by the new frame's single unit instead of recounting all frames.
    _totalDelayUnits++;
}

void CCAnimation::addSpriteFrameWithFilename(const std::string& filename) {
    // An image that does not load still takes its place and its delay unit,
    // as a frame without a texture, so that the frames keep their timing.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    // Without a texture the rectangle has zero size.
    CGRect rect{CGPointZero, texture ? texture->contentSize() : CGSizeZero};
    addSpriteFrame(CCSpriteFrame::frameWithTexture(texture, rect));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* texture, const CGRect& rect) {
    addSpriteFrame(CCSpriteFrame::frameWithTexture(texture, rect));
}
