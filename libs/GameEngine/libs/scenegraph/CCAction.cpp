/*
 * Implements the base action and several wrappers, all driven through startWithTarget, repeated
 * step calls and stop, with isDone polled for completion. CCRepeatForever and CCSpeed each hold an
 * inner interval action and forward these calls to it: the first restarts it whenever it finishes,
 * and the second scales the time it is given. CCFollow moves its target so a followed node sits at
 * the window centre, clamped to a world boundary. copy builds a fresh action of the same kind from
 * stored settings, not from running state.
 */
#include "CCAction.h"

#include <cinttypes>

#include "Assert.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "Log.h"
#include "Support/CGPointExtension.h"

// --- CCAction ------------------------------------------------------------------

Ref<CCAction> CCAction::action() {
    auto a = makeRef<CCAction>();
    a->init();
    return a;
}

// The init of each action below calls this first, which clears the target and sets the tag to -1.
bool CCAction::init() {
    _originalTarget = _target = nullptr;
    _tag = -1;
    return true;
}

std::string CCAction::description() const {
    return stringWithFormat("<%s = %p | Tag = %" PRId64 ">", className().c_str(), static_cast<const void*>(this),
                            _tag);
}

// Only the tag carries over; the copy has no target until it is started.
Ref<CCAction> CCAction::copy() const {
    auto a = makeRef<CCAction>();
    a->init();
    a->setTag(_tag);
    return a;
}

void CCAction::startWithTarget(Object* target) { _originalTarget = _target = target; }

void CCAction::stop() { _target = nullptr; }

// A bare action reports done at once, and its step and update do nothing.
bool CCAction::isDone() const { return true; }

void CCAction::step(double) {}

void CCAction::update(double) {}

// --- CCFiniteTimeAction ------------------------------------------------------------

// A plain finite-time action copies as one, with its tag and its duration.
Ref<CCAction> CCFiniteTimeAction::copy() const {
    auto a = makeRef<CCFiniteTimeAction>();
    a->init();
    a->setTag(_tag);
    a->_duration = _duration;
    return a;
}

// A plain finite-time action has no reverse, so callers get nullptr.
Ref<CCFiniteTimeAction> CCFiniteTimeAction::reverse() const { return nullptr; }

// --- CCRepeatForever ---------------------------------------------------------------

Ref<CCRepeatForever> CCRepeatForever::actionWithAction(CCActionInterval* action) {
    auto a = makeRef<CCRepeatForever>();
    a->initWithAction(action);
    return a;
}

bool CCRepeatForever::initWithAction(CCActionInterval* action) {
    CCAction::init();
    setInnerAction(action);
    return true;
}

void CCRepeatForever::setInnerAction(CCActionInterval* action) { _innerAction = action; }

Ref<CCAction> CCRepeatForever::copy() const {
    return actionWithAction(ccCopyAction<CCActionInterval>(_innerAction).get());
}

void CCRepeatForever::startWithTarget(Object* target) {
    CCAction::startWithTarget(target);
    // Without an inner action it runs without end and changes nothing.
    if (_innerAction) _innerAction->startWithTarget(target);
}

void CCRepeatForever::step(double dt) {
    if (!_innerAction) return;
    _innerAction->step(dt);
    if (_innerAction->isDone()) {
        // For example, duration 1 and elapsed 1.1 after the step give an overshoot of 0.1. It is
        // read before startWithTarget starts the inner action over.
        double overshoot = _innerAction->elapsed() - _innerAction->duration();
        _innerAction->startWithTarget(_target);
        // The first step after a start applies fraction 0; the overshoot
        // then begins the new cycle where the old one ran over.
        _innerAction->step(0);
        _innerAction->step(overshoot);
    }
}

Ref<CCRepeatForever> CCRepeatForever::reverse() const {
    if (!_innerAction) return actionWithAction(nullptr);
    // If the inner reverse is not an interval action, the cast gives null and the result repeats
    // nothing.
    auto inner = dynamic_ref_cast<CCActionInterval>(_innerAction->reverse());
    return actionWithAction(inner.get());
}

// --- CCSpeed -----------------------------------------------------------------------

Ref<CCSpeed> CCSpeed::actionWithAction(CCActionInterval* action, double speed) {
    auto a = makeRef<CCSpeed>();
    a->initWithAction(action, speed);
    return a;
}

bool CCSpeed::initWithAction(CCActionInterval* action, double speed) {
    CCAction::init();
    setInnerAction(action);
    _speed = speed;
    return true;
}

void CCSpeed::setInnerAction(CCActionInterval* action) { _innerAction = action; }

Ref<CCAction> CCSpeed::copy() const {
    return actionWithAction(ccCopyAction<CCActionInterval>(_innerAction).get(), _speed);
}

void CCSpeed::startWithTarget(Object* target) {
    CCAction::startWithTarget(target);
    // Without an inner action it runs without end and changes nothing.
    if (_innerAction) _innerAction->startWithTarget(target);
}

void CCSpeed::stop() {
    if (_innerAction) _innerAction->stop();
    CCAction::stop();
}

void CCSpeed::step(double dt) {
    // With speed 2, a 0.016 s frame advances the inner action by 0.032 s; speed 0 freezes it.
    if (_innerAction) _innerAction->step(dt * _speed);
}

// Without an inner action it is never done, matching the endless run in startWithTarget.
bool CCSpeed::isDone() const { return _innerAction && _innerAction->isDone(); }

Ref<CCSpeed> CCSpeed::reverse() const {
    if (!_innerAction) return actionWithAction(nullptr, _speed);
    auto inner = dynamic_ref_cast<CCActionInterval>(_innerAction->reverse());
    return actionWithAction(inner.get(), _speed);
}

// --- CCFollow ----------------------------------------------------------------------

Ref<CCFollow> CCFollow::actionWithTarget(CCNode* followedNode) {
    auto a = makeRef<CCFollow>();
    a->initWithTarget(followedNode);
    return a;
}

Ref<CCFollow> CCFollow::actionWithTarget(CCNode* followedNode, const CGRect& worldBoundary) {
    auto a = makeRef<CCFollow>();
    a->initWithTarget(followedNode, worldBoundary);
    return a;
}

bool CCFollow::initWithTarget(CCNode* followedNode) {
    CCAction::init();
    _followedNode = followedNode;
    _boundarySet = false;
    _boundaryFullyCovered = false;
    // The window size is read once here, so the action keeps the size from the moment it was
    // initialised.
    CGSize winSize = CCDirector::sharedDirector()->winSize();
    _fullScreenSize = CGPoint{winSize.width, winSize.height};
    _halfScreenSize = CGPoint{winSize.width * 0.5, winSize.height * 0.5};
    return true;
}

bool CCFollow::initWithTarget(CCNode* followedNode, const CGRect& rect) {
    initWithTarget(followedNode);
    _boundarySet = true;
    double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // The boundaries are limits on the target's position. For a 480x320 window and a world rect at
    // (0, 0) of 960x640, left is -480, right 0, bottom -320 and top 0.
    _leftBoundary = static_cast<float>(-((x + w) - _fullScreenSize.x));
    _rightBoundary = static_cast<float>(-x);
    _topBoundary = static_cast<float>(-y);
    _bottomBoundary = static_cast<float>(-((y + h) - _fullScreenSize.y));
    // A world narrower than the window inverts the limits: width 240 gives left 240 and right 0,
    // and both become 120, their midpoint.
    if (_rightBoundary < _leftBoundary) _rightBoundary = _leftBoundary = (_rightBoundary + _leftBoundary) * 0.5f;
    if (_topBoundary < _bottomBoundary) _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) * 0.5f;
    // With both axes collapsed, step never moves the target.
    if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary) _boundaryFullyCovered = true;
    return true;
}

Ref<CCAction> CCFollow::copy() const {
    auto a = makeRef<CCFollow>();
    // The window sizes are copied as stored, not read again from the director.
    a->init();
    a->_followedNode = _followedNode;
    a->_boundarySet = _boundarySet;
    a->_boundaryFullyCovered = _boundaryFullyCovered;
    a->_halfScreenSize = _halfScreenSize;
    a->_fullScreenSize = _fullScreenSize;
    a->_leftBoundary = _leftBoundary;
    a->_rightBoundary = _rightBoundary;
    a->_topBoundary = _topBoundary;
    a->_bottomBoundary = _bottomBoundary;
    a->_tag = _tag;
    return a;
}

void CCFollow::step(double) {
    // Following nothing changes nothing; the action is done after this step.
    if (!_followedNode) return;
    auto* node = dynamic_cast<CCNode*>(_target);
    VM_ASSERT(node, "CCFollow: target must be a node");
    CGPoint followed = _followedNode->position();
    // Half the window minus the followed position: a 480x320 window and a followed node at (300,
    // 100) give (-60, 60).
    CGPoint p{_halfScreenSize.x - followed.x, _halfScreenSize.y - followed.y};
    if (_boundarySet) {
        if (_boundaryFullyCovered) return;
        p = CGPoint{ccFloatClamp(static_cast<float>(p.x), _leftBoundary, _rightBoundary),
                    ccFloatClamp(static_cast<float>(p.y), _bottomBoundary, _topBoundary)};
    }
    node->setPosition(p);
}

// Done when there is no followed node or the followed node is no longer running.
bool CCFollow::isDone() const { return !_followedNode || !_followedNode->isRunning(); }

void CCFollow::stop() { CCAction::stop(); }
