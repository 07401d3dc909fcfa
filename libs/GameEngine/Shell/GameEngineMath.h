#pragma once
// Range scaling, clamping, random numbers and the rectangle, circle, segment
// and angle tests the engine uses. Floats are single precision; points and
// rectangles are the platform's double-precision records.

#include <cstdint>

#include "Geometry.h"
#include "Ref.h"

class GameEngineMath : public Object {
public:
    static GameEngineMath* Instance();

    // map(v; s0..s1 -> o0..o1), extrapolating outside the source range. An
    // empty source range (s0 == s1) gives o0.
    float scaleValueWithSource(float v, float sourceMin, float sourceMax, float outputMin, float outputMax) const;
    // The same with v first clamped into the source range (either order).
    float scaleValueWithSourceClamped(float v, float sourceMin, float sourceMax, float outputMin,
                                      float outputMax) const;
    // s0 maps to outputMax, s1 to outputMin. An empty source range gives outputMax.
    float scaleValueInvertedWithSource(float v, float sourceMin, float sourceMax, float outputMax,
                                       float outputMin) const;
    float scaleValueInvertedWithSourceClamped(float v, float sourceMin, float sourceMax, float outputMax,
                                              float outputMin) const;
    // hi if v > hi, else lo if v < lo, else v (the bounds are not swapped).
    float clamp(float v, float lo, float hi) const;
    float getMaxFloatFromA(float a, float b, float c) const;

    // A whole number from a to b inclusive; a when b <= a, without drawing.
    int getRandomFrom(int a, int to) const;
    bool getRandomBool() const;
    // YES with the given percent probability.
    bool getRandomBoolWithChance(int percent) const;

    // Edges included.
    bool rectContainsPoint(const CGRect& rect, const CGPoint& point) const;
    // 0 inside; 1 only inside the rectangle grown by the tolerances; 2 outside.
    int rectContainsPointToleranceHorizontal(const CGRect& rect, const CGPoint& point, float toleranceHorizontal,
                                             float toleranceVertical) const;
    // Touching edges intersect.
    bool rectIntersectsRect(const CGRect& a, const CGRect& b) const;
    bool circleAtContainsPoint(const CGPoint& center, float radius, const CGPoint& point, float tolerance) const;
    bool circleAtIntersectsRect(const CGPoint& center, float radius, const CGRect& rect) const;

    // The sign (1, -1 or 0) of the turn P1 -> P2 -> P3.
    int check_tri_clock_dir(const CGPoint& p1, const CGPoint& p2, const CGPoint& p3) const;
    // Whether segment P1-P2 crosses segment P3-P4.
    bool lineIntersects(const CGPoint& p1, const CGPoint& p2, const CGPoint& p3, const CGPoint& p4) const;
    // The crossing point of the two segments, or (0, 0) when they are
    // parallel, empty or do not cross.
    CGPoint findLineIntersection(const CGPoint& p1, const CGPoint& p2, const CGPoint& p3, const CGPoint& p4) const;

    // Brings an angle in degrees toward -180..180 by one turn at most.
    float normalizeAngleToNodeFormat(float degrees) const;
    float getDifferenceBetweenAngleA(float a, float b) const;
    float getAngleDifferenceBetweenLineWithLine1Point1(const CGPoint& line1PointA, const CGPoint& line1PointB,
                                                       const CGPoint& line2PointA, const CGPoint& line2PointB) const;
    float getReboundAngleFromUndergroundAngle(float undergroundAngle, float objectMoveAngle) const;
    float getReboundAngleFromUndergroundAngle(float undergroundAngle, float objectMoveAngle,
                                              float undergroundFactor) const;
};
