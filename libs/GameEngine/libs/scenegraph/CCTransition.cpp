/*
 * Scene transitions: a transition scene holds an incoming scene and the scene the director was
 * running, draws both in a chosen order and animates one or both with actions that end in a call
 * to finish. onEnter turns touch dispatch off and starts the animation; finish resets both scenes
 * and schedules setNewScene, which hands the incoming scene to the director's replaceScene; onExit
 * turns dispatch on again. Subclasses override sceneOrder, initScenes, action, actionWithSize and
 * easeActionWithAction to choose layering, start positions, motion and easing. The outgoing scene
 * can be null, so each use of it is checked.
 */
#include "CCTransition.h"

#include <GLES2/gl2.h>

#include "Assert.h"
#include "CCActionEase.h"
#include "CCActionGrid.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCCamera.h"
#include "CCDirector.h"
#include "CCLayer.h"
#include "CCImage.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "CCTouchDispatcher.h"
#include "CCActionCamera.h"
#include "CCActionTiledGrid.h"

namespace {

// The call of finish that ends a transition's animation.
Ref<CCCallFunc> callFinish(CCTransitionScene* transition) {
    return CCCallFunc::actionWithTarget(transition, callfunc_selector(CCTransitionScene::finish));
}

// Back to the untransformed state a transition leaves its scenes in.
void resetScene(CCScene* scene, bool visible) {
    // A null scene, such as a missing outgoing scene, is skipped.
    if (!scene) return;
    scene->setVisible(visible);
    scene->setPosition(CGPointZero);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    // Undoes the camera turns left by the flip transitions.
    scene->camera()->restore();
}

CGSize winSize() { return CCDirector::sharedDirector()->winSize(); }

}  // namespace

// Base transition.

Ref<CCTransitionScene> CCTransitionScene::transitionWithDuration(double duration, CCScene* scene) {
    return makeTransition<CCTransitionScene>(duration, scene);
}

bool CCTransitionScene::initWithDuration(double duration, CCScene* scene) {
    VM_ASSERT(scene != nullptr, "Argument scene must be non-nil");
    if (!CCScene::init()) return false;
    _duration = duration;
    _inScene = scene;
    // The outgoing scene is whatever the director runs at this moment, which can be null.
    _outScene = CCDirector::sharedDirector()->runningScene();
    VM_ASSERT(_inScene.get() != _outScene.get(), "Incoming scene must be different from the outgoing scene");
    // Init runs after construction, so a subclass's sceneOrder override runs here and sets
    // _inSceneOnTop.
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder() { _inSceneOnTop = true; }

void CCTransitionScene::draw() {
    CCScene::draw();
    CCScene* lower = _inSceneOnTop ? _outScene.get() : _inScene.get();
    CCScene* upper = _inSceneOnTop ? _inScene.get() : _outScene.get();
    // The scene visited last is drawn over the first, so the upper one is visited second.
    if (lower) lower->visit();
    if (upper) upper->visit();
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    // Touches stay off for the whole animation.
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->setDispatchEvents(false);
    // Paired with onExit: the outgoing scene gets onExitTransitionDidStart now and onExit at the
    // end, the incoming one onEnter now and onEnterTransitionDidFinish at the end.
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    // On again whatever it was before the transition started.
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->setDispatchEvents(true);
    if (_outScene) _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    // _sendCleanupToScene is read from the director in setNewScene, before replaceScene.
    if (_sendCleanupToScene && _outScene) _outScene->cleanup();
}

void CCTransitionScene::finish() {
    // Incoming scene shown, outgoing hidden, both untransformed.
    resetScene(_inScene, true);
    resetScene(_outScene, false);
    // The replacement runs from a scheduler callback, not inside the action call that invoked
    // finish.
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(double) {
    // Unscheduled first so the replacement happens once.
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // The flag of the call that installed the transition: replaceScene below
    // sets it again.
    _sendCleanupToScene = director->sendCleanupToScene();
    director->replaceScene(_inScene);
    // Shown again so that the scene can be run again later.
    if (_outScene) _outScene->setVisible(true);
}

// The mid-point swap used by the fade, cross fade and split transitions.
void CCTransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    if (_outScene) _outScene->setVisible(false);
}

// Oriented transition.

Ref<CCTransitionSceneOriented> CCTransitionSceneOriented::transitionWithDuration(double duration, CCScene* scene,
                                                                                 int32_t orientation) {
    return makeOriented<CCTransitionSceneOriented>(duration, scene, orientation);
}

bool CCTransitionSceneOriented::initWithDuration(double duration, CCScene* scene, int32_t orientation) {
    if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
    // The flips compare this with 1 or 0 to pick the turn direction.
    _orientation = orientation;
    return true;
}

// Fade through a colour.

Ref<CCTransitionFade> CCTransitionFade::transitionWithDuration(double duration, CCScene* scene,
                                                               const ccColor3B& color) {
    Ref<CCTransitionFade> transition(new CCTransitionFade());
    if (!transition->initWithDuration(duration, scene, color)) return nullptr;
    return transition;
}

bool CCTransitionFade::initWithDuration(double duration, CCScene* scene) {
    return initWithDuration(duration, scene, ccBLACK);
}

bool CCTransitionFade::initWithDuration(double duration, CCScene* scene, const ccColor3B& color) {
    if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
    // Only the red, green and blue parts are kept.
    _color.r = color.r;
    _color.g = color.g;
    _color.b = color.b;
    return true;
}

void CCTransitionFade::onEnter() {
    CCTransitionScene::onEnter();
    // Alpha 0: the layer starts clear.
    Ref<CCLayerColor> layer = CCLayerColor::layerWithColor(_color);
    // Kept hidden until hideOutShowIn at the mid-point.
    _inScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    CCNode* fade = getChildByTag(kSceneFade);
    // For a duration of 2: fade to the colour over 1, swap the scenes, fade back over 1, then
    // finish.
    Ref<CCFiniteTimeAction> sequence = CCSequence::actions({
        CCFadeIn::actionWithDuration(_duration / 2).get(),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::hideOutShowIn)).get(),
        CCFadeOut::actionWithDuration(_duration / 2).get(),
        callFinish(this).get(),
    });
    fade->runAction(sequence);
}

void CCTransitionFade::onExit() {
    CCTransitionScene::onExit();
    // Removes the colour layer with cleanup.
    removeChildByTag(kSceneFade, true);
}

// Rotate and zoom.

void CCTransitionRotoZoom::onEnter() {
    CCTransitionScene::onEnter();
    // Starts nearly invisible.
    _inScene->setScale(0.001f);
    if (_outScene) _outScene->setScale(1.0f);
    // Centre anchors so the scaling and rotation happen about the scene's middle.
    _inScene->setAnchorPoint(CGPointMake(0.5, 0.5));
    if (_outScene) _outScene->setAnchorPoint(CGPointMake(0.5, 0.5));

    // For a duration of 1: the outgoing scene shrinks by 0.001 while turning 720 degrees over 0.5,
    // then waits 0.5.
    Ref<CCFiniteTimeAction> rotozoom = CCSequence::actions({
        CCSpawn::actions({CCScaleBy::actionWithDuration(_duration / 2, 0.001f).get(),
                          CCRotateBy::actionWithDuration(_duration / 2, 360 * 2).get()})
            .get(),
        CCDelayTime::actionWithDuration(_duration / 2).get(),
    });
    if (_outScene) _outScene->runAction(rotozoom);
    // The incoming scene runs the reverse of the same sequence, then finish.
    _inScene->runAction(CCSequence::actions({rotozoom->reverse().get(), callFinish(this).get()}));
}

// Jump and zoom.

void CCTransitionJumpZoom::onEnter() {
    CCTransitionScene::onEnter();
    CGSize s = winSize();
    // Starts at half size, one window width to the right.
    _inScene->setScale(0.5f);
    _inScene->setPosition(CGPointMake(s.width, 0));
    _inScene->setAnchorPoint(CGPointMake(0.5, 0.5));
    if (_outScene) _outScene->setAnchorPoint(CGPointMake(0.5, 0.5));

    // One jump per scene: the runs have the same parameters and do not overlap.
    auto jump = [&] { return CCJumpBy::actionWithDuration(_duration / 4, CGPointMake(-s.width, 0), s.width / 4, 2); };
    // For a duration of 1 on a 480-wide window: the outgoing scene scales to 0.5 over 0.25, then
    // jumps 480 to the left in two hops of height 120 over 0.25.
    Ref<CCFiniteTimeAction> jumpZoomOut = CCSequence::actions({
        CCScaleTo::actionWithDuration(_duration / 4, 0.5f).get(),
        jump().get(),
    });
    Ref<CCFiniteTimeAction> jumpZoomIn = CCSequence::actions({
        jump().get(),
        CCScaleTo::actionWithDuration(_duration / 4, 1.0f).get(),
    });
    if (_outScene) _outScene->runAction(jumpZoomOut);
    // The incoming scene waits 0.5, jumps from x = 480 to 0 over 0.25, grows to full size over
    // 0.25, then finish; the whole run takes the full duration.
    _inScene->runAction(CCSequence::actions(
        {CCDelayTime::actionWithDuration(_duration / 2).get(), jumpZoomIn.get(), callFinish(this).get()}));
}

// Move in.

void CCTransitionMoveInL::onEnter() {
    CCTransitionScene::onEnter();
    // Sets the start position; only the incoming scene moves.
    initScenes();
    Ref<CCActionInterval> move = action();
    _inScene->runAction(CCSequence::actions({easeActionWithAction(move).get(), callFinish(this).get()}));
}

// Moves to the origin whatever the start position, so the subclasses only override initScenes.
Ref<CCActionInterval> CCTransitionMoveInL::action() { return CCMoveTo::actionWithDuration(_duration, CGPointZero); }

Ref<CCActionInterval> CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action) {
    // Eased out with rate 2, so the move slows near the end.
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// Starts one window width to the left; R, T and B start to the right, above and below.
void CCTransitionMoveInL::initScenes() { _inScene->setPosition(CGPointMake(-winSize().width, 0)); }

void CCTransitionMoveInR::initScenes() { _inScene->setPosition(CGPointMake(winSize().width, 0)); }

void CCTransitionMoveInT::initScenes() { _inScene->setPosition(CGPointMake(0, winSize().height)); }

void CCTransitionMoveInB::initScenes() { _inScene->setPosition(CGPointMake(0, -winSize().height)); }

// Slide in.

namespace {
// The scenes overlap by this much while they slide.
constexpr double kSlideOverlap = 0.5;
}  // namespace

void CCTransitionSlideInL::onEnter() {
    CCTransitionScene::onEnter();
    initScenes();
    Ref<CCActionInterval> in = action();
    Ref<CCActionInterval> out = action();
    // Both scenes move by the same amount at the same time; finish follows the outgoing scene's
    // move.
    _inScene->runAction(easeActionWithAction(in));
    if (_outScene) _outScene->runAction(CCSequence::actions({easeActionWithAction(out).get(), callFinish(this).get()}));
}

// The outgoing scene is drawn over the incoming one; R and B put the incoming one on top.
void CCTransitionSlideInL::sceneOrder() { _inSceneOnTop = false; }

// On a 480-wide window the incoming scene starts at x = -479.5; both then move +479.5, so it ends
// at 0 and the outgoing scene at 479.5.
void CCTransitionSlideInL::initScenes() { _inScene->setPosition(CGPointMake(-(winSize().width - kSlideOverlap), 0)); }

Ref<CCActionInterval> CCTransitionSlideInL::action() {
    return CCMoveBy::actionWithDuration(_duration, CGPointMake(winSize().width - kSlideOverlap, 0));
}

Ref<CCActionInterval> CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

void CCTransitionSlideInR::sceneOrder() { _inSceneOnTop = true; }

void CCTransitionSlideInR::initScenes() { _inScene->setPosition(CGPointMake(winSize().width - kSlideOverlap, 0)); }

Ref<CCActionInterval> CCTransitionSlideInR::action() {
    // Mirror of the left slide: start at +479.5 on a 480-wide window, move by -479.5.
    return CCMoveBy::actionWithDuration(_duration, CGPointMake(-(winSize().width - kSlideOverlap), 0));
}

void CCTransitionSlideInT::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionSlideInT::initScenes() { _inScene->setPosition(CGPointMake(0, winSize().height - kSlideOverlap)); }

Ref<CCActionInterval> CCTransitionSlideInT::action() {
    return CCMoveBy::actionWithDuration(_duration, CGPointMake(0, -(winSize().height - kSlideOverlap)));
}

void CCTransitionSlideInB::sceneOrder() { _inSceneOnTop = true; }

void CCTransitionSlideInB::initScenes() {
    _inScene->setPosition(CGPointMake(0, -(winSize().height - kSlideOverlap)));
}

Ref<CCActionInterval> CCTransitionSlideInB::action() {
    return CCMoveBy::actionWithDuration(_duration, CGPointMake(0, winSize().height - kSlideOverlap));
}

// Shrink and grow.

void CCTransitionShrinkGrow::onEnter() {
    CCTransitionScene::onEnter();
    // The incoming scene grows from 0.001 about a point two thirds across, the outgoing one
    // shrinks to 0.01 about a point one third across.
    _inScene->setScale(0.001f);
    if (_outScene) _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(CGPointMake(2 / 3.0f, 0.5));
    if (_outScene) _outScene->setAnchorPoint(CGPointMake(1 / 3.0f, 0.5));
    Ref<CCActionInterval> scaleOut = CCScaleTo::actionWithDuration(_duration, 0.01f);
    Ref<CCActionInterval> scaleIn = CCScaleTo::actionWithDuration(_duration, 1.0f);
    _inScene->runAction(easeActionWithAction(scaleIn));
    // finish follows the outgoing scene's shrink.
    if (_outScene)
        _outScene->runAction(CCSequence::actions({easeActionWithAction(scaleOut).get(), callFinish(this).get()}));
}

Ref<CCActionInterval> CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// Cross fade.

namespace {
// A window-sized render texture holding a snapshot of the scene.
Ref<CCRenderTexture> snapshot(CCScene* scene, const CGSize& size) {
    // The window size is truncated to whole pixels; null when the render texture cannot be made.
    Ref<CCRenderTexture> texture = CCRenderTexture::renderTextureWithWidth(int32_t(size.width), int32_t(size.height));
    if (!texture) return nullptr;
    texture->sprite()->setAnchorPoint(CGPointMake(0.5, 0.5));
    texture->setPosition(CGPointMake(size.width / 2, size.height / 2));
    texture->setAnchorPoint(CGPointMake(0.5, 0.5));
    texture->begin();
    // A null scene leaves the texture with nothing drawn into it.
    if (scene) scene->visit();
    texture->end();
    return texture;
}
}  // namespace

void CCTransitionCrossFade::draw() {
    // Only the snapshots are shown.
}

void CCTransitionCrossFade::onEnter() {
    CCTransitionScene::onEnter();
    CGSize size = winSize();
    // Alpha 0, so the layer itself adds nothing to the picture.
    Ref<CCLayerColor> layer = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0));

    Ref<CCRenderTexture> inTexture = snapshot(_inScene, size);
    Ref<CCRenderTexture> outTexture = snapshot(_outScene, size);
    // A missing outgoing scene still yields a texture, so only a failed render texture takes this
    // path.
    if (!inTexture || !outTexture) {
        // No offscreen target: hand over without the animation.
        hideOutShowIn();
        finish();
        return;
    }
    // The incoming snapshot adds its colour; the outgoing one blends by its alpha, so as its
    // opacity falls the incoming picture shows through.
    inTexture->sprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    outTexture->sprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});

    // The outgoing snapshot is drawn on top.
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->sprite()->setOpacity(255);
    outTexture->sprite()->setOpacity(255);

    // The outgoing snapshot fades from 255 to 0 over the whole duration, then the scenes swap and
    // finish runs.
    outTexture->sprite()->runAction(CCSequence::actions({
        CCFadeTo::actionWithDuration(_duration, 0).get(),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::hideOutShowIn)).get(),
        callFinish(this).get(),
    }));
    // The tag lets onExit find and remove the layer.
    addChild(layer, 2, kSceneFade);
}

void CCTransitionCrossFade::onExit() {
    // Unlike the colour fade, the layer is removed before the base onExit runs.
    removeChildByTag(kSceneFade, true);
    CCTransitionScene::onExit();
}

// Flips.

namespace {

// Runs the turn of a flip on both scenes. The positive set turns the
// incoming scene's camera from 270 degrees by +90, the negative set from 90
// by -90; the outgoing camera turns from 0 by the same amount.
void runFlip(CCTransitionSceneOriented* transition, CCScene* in, CCScene* out, bool positive, float angleXIn,
             float angleXOut, bool zoom) {
    double d = transition->duration();
    float half = float(d / 2);
    float inAngleZ = positive ? 270 : 90;
    float deltaZ = positive ? 90 : -90;
    float outAngleZ = 0;

    // Hidden until the outgoing scene has turned away.
    in->setVisible(false);
    if (zoom) in->setScale(0.5f);

    auto inOrbit = CCOrbitCamera::actionWithDuration(half, 1, 0, inAngleZ, deltaZ, angleXIn, 0);
    Ref<CCFiniteTimeAction> inTurn;
    // With zoom the incoming scene also grows from 0.5 to 1 during its turn, and CCShow in the
    // spawn shows it as the turn starts.
    if (zoom) {
        inTurn = CCSpawn::actions({inOrbit.get(), CCScaleTo::actionWithDuration(d / 2, 1.0f).get(),
                                   CCShow::action().get()});
        in->runAction(CCSequence::actions(
            {CCDelayTime::actionWithDuration(d / 2).get(), inTurn.get(), callFinish(transition).get()}));
    } else {
        in->runAction(CCSequence::actions({CCDelayTime::actionWithDuration(d / 2).get(), CCShow::action().get(),
                                           inOrbit.get(), callFinish(transition).get()}));
    }
    // finish rides on the incoming scene's sequence, so the flip still ends without an outgoing
    // scene.
    if (!out) return;
    auto outOrbit = CCOrbitCamera::actionWithDuration(half, 1, 0, outAngleZ, deltaZ, angleXOut, 0);
    Ref<CCFiniteTimeAction> outTurn;
    if (zoom)
        outTurn = CCSpawn::actions({outOrbit.get(), CCScaleTo::actionWithDuration(d / 2, 0.5f).get()});
    else
        outTurn = outOrbit.get();
    // The outgoing scene turns during the first half (shrinking to 0.5 with zoom), is hidden, then
    // waits out the second half.
    out->runAction(CCSequence::actions(
        {outTurn.get(), CCHide::action().get(), CCDelayTime::actionWithDuration(d / 2).get()}));
}

}  // namespace

void CCTransitionFlipX::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // Orientation 1 takes the positive turn, any other value the negative one; angle X is 0 for
    // both scenes.
    runFlip(this, _inScene, _outScene, _orientation == 1, 0, 0, false);
}

void CCTransitionFlipY::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // Here orientation 0 takes the positive turn, and both scenes use angle X 90.
    runFlip(this, _inScene, _outScene, _orientation == 0, 90, 90, false);
}

void CCTransitionFlipAngular::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // The two scenes use opposite X angles, -45 for the incoming and 45 for the outgoing.
    runFlip(this, _inScene, _outScene, _orientation == 1, -45, 45, false);
}

void CCTransitionZoomFlipX::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // Same turn as the plain X flip, with the half-size zoom.
    runFlip(this, _inScene, _outScene, _orientation == 1, 0, 0, true);
}

void CCTransitionZoomFlipY::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // Same turn as the plain Y flip, with the half-size zoom.
    runFlip(this, _inScene, _outScene, _orientation == 0, 90, 90, true);
}

// Turns the opposite way to the angular flip for the same orientation.
void CCTransitionZoomFlipAngular::onEnter() {
    CCTransitionSceneOriented::onEnter();
    runFlip(this, _inScene, _outScene, _orientation == 0, -45, 45, true);
}

// Tile transitions.

namespace {

// c x 12 tiles over the window: c is the whole part of 12 times the aspect
// ratio (18 on 480 x 320, 21 on 568 x 320).
CGSize tileGridSize() {
    CGSize s = winSize();
    // Computed in float, then truncated toward zero below.
    float columns = float(s.width / s.height) * 12;
    return CGSizeMake(double(int64_t(columns)), 12);
}

// [action, finish, stop grid]: the grid goes off once the hand-over is asked for.
Ref<CCFiniteTimeAction> tilesThenFinish(CCTransitionScene* transition, CCFiniteTimeAction* action) {
    return CCSequence::actions({action, callFinish(transition).get(), CCStopGrid::action().get()});
}

}  // namespace

// The outgoing scene is drawn on top, so its tiles going off uncover the incoming scene beneath.
void CCTransitionTurnOffTiles::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionTurnOffTiles::onEnter() {
    CCTransitionScene::onEnter();
    // Made without a seed, so the tiles go off in the same order every time.
    Ref<CCTurnOffTiles> tiles = CCTurnOffTiles::actionWithDuration(_duration, tileGridSize());
    // easeActionWithAction returns the action itself here, so the tiles go off unshaped.
    Ref<CCActionInterval> action = easeActionWithAction(tiles);
    if (_outScene) _outScene->runAction(tilesThenFinish(this, action));
}

Ref<CCActionInterval> CCTransitionTurnOffTiles::easeActionWithAction(CCActionInterval* action) {
    // No easing: the same action is returned.
    return Ref<CCActionInterval>(action);
}

void CCTransitionSplitCols::onEnter() {
    CCTransitionScene::onEnter();
    // Hidden until the columns have split and the scenes swap.
    _inScene->setVisible(false);
    Ref<CCActionInterval> split = action();
    // The split opens over half the duration, the reverse closes it over the other half.
    Ref<CCFiniteTimeAction> reversed = split->reverse();
    Ref<CCFiniteTimeAction> inner = CCSequence::actions({
        split.get(),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::hideOutShowIn)).get(),
        reversed.get(),
    });
    // A sequence of several actions is an interval action.
    Ref<CCActionInterval> eased = easeActionWithAction(static_cast<CCActionInterval*>(inner.get()));
    // The transition's own picture (both scenes) is split.
    runAction(tilesThenFinish(this, eased));
}

// Three columns; SplitRows overrides this with three rows.
Ref<CCActionInterval> CCTransitionSplitCols::action() { return CCSplitCols::actionWithDuration(_duration / 2, 3); }

Ref<CCActionInterval> CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action) {
    return CCEaseInOut::actionWithAction(action, 3.0f);
}

Ref<CCActionInterval> CCTransitionSplitRows::action() { return CCSplitRows::actionWithDuration(_duration / 2, 3); }

void CCTransitionFadeTR::sceneOrder() { _inSceneOnTop = false; }

void CCTransitionFadeTR::onEnter() {
    CCTransitionScene::onEnter();
    // The tile action comes from actionWithSize, which BL, Up and Down override to fade the tiles
    // in other directions.
    Ref<CCTiledGrid3DAction> tiles = actionWithSize(tileGridSize());
    Ref<CCActionInterval> action = easeActionWithAction(tiles);
    // The outgoing scene is on top (sceneOrder above), so its fading tiles reveal the incoming
    // scene.
    if (_outScene) _outScene->runAction(tilesThenFinish(this, action));
}

Ref<CCTiledGrid3DAction> CCTransitionFadeTR::actionWithSize(const CGSize& size) {
    return CCFadeOutTRTiles::actionWithDuration(_duration, size);
}

Ref<CCActionInterval> CCTransitionFadeTR::easeActionWithAction(CCActionInterval* action) {
    // No easing: the tiles fade at the action's own pace.
    return Ref<CCActionInterval>(action);
}

Ref<CCTiledGrid3DAction> CCTransitionFadeBL::actionWithSize(const CGSize& size) {
    return CCFadeOutBLTiles::actionWithDuration(_duration, size);
}

Ref<CCTiledGrid3DAction> CCTransitionFadeUp::actionWithSize(const CGSize& size) {
    return CCFadeOutUpTiles::actionWithDuration(_duration, size);
}

Ref<CCTiledGrid3DAction> CCTransitionFadeDown::actionWithSize(const CGSize& size) {
    return CCFadeOutDownTiles::actionWithDuration(_duration, size);
}
