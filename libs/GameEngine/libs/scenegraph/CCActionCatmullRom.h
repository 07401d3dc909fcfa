#pragma once
// Spline actions: move a node along a smooth curve through control points.
// Cardinal splines take a tension; Catmull-Rom splines are cardinal splines
// with tension 0.5. "To" splines use absolute points, "By" splines points
// relative to where the node stands when the action starts.

#include <cstdint>
#include <vector>

#include "CCActionInterval.h"

class CCPointArray : public Object {
public:
    static Ref<CCPointArray> arrayWithCapacity(uint64_t capacity);
    CCPointArray() { _controlPoints.reserve(50); }
    virtual bool initWithCapacity(uint64_t capacity);

    // A new array with its own list of the same points.
    Ref<CCPointArray> copy() const;

    void addControlPoint(const CGPoint& point);
    void insertControlPoint(const CGPoint& point, uint64_t index);
    void replaceControlPoint(const CGPoint& point, uint64_t index);
    void removeControlPointAtIndex(uint64_t index);
    // The point at the index clamped to the list: negative indexes give the
    // first point, indexes past the end the last.
    CGPoint getControlPointAtIndex(int64_t index) const;
    uint64_t count() const { return _controlPoints.size(); }
    // A new array with the points in reverse order.
    Ref<CCPointArray> reverse() const;
    void reverseInline();

    const std::vector<CGPoint>& controlPoints() const { return _controlPoints; }
    void setControlPoints(std::vector<CGPoint> points) { _controlPoints = std::move(points); }

protected:
    std::vector<CGPoint> _controlPoints;
};

// The point of a cardinal spline segment from p1 to p2 at local parameter t.
CGPoint ccCardinalSplineAt(const CGPoint& p0, const CGPoint& p1, const CGPoint& p2, const CGPoint& p3,
                           double tension, double t);

class CCCardinalSplineTo : public CCActionInterval {
public:
    static Ref<CCCardinalSplineTo> actionWithDuration(double duration, CCPointArray* points, double tension);
    virtual bool initWithDuration(double duration, CCPointArray* points, double tension);
    using CCActionInterval::initWithDuration;

    void startWithTarget(Object* target) override;
    Ref<CCAction> copy() const override;
    void update(double t) override;
    virtual void updatePosition(const CGPoint& newPosition);
    Ref<CCFiniteTimeAction> reverse() const override;

    CCPointArray* points() const { return _points; }
    void setPoints(CCPointArray* points) { _points = points; }
    double tension() const { return _tension; }

protected:
    // A new action of the receiver's kind over the points.
    virtual Ref<CCCardinalSplineTo> makeSame(double duration, CCPointArray* points, double tension) const;
    CGPoint targetPosition() const;
    void setTargetPosition(const CGPoint& p);

    Ref<CCPointArray> _points;
    double _deltaT = 0;
    double _tension = 0;
    CGPoint _previousPosition;
    CGPoint _accumulatedDiff;
    CCNode* _node = nullptr;
    CCPositionTarget* _positionTarget = nullptr;
};

class CCCardinalSplineBy : public CCCardinalSplineTo {
public:
    static Ref<CCCardinalSplineBy> actionWithDuration(double duration, CCPointArray* points, double tension);

    void startWithTarget(Object* target) override;
    void updatePosition(const CGPoint& newPosition) override;
    // Offsets that lead back from the end through the same corners.
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    Ref<CCCardinalSplineTo> makeSame(double duration, CCPointArray* points, double tension) const override;
    CGPoint _startPosition;
};

class CCCatmullRomTo : public CCCardinalSplineTo {
public:
    static Ref<CCCatmullRomTo> actionWithDuration(double duration, CCPointArray* points);
    virtual bool initWithDuration(double duration, CCPointArray* points);
    using CCCardinalSplineTo::initWithDuration;

protected:
    Ref<CCCardinalSplineTo> makeSame(double duration, CCPointArray* points, double tension) const override;
};

class CCCatmullRomBy : public CCCardinalSplineBy {
public:
    static Ref<CCCatmullRomBy> actionWithDuration(double duration, CCPointArray* points);
    virtual bool initWithDuration(double duration, CCPointArray* points);
    using CCCardinalSplineBy::initWithDuration;

protected:
    Ref<CCCardinalSplineTo> makeSame(double duration, CCPointArray* points, double tension) const override;
};
