#pragma once
// Touch and tilt callbacks. A delegate is an Object that implements one of
// the two delegate interfaces; each optional callback is an interface of its
// own, and the dispatcher calls only those the delegate implements.

#include "CCTouch.h"

// One touch at a time: returning true from ccTouchBegan claims the touch, and
// the claiming delegate then receives its moves and its end or cancellation.
class CCTouchOneByOneDelegate {
public:
    virtual ~CCTouchOneByOneDelegate() = default;
    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) = 0;
};
class CCTouchOneByOneMoved {
public:
    virtual ~CCTouchOneByOneMoved() = default;
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) = 0;
};
class CCTouchOneByOneEnded {
public:
    virtual ~CCTouchOneByOneEnded() = default;
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) = 0;
};
class CCTouchOneByOneCancelled {
public:
    virtual ~CCTouchOneByOneCancelled() = default;
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) = 0;
};

// All touches of a phase at once; every callback is optional.
class CCTouchAllAtOnceDelegate {
public:
    virtual ~CCTouchAllAtOnceDelegate() = default;
};
class CCTouchAllAtOnceBegan {
public:
    virtual ~CCTouchAllAtOnceBegan() = default;
    virtual void ccTouchesBegan(const CCTouchSet& touches, CCEvent* event) = 0;
};
class CCTouchAllAtOnceMoved {
public:
    virtual ~CCTouchAllAtOnceMoved() = default;
    virtual void ccTouchesMoved(const CCTouchSet& touches, CCEvent* event) = 0;
};
class CCTouchAllAtOnceEnded {
public:
    virtual ~CCTouchAllAtOnceEnded() = default;
    virtual void ccTouchesEnded(const CCTouchSet& touches, CCEvent* event) = 0;
};
class CCTouchAllAtOnceCancelled {
public:
    virtual ~CCTouchAllAtOnceCancelled() = default;
    virtual void ccTouchesCancelled(const CCTouchSet& touches, CCEvent* event) = 0;
};

// What the view forwards its touch sets to; the dispatcher implements it.
class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;
    virtual void touchesBegan(const CCTouchSet& touches, CCEvent* event) = 0;
    virtual void touchesMoved(const CCTouchSet& touches, CCEvent* event) = 0;
    virtual void touchesEnded(const CCTouchSet& touches, CCEvent* event) = 0;
    virtual void touchesCancelled(const CCTouchSet& touches, CCEvent* event) = 0;
};

// One tilt reading, in g along the device axes.
struct CCAcceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};
class CCAccelerometer;

// The accelerometer's delegate; the callback is optional.
class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() = default;
};
class CCAccelerometerDidAccelerate {
public:
    virtual ~CCAccelerometerDidAccelerate() = default;
    virtual void accelerometer(CCAccelerometer* accelerometer, const CCAcceleration& acceleration) = 0;
};
