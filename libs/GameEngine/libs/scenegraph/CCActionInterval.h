/*
 * Every class here derives from CCActionInterval, which keeps the elapsed time and a first-tick
 * flag and, through step, drives each subclass's update with a fraction of its duration. The
 * composite actions hold their children through Ref fields and override start, stop and update to
 * drive them, so a tree of sequences, spawns and repeats is run through its root alone. The node
 * actions keep a plain pointer to the node or colour target and cache start values, so
 * startWithTarget has to run before update. A class without its own reverse override falls back to
 * the base reverse, which asserts.
 */
#pragma once
// Interval actions: actions that run over a duration and turn elapsed time
// into a fraction from 0 to 1. This file holds the base, the actions that
// compose others in time (sequence, spawn, repeat, delay, reverse time,
// targeted action) and the actions that move, rotate, scale, skew, jump,
// blink, fade and tint a node.

#include <cstdint>
#include <initializer_list>

#include "CCAction.h"
#include "ccTypes.h"

class CCArray;
class CCNode;
class CCRGBAProtocol;

// Base of every class in this file. The duration set by initWithDuration is the denominator of the
// fraction passed to update, which is why an exact 0 is replaced by FLT_EPSILON: the division is
// never by zero.
class CCActionInterval : public CCFiniteTimeAction {
public:
    // Builds a bare interval action of the given length; a length of exactly 0 is handled as
    // initWithDuration describes.
    static Ref<CCActionInterval> actionWithDuration(double duration);

    // Not supported: interval actions need a duration.
    bool init() override;
    // Stores the duration (exactly 0 becomes FLT_EPSILON), elapsed 0.
    virtual bool initWithDuration(double duration);

    Ref<CCAction> copy() const override;
    // The action manager calls this after each step; when it returns true, the manager stops the
    // action and removes it.
    bool isDone() const override;
    // Called by the action manager each frame with that frame's time; it advances _elapsed and
    // hands update the fraction of the duration reached.
    void step(double dt) override;
    void startWithTarget(Object* target) override;
    // Asserts unless a subclass defines a reverse.
    Ref<CCFiniteTimeAction> reverse() const override;

    // Seconds run so far, not a fraction.
    double elapsed() const { return _elapsed; }

protected:
    double _elapsed = 0;
    // True for a fresh action, so the first step can be told apart from later ones.
    bool _firstTick = true;
};

// The reverse of an interval action, as an interval action.
Ref<CCActionInterval> ccReverseInterval(const CCActionInterval* action);

// Runs two actions one after the other; longer sequences are nested pairs.
class CCSequence : public CCActionInterval {
public:
    // Pairs exactly two actions; actions and actionWithArray build longer chains from it. For
    // example, actions({a, b, c}) gives actionOne(actionOne(a, b), c), while actions({a, nullptr,
    // c}) stops at the null and returns a itself.
    static Ref<CCSequence> actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    // Folds the actions from the left, stopping at the first null. A null
    // first action gives null; a single action is returned itself.
    static Ref<CCFiniteTimeAction> actions(std::initializer_list<CCFiniteTimeAction*> actions);
    // The same fold over a non-empty array of finite-time actions.
    static Ref<CCFiniteTimeAction> actionWithArray(const CCArray* actions);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCFiniteTimeAction> actionsWithArray(const CCArray* actions);
    virtual bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

    // Point in the sequence's 0 to 1 fraction that separates the first child from the second.
    double split() const { return _split; }

protected:
    // Both children are held by Ref, so they live as long as the sequence does; index 0 runs
    // first.
    Ref<CCFiniteTimeAction> _actions[2];
    double _split = 0;
    // -1 lies outside both indexes of _actions, so it marks that no child has been run yet.
    int32_t _last = -1;
};

// Runs two actions at the same time; the shorter one is lengthened with a delay.
class CCSpawn : public CCActionInterval {
public:
    // Pairs two actions. For example, one of 2 s and one of 0.5 s give a spawn of 2 s, in which
    // the shorter one is followed by 1.5 s of waiting.
    static Ref<CCSpawn> actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    static Ref<CCFiniteTimeAction> actions(std::initializer_list<CCFiniteTimeAction*> actions);
    static Ref<CCFiniteTimeAction> actionWithArray(const CCArray* actions);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCFiniteTimeAction> actionsWithArray(const CCArray* actions);
    virtual bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

    // Plain pointers to the Ref-held children; they stay valid only while the spawn holds them.
    CCFiniteTimeAction* one() const { return _one; }
    CCFiniteTimeAction* two() const { return _two; }

protected:
    Ref<CCFiniteTimeAction> _one;
    Ref<CCFiniteTimeAction> _two;
};

// Runs an action a given number of times.
class CCRepeat : public CCActionInterval {
public:
    static Ref<CCRepeat> actionWithAction(CCFiniteTimeAction* action, uint64_t times);
    virtual bool initWithAction(CCFiniteTimeAction* action, uint64_t times);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void update(double t) override;
    bool isDone() const override;
    Ref<CCFiniteTimeAction> reverse() const override;

    uint64_t times() const { return _times; }
    CCFiniteTimeAction* innerAction() const { return _innerAction; }
    // Replacing the inner action also changes share(), which reads the inner action's duration.
    void setInnerAction(CCFiniteTimeAction* action) { _innerAction = action; }

protected:
    // The fraction at which repetition k (counted from 1) ends.
    double repetitionEnd(uint64_t k) const;
    // One repetition's share of the whole; 0 without an inner action.
    double share() const { return _innerAction ? _innerAction->duration() / _duration : 0; }

    // The count asked for, as returned by times().
    uint64_t _times = 0;
    uint64_t _total = 0;
    double _nextDt = 0;
    bool _isActionInstant = false;
    // Held by Ref, so the inner action lives as long as the repeat holds it.
    Ref<CCFiniteTimeAction> _innerAction;
};

// Lets time pass.
class CCDelayTime : public CCActionInterval {
public:
    static Ref<CCDelayTime> actionWithDuration(double duration);
    Ref<CCAction> copy() const override;
    // Empty: a delay changes nothing on its target, and only the base class's elapsed time moves
    // on.
    void update(double) override {}
    // Overridden, so reversing a sequence that contains a delay does not reach the base assertion.
    Ref<CCFiniteTimeAction> reverse() const override;
};

// Plays another action backwards in time.
class CCReverseTime : public CCActionInterval {
public:
    static Ref<CCReverseTime> actionWithAction(CCFiniteTimeAction* action);
    virtual bool initWithAction(CCFiniteTimeAction* action);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    // The wrapped action, held by Ref for as long as this action exists.
    Ref<CCFiniteTimeAction> _other;
};

// Runs an action on a fixed target other than the one that runs it.
class CCTargetedAction : public CCActionInterval {
public:
    // The action runs on target; the target later passed to startWithTarget is only the one
    // running this wrapper.
    static Ref<CCTargetedAction> actionWithTarget(Object* target, CCFiniteTimeAction* action);
    virtual bool initWithTarget(Object* target, CCFiniteTimeAction* action);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    // There is no reverse override, so calling reverse on this action reaches the base assertion.
    void update(double t) override;

    Object* forcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Object* target) { _forcedTarget = target; }

protected:
    // Ref keeps the forced target alive while this action holds it; setForcedTarget swaps it for
    // another.
    Ref<Object> _forcedTarget;
    Ref<CCFiniteTimeAction> _action;
};

// --- node changes ------------------------------------------------------------------

class CCRotateTo : public CCActionInterval {
public:
    static Ref<CCRotateTo> actionWithDuration(double duration, float angle);
    static Ref<CCRotateTo> actionWithDuration(double duration, float angleX, float angleY);
    virtual bool initWithDuration(double duration, float angleX, float angleY);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

protected:
    // A plain pointer, not a Ref, so the action takes no reference on the node.
    CCNode* _node = nullptr;
    float _dstAngleX = 0, _startAngleX = 0, _diffAngleX = 0;
    float _dstAngleY = 0, _startAngleY = 0, _diffAngleY = 0;
};

// Turns by a relative angle. Unlike CCRotateTo, it overrides reverse, so it can sit inside a
// reversed sequence.
class CCRotateBy : public CCActionInterval {
public:
    static Ref<CCRotateBy> actionWithDuration(double duration, float angle);
    static Ref<CCRotateBy> actionWithDuration(double duration, float angleX, float angleY);
    virtual bool initWithDuration(double duration, float angleX, float angleY);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCNode* _node = nullptr;
    float _angleX = 0, _startAngleX = 0, _angleY = 0, _startAngleY = 0;
};

// Moves by a distance. Several position actions on one node add up: each
// carries movement made by others into its own starting point.
class CCMoveBy : public CCActionInterval {
public:
    static Ref<CCMoveBy> actionWithDuration(double duration, const CGPoint& position);
    virtual bool initWithDuration(double duration, const CGPoint& position);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

    const CGPoint& positionDelta() const { return _positionDelta; }

protected:
    CGPoint targetPosition() const;
    void setTargetPosition(const CGPoint& p);

    CGPoint _positionDelta;
    CGPoint _startPos;
    // Remembers the position this action last saw, so a difference from the node's current
    // position is movement made by other actions.
    CGPoint _previousPos;
    CCNode* _node = nullptr;
    CCPositionTarget* _positionTarget = nullptr;
};

// Reuses CCMoveBy's update. _endPosition holds the absolute goal, and startWithTarget is
// overridden so that the distance is measured from wherever the node is when the action starts.
class CCMoveTo : public CCMoveBy {
public:
    static Ref<CCMoveTo> actionWithDuration(double duration, const CGPoint& position);
    bool initWithDuration(double duration, const CGPoint& position) override;
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    // A move to an absolute point has no reverse.
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CGPoint _endPosition;
};

// There is no reverse override, so reversing it asserts; CCSkewBy adds one.
class CCSkewTo : public CCActionInterval {
public:
    static Ref<CCSkewTo> actionWithDuration(double duration, float skewX, float skewY);
    virtual bool initWithDuration(double duration, float skewX, float skewY);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

protected:
    CCNode* _node = nullptr;
    float _skewX = 0, _skewY = 0;
    float _startSkewX = 0, _startSkewY = 0;
    float _endSkewX = 0, _endSkewY = 0;
    float _deltaX = 0, _deltaY = 0;
};

// Derives from CCSkewTo to reuse its update, but takes amounts to skew by rather than absolute
// skews.
class CCSkewBy : public CCSkewTo {
public:
    static Ref<CCSkewBy> actionWithDuration(double duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(double duration, float deltaSkewX, float deltaSkewY) override;
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    Ref<CCFiniteTimeAction> reverse() const override;
};

class CCJumpBy : public CCActionInterval {
public:
    static Ref<CCJumpBy> actionWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps);
    virtual bool initWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCNode* _node = nullptr;
    CGPoint _startPosition;
    CGPoint _delta;
    double _height = 0;
    // Unsigned, so the number of jumps cannot be negative; the height is a double, unlike the
    // float fields of the other actions.
    uint64_t _jumps = 0;
    CGPoint _previousPos;
};

// Keeps the absolute goal in _endPosition and reuses CCJumpBy's update.
class CCJumpTo : public CCJumpBy {
public:
    static Ref<CCJumpTo> actionWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps);
    bool initWithDuration(double duration, const CGPoint& position, double height, uint64_t jumps) override;
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CGPoint _endPosition;
};

// A plain aggregate of three points, stored by value in the bezier actions.
struct ccBezierConfig {
    CGPoint endPosition;
    CGPoint controlPoint_1;
    CGPoint controlPoint_2;
};

class CCBezierBy : public CCActionInterval {
public:
    static Ref<CCBezierBy> actionWithDuration(double duration, const ccBezierConfig& config);
    virtual bool initWithDuration(double duration, const ccBezierConfig& config);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

    const ccBezierConfig& config() const { return _config; }

protected:
    CCNode* _node = nullptr;
    ccBezierConfig _config;
    CGPoint _startPosition;
    CGPoint _previousPosition;
};

class CCBezierTo : public CCBezierBy {
public:
    static Ref<CCBezierTo> actionWithDuration(double duration, const ccBezierConfig& config);
    bool initWithDuration(double duration, const ccBezierConfig& config) override;
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    // The points as given to CCBezierTo, kept apart from the inherited _config.
    ccBezierConfig _toConfig;
};

class CCScaleTo : public CCActionInterval {
public:
    static Ref<CCScaleTo> actionWithDuration(double duration, float scale);
    static Ref<CCScaleTo> actionWithDuration(double duration, float scaleX, float scaleY);
    virtual bool initWithDuration(double duration, float scaleX, float scaleY);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

protected:
    float targetScaleX() const;
    float targetScaleY() const;

    CCNode* _node = nullptr;
    CCScaleTarget* _scaleTarget = nullptr;
    // Start and end scales default to 1, the unscaled size, until the action starts.
    float _startScaleX = 1, _startScaleY = 1;
    float _endScaleX = 1, _endScaleY = 1;
    float _deltaX = 0, _deltaY = 0;
};

// Reuses CCScaleTo's init and update; it adds only its own start and a reverse.
class CCScaleBy : public CCScaleTo {
public:
    static Ref<CCScaleBy> actionWithDuration(double duration, float scale);
    static Ref<CCScaleBy> actionWithDuration(double duration, float scaleX, float scaleY);
    using CCScaleTo::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    Ref<CCFiniteTimeAction> reverse() const override;
};

class CCBlink : public CCActionInterval {
public:
    static Ref<CCBlink> actionWithDuration(double duration, uint64_t blinks);
    virtual bool initWithDuration(double duration, uint64_t blinks);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCNode* _node = nullptr;
    // Unsigned count of blinks over the whole duration.
    uint64_t _times = 0;
    bool _originalState = true;
};

class CCFadeIn : public CCActionInterval {
public:
    static Ref<CCFadeIn> actionWithDuration(double duration);
    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    // A plain pointer to the target seen as CCRGBAProtocol; no reference is taken on the target.
    CCRGBAProtocol* _rgba = nullptr;
};

class CCFadeOut : public CCActionInterval {
public:
    static Ref<CCFadeOut> actionWithDuration(double duration);
    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCRGBAProtocol* _rgba = nullptr;
};

// Opacities are uint8_t, so the goal lies between 0 and 255. There is no reverse override.
class CCFadeTo : public CCActionInterval {
public:
    static Ref<CCFadeTo> actionWithDuration(double duration, uint8_t opacity);
    virtual bool initWithDuration(double duration, uint8_t opacity);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

protected:
    CCRGBAProtocol* _rgba = nullptr;
    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Colour channels are uint8_t. There is no reverse override, so reversing it asserts.
class CCTintTo : public CCActionInterval {
public:
    static Ref<CCTintTo> actionWithDuration(double duration, uint8_t red, uint8_t green, uint8_t blue);
    virtual bool initWithDuration(double duration, uint8_t red, uint8_t green, uint8_t blue);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

protected:
    CCRGBAProtocol* _rgba = nullptr;
    ccColor3B _to{};
    ccColor3B _from{};
};

// Deltas are int16_t because they may be negative and need the range -255 to 255, which uint8_t
// cannot hold.
class CCTintBy : public CCActionInterval {
public:
    static Ref<CCTintBy> actionWithDuration(double duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    virtual bool initWithDuration(double duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    CCRGBAProtocol* _rgba = nullptr;
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    // The start colour is kept as int16_t too, so a red of 200 with a delta of -100 aims at 100
    // without unsigned wrap.
    int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};
