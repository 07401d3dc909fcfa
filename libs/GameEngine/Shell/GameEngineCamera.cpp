/*
 * Keeps the world camera as two linked positions: the world position of the screen's bottom-left
 * corner, and the internal offset, which is that position times the zoom and is what applyToLayer
 * writes, negated, into a layer. Setting either one recomputes the other from the current zoom,
 * while setScale keeps the internal offset and lets the world position follow. Immediate moves go
 * through setPosition and respect the lock and the optional minimum Y. Animated moves run
 * ActionMoveCamera on the internal offset and CCScaleTo on the zoom through the director's shared
 * action manager; when there is no manager, running and stopping actions do nothing.
 */
#include "GameEngineCamera.h"
#include "Prefetch.h"

#include <algorithm>

#include "Assert.h"
#include "CCActionInstant.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "EngineSingleton.h"

namespace {
// Looked up on each call rather than cached, so the camera always uses the director's current
// manager.
CCActionManager* actionManager() { return CCDirector::sharedDirector()->actionManager(); }

// Each screen-size calculation below uses the device's logical size (for example 480x320), not
// pixels.
CGSize screenSize() { return GameEngineDevice::Instance()->logicalScreenSize(); }
}  // namespace

VM_TICK_CODE GameEngineCamera* GameEngineCamera::Instance() {
    return EngineSingleton<GameEngineCamera>::instance("GameEngineCamera");
}

GameEngineCamera::GameEngineCamera() {
    // reset goes through setScale and setPosition, so both positions and the zoom start
    // consistent; it also stops any actions already queued for this camera.
    reset();
    _inertiaX = 0;
    _inertiaY = 0;
}

void GameEngineCamera::reset() {
    setScale(1.0f);
    setPosition({0, 0});
    _locked = false;
    stopAllActions();
}

VM_TICK_CODE void GameEngineCamera::setPosition(const CGPoint& position) {
    CGPoint p = position;
    // The minimum Y, when active, clamps only upward; X is never limited.
    if (_minPositionYActive && p.y < _minPositionY) p.y = _minPositionY;
    _position = p;
    // Both axes are multiplied by _scaleX. Example: position (100, 50) at zoom 2 gives an offset
    // of (200, 100).
    _positionIntern = {p.x * _scaleX, p.y * _scaleX};
}

void GameEngineCamera::setPositionIntern(const CGPoint& positionIntern) {
    CGPoint p = positionIntern;
    if (_minPositionYActive && p.y < _minPositionY) p.y = _minPositionY;
    _positionIntern = p;
    // The inverse of setPosition: an offset of (200, 100) at zoom 2 gives the world position (100,
    // 50).
    _position = {p.x / _scaleX, p.y / _scaleX};
}

VM_TICK_CODE void GameEngineCamera::setScale(float scale) {
    _scale = scale;
    _scaleX = scale;
    _scaleY = scale;
    // Re-applying the unchanged offset recomputes the world position for the new zoom. Example:
    // offset (100, 50), zoom changed from 1 to 2, gives world position (50, 25), so the layer
    // itself stays where it was.
    setPositionIntern(_positionIntern);
}

VM_TICK_CODE float GameEngineCamera::scale() const {
    VM_ASSERT(_scaleX == _scaleY, "GameEngineCamera::scale. ScaleX != ScaleY. Don't know which one to return");
    return _scaleX;
}

VM_TICK_CODE CGRect GameEngineCamera::rect() const {
    CGSize s = screenSize();
    float z = scale();
    // The visible world area shrinks as the zoom grows: a 480x320 screen at zoom 2 covers 240x160
    // world units starting at the world position.
    return CGRect{_position, {s.width / z, s.height / z}};
}

VM_TICK_CODE void GameEngineCamera::applyToLayer(CCNode* layer, float /*scaleFactor*/) {
    if (_locked || !layer) return;
    // The offset is negated so that the world point at _position lands on the screen origin.
    layer->setPosition({-_positionIntern.x, -_positionIntern.y});
    layer->setScale(_scaleX);
}

bool GameEngineCamera::isVisibleOnScreen(const CGPoint& point) const {
    CGSize s = screenSize();
    CGRect r{_position, {s.width / _scaleX, s.height / _scaleY}};
    return GameEngineMath::Instance()->rectContainsPoint(r, point);
}

bool GameEngineCamera::isVisibleOnScreen(const CGPoint& point, float t) const {
    CGSize s = screenSize();
    // The tolerance widens the rectangle by t on every side. Example: t = 10, zoom 1, 480x320
    // screen, position (0, 0): the rectangle runs from (-10, -10) with size 500x340.
    CGRect r{{_position.x - t, _position.y - t}, {(2 * t + s.width) / _scaleX, (2 * t + s.height) / _scaleY}};
    return GameEngineMath::Instance()->rectContainsPoint(r, point);
}

VM_TICK_CODE CGPoint GameEngineCamera::getScreenPos(const CGPoint& p) const {
    // World to screen subtracts the position and then zooms, using _scaleX for both axes. Example:
    // position (100, 0), zoom 2, world point (150, 10) gives screen (100, 20).
    return {(p.x - _position.x) * _scaleX, (p.y - _position.y) * _scaleX};
}

// Only the offset is added; the zoom is not taken out.
CGPoint GameEngineCamera::getWorldPos(const CGPoint& p) const { return {p.x + _position.x, p.y + _position.y}; }

// The flag is accepted for callers but the zoom is always taken out: the
// screen point is divided by the scale whatever it says.
CGPoint GameEngineCamera::getWorldPos(const CGPoint& p, bool /*includeScale*/) const {
    float z = scale();
    return {p.x / z + _position.x, p.y / z + _position.y};
}

float GameEngineCamera::getScreenX(float x) const { return float(x - _position.x); }
float GameEngineCamera::getScreenY(float y) const { return float(y - _position.y); }
float GameEngineCamera::getScreenX(float x, bool includeScale) const {
    // scale() asserts that the two axes match, so the scaled form needs a uniform zoom.
    return includeScale ? getScreenX(x) * scale() : getScreenX(x);
}
float GameEngineCamera::getScreenY(float y, bool includeScale) const {
    return includeScale ? getScreenY(y) * scale() : getScreenY(y);
}
float GameEngineCamera::getWorldX(float x) const { return float(x + _position.x); }
float GameEngineCamera::getWorldY(float y) const { return float(y + _position.y); }
float GameEngineCamera::getWorldX(float x, bool /*includeScale*/) const {
    return float(x / scale() + _position.x);
}

void GameEngineCamera::moveBy(const CGPoint& d) {
    if (_locked) return;
    setPosition({_position.x + d.x, _position.y + d.y});
}
void GameEngineCamera::moveXBy(float dx) { moveBy({dx, 0}); }
void GameEngineCamera::moveYBy(float dy) { moveBy({0, dy}); }
void GameEngineCamera::moveXTo(float x) {
    if (_locked) return;
    setPosition({x, _position.y});
}
void GameEngineCamera::moveYTo(float y) {
    if (_locked) return;
    setPosition({_position.x, y});
}

void GameEngineCamera::moveTo(const CGPoint& target) {
    if (_locked) return;
    // With zero inertia on both axes the move is an immediate jump.
    if (_inertiaX == 0 && _inertiaY == 0) {
        setPosition(target);
        return;
    }
    // Each axis moves only its inertia's share of the remaining distance. Example: inertia 0.25, x
    // at 0, target 100 gives 25, then 43.75 on the next call, approaching the target without ever
    // overshooting it.
    setPosition({target.x * _inertiaX + _position.x * (1 - _inertiaX),
                 target.y * _inertiaY + _position.y * (1 - _inertiaY)});
}

void GameEngineCamera::setInertia(float inertia) {
    // Values outside 0..1 are clamped, so a blend can neither overshoot nor move backwards.
    float v = std::clamp(inertia, 0.0f, 1.0f);
    _inertiaX = v;
    _inertiaY = v;
}

void GameEngineCamera::setInertiaX(float inertiaX, float inertiaY) {
    // Stores both values as given, without the clamp that setInertia applies.
    _inertiaX = inertiaX;
    _inertiaY = inertiaY;
}

void GameEngineCamera::moveTo(const CGPoint& point, float scale, double duration, double delay, Object* target,
                              SEL_CallFunc sel) {
    // Both sequences start now and last equally long, so position and zoom
    // arrive together; the move starts from the internal position of this moment.
    auto move = ActionMoveCamera::actionWithDuration(duration, _positionIntern, {point.x * scale, point.y * scale});
    // The move's end is point times scale, because the action drives the internal offset, not the
    // world position.
    runAction(CCSequence::actions({CCDelayTime::actionWithDuration(delay).get(), move.get()}).get());

    auto zoom = CCScaleTo::actionWithDuration(duration, scale);
    Ref<CCCallFunc> call = (target && sel) ? CCCallFunc::actionWithTarget(target, sel) : Ref<CCCallFunc>();
    // The callback sits after the zoom in the second sequence, so it runs once the zoom, and with
    // it the equally long move, has finished.
    runAction(CCSequence::actions({CCDelayTime::actionWithDuration(delay).get(), zoom.get(), call.get()}).get());
}

void GameEngineCamera::moveTo(const CGPoint& point, float scale, double duration, Object* target, SEL_CallFunc sel) {
    moveTo(point, scale, duration, 0, target, sel);
}

void GameEngineCamera::moveTo(const CGPoint& point, float scale, double duration) {
    moveTo(point, scale, duration, nullptr, nullptr);
}

void GameEngineCamera::moveTo(const CGPoint& point, double duration) { moveTo(point, this->scale(), duration); }

CCAction* GameEngineCamera::runAction(CCAction* action) {
    if (!action) return nullptr;
    // The action is registered with the camera as its target; the action also gets back the camera
    // even when no manager exists to run it.
    if (CCActionManager* manager = actionManager()) manager->addAction(action, this, false);
    return action;
}

void GameEngineCamera::stopAllActions() {
    if (CCActionManager* manager = actionManager()) manager->removeAllActionsFromTarget(this);
}

Ref<ActionMoveCamera> ActionMoveCamera::actionWithDuration(double duration, const CGPoint& startPosition,
                                                           const CGPoint& position) {
    auto a = makeRef<ActionMoveCamera>();
    a->initWithDuration(duration, startPosition, position);
    return a;
}

bool ActionMoveCamera::initWithDuration(double duration, const CGPoint& startPosition, const CGPoint& position) {
    CCActionInterval::initWithDuration(duration);
    _startPosition = startPosition;
    _endPosition = position;
    return true;
}

// The copy keeps the same start and end, so a copied action also starts from the offset captured
// when the original was made.
Ref<CCAction> ActionMoveCamera::copy() const { return actionWithDuration(_duration, _startPosition, _endPosition); }

void ActionMoveCamera::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _camera = dynamic_cast<GameEngineCamera*>(target);
    VM_ASSERT(_camera, "ActionMoveCamera: target must be a camera");
    // The delta is fixed once at start, so update only needs to interpolate linearly.
    _delta = {_endPosition.x - _startPosition.x, _endPosition.y - _startPosition.y};
}

void ActionMoveCamera::update(double t) {
    if (!_camera) return;
    // t runs from 0 to 1. Example: start (0, 0), end (200, 100), t = 0.5 gives the offset (100,
    // 50). Because this goes through setPositionIntern, the world position follows the zoom that
    // the parallel scale action sets on each tick.
    _camera->setPositionIntern({_startPosition.x + _delta.x * t, _startPosition.y + _delta.y * t});
}
