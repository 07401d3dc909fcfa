/*
 * Interval actions turn the time spent since their start into a fraction from 0 to 1 and apply it
 * in update(). step() adds each delta it is given, and startWithTarget() reads the target's
 * starting state, so a target must be set before the first step. Sequences, spawns, repeats, time
 * reversal and targeted actions drive inner actions with fractions derived from their own, while
 * the node actions interpolate position, rotation, skew, scale, visibility, opacity or colour from
 * that start state. Copies are built from the constructor arguments rather than from state derived
 * at a start. MoveTo, JumpTo and BezierTo have absolute ends and assert when reversed.
 */
#include "CCActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Assert.h"
#include "CCActionInstant.h"
#include "CCNode.h"
#include "CCProtocols.h"
#include "Support/CCArray.h"

// --- CCActionInterval --------------------------------------------------------------

Ref<CCActionInterval> CCActionInterval::actionWithDuration(double duration) {
    // The factories make the object, then run its init with the arguments.
    auto a = makeRef<CCActionInterval>();
    a->initWithDuration(duration);
    return a;
}

bool CCActionInterval::init() {
    // An interval action needs a duration, so the plain init always asserts and reports failure;
    // callers go through initWithDuration.
    VM_ASSERT(false, "IntervalActionInit: Init not supported. Use InitWithDuration");
    return false;
}

bool CCActionInterval::initWithDuration(double duration) {
    CCAction::init();
    // A zero duration would divide by zero when the fraction is computed.
    _duration = duration == 0 ? FLT_EPSILON : duration;
    _elapsed = 0;
    // _firstTick makes the first step() apply fraction 0 whatever its dt.
    _firstTick = true;
    return true;
}

Ref<CCAction> CCActionInterval::copy() const { return actionWithDuration(_duration); }

bool CCActionInterval::isDone() const { return _elapsed >= _duration; }

// The first step after a start ignores its dt and applies fraction 0, so the target shows its
// start state before any change; later steps add dt. The fraction is elapsed over duration,
// clamped to [0, 1]: duration 2 with steps of 0.5 gives 0, 0.25, 0.5, 0.75, then 1. The
// FLT_EPSILON floor keeps a negative or tiny duration from dividing by zero or flipping the sign.
void CCActionInterval::step(double dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    update(std::max(0.0, std::min(1.0, _elapsed / std::max(_duration, double(FLT_EPSILON)))));
}

// Clears the timing so a restarted action begins again at fraction 0; the subclasses below call
// this before reading their target.
void CCActionInterval::startWithTarget(Object* target) {
    CCFiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

// The plain interval has no inverse; MoveTo, JumpTo and BezierTo route their reverse here, so
// reversing them asserts.
Ref<CCFiniteTimeAction> CCActionInterval::reverse() const {
    VM_ASSERT(false, "CCIntervalAction: reverse not implemented.");
    return nullptr;
}

// Reverses an interval action and casts the result back to an interval action for callers that
// need that type.
Ref<CCActionInterval> ccReverseInterval(const CCActionInterval* action) {
    return dynamic_ref_cast<CCActionInterval>(action->reverse());
}

// --- folding lists into pairs ------------------------------------------------------

namespace {
// Left fold: {a, b, c} becomes Pair(Pair(a, b), c). A null entry ends the list, so {a, nullptr, c}
// yields a alone; a single action is returned unwrapped, and an empty list or a leading null gives
// an empty Ref.
template <class Pair>
Ref<CCFiniteTimeAction> foldActions(std::initializer_list<CCFiniteTimeAction*> actions) {
    Ref<CCFiniteTimeAction> result;
    for (CCFiniteTimeAction* action : actions) {
        if (!action) break;
        result = result ? Ref<CCFiniteTimeAction>(Pair::actionOne(result, action)) : Ref<CCFiniteTimeAction>(action);
    }
    return result;
}

// The same left fold over an array, but a missing or empty array asserts and there is no null
// terminator: any element that is not a finite-time action asserts.
template <class Pair>
Ref<CCFiniteTimeAction> foldArray(const CCArray* actions) {
    VM_ASSERT_FN(actions && actions->count() > 0, "actionWithArray", "actions must not be empty");
    Ref<CCFiniteTimeAction> result;
    for (size_t i = 0; i < actions->count(); ++i) {
        auto* action = dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i));
        VM_ASSERT_FN(action, "actionWithArray", "actions must be finite-time actions");
        result = result ? Ref<CCFiniteTimeAction>(Pair::actionOne(result, action)) : Ref<CCFiniteTimeAction>(action);
    }
    return result;
}
}  // namespace

// --- CCSequence --------------------------------------------------------------------

Ref<CCSequence> CCSequence::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    auto a = makeRef<CCSequence>();
    a->initOne(one, two);
    return a;
}

Ref<CCFiniteTimeAction> CCSequence::actions(std::initializer_list<CCFiniteTimeAction*> actions) {
    return foldActions<CCSequence>(actions);
}

Ref<CCFiniteTimeAction> CCSequence::actionWithArray(const CCArray* actions) { return foldArray<CCSequence>(actions); }

bool CCSequence::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    // These asserts reject null children and a re-init with a child this sequence already holds.
    VM_ASSERT(one && two, "Sequence: arguments must be non-nil");
    VM_ASSERT(one != _actions[0] && one != _actions[1], "Sequence: re-init using the same parameters is not supported");
    VM_ASSERT(two != _actions[0] && two != _actions[1], "Sequence: re-init using the same parameters is not supported");
    // The sequence lasts as long as both children together: 1 s then 3 s gives 4 s.
    CCActionInterval::initWithDuration(one->duration() + two->duration());
    _actions[0] = one;
    _actions[1] = two;
    return true;
}

Ref<CCAction> CCSequence::copy() const {
    return actionOne(ccCopyAction<CCFiniteTimeAction>(_actions[0]).get(),
                     ccCopyAction<CCFiniteTimeAction>(_actions[1]).get());
}

void CCSequence::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    // _split is the fraction of the whole at which the first child ends: 1 s then 3 s gives 0.25.
    // _last of -1 means no child has run since this start.
    _split = _actions[0]->duration() / std::max(_duration, double(FLT_EPSILON));
    _last = -1;
}

void CCSequence::stop() {
    // Only the child that ran last can still be running, so only that one is stopped.
    if (_last != -1) _actions[_last]->stop();
    CCActionInterval::stop();
}

// Each half maps its slice of t onto 0..1 for its child: with _split 0.25, t 0.1 gives the first
// child 0.4, and t 0.625 gives the second (0.625 - 0.25) / 0.75 = 0.5.
void CCSequence::update(double t) {
    int32_t found;
    double newT;
    if (t < _split) {
        found = 0;
        // A zero split would divide by zero, so the first child is then given its end instead.
        newT = _split != 0 ? t / _split : 1;
        if (_last == 1) {
            // Time went backwards from the second action (under a reverse).
            _actions[1]->update(0);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // When the second child has no share of the time, _split is 1 and that child is given its
        // end at once instead of dividing by zero.
        newT = _split == 1 ? 1 : (t - _split) / (1 - _split);
        if (_last == -1) {
            // The first action never ran: the first update lies past the split.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The first child was part-way through: bring it to its end and stop it before
            // switching.
            _actions[0]->update(1);
            _actions[0]->stop();
        }
    }
    // Nothing more to do once the current child reports done; instant actions always report done,
    // so an instant child that has run once is not run again by later updates in its half.
    if (found == _last && _actions[found]->isDone()) return;
    // A child is started only when control moves to it, so it reads its start state from the
    // target as the other child left it.
    if (found != _last) _actions[found]->startWithTarget(_target);
    _actions[found]->update(newT);
    _last = found;
}

Ref<CCFiniteTimeAction> CCSequence::reverse() const {
    // Reversed order with each child reversed: A then B becomes reverse(B) then reverse(A).
    auto two = _actions[1]->reverse();
    auto one = _actions[0]->reverse();
    return actionOne(two.get(), one.get());
}

// --- CCSpawn -----------------------------------------------------------------------

Ref<CCSpawn> CCSpawn::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    auto a = makeRef<CCSpawn>();
    a->initOne(one, two);
    return a;
}

Ref<CCFiniteTimeAction> CCSpawn::actions(std::initializer_list<CCFiniteTimeAction*> actions) {
    return foldActions<CCSpawn>(actions);
}

Ref<CCFiniteTimeAction> CCSpawn::actionWithArray(const CCArray* actions) { return foldArray<CCSpawn>(actions); }

bool CCSpawn::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    VM_ASSERT(one && two, "Spawn: arguments must be non-nil");
    VM_ASSERT(one != _one && one != _two, "Spawn: reinit using same parameters is not supported");
    VM_ASSERT(two != _one && two != _two, "Spawn: reinit using same parameters is not supported");
    double d1 = one->duration(), d2 = two->duration();
    // A spawn lasts as long as its longer child; the shorter one is padded with a delay so both
    // can take the same fraction. Example: 2 s and 3 s give 3 s, and the 2 s child becomes a
    // sequence of itself and a 1 s delay, finishing at t = 2/3.
    CCActionInterval::initWithDuration(std::max(d1, d2));
    _one = one;
    _two = two;
    if (d1 > d2)
        _two = Ref<CCFiniteTimeAction>(CCSequence::actionOne(two, CCDelayTime::actionWithDuration(d1 - d2)));
    else if (d1 < d2)
        _one = Ref<CCFiniteTimeAction>(CCSequence::actionOne(one, CCDelayTime::actionWithDuration(d2 - d1)));
    return true;
}

Ref<CCAction> CCSpawn::copy() const {
    // Copies the padded children; their durations already match, so the new init adds no further
    // padding.
    return actionOne(ccCopyAction<CCFiniteTimeAction>(_one.get()).get(),
                     ccCopyAction<CCFiniteTimeAction>(_two.get()).get());
}

void CCSpawn::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    // Both children start on the same target at once and later receive every fraction together.
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void CCSpawn::stop() {
    _one->stop();
    _two->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(double t) {
    _one->update(t);
    _two->update(t);
}

Ref<CCFiniteTimeAction> CCSpawn::reverse() const {
    // Reverses the padded children, so a padding delay moves to the front: 2 s A with 3 s B
    // reverses into a 1 s delay then reverse(A), alongside reverse(B).
    auto one = _one->reverse();
    auto two = _two->reverse();
    return actionOne(one.get(), two.get());
}

// --- CCRepeat ----------------------------------------------------------------------

Ref<CCRepeat> CCRepeat::actionWithAction(CCFiniteTimeAction* action, uint64_t times) {
    auto a = makeRef<CCRepeat>();
    a->initWithAction(action, times);
    return a;
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* action, uint64_t times) {
    // Without an inner action the repeat does nothing: it counts its
    // repetitions through and is done, as an empty action of no duration.
    CCActionInterval::initWithDuration(action ? action->duration() * double(times) : 0);
    // _total counts finished repetitions; isDone compares it with _times.
    _times = times;
    _innerAction = action;
    // An instant action performs all its repetitions inside the catch-up loop
    // of update(); the stored count is the count given, so it acts n times.
    _isActionInstant = dynamic_cast<CCActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

Ref<CCAction> CCRepeat::copy() const {
    // Repeats a copy of the inner action the same number of times.
    return actionWithAction(ccCopyAction<CCFiniteTimeAction>(_innerAction.get()).get(), _times);
}

void CCRepeat::startWithTarget(Object* target) {
    _total = 0;
    // _nextDt is the fraction at which the current repetition ends; it is set here, and the base
    // start only resets the elapsed time.
    _nextDt = repetitionEnd(1);
    CCActionInterval::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void CCRepeat::stop() {
    if (_innerAction) _innerAction->stop();
    CCActionInterval::stop();
}

double CCRepeat::repetitionEnd(uint64_t k) const {
    // Computed from k rather than summed one share at a time: n shares of
    // 1/n add up to just under 1, and the last frame would then start one
    // repetition too many. The last repetition ends at exactly 1. An instant
    // inner action has no share (all its repetitions end at 0), and neither
    // has a missing one.
    const double u = share();
    // With share 0.25 and 4 repetitions this gives 0.25, 0.5, 0.75 and then exactly 1.0 for k = 4;
    // with share 0 every end is 0.
    if (_times > 0 && k >= _times && u > 0) return 1.0;
    return double(k) * u;
}

// Each update first finishes every repetition whose end t has passed, perhaps several after a long
// frame, then runs the current one at its local fraction. Example with share 0.25: from _nextDt
// 0.25, t 0.6 finishes two repetitions, leaves _nextDt at 0.75 and gives the inner action (0.6 -
// 0.5) / 0.25 = 0.4.
void CCRepeat::update(double t) {
    CCFiniteTimeAction* inner = _innerAction.get();
    const double u = share();
    if (t >= _nextDt) {
        while (t > _nextDt && _total < _times) {
            // Finishing a repetition applies its end, stops the inner action and starts it again
            // on the same target, so the next repetition begins from the state this one left.
            if (inner) inner->update(1);
            _total++;
            if (inner) {
                inner->stop();
                inner->startWithTarget(_target);
            }
            _nextDt = repetitionEnd(_total + 1);
        }
        // A t of 1 equal to the last end fails the strict test above, so the last repetition is
        // counted here: with share 0.25 and 4 repetitions, t 1 leaves the loop at 3 and this makes
        // it 4.
        if (t >= 1 && _total < _times) _total++;
        // An instant inner action has already acted inside the loop, once per repetition, and a
        // missing one has nothing to drive.
        if (_isActionInstant || !inner) return;
        if (_total == _times) {
            // Every repetition is counted: the inner action gets its end and is stopped.
            inner->update(1);
            inner->stop();
        } else {
            // _nextDt - u is where the current repetition began.
            inner->update((t - (_nextDt - u)) / u);
        }
    } else if (inner) {
        // Below the first end the local fraction comes from t directly: 4 repetitions at t 0.1
        // give 0.4.
        inner->update(std::fmod(float(double(_times) * t), 1.0f));
    }
}

// Done only when every repetition is counted, so zero repetitions are done from the start.
bool CCRepeat::isDone() const { return _total == _times; }

Ref<CCFiniteTimeAction> CCRepeat::reverse() const {
    // Repeats the reversed inner action as many times as this one.
    Ref<CCFiniteTimeAction> inner = _innerAction ? _innerAction->reverse() : nullptr;
    return actionWithAction(inner.get(), _times);
}

// --- CCDelayTime -------------------------------------------------------------------

Ref<CCDelayTime> CCDelayTime::actionWithDuration(double duration) {
    auto a = makeRef<CCDelayTime>();
    a->initWithDuration(duration);
    return a;
}

Ref<CCAction> CCDelayTime::copy() const { return actionWithDuration(_duration); }

// Waiting is its own inverse: the reverse is a delay of the same length.
Ref<CCFiniteTimeAction> CCDelayTime::reverse() const { return actionWithDuration(_duration); }

// --- CCReverseTime -----------------------------------------------------------------

Ref<CCReverseTime> CCReverseTime::actionWithAction(CCFiniteTimeAction* action) {
    auto a = makeRef<CCReverseTime>();
    a->initWithAction(action);
    return a;
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* action) {
    VM_ASSERT(action, "CCReverseTime: action should not be nil");
    VM_ASSERT(action != _other, "CCReverseTime: re-init doesn't support using the same arguments");
    CCActionInterval::initWithDuration(action->duration());
    _other = action;
    return true;
}

Ref<CCAction> CCReverseTime::copy() const {
    return actionWithAction(ccCopyAction<CCFiniteTimeAction>(_other.get()).get());
}

void CCReverseTime::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _other->startWithTarget(target);
}

void CCReverseTime::stop() {
    _other->stop();
    CCActionInterval::stop();
}

// Plays the inner action backwards: t 0.25 puts it at 0.75, and the first update, at t 0, puts it
// at its end.
void CCReverseTime::update(double t) { _other->update(1 - t); }

// Undoing a time reversal gives the inner action forward again, as a copy.
Ref<CCFiniteTimeAction> CCReverseTime::reverse() const { return ccCopyAction<CCFiniteTimeAction>(_other.get()); }

// --- CCTargetedAction --------------------------------------------------------------

Ref<CCTargetedAction> CCTargetedAction::actionWithTarget(Object* target, CCFiniteTimeAction* action) {
    auto a = makeRef<CCTargetedAction>();
    a->initWithTarget(target, action);
    return a;
}

bool CCTargetedAction::initWithTarget(Object* target, CCFiniteTimeAction* action) {
    // Without an action, or without a target for it, the targeted action
    // does nothing for the action's duration (none without an action).
    CCActionInterval::initWithDuration(action ? action->duration() : 0);
    _forcedTarget = target;
    _action = action;
    return true;
}

Ref<CCAction> CCTargetedAction::copy() const {
    return actionWithTarget(_forcedTarget, ccCopyAction<CCFiniteTimeAction>(_action.get()).get());
}

void CCTargetedAction::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    // The inner action runs on the forced target, not on the target this action was started with.
    if (_action && _forcedTarget) _action->startWithTarget(_forcedTarget);
}

void CCTargetedAction::stop() {
    // Forwards the stop only when an inner action was started on a forced target.
    if (_action && _forcedTarget) _action->stop();
}

void CCTargetedAction::update(double t) {
    // The fraction is passed on unchanged.
    if (_action && _forcedTarget) _action->update(t);
}

// --- node changes ------------------------------------------------------------------

namespace {
// The target as a node; the node-changing actions need one.
CCNode* requireNode(const CCAction* action, Object* target) {
    // Asserts with the action's class name when the target is not a node.
    auto* node = dynamic_cast<CCNode*>(target);
    VM_ASSERT_FN(node, "startWithTarget", "%s: target must be a node", action->className().c_str());
    return node;
}

CCRGBAProtocol* requireRGBA(const CCAction* action, Object* target) {
    // Asserts with the action's class name when the target lacks the colour and opacity interface.
    auto* rgba = dynamic_cast<CCRGBAProtocol*>(target);
    VM_ASSERT_FN(rgba, "startWithTarget", "%s: target must have a colour and an opacity",
                 action->className().c_str());
    return rgba;
}

// A colour or opacity value: an overshooting ease may carry the value past
// either end, which is held at the end instead of wrapping around.
uint8_t clampedByte(double value) {
    // Clamping to [-1, 256] first keeps the conversion to an integer in range for any large value;
    // the second clamp then holds the byte at 0 or 255. 300 gives 255, -20 gives 0, and 127.9
    // truncates to 127.
    auto v = static_cast<int64_t>(std::clamp(value, -1.0, 256.0));
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// Point arithmetic for the moves, jumps and curves below.
CGPoint operator+(const CGPoint& a, const CGPoint& b) { return CGPoint{a.x + b.x, a.y + b.y}; }
CGPoint operator-(const CGPoint& a, const CGPoint& b) { return CGPoint{a.x - b.x, a.y - b.y}; }
CGPoint operator*(const CGPoint& a, double s) { return CGPoint{a.x * s, a.y * s}; }
}  // namespace

// CCRotateTo

Ref<CCRotateTo> CCRotateTo::actionWithDuration(double duration, float angle) {
    // One angle sets both the X and the Y rotation.
    return actionWithDuration(duration, angle, angle);
}

Ref<CCRotateTo> CCRotateTo::actionWithDuration(double duration, float angleX, float angleY) {
    auto a = makeRef<CCRotateTo>();
    a->initWithDuration(duration, angleX, angleY);
    return a;
}

bool CCRotateTo::initWithDuration(double duration, float angleX, float angleY) {
    CCActionInterval::initWithDuration(duration);
    _dstAngleX = angleX;
    _dstAngleY = angleY;
    return true;
}

Ref<CCAction> CCRotateTo::copy() const { return actionWithDuration(_duration, _dstAngleX, _dstAngleY); }

// Reduces the current angle by `period` towards zero, then takes the shorter way to the
// destination.
static void shortestTurn(float current, float destination, float* start, float* diff, float period = 360.0f) {
    *start = current > 0 ? std::fmod(current, period) : std::fmod(current, -period);
    *diff = destination - *start;
    // fmod above keeps the sign, so 370 reduces to 10 and -370 to -10. The turn then goes the
    // other way round when the direct difference exceeds half a turn: start 10 and destination 350
    // give 340, then -20. This wrap is by 360 whatever the period.
    if (*diff > 180) *diff -= 360;
    if (*diff < -180) *diff += 360;
}

void CCRotateTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = requireNode(this, target);
    // Start angle and turn are fixed here, and each update sets an absolute rotation, so rotation
    // made by others during the action is overwritten.
    shortestTurn(_node->rotationX(), _dstAngleX, &_startAngleX, &_diffAngleX);
    shortestTurn(_node->rotationY(), _dstAngleY, &_startAngleY, &_diffAngleY);
}

void CCRotateTo::update(double t) {
    _node->setRotationX(static_cast<float>(_startAngleX + _diffAngleX * t));
    _node->setRotationY(static_cast<float>(_startAngleY + _diffAngleY * t));
}

// CCRotateBy

Ref<CCRotateBy> CCRotateBy::actionWithDuration(double duration, float angle) {
    return actionWithDuration(duration, angle, angle);
}

Ref<CCRotateBy> CCRotateBy::actionWithDuration(double duration, float angleX, float angleY) {
    auto a = makeRef<CCRotateBy>();
    a->initWithDuration(duration, angleX, angleY);
    return a;
}

bool CCRotateBy::initWithDuration(double duration, float angleX, float angleY) {
    CCActionInterval::initWithDuration(duration);
    _angleX = angleX;
    _angleY = angleY;
    return true;
}

Ref<CCAction> CCRotateBy::copy() const { return actionWithDuration(_duration, _angleX, _angleY); }

void CCRotateBy::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = requireNode(this, target);
    // Turns by the full angle from wherever the node stands at start, without reducing it: 720
    // turns twice.
    _startAngleX = _node->rotationX();
    _startAngleY = _node->rotationY();
}

void CCRotateBy::update(double t) {
    _node->setRotationX(static_cast<float>(_startAngleX + _angleX * t));
    _node->setRotationY(static_cast<float>(_startAngleY + _angleY * t));
}

// Opposite angles undo the turn.
Ref<CCFiniteTimeAction> CCRotateBy::reverse() const { return actionWithDuration(_duration, -_angleX, -_angleY); }

// CCMoveBy

Ref<CCMoveBy> CCMoveBy::actionWithDuration(double duration, const CGPoint& position) {
    auto a = makeRef<CCMoveBy>();
    a->initWithDuration(duration, position);
    return a;
}

bool CCMoveBy::initWithDuration(double duration, const CGPoint& position) {
    CCActionInterval::initWithDuration(duration);
    _positionDelta = position;
    return true;
}

Ref<CCAction> CCMoveBy::copy() const { return actionWithDuration(_duration, _positionDelta); }

// A node is used when present, otherwise the position-target interface chosen at start.
CGPoint CCMoveBy::targetPosition() const {
    return _node ? _node->position() : _positionTarget->actionPosition();
}

void CCMoveBy::setTargetPosition(const CGPoint& p) {
    if (_node)
        _node->setPosition(p);
    else
        _positionTarget->setActionPosition(p);
}

void CCMoveBy::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = dynamic_cast<CCNode*>(target);
    // A node wins when the target is both; the position target is then left null.
    _positionTarget = _node ? nullptr : dynamic_cast<CCPositionTarget*>(target);
    VM_ASSERT(_node || _positionTarget, "%s: target must be a node or a position target", className().c_str());
    _previousPos = _startPos = targetPosition();
}

void CCMoveBy::update(double t) {
    // Movement made by others since the last update moves this path along.
    CGPoint current = targetPosition();
    // Example: start (0,0), delta (100,0); t 0.5 places (50,0); if something else then moves the
    // node to (50,10), t 1 shifts the start to (0,10) and places (100,10).
    _startPos = _startPos + (current - _previousPos);
    CGPoint p = _startPos + _positionDelta * t;
    setTargetPosition(p);
    _previousPos = p;
}

Ref<CCFiniteTimeAction> CCMoveBy::reverse() const {
    // The opposite delta undoes the move.
    return actionWithDuration(_duration, CGPoint{-_positionDelta.x, -_positionDelta.y});
}

// CCMoveTo

Ref<CCMoveTo> CCMoveTo::actionWithDuration(double duration, const CGPoint& position) {
    auto a = makeRef<CCMoveTo>();
    a->initWithDuration(duration, position);
    return a;
}

bool CCMoveTo::initWithDuration(double duration, const CGPoint& position) {
    CCActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

Ref<CCAction> CCMoveTo::copy() const { return actionWithDuration(_duration, _endPosition); }

void CCMoveTo::startWithTarget(Object* target) {
    CCMoveBy::startWithTarget(target);
    // The delta is the distance from where the target stands at start to the absolute end, so the
    // same action reaches one point from anywhere.
    _positionDelta = _endPosition - targetPosition();
}

// The end is absolute, so there is no inverse and this asserts.
Ref<CCFiniteTimeAction> CCMoveTo::reverse() const { return CCActionInterval::reverse(); }

// CCSkewTo

Ref<CCSkewTo> CCSkewTo::actionWithDuration(double duration, float skewX, float skewY) {
    auto a = makeRef<CCSkewTo>();
    a->initWithDuration(duration, skewX, skewY);
    return a;
}

bool CCSkewTo::initWithDuration(double duration, float skewX, float skewY) {
    CCActionInterval::initWithDuration(duration);
    _endSkewX = skewX;
    _endSkewY = skewY;
    return true;
}

Ref<CCAction> CCSkewTo::copy() const { return actionWithDuration(_duration, _endSkewX, _endSkewY); }

void CCSkewTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = requireNode(this, target);
    // A skew is drawn through its tangent, which repeats every half turn, so the horizontal skew
    // is reduced by 180: 200 and 20 look the same. The vertical one is reduced by a whole turn.
    shortestTurn(_node->skewX(), _endSkewX, &_startSkewX, &_deltaX, 180.0f);
    shortestTurn(_node->skewY(), _endSkewY, &_startSkewY, &_deltaY);
}

void CCSkewTo::update(double t) {
    _node->setSkewX(static_cast<float>(_startSkewX + _deltaX * t));
    _node->setSkewY(static_cast<float>(_startSkewY + _deltaY * t));
}

// CCSkewBy

Ref<CCSkewBy> CCSkewBy::actionWithDuration(double duration, float deltaSkewX, float deltaSkewY) {
    auto a = makeRef<CCSkewBy>();
    a->initWithDuration(duration, deltaSkewX, deltaSkewY);
    return a;
}

bool CCSkewBy::initWithDuration(double duration, float deltaSkewX, float deltaSkewY) {
    // The deltas are also stored as the end skews until the start below replaces them.
    CCSkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY);
    _skewX = deltaSkewX;
    _skewY = deltaSkewY;
    return true;
}

// The relative skews, not the end skews that a start derives from them.
Ref<CCAction> CCSkewBy::copy() const { return actionWithDuration(_duration, _skewX, _skewY); }

void CCSkewBy::startWithTarget(Object* target) {
    CCSkewTo::startWithTarget(target);
    // Discards the turn computed by CCSkewTo's start and skews by the relative amounts from the
    // reduced start skew: a node at skew X 200 is skewed from 20.
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

// Opposite skews undo it.
Ref<CCFiniteTimeAction> CCSkewBy::reverse() const { return actionWithDuration(_duration, -_skewX, -_skewY); }

// CCJumpBy

Ref<CCJumpBy> CCJumpBy::actionWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps) {
    auto a = makeRef<CCJumpBy>();
    a->initWithDuration(duration, position, height, jumps);
    return a;
}

bool CCJumpBy::initWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps) {
    CCActionInterval::initWithDuration(duration);
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

Ref<CCAction> CCJumpBy::copy() const { return actionWithDuration(_duration, _delta, _height, _jumps); }

void CCJumpBy::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = requireNode(this, target);
    _previousPos = _startPosition = _node->position();
}

void CCJumpBy::update(double t) {
    // Each of the _jumps arcs is a parabola 4·h·f·(1 - f) over its part f of the time, peaking at
    // the height when f is 0.5, with the straight move added. Height 50, 2 jumps, t 0.25: f is
    // 0.5, so the node is 50 above the point a quarter of the way along; at t 1, f is 0 and it
    // lands on the delta.
    float frac = std::fmod(static_cast<float>(double(_jumps) * t), 1.0f);
    double y = _height * 4 * frac * (1 - frac) + _delta.y * t;
    double x = _delta.x * t;
    // Movement by others shifts the path, as in CCMoveBy.
    CGPoint current = _node->position();
    _startPosition = _startPosition + (current - _previousPos);
    CGPoint p = _startPosition + CGPoint{x, y};
    _node->setPosition(p);
    _previousPos = p;
}

Ref<CCFiniteTimeAction> CCJumpBy::reverse() const {
    // Opposite distance with the same height and jump count.
    return actionWithDuration(_duration, CGPoint{-_delta.x, -_delta.y}, _height, _jumps);
}

// CCJumpTo

Ref<CCJumpTo> CCJumpTo::actionWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps) {
    auto a = makeRef<CCJumpTo>();
    a->initWithDuration(duration, position, height, jumps);
    return a;
}

bool CCJumpTo::initWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps) {
    CCJumpBy::initWithDuration(duration, position, height, jumps);
    _endPosition = position;
    return true;
}

// The end point, not the distance a start derives from it.
Ref<CCAction> CCJumpTo::copy() const { return actionWithDuration(_duration, _endPosition, _height, _jumps); }

void CCJumpTo::startWithTarget(Object* target) {
    CCJumpBy::startWithTarget(target);
    // The distance is derived from the position at start.
    _delta = _endPosition - _startPosition;
}

Ref<CCFiniteTimeAction> CCJumpTo::reverse() const { return CCActionInterval::reverse(); }

// CCBezierBy

static float bezierAt(float a, float b, float c, float d, float t) {
    // Cubic Bezier in Bernstein form for one axis: t 0 gives a, t 1 gives d.
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b + 3 * std::pow(t, 2.0f) * (1 - t) * c +
           std::pow(t, 3.0f) * d;
}

Ref<CCBezierBy> CCBezierBy::actionWithDuration(double duration, const ccBezierConfig& config) {
    auto a = makeRef<CCBezierBy>();
    a->initWithDuration(duration, config);
    return a;
}

bool CCBezierBy::initWithDuration(double duration, const ccBezierConfig& config) {
    CCActionInterval::initWithDuration(duration);
    _config = config;
    return true;
}

Ref<CCAction> CCBezierBy::copy() const { return actionWithDuration(_duration, _config); }

void CCBezierBy::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = requireNode(this, target);
    _previousPosition = _startPosition = _node->position();
}

void CCBezierBy::update(double t) {
    float ft = static_cast<float>(t);
    // The curve starts at 0, so control points and end are offsets from the start position; t 1
    // lands on start plus endPosition.
    double x = bezierAt(0, float(_config.controlPoint_1.x), float(_config.controlPoint_2.x),
                        float(_config.endPosition.x), ft);
    double y = bezierAt(0, float(_config.controlPoint_1.y), float(_config.controlPoint_2.y),
                        float(_config.endPosition.y), ft);
    CGPoint current = _node->position();
    // Movement by others shifts the curve, as in CCMoveBy.
    _startPosition = _startPosition + (current - _previousPosition);
    CGPoint p = _startPosition + CGPoint{x, y};
    _node->setPosition(p);
    _previousPosition = p;
}

static ccBezierConfig reversedConfig(const ccBezierConfig& c) {
    // The reversed curve runs from the old end back to the start, relative to the old end: end
    // (100,0) with controls (0,50) and (100,50) gives end (-100,0) with controls (0,50) and
    // (-100,50), the same points in reverse order.
    ccBezierConfig r;
    r.endPosition = CGPoint{-c.endPosition.x, -c.endPosition.y};
    r.controlPoint_1 = c.controlPoint_2 - c.endPosition;
    r.controlPoint_2 = c.controlPoint_1 - c.endPosition;
    return r;
}

Ref<CCFiniteTimeAction> CCBezierBy::reverse() const { return actionWithDuration(_duration, reversedConfig(_config)); }

// CCBezierTo

Ref<CCBezierTo> CCBezierTo::actionWithDuration(double duration, const ccBezierConfig& config) {
    auto a = makeRef<CCBezierTo>();
    a->initWithDuration(duration, config);
    return a;
}

bool CCBezierTo::initWithDuration(double duration, const ccBezierConfig& config) {
    CCActionInterval::initWithDuration(duration);
    _toConfig = config;
    // _config is filled relative to the node at start; until then it is empty.
    _config = ccBezierConfig{};
    return true;
}

Ref<CCAction> CCBezierTo::copy() const { return actionWithDuration(_duration, _toConfig); }

void CCBezierTo::startWithTarget(Object* target) {
    CCBezierBy::startWithTarget(target);
    // Absolute points become offsets from the start position that CCBezierBy's start has just
    // read.
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

// The end is absolute, so there is no inverse and this asserts.
Ref<CCFiniteTimeAction> CCBezierTo::reverse() const { return CCActionInterval::reverse(); }

// CCScaleTo

Ref<CCScaleTo> CCScaleTo::actionWithDuration(double duration, float scale) {
    // One value scales both axes.
    return actionWithDuration(duration, scale, scale);
}

Ref<CCScaleTo> CCScaleTo::actionWithDuration(double duration, float scaleX, float scaleY) {
    auto a = makeRef<CCScaleTo>();
    a->initWithDuration(duration, scaleX, scaleY);
    return a;
}

bool CCScaleTo::initWithDuration(double duration, float scaleX, float scaleY) {
    CCActionInterval::initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    return true;
}

Ref<CCAction> CCScaleTo::copy() const { return actionWithDuration(_duration, _endScaleX, _endScaleY); }

// A node is used when present, otherwise the scale-target interface chosen at start.
float CCScaleTo::targetScaleX() const { return _node ? _node->scaleX() : _scaleTarget->actionScaleX(); }
float CCScaleTo::targetScaleY() const { return _node ? _node->scaleY() : _scaleTarget->actionScaleY(); }

void CCScaleTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = dynamic_cast<CCNode*>(target);
    _scaleTarget = _node ? nullptr : dynamic_cast<CCScaleTarget*>(target);
    VM_ASSERT(_node || _scaleTarget, "%s: target must be a node or a scale target", className().c_str());
    _startScaleX = targetScaleX();
    _startScaleY = targetScaleY();
    // Start and delta are fixed here, and each update sets an absolute scale.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
}

void CCScaleTo::update(double t) {
    auto x = static_cast<float>(_startScaleX + _deltaX * t);
    auto y = static_cast<float>(_startScaleY + _deltaY * t);
    if (_node) {
        _node->setScaleX(x);
        _node->setScaleY(y);
    } else {
        _scaleTarget->setActionScaleX(x);
        _scaleTarget->setActionScaleY(y);
    }
}

// CCScaleBy

Ref<CCScaleBy> CCScaleBy::actionWithDuration(double duration, float scale) {
    // One factor scales both axes.
    return actionWithDuration(duration, scale, scale);
}

Ref<CCScaleBy> CCScaleBy::actionWithDuration(double duration, float scaleX, float scaleY) {
    auto a = makeRef<CCScaleBy>();
    a->initWithDuration(duration, scaleX, scaleY);
    return a;
}

// Copies the factors, which CCScaleBy keeps in the end-scale fields.
Ref<CCAction> CCScaleBy::copy() const { return actionWithDuration(_duration, _endScaleX, _endScaleY); }

void CCScaleBy::startWithTarget(Object* target) {
    CCScaleTo::startWithTarget(target);
    // The end-scale fields hold factors: start 2 and factor 1.5 give delta 1, so the scale goes
    // from 2 to 3.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
}

Ref<CCFiniteTimeAction> CCScaleBy::reverse() const {
    // Reciprocal factors undo the scaling: 2 becomes 0.5.
    return actionWithDuration(_duration, 1.0f / _endScaleX, 1.0f / _endScaleY);
}

// CCBlink

Ref<CCBlink> CCBlink::actionWithDuration(double duration, uint64_t blinks) {
    auto a = makeRef<CCBlink>();
    a->initWithDuration(duration, blinks);
    return a;
}

bool CCBlink::initWithDuration(double duration, uint64_t blinks) {
    CCActionInterval::initWithDuration(duration);
    _times = blinks;
    return true;
}

Ref<CCAction> CCBlink::copy() const { return actionWithDuration(_duration, _times); }

void CCBlink::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = requireNode(this, target);
    // The visibility at start is restored when the action stops.
    _originalState = _node->visible();
}

void CCBlink::stop() {
    _node->setVisible(_originalState);
    CCActionInterval::stop();
}

void CCBlink::update(double t) {
    // Once the elapsed time reaches the duration, updates stop toggling and stop() sets the saved
    // visibility.
    if (isDone()) return;
    // Each blink takes 1/_times of the run: hidden in the first half of its slice, shown in the
    // second. With 4 blinks, t 0.3 gives 0.05 of 0.25, hidden; t 0.4 gives 0.15, shown.
    float slice = 1.0f / float(_times);
    float m = std::fmod(static_cast<float>(t), slice);
    _node->setVisible(m > slice * 0.5f);
}

// Blinking looks the same backwards, so the reverse is the same blink.
Ref<CCFiniteTimeAction> CCBlink::reverse() const { return actionWithDuration(_duration, _times); }

// Fades and tints

Ref<CCFadeIn> CCFadeIn::actionWithDuration(double duration) {
    auto a = makeRef<CCFadeIn>();
    a->initWithDuration(duration);
    return a;
}

Ref<CCAction> CCFadeIn::copy() const { return actionWithDuration(_duration); }

void CCFadeIn::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _rgba = requireRGBA(this, target);
}

// Fades from fully clear to opaque whatever the opacity at start: t 0.5 gives 127.
void CCFadeIn::update(double t) { _rgba->setOpacity(clampedByte(t * 255)); }

Ref<CCFiniteTimeAction> CCFadeIn::reverse() const { return CCFadeOut::actionWithDuration(_duration); }

Ref<CCFadeOut> CCFadeOut::actionWithDuration(double duration) {
    auto a = makeRef<CCFadeOut>();
    a->initWithDuration(duration);
    return a;
}

Ref<CCAction> CCFadeOut::copy() const { return actionWithDuration(_duration); }

void CCFadeOut::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _rgba = requireRGBA(this, target);
}

// Opaque to clear whatever the opacity at start: t 0.5 gives 127 as well.
void CCFadeOut::update(double t) { _rgba->setOpacity(clampedByte((1 - t) * 255)); }

Ref<CCFiniteTimeAction> CCFadeOut::reverse() const { return CCFadeIn::actionWithDuration(_duration); }

Ref<CCFadeTo> CCFadeTo::actionWithDuration(double duration, uint8_t opacity) {
    auto a = makeRef<CCFadeTo>();
    a->initWithDuration(duration, opacity);
    return a;
}

bool CCFadeTo::initWithDuration(double duration, uint8_t opacity) {
    CCActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

Ref<CCAction> CCFadeTo::copy() const { return actionWithDuration(_duration, _toOpacity); }

void CCFadeTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _rgba = requireRGBA(this, target);
    // Starts from the target's opacity at start, so the same action can fade up or down.
    _fromOpacity = _rgba->opacity();
}

void CCFadeTo::update(double t) {
    // The double keeps the difference signed: from 200 to 100, t 0.5 gives 150.
    _rgba->setOpacity(clampedByte(_fromOpacity + (double(_toOpacity) - _fromOpacity) * t));
}

Ref<CCTintTo> CCTintTo::actionWithDuration(double duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto a = makeRef<CCTintTo>();
    a->initWithDuration(duration, red, green, blue);
    return a;
}

bool CCTintTo::initWithDuration(double duration, uint8_t red, uint8_t green, uint8_t blue) {
    CCActionInterval::initWithDuration(duration);
    _to = ccColor3B{red, green, blue};
    return true;
}

Ref<CCAction> CCTintTo::copy() const { return actionWithDuration(_duration, _to.r, _to.g, _to.b); }

void CCTintTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _rgba = requireRGBA(this, target);
    // Starts from the colour at start; each channel then moves on its own.
    _from = _rgba->color();
}

void CCTintTo::update(double t) {
    _rgba->setColor(ccColor3B{clampedByte(_from.r + (double(_to.r) - _from.r) * t),
                              clampedByte(_from.g + (double(_to.g) - _from.g) * t),
                              clampedByte(_from.b + (double(_to.b) - _from.b) * t)});
}

Ref<CCTintBy> CCTintBy::actionWithDuration(double duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto a = makeRef<CCTintBy>();
    a->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    return a;
}

bool CCTintBy::initWithDuration(double duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    CCActionInterval::initWithDuration(duration);
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

Ref<CCAction> CCTintBy::copy() const { return actionWithDuration(_duration, _deltaR, _deltaG, _deltaB); }

void CCTintBy::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _rgba = requireRGBA(this, target);
    ccColor3B c = _rgba->color();
    _fromR = c.r;
    _fromG = c.g;
    _fromB = c.b;
}

void CCTintBy::update(double t) {
    // Deltas are signed and may exceed a byte; clampedByte holds each channel at the end it
    // reaches: red 200 with delta 100 stays at 255 from t 0.55 on.
    _rgba->setColor(ccColor3B{clampedByte(_fromR + _deltaR * t), clampedByte(_fromG + _deltaG * t),
                              clampedByte(_fromB + _deltaB * t)});
}

Ref<CCFiniteTimeAction> CCTintBy::reverse() const {
    // Negated deltas undo the tint when no channel was held at an end.
    return CCTintBy::actionWithDuration(_duration, int16_t(-_deltaR), int16_t(-_deltaG), int16_t(-_deltaB));
}
