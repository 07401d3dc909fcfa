/*
 * Snapshots one scene into a window-sized render texture on entering and shows the snapshot
 * through a progress timer. The timer's percentage is animated from _from to _to over the whole
 * duration, after which the transition finishes. setupTransition picks the scene and the two
 * percentages, and each kind picks the timer's type, direction, midpoint and bar rate through
 * makeTimer. If no texture or no timer can be made, the scenes are swapped and the transition
 * finishes at once. onExit removes the timer node by its tag.
 */
#include "CCTransitionProgress.h"

#include "Assert.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionProgressTimer.h"
#include "CCDirector.h"
#include "CCImage.h"
#include "CCProgressTimer.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"

void CCTransitionProgress::onEnter() {
    CCTransitionScene::onEnter();
    // Must run before the snapshot, since it sets which scene is captured and the percentages used
    // below.
    setupTransition();

    const CGSize size = CCDirector::sharedDirector()->winSize();
    Ref<CCRenderTexture> texture =
        CCRenderTexture::renderTextureWithWidth(int32_t(size.width), int32_t(size.height));
    if (!texture) {
        // No offscreen target: hand over without the animation.
        hideOutShowIn();
        finish();
        return;
    }
    texture->sprite()->setAnchorPoint(CGPointMake(0.5, 0.5));
    texture->setPosition(CGPointMake(size.width / 2, size.height / 2));
    texture->setAnchorPoint(CGPointMake(0.5, 0.5));

    // Cleared to opaque black first, so whatever the scene leaves uncovered shows black in the
    // snapshot.
    texture->clear(0, 0, 0, 1);
    texture->begin();
    if (_sceneToBeModified) _sceneToBeModified->visit();
    texture->end();

    // From now on only the snapshot stands for the outgoing scene.
    if (_sceneToBeModified == _outScene.get()) hideOutShowIn();

    // Example: for the counter-clockwise radial kind the timer starts at 100, showing the whole
    // outgoing snapshot, and is driven to 0, uncovering the incoming scene beneath.
    Ref<CCProgressTimer> node = progressTimerNodeWithRenderTexture(texture);
    if (!node) {
        hideOutShowIn();
        finish();
        return;
    }
    // finish runs only when the percentage reaches _to, so the wipe takes the transition's whole
    // duration.
    node->runAction(CCSequence::actions({
        CCProgressFromTo::actionWithDuration(_duration, _from, _to).get(),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::finish)).get(),
    }));
    // Tagged so that onExit can find it; it is removed before the base exit resets the scenes.
    addChild(node, 2, kSceneProgress);
}

void CCTransitionProgress::onExit() {
    removeChildByTag(kSceneProgress, true);
    CCTransitionScene::onExit();
}

void CCTransitionProgress::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionProgress::setupTransition() {
    _sceneToBeModified = _outScene.get();
    _from = 100;
    _to = 0;
}

// If the assertion does not stop the program, the null result makes onEnter swap the scenes and
// finish at once.
Ref<CCProgressTimer> CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture*) {
    VM_ASSERT(false, "override me - abstract class");
    return nullptr;
}

Ref<CCProgressTimer> CCTransitionProgress::makeTimer(CCRenderTexture* texture, int32_t type, bool reverse,
                                                     const CGPoint& midpoint, const CGPoint& barChangeRate,
                                                     float percentage) const {
    const CGSize size = CCDirector::sharedDirector()->winSize();
    Ref<CCProgressTimer> node = CCProgressTimer::progressWithSprite(texture->sprite());
    // The timer draws the sprite's quad without the render texture's
    // upside-down scale, so the quad itself is flipped.
    node->sprite()->setFlipY(true);
    node->setType(CCProgressTimerType(type));
    node->setReverseDirection(reverse);
    node->setMidpoint(midpoint);
    node->setBarChangeRate(barChangeRate);
    // Each kind passes its _from value here, so the first frame matches the action's start: 100
    // for the wipe-out kinds, 0 for in-out.
    node->setPercentage(percentage);
    node->setPosition(CGPointMake(size.width / 2, size.height / 2));
    node->setAnchorPoint(CGPointMake(0.5, 0.5));
    return node;
}

namespace {
const CGPoint kCentre{0.5, 0.5};
const CGPoint kBothAxes{1, 1};
}  // namespace

Ref<CCProgressTimer> CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    return makeTimer(texture, kCCProgressTimerTypeRadial, false, kCentre, kBothAxes, 100);
}

Ref<CCProgressTimer> CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    return makeTimer(texture, kCCProgressTimerTypeRadial, true, kCentre, kBothAxes, 100);
}

Ref<CCProgressTimer> CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    // Midpoint (1,0) with bar rate (1,0): the bar changes only along x and is anchored at the
    // right edge, so the shown part shrinks towards it as the percentage falls.
    return makeTimer(texture, kCCProgressTimerTypeBar, false, CGPointMake(1, 0), CGPointMake(1, 0), 100);
}

Ref<CCProgressTimer> CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    // Midpoint (0,0) with bar rate (0,1): only y changes, anchored at the bottom edge.
    return makeTimer(texture, kCCProgressTimerTypeBar, false, CGPointMake(0, 0), CGPointMake(0, 1), 100);
}

void CCTransitionProgressInOut::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionProgressInOut::setupTransition() {
    // The incoming scene is captured, so onEnter does not swap visibility and the live outgoing
    // scene stays drawn under the growing snapshot.
    _sceneToBeModified = _inScene.get();
    _from = 0;
    _to = 100;
}

Ref<CCProgressTimer> CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    return makeTimer(texture, kCCProgressTimerTypeBar, false, kCentre, kBothAxes, 0);
}

Ref<CCProgressTimer> CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    return makeTimer(texture, kCCProgressTimerTypeBar, false, kCentre, kBothAxes, 100);
}
