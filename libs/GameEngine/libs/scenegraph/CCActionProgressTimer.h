#pragma once
// Interval actions that run a progress timer's percentage.

#include "CCActionInterval.h"

class CCProgressTimer;

// Runs the timer from its present percentage to a target percentage. A timer
// standing at 100 starts again from 0.
class CCProgressTo : public CCActionInterval {
public:
    static Ref<CCProgressTo> actionWithDuration(double duration, float percent);
    virtual bool initWithDuration(double duration, float percent);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    // The target must be a progress timer.
    void startWithTarget(Object* target) override;
    void update(double t) override;

    float to() const { return _to; }
    float from() const { return _from; }

protected:
    float _to = 0;
    float _from = 0;
    CCProgressTimer* _timer = nullptr;
};

// Runs the timer from one given percentage to another.
class CCProgressFromTo : public CCActionInterval {
public:
    static Ref<CCProgressFromTo> actionWithDuration(double duration, float fromPercentage, float toPercentage);
    virtual bool initWithDuration(double duration, float fromPercentage, float toPercentage);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    // The target must be a progress timer; its percentage is not read.
    void startWithTarget(Object* target) override;
    void update(double t) override;
    // The same duration with the two percentages exchanged.
    Ref<CCFiniteTimeAction> reverse() const override;

    float to() const { return _to; }
    float from() const { return _from; }

protected:
    float _to = 0;
    float _from = 0;
    CCProgressTimer* _timer = nullptr;
};
