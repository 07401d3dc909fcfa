#pragma once
// Point maths on CGPoint: lengths, directions, interpolation, clamping,
// rotation and line intersection. Several functions work partly in single
// precision, as noted; their results agree with exact double arithmetic to
// about seven significant digits. Sums, differences, scaling and dot products
// are written inline by callers.

#include "Geometry.h"

// Length of v: x*x + y*y summed in double, rounded to float, single-precision
// square root.
double ccPointLength(const CGPoint& v);
// Length of a - b, computed as ccPointLength.
double ccPointDistance(const CGPoint& a, const CGPoint& b);
// v scaled to length 1; a zero vector yields non-finite components.
CGPoint ccPointNormalize(const CGPoint& v);
// (cos, sin) of the angle in radians, in single precision.
CGPoint ccPointFromAngle(float angle);
// Angle of v in radians, -pi to pi (single-precision atan2).
double ccPointToAngle(const CGPoint& v);
// a * (1 - alpha) + b * alpha; alpha is not clamped.
CGPoint ccPointLerp(const CGPoint& a, const CGPoint& b, float alpha);
// value limited to the range between the two bounds, given in either order.
float ccFloatClamp(float value, float bound1, float bound2);
// p limited to the rectangle spanned by the two corners, in single precision.
CGPoint ccPointClampToRange(const CGPoint& p, const CGPoint& corner1, const CGPoint& corner2);
// v turned about pivot by angle radians; positive angles turn counter-clockwise.
CGPoint ccPointRotateAroundPivot(const CGPoint& v, const CGPoint& pivot, float angle);
// Intersection of the line through a and b with the line through c and d.
// Returns true with *s and *t such that the point is a + s * (b - a) =
// c + t * (d - c); s and t are not limited to [0, 1]. Returns false for a
// degenerate line (a == b or c == d; s and t untouched) and for parallel
// distinct lines. Coincident lines return true with s and t left as the
// unscaled numerators (0).
bool ccLineIntersectionParams(const CGPoint& a, const CGPoint& b, const CGPoint& c, const CGPoint& d, float* s,
                              float* t);
