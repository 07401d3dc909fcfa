#pragma once
// How model files spell their values: numbers as floats, flags as booleans,
// indices as 32-bit integers, points as {"x", "y"} dictionaries (a point
// without "x" counts as missing). A reader remembers whether any value it
// read was not finite, so an entry holding one can be skipped whole.

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

#include "Value.h"

class GameEnginePhysicModelValues {
public:
    explicit GameEnginePhysicModelValues(const Value& entry) : _e(entry) {}

    float number(const char* key, float fallback = 0) {
        const Value* v = _e.find(key);
        if (!v) return fallback;
        const float f = v->floatValue();
        if (!std::isfinite(f)) _bad = true;
        return f;
    }
    bool flag(const char* key, bool fallback = false) const {
        const Value* v = _e.find(key);
        return v ? v->boolValue() : fallback;
    }
    int64_t index(const char* key, int64_t fallback = 0) const {
        const Value* v = _e.find(key);
        return v ? v->intValue() : fallback;
    }
    bool hasPoint(const char* key) const {
        const Value* v = _e.find(key);
        return v && v->isDictionary() && v->find("x");
    }
    b2Vec2 point(const char* key, b2Vec2 fallback = b2Vec2_zero) {
        if (!hasPoint(key)) return fallback;
        return pointOf(_e[key]);
    }
    b2Vec2 pointOf(const Value& p) {
        const b2Vec2 v(static_cast<float>(p["x"].doubleValue()), static_cast<float>(p["y"].doubleValue()));
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) _bad = true;
        return v;
    }
    std::string string(const char* key) const { return _e[key].stringValue(); }
    bool bad() const { return _bad; }

private:
    const Value& _e;
    bool _bad = false;
};
