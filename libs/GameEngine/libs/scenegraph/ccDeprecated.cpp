// The method names of the engine's previous major version, kept as thin
// forwarders to the current methods (declared in each class's "Names of the
// previous version" block). A few old names are refused with an assertion.

#include "Assert.h"
#include "CCActionAnimate.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCAnimation.h"
#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCMenuItem.h"
#include "CCNode.h"
#include "CCRenderTexture.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "CCTouchDispatcher.h"
#include "Support/CCFileUtils.h"
#include "Support/CCImage.h"

// --- scheduler, action manager, touch dispatcher, director ------------------

CCScheduler* CCScheduler::sharedScheduler() { return CCDirector::sharedDirector()->scheduler(); }

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, double interval, bool paused,
                                   uint32_t repeat, double delay) {
    scheduleSelector(selector, target, interval, repeat, delay, paused);
}

void CCScheduler::unscheduleAllSelectorsForTarget(Object* target) { unscheduleAllForTarget(target); }

void CCScheduler::unscheduleAllSelectorsWithMinPriority(int64_t minPriority) {
    unscheduleAllWithMinPriority(minPriority);
}

void CCScheduler::unscheduleAllSelectors() { unscheduleAll(); }

CCActionManager* CCActionManager::sharedManager() { return CCDirector::sharedDirector()->actionManager(); }

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() { return CCDirector::sharedDirector()->touchDispatcher(); }

bool CCDirector::getIsPaused() const { return isPaused(); }

void CCDirector::setDisplayFPS(bool display) { setDisplayStats(display); }

void CCDirector::setOpenGLView(CCGLView* view) { setView(view); }

CCGLView* CCDirector::openGLView() const { return _view.get(); }

// --- nodes, layers, sprites ---------------------------------------------------

void CCNode::setIsRelativeAnchorPoint(bool relative) { setIgnoreAnchorPointForPosition(!relative); }

bool CCNode::isRelativeAnchorPoint() const { return !ignoreAnchorPointForPosition(); }

void CCLayer::setIsTouchEnabled(bool enabled) { setTouchEnabled(enabled); }

void CCLayer::setIsAccelerometerEnabled(bool enabled) { setAccelerometerEnabled(enabled); }

Ref<CCSprite> CCSprite::spriteWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect) {
    Ref<CCSprite> sprite = spriteWithTexture(batchNode ? batchNode->texture() : nullptr, rect);
    if (sprite) sprite->setBatchNode(batchNode);
    return sprite;
}

bool CCSprite::initWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect) {
    if (!initWithTexture(batchNode ? batchNode->texture() : nullptr, rect)) return false;
    setBatchNode(batchNode);
    return true;
}

Ref<CCSpriteFrame> CCSprite::displayedFrame() const { return displayFrame(); }

// --- menu items ---------------------------------------------------------------

CGRect CCMenuItem::rect() const {
    VM_ASSERT(false, "Use CCMenuItem # activeArea instead");
    return CGRectZero;
}

void CCMenuItem::setRect(const CGRect&) { VM_ASSERT(false, "Use CCMenuItem # setActiveArea instead"); }

// --- animations and actions ---------------------------------------------------

Ref<CCAnimation> CCAnimation::animationWithFrames(const SpriteFrames& frames) {
    return animationWithSpriteFrames(frames);
}

Ref<CCAnimation> CCAnimation::animationWithFrames(const SpriteFrames& frames, float delay) {
    return animationWithSpriteFrames(frames, delay);
}

bool CCAnimation::initWithFrames(const SpriteFrames& frames) { return initWithSpriteFrames(frames); }

bool CCAnimation::initWithFrames(const SpriteFrames& frames, float delay) {
    return initWithSpriteFrames(frames, delay);
}

void CCAnimation::addFrame(CCSpriteFrame* frame) { addSpriteFrame(frame); }

void CCAnimation::addFrameWithFilename(const std::string& filename) { addSpriteFrameWithFilename(filename); }

void CCAnimation::addFrameWithTexture(CCTexture2D* texture, const CGRect& rect) {
    addSpriteFrameWithTexture(texture, rect);
}

namespace {
// A copy of the animation with the restore flag; with a duration, the copy's
// delay per unit spreads it over the given animation's frames. An animation
// without frames keeps its delay (there is nothing to spread over). A null
// animation stays null for the animate action to refuse.
Ref<CCAnimation> preparedCopy(CCAnimation* animation, bool restoreOriginalFrame, const double* duration) {
    if (!animation) return nullptr;
    Ref<CCAnimation> copy = animation->copy();
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    const size_t frames = animation->frames().size();
    if (duration && frames > 0) copy->setDelayPerUnit(static_cast<float>(*duration / double(frames)));
    return copy;
}
}  // namespace

Ref<CCAnimate> CCAnimate::actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, nullptr);
    return actionWithAnimation(copy.get());
}

Ref<CCAnimate> CCAnimate::actionWithDuration(double duration, CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, &duration);
    return actionWithAnimation(copy.get());
}

bool CCAnimate::initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, nullptr);
    return initWithAnimation(copy.get());
}

bool CCAnimate::initWithDuration(double duration, CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, &duration);
    return initWithAnimation(copy.get());
}

Ref<CCFiniteTimeAction> CCSequence::actionsWithArray(const CCArray* actions) { return actionWithArray(actions); }

Ref<CCFiniteTimeAction> CCSpawn::actionsWithArray(const CCArray* actions) { return actionWithArray(actions); }

// --- render texture -------------------------------------------------------------

bool CCRenderTexture::saveBuffer(const std::string& name) { return saveToFile(name); }

bool CCRenderTexture::saveBuffer(const std::string& name, int32_t format) { return saveToFile(name, format); }

Ref<CCImage> CCRenderTexture::getUIImageFromBuffer() { return getUIImage(); }

std::vector<uint8_t> CCRenderTexture::getUIImageAsDataFromBuffer(int32_t) {
    VM_ASSERT(false, "NOT IMPLEMENTED IN V2.0");
    return {};
}

// --- text ---------------------------------------------------------------------

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, const std::string& fontName,
                                            double fontSize) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, CCLineBreakMode lineBreakMode,
                                            const std::string& fontName, double fontSize) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                            const std::string& fontName, double fontSize) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                            CCLineBreakMode lineBreakMode, const std::string& fontName,
                                            double fontSize) {
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
}

bool CCLabelTTF::initWithString(const std::string& string, const CGSize& dimensions, CCTextAlignment hAlignment,
                                const std::string& fontName, double fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment);
}

bool CCLabelTTF::initWithString(const std::string& string, const CGSize& dimensions, CCTextAlignment hAlignment,
                                CCLineBreakMode lineBreakMode, const std::string& fontName, double fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
}

bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                                 const std::string& fontName, double fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                                 CCLineBreakMode lineBreakMode, const std::string& fontName, double fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          lineBreakMode);
}

// --- file lookup ----------------------------------------------------------------

void CCFileUtils::setRetinaDisplaySuffix(const std::string& suffix) {
    sharedFileUtils()->setiPhoneRetinaDisplaySuffix(suffix);
}
