/*
 * Point maths on CGPoint built on the standard sqrt, sin, cos and atan2, with several results
 * passing through float. ccPointDistance and ccPointNormalize reuse ccPointLength, and
 * ccPointClampToRange reuses ccFloatClamp.
 */
#include "CGPointExtension.h"

#include <cmath>

// The sum is rounded to float, so sqrt takes its float overload.
double ccPointLength(const CGPoint& v) {
    return std::sqrt(static_cast<float>(v.x * v.x + v.y * v.y));
}

double ccPointDistance(const CGPoint& a, const CGPoint& b) {
    return ccPointLength(CGPoint{a.x - b.x, a.y - b.y});
}

// For a zero vector the scale is infinity and the components come out NaN.
CGPoint ccPointNormalize(const CGPoint& v) {
    const double scale = 1.0 / ccPointLength(v);
    return CGPoint{v.x * scale, v.y * scale};
}

CGPoint ccPointFromAngle(float angle) {
    return CGPoint{std::cos(angle), std::sin(angle)};
}

double ccPointToAngle(const CGPoint& v) {
    return std::atan2(static_cast<float>(v.y), static_cast<float>(v.x));
}

CGPoint ccPointLerp(const CGPoint& a, const CGPoint& b, float alpha) {
    const float keep = 1.0f - alpha;
    return CGPoint{a.x * keep + b.x * alpha, a.y * keep + b.y * alpha};
}

float ccFloatClamp(float value, float bound1, float bound2) {
    const float low = bound1 < bound2 ? bound1 : bound2;
    const float high = bound1 < bound2 ? bound2 : bound1;
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

CGPoint ccPointClampToRange(const CGPoint& p, const CGPoint& corner1, const CGPoint& corner2) {
    return CGPoint{ccFloatClamp(static_cast<float>(p.x), static_cast<float>(corner1.x), static_cast<float>(corner2.x)),
                   ccFloatClamp(static_cast<float>(p.y), static_cast<float>(corner1.y), static_cast<float>(corner2.y))};
}

// Turns the offset from pivot by the rotation matrix. Example: (1, 0) about the origin by pi/2
// gives about (0, 1).
CGPoint ccPointRotateAroundPivot(const CGPoint& v, const CGPoint& pivot, float angle) {
    const double dx = v.x - pivot.x;
    const double dy = v.y - pivot.y;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return CGPoint{pivot.x + dx * c - dy * s, pivot.y + dy * c + dx * s};
}

// Solved with float cross products. Example: a (0,0), b (2,0), c (1,-1), d (1,1) give numerators 2
// and 2 and denominator 4, so s = t = 0.5 at (1, 0).
bool ccLineIntersectionParams(const CGPoint& a, const CGPoint& b, const CGPoint& c, const CGPoint& d, float* s,
                              float* t) {
    if ((a.x == b.x && a.y == b.y) || (c.x == d.x && c.y == d.y)) return false;

    const float baX = static_cast<float>(b.x - a.x), baY = static_cast<float>(b.y - a.y);
    const float dcX = static_cast<float>(d.x - c.x), dcY = static_cast<float>(d.y - c.y);
    const float acX = static_cast<float>(a.x - c.x), acY = static_cast<float>(a.y - c.y);

    *s = acY * dcX - acX * dcY;
    *t = baX * acY - baY * acX;
    const float denominator = baX * dcY - baY * dcX;

    // With a zero denominator, a zero numerator means an end point lies on the other line.
    if (denominator == 0.0f) {
        // Parallel: they meet everywhere when they lie on one line, else nowhere.
        return *s == 0.0f || *t == 0.0f;
    }
    *s /= denominator;
    *t /= denominator;
    return true;
}
