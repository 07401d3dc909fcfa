/*
 * Two interval actions drive a progress timer's percentage. Each start casts the target to a
 * progress timer and asserts that it is one. Each update writes the linear blend of the action's
 * two percentages at time t. CCProgressTo reads its starting percentage from the timer;
 * CCProgressFromTo uses the pair it was given.
 */
#include "CCActionProgressTimer.h"

#include "Assert.h"
#include "CCProgressTimer.h"

namespace {
CCProgressTimer* requireTimer(const CCAction* action, Object* target) {
    // A target of any other class casts to null and fails the assertion, whose message names the
    // action's class.
    auto* timer = dynamic_cast<CCProgressTimer*>(target);
    VM_ASSERT_FN(timer, "startWithTarget", "%s: target must be a progress timer", action->className().c_str());
    return timer;
}

// from + (to - from) x t: the difference in single precision, the rest in
// double, rounded to float.
float progressAt(float from, float to, double t) {
    const float delta = to - from;
    // For example, from 20 to 80 at t = 0.25 gives 20 + 60 x 0.25 = 35.
    return static_cast<float>(from + delta * t);
}
}  // namespace

// --- CCProgressTo --------------------------------------------------------------------

Ref<CCProgressTo> CCProgressTo::actionWithDuration(double duration, float percent) {
    auto a = makeRef<CCProgressTo>();
    a->initWithDuration(duration, percent);
    return a;
}

bool CCProgressTo::initWithDuration(double duration, float percent) {
    CCActionInterval::initWithDuration(duration);
    // Only the end is stored here; the start is taken from the timer when the action starts.
    _to = percent;
    return true;
}

Ref<CCAction> CCProgressTo::copy() const { return actionWithDuration(_duration, _to); }

void CCProgressTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _timer = requireTimer(this, target);
    // The start is read again on every start, so a reused action goes on from wherever the timer
    // stands.
    _from = _timer->percentage();
    // A full timer runs again from empty.
    if (_from == 100) _from = 0;
}

void CCProgressTo::update(double t) { _timer->setPercentage(progressAt(_from, _to, t)); }

// --- CCProgressFromTo ----------------------------------------------------------------

Ref<CCProgressFromTo> CCProgressFromTo::actionWithDuration(double duration, float fromPercentage,
                                                           float toPercentage) {
    auto a = makeRef<CCProgressFromTo>();
    a->initWithDuration(duration, fromPercentage, toPercentage);
    return a;
}

bool CCProgressFromTo::initWithDuration(double duration, float fromPercentage, float toPercentage) {
    CCActionInterval::initWithDuration(duration);
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

Ref<CCAction> CCProgressFromTo::copy() const { return actionWithDuration(_duration, _from, _to); }

void CCProgressFromTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _timer = requireTimer(this, target);
}

void CCProgressFromTo::update(double t) { _timer->setPercentage(progressAt(_from, _to, t)); }

Ref<CCFiniteTimeAction> CCProgressFromTo::reverse() const { return actionWithDuration(_duration, _to, _from); }
