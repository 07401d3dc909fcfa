#pragma once
// Actions change a target over time. The action manager starts an action on
// a target, steps it once per frame with the frame's delta time and stops it
// once it reports done. Targets are any Object: nodes, or other objects such
// as a camera or a sound fader, which implement the small target interfaces
// below for the properties the actions change.

#include <cstdint>
#include <string>

#include "Geometry.h"
#include "Ref.h"

class CCActionInterval;
class CCNode;

// A target that is not a node but can be moved by the move actions.
class CCPositionTarget {
public:
    virtual ~CCPositionTarget() = default;
    virtual CGPoint actionPosition() const = 0;
    virtual void setActionPosition(const CGPoint& position) = 0;
};

// A target that is not a node but can be scaled by the scale actions.
class CCScaleTarget {
public:
    virtual ~CCScaleTarget() = default;
    virtual float actionScaleX() const = 0;
    virtual float actionScaleY() const = 0;
    virtual void setActionScaleX(float scaleX) = 0;
    virtual void setActionScaleY(float scaleY) = 0;
};

class CCAction : public Object {
public:
    static Ref<CCAction> action();
    CCAction() = default;

    // Target and original target cleared, tag -1.
    virtual bool init();
    std::string description() const override;
    // A fresh, unstarted action of the same kind.
    virtual Ref<CCAction> copy() const;

    // Binds the action to the target before its first step.
    virtual void startWithTarget(Object* target);
    // Sent once by the driver when the action is done; clears the target.
    virtual void stop();
    virtual bool isDone() const;
    // One frame's worth of time.
    virtual void step(double dt);
    // Applies the state for the time fraction t (0 = start, 1 = end).
    virtual void update(double t);

    int64_t tag() const { return _tag; }
    void setTag(int64_t tag) { _tag = tag; }
    Object* target() const { return _target; }
    Object* originalTarget() const { return _originalTarget; }

protected:
    Object* _originalTarget = nullptr;  // not retained
    Object* _target = nullptr;          // not retained
    int64_t _tag = -1;
};

// Copies an action and gives the copy its own type back.
template <class T>
Ref<T> ccCopyAction(const T* action) {
    return action ? dynamic_ref_cast<T>(action->copy()) : Ref<T>();
}

// An action with a duration and a reverse.
class CCFiniteTimeAction : public CCAction {
public:
    Ref<CCAction> copy() const override;
    double duration() const { return _duration; }
    void setDuration(double duration) { _duration = duration; }
    // The action that performs the reverse movement; null where none exists.
    virtual Ref<CCFiniteTimeAction> reverse() const;

protected:
    double _duration = 0;
};

// Restarts an interval action each time it finishes, without end.
class CCRepeatForever : public CCAction {
public:
    static Ref<CCRepeatForever> actionWithAction(CCActionInterval* action);
    virtual bool initWithAction(CCActionInterval* action);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void step(double dt) override;
    bool isDone() const override { return false; }
    Ref<CCRepeatForever> reverse() const;

    CCActionInterval* innerAction() const { return _innerAction; }
    void setInnerAction(CCActionInterval* action);

protected:
    Ref<CCActionInterval> _innerAction;
};

// Runs an interval action with its time scaled by a factor.
class CCSpeed : public CCAction {
public:
    static Ref<CCSpeed> actionWithAction(CCActionInterval* action, double speed);
    virtual bool initWithAction(CCActionInterval* action, double speed);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void step(double dt) override;
    bool isDone() const override;
    Ref<CCSpeed> reverse() const;

    double speed() const { return _speed; }
    void setSpeed(double speed) { _speed = speed; }
    CCActionInterval* innerAction() const { return _innerAction; }
    void setInnerAction(CCActionInterval* action);

protected:
    Ref<CCActionInterval> _innerAction;
    double _speed = 1;
};

// Moves the node that runs it so that another node stays in the middle of
// the screen, optionally limited to a world rectangle.
class CCFollow : public CCAction {
public:
    static Ref<CCFollow> actionWithTarget(CCNode* followedNode);
    static Ref<CCFollow> actionWithTarget(CCNode* followedNode, const CGRect& worldBoundary);
    virtual bool initWithTarget(CCNode* followedNode);
    virtual bool initWithTarget(CCNode* followedNode, const CGRect& worldBoundary);

    Ref<CCAction> copy() const override;
    void step(double dt) override;
    bool isDone() const override;
    void stop() override;

    bool boundarySet() const { return _boundarySet; }
    void setBoundarySet(bool set) { _boundarySet = set; }
    bool boundaryFullyCovered() const { return _boundaryFullyCovered; }
    float leftBoundary() const { return _leftBoundary; }
    float rightBoundary() const { return _rightBoundary; }
    float topBoundary() const { return _topBoundary; }
    float bottomBoundary() const { return _bottomBoundary; }

protected:
    Ref<CCNode> _followedNode;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    CGPoint _halfScreenSize;
    CGPoint _fullScreenSize;
    float _leftBoundary = 0;
    float _rightBoundary = 0;
    float _topBoundary = 0;
    float _bottomBoundary = 0;
};
