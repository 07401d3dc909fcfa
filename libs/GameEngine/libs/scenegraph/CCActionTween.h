#pragma once
// Animates a float property of any object, named by a key, from one value to
// another. The value is set through setValueForKey, so the target may be any
// object that answers the key.

#include <string>

#include "CCActionInterval.h"

class CCActionTween : public CCActionInterval {
public:
    static Ref<CCActionTween> actionWithDuration(double duration, const std::string& key, float from, float to);
    virtual bool initWithDuration(double duration, const std::string& key, float from, float to);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    // Sets to - (1 - t) * delta, so that t = 1 gives exactly the end value.
    // A key the target does not answer fails an assertion.
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;

    const std::string& key() const { return _key; }
    float from() const { return _from; }
    float to() const { return _to; }

protected:
    std::string _key;
    float _from = 0;
    float _to = 0;
    float _delta = 0;
};
