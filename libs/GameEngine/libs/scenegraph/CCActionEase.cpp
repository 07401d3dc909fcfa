/*
 * Easing wrappers. Each wrapper holds an inner interval action, takes its duration, starts and
 * stops it together with itself, and in update() passes it a reshaped time, so the same movement
 * runs faster or slower at different moments. The curves are computed in single precision through
 * the helpers below. Several curves pass t = 0 or t = 1 through unchanged because their formula
 * does not reach those values exactly, and the back and elastic curves can hand the inner action
 * values below 0 or above 1. Reversing reverses the inner action and picks the mirrored curve, so
 * an in curve becomes an out curve.
 */
#include "CCActionEase.h"

#include <cmath>

#include "Assert.h"

namespace {
constexpr float kPi = 3.14159265358979f;           // single precision: 3.1415927
constexpr float kHalfPi = 1.57079632679490f;       // single precision: 1.5707964
// The plus-one constant equals the overshoot plus 1, so t = 1 maps to 1 * (2.70158 - 1.70158) = 1.
constexpr double kBackOvershoot = double(1.70158f);
constexpr double kBackOvershootPlusOne = double(2.70158f);
// 1.70158 * 1.525, multiplied in single precision.
constexpr double kBackInOutOvershoot = double(1.70158f * 1.525f);
// The plus-one form again, so that both in-out halves meet at 0.5 when t = 0.5.
constexpr double kBackInOutOvershootPlusOne = double(1.70158f * 1.525f + 1.0f);

// Single-precision maths, as the curves are specified.
float powSingle(double base, double exponent) {
    return std::pow(static_cast<float>(base), static_cast<float>(exponent));
}
float sinSingle(double x) { return std::sin(static_cast<float>(x)); }
float cosSingle(double x) { return std::cos(static_cast<float>(x)); }
}  // namespace

// --- CCActionEase ------------------------------------------------------------------

Ref<CCActionEase> CCActionEase::actionWithAction(CCActionInterval* action) { return ccMakeEase<CCActionEase>(action); }

bool CCActionEase::initWithAction(CCActionInterval* action) {
    VM_ASSERT(action, "Ease: arguments must be non-nil");
    // The duration is copied at init; changing the inner action's duration later does not change
    // the wrapper's.
    CCActionInterval::initWithDuration(action->duration());
    _inner = action;
    return true;
}

Ref<CCAction> CCActionEase::copy() const {
    return actionWithAction(ccCopyAction<CCActionInterval>(_inner.get()).get());
}

void CCActionEase::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    // The inner action is started on the same target because update() drives it directly and never
    // steps it.
    _inner->startWithTarget(target);
}

void CCActionEase::stop() {
    // The inner action stops before the base stop clears the wrapper's own target.
    _inner->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(double t) { _inner->update(t); }

Ref<CCFiniteTimeAction> CCActionEase::reverse() const {
    // The plain ease has no curve, so its reverse is the same wrapper around the inner action's
    // reverse.
    return actionWithAction(ccReverseInterval(_inner.get()).get());
}

// --- rate curves -------------------------------------------------------------------

Ref<CCEaseRateAction> CCEaseRateAction::actionWithAction(CCActionInterval* action, float rate) {
    auto a = makeRef<CCEaseRateAction>();
    a->initWithAction(action, rate);
    return a;
}

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float rate) {
    CCActionEase::initWithAction(action);
    setRate(rate);
    return true;
}

Ref<CCEaseRateAction> CCEaseRateAction::makeSame(CCActionInterval* action, float rate) const {
    return actionWithAction(action, rate);
}

Ref<CCAction> CCEaseRateAction::copy() const {
    return makeSame(ccCopyAction<CCActionInterval>(_inner.get()).get(), _rate);
}

Ref<CCFiniteTimeAction> CCEaseRateAction::reverse() const {
    // The reversed rate is 1 / rate: rate 2 becomes 0.5, which turns t squared into its square
    // root.
    return makeSame(ccReverseInterval(_inner.get()).get(), 1.0f / _rate);
}

#define VM_EASE_RATE_FACTORY(Name)                                              \
    Ref<Name> Name::actionWithAction(CCActionInterval* action, float rate) {    \
        auto a = makeRef<Name>();                                               \
        a->initWithAction(action, rate);                                        \
        return a;                                                               \
    }
VM_EASE_RATE_FACTORY(CCEaseIn)
VM_EASE_RATE_FACTORY(CCEaseOut)
VM_EASE_RATE_FACTORY(CCEaseInOut)

void CCEaseIn::update(double t) { _inner->update(powSingle(t, _rate)); }

// Rate 2 sends t = 0.25 to 0.5, so the movement is fastest early on.
void CCEaseOut::update(double t) { _inner->update(powSingle(t, 1.0 / _rate)); }

void CCEaseInOut::update(double t) {
    // Example with rate 2: t = 0.25 gives u = 0.5 and 0.5 * 0.25 = 0.125, and t = 0.75 gives 1 -
    // 0.5 * 0.25 = 0.875.
    double u = t * 2;
    if (u < 1)
        _inner->update(0.5 * powSingle(u, _rate));
    else
        _inner->update(1.0 - 0.5 * powSingle(2 - u, _rate));
}

Ref<CCFiniteTimeAction> CCEaseInOut::reverse() const {
    // Keeps the same rate rather than 1 / rate, since the in-out curve is symmetric about its
    // midpoint.
    return actionWithAction(ccReverseInterval(_inner.get()).get(), _rate);
}

// --- exponential, sine and back curves ----------------------------------------------

#define VM_EASE_REVERSE(Name, Reverse)                                           \
    Ref<CCFiniteTimeAction> Name::reverse() const {                              \
        return Reverse::actionWithAction(ccReverseInterval(_inner.get()).get()); \
    }

// t = 0 is pinned because 2^(-10) is about 0.001, not 0.
void CCEaseExponentialIn::update(double t) { _inner->update(t == 0 ? 0 : powSingle(2, 10 * (t - 1))); }
VM_EASE_REVERSE(CCEaseExponentialIn, CCEaseExponentialOut)

void CCEaseExponentialOut::update(double t) { _inner->update(t == 1 ? 1 : 1 - powSingle(2, -10 * t)); }
// Exponential in and out reverse into each other; the in-out curve reverses into itself.
VM_EASE_REVERSE(CCEaseExponentialOut, CCEaseExponentialIn)

void CCEaseExponentialInOut::update(double t) {
    // At t = 1 the formula would give 0.5 * (2 - 2^(-10)), just short of 1, hence the pinned ends.
    if (t == 0 || t == 1) {
        _inner->update(t);
        return;
    }
    double u = t * 2;
    if (u < 1)
        _inner->update(0.5 * powSingle(2, 10 * (u - 1)));
    else
        _inner->update(0.5 * (2 - powSingle(2, -10 * (u - 1))));
}
VM_EASE_REVERSE(CCEaseExponentialInOut, CCEaseExponentialInOut)

void CCEaseSineIn::update(double t) { _inner->update(1 - cosSingle(t * kHalfPi)); }
VM_EASE_REVERSE(CCEaseSineIn, CCEaseSineOut)

void CCEaseSineOut::update(double t) { _inner->update(sinSingle(t * kHalfPi)); }
VM_EASE_REVERSE(CCEaseSineOut, CCEaseSineIn)

void CCEaseSineInOut::update(double t) { _inner->update(-0.5 * (cosSingle(kPi * t) - 1)); }
VM_EASE_REVERSE(CCEaseSineInOut, CCEaseSineInOut)

void CCEaseBackIn::update(double t) { _inner->update(t * t * (kBackOvershootPlusOne * t - kBackOvershoot)); }
VM_EASE_REVERSE(CCEaseBackIn, CCEaseBackOut)

void CCEaseBackOut::update(double t) {
    // With v = t - 1, t = 0 gives -2.70158 + 1.70158 + 1 = 0, and t = 0.8 gives about 1.046, going
    // past 1 before it settles.
    double v = t - 1;
    _inner->update(v * v * (kBackOvershootPlusOne * v + kBackOvershoot) + 1);
}
VM_EASE_REVERSE(CCEaseBackOut, CCEaseBackIn)

void CCEaseBackInOut::update(double t) {
    // At t = 0.5, u = 1 and 0.5 * ((overshoot + 1) - overshoot) = 0.5, where the two halves meet.
    double u = t * 2;
    if (u < 1) {
        _inner->update(0.5 * u * u * (kBackInOutOvershootPlusOne * u - kBackInOutOvershoot));
    } else {
        double w = u - 2;
        _inner->update(0.5 * w * w * (kBackInOutOvershootPlusOne * w + kBackInOutOvershoot) + 1);
    }
}
VM_EASE_REVERSE(CCEaseBackInOut, CCEaseBackInOut)

// --- elastic curves ----------------------------------------------------------------

Ref<CCEaseElastic> CCEaseElastic::actionWithAction(CCActionInterval* action) {
    return actionWithAction(action, 0.3f);
}

Ref<CCEaseElastic> CCEaseElastic::actionWithAction(CCActionInterval* action, float period) {
    auto a = makeRef<CCEaseElastic>();
    a->initWithAction(action, period);
    return a;
}

bool CCEaseElastic::initWithAction(CCActionInterval* action) { return initWithAction(action, 0.3f); }

bool CCEaseElastic::initWithAction(CCActionInterval* action, float period) {
    CCActionEase::initWithAction(action);
    setPeriod(period);
    return true;
}

void CCEaseElastic::setPeriod(float period) {
    // The in and out curves divide by the period; the in-out curve puts its
    // own default in place of 0.
    VM_ASSERT(period != 0 || (!dynamic_cast<CCEaseElasticIn*>(this) && !dynamic_cast<CCEaseElasticOut*>(this)),
              "Elastic: the in and out curves need a period other than 0");
    _period = period;
}

Ref<CCEaseElastic> CCEaseElastic::makeSame(CCActionInterval* action, float period) const {
    return actionWithAction(action, period);
}

Ref<CCAction> CCEaseElastic::copy() const {
    return makeSame(ccCopyAction<CCActionInterval>(_inner.get()).get(), _period);
}

Ref<CCFiniteTimeAction> CCEaseElastic::reverse() const {
    // The base elastic has no direction to mirror, so it asserts; each elastic curve below defines
    // its own reverse.
    VM_ASSERT(false, "Override me");
    return nullptr;
}

#define VM_EASE_ELASTIC_REVERSE(Name, Reverse)                                           \
    Ref<CCFiniteTimeAction> Name::reverse() const {                                      \
        return Reverse::actionWithAction(ccReverseInterval(_inner.get()).get(), _period); \
    }

void CCEaseElasticIn::update(double t) {
    if (t == 0 || t == 1) {
        _inner->update(t);
        return;
    }
    // s = period / 4 moves the wave by a quarter turn, so at t = 1 the sine is sin(-pi/2) and the
    // negated product is 1; at t = 0 the formula gives a small value that is not 0, hence the
    // pinned ends.
    double s = _period / 4.0;
    double v = t - 1;
    _inner->update(-powSingle(2, 10 * v) * sinSingle((v - s) * (kPi * 2.0) / _period));
}
VM_EASE_ELASTIC_REVERSE(CCEaseElasticIn, CCEaseElasticOut)

void CCEaseElasticOut::update(double t) {
    if (t == 0 || t == 1) {
        _inner->update(t);
        return;
    }
    double s = _period / 4.0;
    // At t = 0 this is sin(-pi/2) + 1 = 0; the wave repeats every period of t, and each swing past
    // 1 is smaller by the factor 2^(-10 t).
    _inner->update(powSingle(2, -10 * t) * sinSingle((t - s) * (kPi * 2.0) / _period) + 1);
}
VM_EASE_ELASTIC_REVERSE(CCEaseElasticOut, CCEaseElasticIn)

void CCEaseElasticInOut::update(double t) {
    if (t == 0 || t == 1) {
        _inner->update(t);
        return;
    }
    // A zero period is replaced the first time it is used, and the replacement is stored, so later
    // updates and copies use 0.45.
    if (_period == 0) _period = 0.3f * 1.5f;
    double s = _period / 4.0;
    // v maps each half of the run onto -1..0 and 0..1; at t = 0.5 the second branch gives
    // sin(-pi/2) * 0.5 + 1 = 0.5.
    double v = t * 2 - 1;
    if (v < 0)
        _inner->update(-0.5 * powSingle(2, 10 * v) * sinSingle((v - s) * (kPi * 2.0) / _period));
    else
        _inner->update(powSingle(2, -10 * v) * sinSingle((v - s) * (kPi * 2.0) / _period) * 0.5 + 1);
}
VM_EASE_ELASTIC_REVERSE(CCEaseElasticInOut, CCEaseElasticInOut)

// --- bounce curves -----------------------------------------------------------------

Ref<CCAction> CCEaseBounce::copy() const {
    return actionWithAction(ccCopyAction<CCActionInterval>(_inner.get()).get());
}

// Four parabolas of the same curvature, each resting on a higher bounce height; t = 1 gives
// exactly 1, and t = 0.5 falls in the second piece, with v about -0.0455 and a result of 0.765625.
double CCEaseBounce::bounceTime(double t) const {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        double v = t - double(1.5f / 2.75f);
        return 7.5625 * v * v + 0.75;
    }
    if (t < 2.5 / 2.75) {
        double v = t - double(2.25f / 2.75f);
        return 7.5625 * v * v + 0.9375;
    }
    double v = t - double(2.625f / 2.75f);
    return 7.5625 * v * v + 0.984375;
}

// Ease in plays the bounce backwards in time and upside down, as 1 - bounceTime(1 - t).
void CCEaseBounceIn::update(double t) { _inner->update(t == 0 || t == 1 ? t : 1 - bounceTime(1 - t)); }
VM_EASE_REVERSE(CCEaseBounceIn, CCEaseBounceOut)

void CCEaseBounceOut::update(double t) { _inner->update(t == 0 || t == 1 ? t : bounceTime(t)); }
VM_EASE_REVERSE(CCEaseBounceOut, CCEaseBounceIn)

void CCEaseBounceInOut::update(double t) {
    // Example: t = 0.25 gives (1 - bounceTime(0.5)) * 0.5 = (1 - 0.765625) * 0.5, about 0.117.
    if (t == 0 || t == 1)
        _inner->update(t);
    else if (t < 0.5)
        _inner->update((1 - bounceTime(1 - t * 2)) * 0.5);
    else
        _inner->update(bounceTime(t * 2 - 1) * 0.5 + 0.5);
}
VM_EASE_REVERSE(CCEaseBounceInOut, CCEaseBounceInOut)
