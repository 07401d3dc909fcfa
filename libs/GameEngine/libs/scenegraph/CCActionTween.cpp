/*
 * Builds, copies and reverses tween actions, and on each step writes the tweened float to the
 * target under the key through setValueForKey. startWithTarget must run before update, because it
 * computes the delta that update scales.
 */
#include "CCActionTween.h"

#include "Assert.h"
#include "Value.h"

Ref<CCActionTween> CCActionTween::actionWithDuration(double duration, const std::string& key, float from, float to) {
    auto a = makeRef<CCActionTween>();
    a->initWithDuration(duration, key, from, to);
    return a;
}

bool CCActionTween::initWithDuration(double duration, const std::string& key, float from, float to) {
    CCActionInterval::initWithDuration(duration);
    _key = key;
    _from = from;
    _to = to;
    return true;
}

Ref<CCAction> CCActionTween::copy() const { return actionWithDuration(_duration, _key, _from, _to); }

void CCActionTween::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

void CCActionTween::update(double t) {
    // With from 10 and to 30 (delta 20), t = 0.25 gives 30 - 0.75 * 20 = 15.
    auto value = static_cast<float>(_to - (1 - t) * _delta);
    bool known = _target->setValueForKey(_key, Value(value));
    VM_ASSERT(known, "[<%s %p> setValue:forKey:]: this class is not key value coding-compliant for the key %s.",
              _target->className().c_str(), static_cast<const void*>(_target), _key.c_str());
}

// The reverse swaps the end values and keeps the key and the duration.
Ref<CCFiniteTimeAction> CCActionTween::reverse() const { return actionWithDuration(_duration, _key, _to, _from); }
