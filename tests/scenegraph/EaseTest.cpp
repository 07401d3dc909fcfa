/*
 * Tests the easing actions by wrapping a Recorder inside each ease and reading back the fraction
 * the curve passed on. eased() builds a fresh pair, starts it with no target and calls update
 * once. kCurves names every curve so the value table can find its maker by name. Further tests
 * cover which curve reverse() picks, the guards on an elastic period of zero, and that an ease
 * finishes by its own elapsed time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Assert.h"
#include "CCActionEase.h"
#include "CCActionInterval.h"

namespace {

// Keeps the last fraction it was given.
class Recorder : public CCActionInterval {
public:
    // A duration of 1 makes elapsed time and fraction the same number in the step-based test.
    static Ref<Recorder> make() {
        auto a = makeRef<Recorder>();
        a->initWithDuration(1);
        return a;
    }
    void update(double t) override { last = t; }
    // copy and reverse give a fresh recorder, so the recorded fraction is not carried over.
    Ref<CCAction> copy() const override { return make(); }
    Ref<CCFiniteTimeAction> reverse() const override { return make(); }
    // -100 lies outside every expected result, so a curve that never forwarded an update would
    // show.
    double last = -100;
};

using EaseMaker = std::function<Ref<CCActionEase>(CCActionInterval*)>;

double eased(const EaseMaker& make, double t) {
    auto inner = Recorder::make();
    auto ease = make(inner);
    // A null target is enough, since Recorder's update touches no node.
    ease->startWithTarget(nullptr);
    ease->update(t);
    return inner->last;
}

// Calls bounceTime directly, without update, to test the raw bounce arcs.
double bounce(double t) { return CCEaseBounce::actionWithAction(Recorder::make())->bounceTime(t); }

struct Curve {
    const char* name;
    EaseMaker make;
};

// Tests also pick curves by index (3 is ExpIn, 4 ExpOut, 15 BackIn), so the order of this table
// matters.
const Curve kCurves[] = {
    {"In2", [](CCActionInterval* a) { return CCEaseIn::actionWithAction(a, 2); }},
    {"Out2", [](CCActionInterval* a) { return CCEaseOut::actionWithAction(a, 2); }},
    {"InOut3", [](CCActionInterval* a) { return CCEaseInOut::actionWithAction(a, 3); }},
    {"ExpIn", [](CCActionInterval* a) { return CCEaseExponentialIn::actionWithAction(a); }},
    {"ExpOut", [](CCActionInterval* a) { return CCEaseExponentialOut::actionWithAction(a); }},
    {"ExpInOut", [](CCActionInterval* a) { return CCEaseExponentialInOut::actionWithAction(a); }},
    {"SineIn", [](CCActionInterval* a) { return CCEaseSineIn::actionWithAction(a); }},
    {"SineOut", [](CCActionInterval* a) { return CCEaseSineOut::actionWithAction(a); }},
    {"SineInOut", [](CCActionInterval* a) { return CCEaseSineInOut::actionWithAction(a); }},
    {"ElasticIn", [](CCActionInterval* a) { return CCEaseElasticIn::actionWithAction(a); }},
    {"ElasticOut", [](CCActionInterval* a) { return CCEaseElasticOut::actionWithAction(a); }},
    {"ElasticInOut", [](CCActionInterval* a) { return CCEaseElasticInOut::actionWithAction(a); }},
    {"BounceIn", [](CCActionInterval* a) { return CCEaseBounceIn::actionWithAction(a); }},
    {"BounceOut", [](CCActionInterval* a) { return CCEaseBounceOut::actionWithAction(a); }},
    {"BounceInOut", [](CCActionInterval* a) { return CCEaseBounceInOut::actionWithAction(a); }},
    {"BackIn", [](CCActionInterval* a) { return CCEaseBackIn::actionWithAction(a); }},
    {"BackOut", [](CCActionInterval* a) { return CCEaseBackOut::actionWithAction(a); }},
    {"BackInOut", [](CCActionInterval* a) { return CCEaseBackInOut::actionWithAction(a); }},
};

TEST(EaseTest, EveryCurveRunsFromZeroToOne) {
    for (const Curve& c : kCurves) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(eased(c.make, 0), 0, 1e-7);
        EXPECT_NEAR(eased(c.make, 1), 1, 1e-7);
    }
    // The exact ends.
    EXPECT_EQ(eased(kCurves[3].make, 0), 0.0);
    EXPECT_EQ(eased(kCurves[4].make, 1), 1.0);
}

// For example, InOut3 at 0.25 expects 0.0625, which is 0.5 × (2 × 0.25)³. ExpIn at 0.5 expects
// 1/32, which is 2 to the power -5.
TEST(EaseTest, CurveValuesAtGivenFractions) {
    const double sqrtHalf = std::sqrt(0.5);
    struct Case {
        const char* name;
        double t, expected, tolerance;
    } cases[] = {
        {"In2", 0.5, 0.25, 1e-7},
        {"Out2", 0.25, 0.5, 1e-7},
        {"InOut3", 0.25, 0.0625, 1e-7},
        {"InOut3", 0.75, 0.9375, 1e-7},
        {"ExpIn", 0.5, 1.0 / 32, 1e-7},
        {"ExpOut", 0.5, 1 - 1.0 / 32, 1e-7},
        {"ExpInOut", 0.25, 1.0 / 64, 1e-7},
        {"SineIn", 0.5, 1 - sqrtHalf, 1e-6},
        {"SineOut", 0.5, sqrtHalf, 1e-6},
        {"SineInOut", 0.5, 0.5, 1e-6},
        {"ElasticIn", 0.5, -0.015625, 1e-6},
        {"ElasticOut", 0.5, 1 + 0.015625, 1e-6},
        {"BounceOut", 0.2, 7.5625 * 0.04, 1e-12},
        {"BounceIn", 0.8, 1 - 7.5625 * 0.04, 1e-12},
        {"BackIn", 0.5, 0.25 * (2.701580047607422 * 0.5 - 1.7015800476074219), 1e-12},
        {"BackOut", 0.5, 1 - 0.25 * (2.701580047607422 * 0.5 - 1.7015800476074219), 1e-12},
        {"BackInOut", 0.25, 0.5 * 0.25 * (3.594909429550171 * 0.5 - 2.594909429550171), 1e-12},
    };
    // Each case finds its curve by name. A misspelt name fails the ASSERT instead of passing
    // unchecked.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.t));
        const Curve* curve = nullptr;
        for (const Curve& k : kCurves)
            if (std::string(k.name) == c.name) curve = &k;
        ASSERT_TRUE(curve);
        EXPECT_NEAR(eased(curve->make, c.t), c.expected, c.tolerance);
    }
    // Index 15 is BackIn; at the midpoint it returns a negative fraction.
    EXPECT_LT(eased(kCurves[15].make, 0.5), 0);  // back-in first goes backwards

    // The bounce arcs, with the arc offsets taken in single precision.
    EXPECT_DOUBLE_EQ(bounce(0.2), 7.5625 * 0.2 * 0.2);
    // The offset is divided in float and then widened, so the expected value carries the same
    // single-precision rounding as the curve.
    double v = 0.5 - double(1.5f / 2.75f);
    EXPECT_DOUBLE_EQ(bounce(0.5), 7.5625 * v * v + 0.75);
    v = 0.95 - double(2.625f / 2.75f);
    EXPECT_DOUBLE_EQ(bounce(0.95), 7.5625 * v * v + 0.984375);
}

TEST(EaseTest, ReversesPickTheMirrorCurve) {
    auto in = CCEaseIn::actionWithAction(Recorder::make(), 2);
    // Reversing an EaseIn of rate 2 gives an EaseIn of rate 1/2 = 0.5.
    auto inRev = dynamic_ref_cast<CCEaseIn>(in->reverse());
    ASSERT_TRUE(inRev);
    EXPECT_EQ(inRev->rate(), 0.5f);
    // In-out stays in-out, while back, sine and bounce swap to their mirror curve.
    EXPECT_TRUE(dynamic_cast<CCEaseInOut*>(CCEaseInOut::actionWithAction(Recorder::make(), 3)->reverse().get()));
    EXPECT_TRUE(dynamic_cast<CCEaseBackIn*>(CCEaseBackOut::actionWithAction(Recorder::make())->reverse().get()));
    EXPECT_TRUE(dynamic_cast<CCEaseSineOut*>(CCEaseSineIn::actionWithAction(Recorder::make())->reverse().get()));
    EXPECT_TRUE(dynamic_cast<CCEaseBounceIn*>(CCEaseBounceOut::actionWithAction(Recorder::make())->reverse().get()));
    auto elastic = dynamic_ref_cast<CCEaseElasticOut>(
        CCEaseElasticIn::actionWithAction(Recorder::make(), 0.6f)->reverse());
    ASSERT_TRUE(elastic);
    EXPECT_EQ(elastic->period(), 0.6f);
    // A copy keeps the elastic period, like the reverse above.
    EXPECT_EQ(dynamic_ref_cast<CCEaseElasticOut>(elastic->copy())->period(), 0.6f);
    // The plain elastic base asserts on reverse, and a null inner action asserts at creation.
    EXPECT_THROW(CCEaseElastic::actionWithAction(Recorder::make())->reverse(), AssertionError);
    EXPECT_THROW(CCActionEase::actionWithAction(nullptr), AssertionError);
}

TEST(EaseTest, ElasticPeriodOfZero) {
    // The in and out curves would divide by it.
    EXPECT_THROW(CCEaseElasticIn::actionWithAction(Recorder::make(), 0), AssertionError);
    auto e = CCEaseElasticOut::actionWithAction(Recorder::make());
    EXPECT_THROW(e->setPeriod(0), AssertionError);
    // A rejected setPeriod leaves the default period of 0.3 in place.
    EXPECT_EQ(e->period(), 0.3f);
    // A negative period is a curve like any other.
    e->setPeriod(-0.3f);
    EXPECT_EQ(e->period(), -0.3f);

    // The in-out curve takes 0.3 x 1.5 in single precision at its first
    // update strictly between the ends, and keeps it.
    auto inner = Recorder::make();
    // In-out accepts zero at creation. update(0) leaves the period at 0, and update(0.25) replaces
    // it with 0.45000002, which keeps the inner fraction finite.
    auto inOut = CCEaseElasticInOut::actionWithAction(inner, 0);
    inOut->startWithTarget(nullptr);
    inOut->update(0);
    EXPECT_EQ(inOut->period(), 0.0f);
    inOut->update(0.25);
    EXPECT_EQ(inOut->period(), 0.45000002f);
    EXPECT_TRUE(std::isfinite(inner->last));
}

TEST(EaseTest, EaseIsDoneByItsOwnTimeWhateverTheCurveGave) {
    auto inner = Recorder::make();
    auto ease = CCEaseElasticOut::actionWithAction(inner);
    ease->startWithTarget(nullptr);
    // step(0) starts the clock. After 0.6 of the 1-second duration the ease is not done, whatever
    // fraction the curve produced. Another 0.4 makes it done, and the inner action gets exactly
    // 1.0.
    ease->step(0);
    ease->step(0.6);
    EXPECT_FALSE(ease->isDone());
    ease->step(0.4);
    EXPECT_TRUE(ease->isDone());
    EXPECT_EQ(inner->last, 1.0);
}

}  // namespace
