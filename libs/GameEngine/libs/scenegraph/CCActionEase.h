/*
 * Declares the ease action family. CCActionEase holds the wrapped interval action in _inner, and
 * each concrete curve overrides update() and reverse(). The rate-based curves keep a _rate and
 * override makeSame() so that code shared in CCEaseRateAction can build a new action of the
 * caller's own concrete type. The parameterless and bounce curves copy themselves by copying the
 * inner action and wrapping it in a new instance of their own class. The elastic curves keep a
 * _period in the same way the rate curves keep _rate.
 */
#pragma once
// Ease actions wrap an interval action and reshape its time: in update() they
// pass the inner action a function of the fraction instead of the fraction,
// so that the movement accelerates, decelerates, overshoots, springs or
// bounces.

#include "CCActionInterval.h"

class CCActionEase : public CCActionInterval {
public:
    // Factory for a plain ease around the given action; the concrete curves declare their own
    // factories that return their own types.
    static Ref<CCActionEase> actionWithAction(CCActionInterval* action);
    // Virtual so that subclasses adding a rate or period can add initializers beside it.
    virtual bool initWithAction(CCActionInterval* action);

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void stop() override;
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

    // Raw pointer for reading only; the ease keeps the action alive through _inner.
    CCActionInterval* inner() const { return _inner; }

protected:
    // Counted reference, so the wrapped action lives at least as long as the ease that holds it.
    Ref<CCActionInterval> _inner;
};

// Makes an ease of class T around the action.
template <class T>
Ref<T> ccMakeEase(CCActionInterval* action) {
    // T must be default-constructible through makeRef and must take an initWithAction(action)
    // call; the bool that init returns is not looked at.
    auto a = makeRef<T>();
    a->initWithAction(action);
    return a;
}

class CCEaseRateAction : public CCActionEase {
public:
    // Builds a plain rate action; CCEaseIn, CCEaseOut and CCEaseInOut shadow it with factories
    // that return their own types.
    static Ref<CCEaseRateAction> actionWithAction(CCActionInterval* action, float rate);
    virtual bool initWithAction(CCActionInterval* action, float rate);
    using CCActionEase::initWithAction;

    Ref<CCAction> copy() const override;
    Ref<CCFiniteTimeAction> reverse() const override;

    // The exponent the curve's update reads, set at init or through setRate.
    float rate() const { return _rate; }
    // Changes the curve for later updates, including those of an action that is already running.
    void setRate(float rate) { _rate = rate; }

protected:
    // A new action of the receiver's kind with the given inner action and rate.
    virtual Ref<CCEaseRateAction> makeSame(CCActionInterval* action, float rate) const;
    // Stays 0 until initWithAction(action, rate) or setRate sets it.
    float _rate = 0;
};

// Declares a rate curve whose makeSame calls that class's own factory, so a copy or reverse built
// through makeSame keeps the concrete class instead of falling back to CCEaseRateAction.
#define VM_EASE_RATE_CLASS(Name)                                                                   \
    class Name : public CCEaseRateAction {                                                         \
    public:                                                                                        \
        static Ref<Name> actionWithAction(CCActionInterval* action, float rate);                   \
        void update(double t) override;                                                            \
                                                                                                   \
    protected:                                                                                     \
        Ref<CCEaseRateAction> makeSame(CCActionInterval* action, float rate) const override {     \
            return actionWithAction(action, rate);                                                 \
        }                                                                                          \
    };

// Two rate curves built from the macro; they differ only in their update and in the factory that
// makeSame calls.
VM_EASE_RATE_CLASS(CCEaseIn)
VM_EASE_RATE_CLASS(CCEaseOut)

class CCEaseInOut : public CCEaseRateAction {
public:
    static Ref<CCEaseInOut> actionWithAction(CCActionInterval* action, float rate);
    void update(double t) override;
    // The same curve with the same rate around the reversed action.
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    // Returns a CCEaseInOut with the given inner action and rate, for the same reason the macro
    // classes override it.
    Ref<CCEaseRateAction> makeSame(CCActionInterval* action, float rate) const override {
        return actionWithAction(action, rate);
    }
};

// Curves without parameters. Each names its own class for copies.
#define VM_EASE_CLASS(Name)                                                  \
    class Name : public CCActionEase {                                       \
    public:                                                                  \
        static Ref<Name> actionWithAction(CCActionInterval* action) {        \
            return ccMakeEase<Name>(action);                                 \
        }                                                                    \
        Ref<CCAction> copy() const override {                                \
            return actionWithAction(ccCopyAction<CCActionInterval>(_inner.get()).get()); \
        }                                                                    \
        void update(double t) override;                                      \
        Ref<CCFiniteTimeAction> reverse() const override;                    \
    };

// Each curve below copies itself by deep-copying _inner with ccCopyAction and wrapping the copy in
// a new instance of its own class through ccMakeEase.
VM_EASE_CLASS(CCEaseExponentialIn)
VM_EASE_CLASS(CCEaseExponentialOut)
VM_EASE_CLASS(CCEaseExponentialInOut)
VM_EASE_CLASS(CCEaseSineIn)
VM_EASE_CLASS(CCEaseSineOut)
VM_EASE_CLASS(CCEaseSineInOut)
VM_EASE_CLASS(CCEaseBackIn)
VM_EASE_CLASS(CCEaseBackOut)
VM_EASE_CLASS(CCEaseBackInOut)

// Springing curves. The in and out curves divide by the period, which must
// not be 0; the in-out curve takes 0.45 for a period of 0 at its first
// update between the ends.
class CCEaseElastic : public CCActionEase {
public:
    // The one-argument form leaves the period unset; the two-argument form takes it explicitly.
    static Ref<CCEaseElastic> actionWithAction(CCActionInterval* action);
    static Ref<CCEaseElastic> actionWithAction(CCActionInterval* action, float period);
    bool initWithAction(CCActionInterval* action) override;
    virtual bool initWithAction(CCActionInterval* action, float period);

    Ref<CCAction> copy() const override;
    // Asserts: only the concrete curves have a reverse.
    Ref<CCFiniteTimeAction> reverse() const override;

    float period() const { return _period; }
    // Declared out of line, unlike setRate, so it can do more than store the value.
    void setPeriod(float period);

protected:
    virtual Ref<CCEaseElastic> makeSame(CCActionInterval* action, float period) const;
    // Default period; the one-argument factories that the macro below generates pass the same 0.3f
    // explicitly.
    float _period = 0.3f;
};

// Declares an elastic curve: the one-argument factory forwards a period of 0.3f to the
// two-argument one, and makeSame routes through the same factory, so copies keep both the class
// and the period passed in.
#define VM_EASE_ELASTIC_CLASS(Name)                                                                \
    class Name : public CCEaseElastic {                                                            \
    public:                                                                                        \
        static Ref<Name> actionWithAction(CCActionInterval* action) {                              \
            return actionWithAction(action, 0.3f);                                                 \
        }                                                                                          \
        static Ref<Name> actionWithAction(CCActionInterval* action, float period) {                \
            auto a = makeRef<Name>();                                                              \
            a->initWithAction(action, period);                                                     \
            return a;                                                                              \
        }                                                                                          \
        void update(double t) override;                                                            \
        Ref<CCFiniteTimeAction> reverse() const override;                                          \
                                                                                                   \
    protected:                                                                                     \
        Ref<CCEaseElastic> makeSame(CCActionInterval* action, float period) const override {      \
            return actionWithAction(action, period);                                               \
        }                                                                                          \
    };

// The three springing curves; each supplies its own update and reverse.
VM_EASE_ELASTIC_CLASS(CCEaseElasticIn)
VM_EASE_ELASTIC_CLASS(CCEaseElasticOut)
VM_EASE_ELASTIC_CLASS(CCEaseElasticInOut)

class CCEaseBounce : public CCActionEase {
public:
    // Builds the shared bounce base; the concrete curves below shadow this factory with their own.
    static Ref<CCEaseBounce> actionWithAction(CCActionInterval* action) { return ccMakeEase<CCEaseBounce>(action); }
    // Copies for the base class; the macro classes override it so their copies keep their own
    // type.
    Ref<CCAction> copy() const override;
    // The bouncing arcs of the curves below, for t from 0 to 1.
    double bounceTime(double t) const;
};

// Same shape as the parameterless curves: the copy deep-copies the inner action, and update is
// expected to build on bounceTime.
#define VM_EASE_BOUNCE_CLASS(Name)                                           \
    class Name : public CCEaseBounce {                                       \
    public:                                                                  \
        static Ref<Name> actionWithAction(CCActionInterval* action) {        \
            return ccMakeEase<Name>(action);                                 \
        }                                                                    \
        Ref<CCAction> copy() const override {                                \
            return actionWithAction(ccCopyAction<CCActionInterval>(_inner.get()).get()); \
        }                                                                    \
        void update(double t) override;                                      \
        Ref<CCFiniteTimeAction> reverse() const override;                    \
    };

// The three bounce curves: in, out, and in-out.
VM_EASE_BOUNCE_CLASS(CCEaseBounceIn)
VM_EASE_BOUNCE_CLASS(CCEaseBounceOut)
VM_EASE_BOUNCE_CLASS(CCEaseBounceInOut)
