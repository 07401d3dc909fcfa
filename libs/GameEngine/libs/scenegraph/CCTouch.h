#pragma once
// One finger (or the mouse) on the view, as the platform layer reports it:
// its location now and at the previous event, in view coordinates (points,
// origin top-left). The same object stands for the finger from its began to
// its ended or cancelled phase, so dispatch compares touches by identity.

#include <cstdint>
#include <vector>

#include "Geometry.h"
#include "Ref.h"

class CCTouch : public Object {
public:
    CCTouch() = default;
    CCTouch(intptr_t touchId, const CGPoint& location) : _id(touchId), _location(location), _previous(location) {}

    // Location in the view that received the touch (points, origin top-left).
    CGPoint locationInView() const { return _location; }
    CGPoint previousLocationInView() const { return _previous; }
    // Moves the touch: the current location becomes the previous one.
    void setLocationInView(const CGPoint& location) {
        _previous = _location;
        _location = location;
    }
    intptr_t touchId() const { return _id; }
    double timestamp() const { return _timestamp; }
    void setTimestamp(double timestamp) { _timestamp = timestamp; }

private:
    intptr_t _id = 0;
    CGPoint _location;
    CGPoint _previous;
    double _timestamp = 0;
};

// The event that carries one phase's touches.
class CCEvent : public Object {
public:
    double timestamp() const { return _timestamp; }
    void setTimestamp(double timestamp) { _timestamp = timestamp; }

private:
    double _timestamp = 0;
};

// The touches of one phase, each at most once, in the order they are
// offered.
using CCTouchSet = std::vector<CCTouch*>;
