/*
 * Defines plain point, size, rectangle and affine-transform records with exact field equality.
 * Inline helpers read normalised rectangle edges and apply, combine and invert transforms. The
 * edge getters treat a negative width or height as extending left or down from the origin. Every
 * rectangle test and the rectangle transform go through those getters, so such rectangles behave
 * there as their normalised form.
 */
#pragma once
// The platform's geometry records (double precision, in points) and the 2D
// affine transform, with the small set of functions the engine uses.

#include <cmath>

struct CGPoint {
    double x = 0, y = 0;
    bool operator==(const CGPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CGPoint& o) const { return !(*this == o); }
};
struct CGSize {
    double width = 0, height = 0;
    bool operator==(const CGSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const CGSize& o) const { return !(*this == o); }
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const CGRect& o) const { return !(*this == o); }
};
// [a b 0; c d 0; tx ty 1]: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    // These defaults make a default-constructed transform the identity.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

inline constexpr CGPoint CGPointZero{0, 0};
inline constexpr CGSize CGSizeZero{0, 0};
inline constexpr CGRect CGRectZero{{0, 0}, {0, 0}};
inline constexpr CGAffineTransform CGAffineTransformIdentity{1, 0, 0, 1, 0, 0};

inline CGPoint CGPointMake(double x, double y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(double w, double h) { return CGSize{w, h}; }
inline CGRect CGRectMake(double x, double y, double w, double h) { return CGRect{{x, y}, {w, h}}; }
inline CGAffineTransform CGAffineTransformMake(double a, double b, double c, double d, double tx, double ty) {
    return CGAffineTransform{a, b, c, d, tx, ty};
}

// For origin.x 10 and width -4, the minimum is 6 and the maximum is 10.
inline double CGRectGetMinX(const CGRect& r) { return r.size.width < 0 ? r.origin.x + r.size.width : r.origin.x; }
inline double CGRectGetMaxX(const CGRect& r) { return r.size.width < 0 ? r.origin.x : r.origin.x + r.size.width; }
inline double CGRectGetMinY(const CGRect& r) { return r.size.height < 0 ? r.origin.y + r.size.height : r.origin.y; }
inline double CGRectGetMaxY(const CGRect& r) { return r.size.height < 0 ? r.origin.y : r.origin.y + r.size.height; }
inline double CGRectGetMidX(const CGRect& r) { return (CGRectGetMinX(r) + CGRectGetMaxX(r)) * 0.5; }
inline double CGRectGetMidY(const CGRect& r) { return (CGRectGetMinY(r) + CGRectGetMaxY(r)) * 0.5; }
inline double CGRectGetWidth(const CGRect& r) { return std::fabs(r.size.width); }
inline double CGRectGetHeight(const CGRect& r) { return std::fabs(r.size.height); }

// Whether the point lies in the rectangle (min edges included, max edges not).
inline bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}
// Edges that only touch do not intersect. {0,0,10,10} and {10,0,5,5} give false because the first
// rectangle's max X, 10, is not above the second's min X, 10.
inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) {
    return !(CGRectGetMaxX(a) <= CGRectGetMinX(b) || CGRectGetMaxX(b) <= CGRectGetMinX(a) ||
             CGRectGetMaxY(a) <= CGRectGetMinY(b) || CGRectGetMaxY(b) <= CGRectGetMinY(a));
}
// This compares fields exactly, not normalised edges, so a rectangle with negative width differs
// from its normalised twin.
inline bool CGRectEqualToRect(const CGRect& a, const CGRect& b) { return a == b; }
inline bool CGPointEqualToPoint(const CGPoint& a, const CGPoint& b) { return a == b; }
inline bool CGSizeEqualToSize(const CGSize& a, const CGSize& b) { return a == b; }

inline CGPoint CGPointApplyAffineTransform(const CGPoint& p, const CGAffineTransform& t) {
    return CGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// Sizes ignore the translation and may come out negative.
inline CGSize CGSizeApplyAffineTransform(const CGSize& s, const CGAffineTransform& t) {
    return CGSize{t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}
// t1 then t2.
inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    // For t1 a translation by 5 on x and t2 a scale by 2, the result has a 2 and tx 10. So (1,0)
    // goes to (6,0) and then to (12,0).
    return CGAffineTransform{t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
inline CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty) {
    // The translation is applied before t, so it is measured in t's units: with t a scale by 2, a
    // translation of 3 gives tx 6.
    return CGAffineTransformConcat(CGAffineTransform{1, 0, 0, 1, tx, ty}, t);
}
inline CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
    return CGAffineTransformConcat(CGAffineTransform{sx, 0, 0, sy, 0, 0}, t);
}
// Positive angles turn counter-clockwise, in radians.
inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle) {
    // An angle of pi/2 sends (1,0) to about (0,1).
    double s = std::sin(angle), c = std::cos(angle);
    return CGAffineTransformConcat(CGAffineTransform{c, s, -s, c, 0, 0}, t);
}
inline CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t) {
    // A singular transform has no inverse and comes back unchanged. For a scale of 2 with tx 10,
    // the inverse has a 0.5 and tx -5.
    double det = t.a * t.d - t.b * t.c;
    if (det == 0) return t;
    double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    return CGAffineTransform{ia, ib, ic, id, -(ia * t.tx + ic * t.ty), -(ib * t.tx + id * t.ty)};
}
// The comparison is exact, so rounding noise, as from a rotation by 2 pi, makes it false.
inline bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }
// Smallest rectangle that holds the transformed corners.
inline CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t) {
    // Rectangle {0,0,2,1} turned by pi/2 has corners at about (0,0), (0,2), (-1,0) and (-1,2), so
    // the result is about {-1,0,1,2}. The resulting size is never negative.
    double minX = CGRectGetMinX(r), maxX = CGRectGetMaxX(r), minY = CGRectGetMinY(r), maxY = CGRectGetMaxY(r);
    CGPoint p[4] = {CGPointApplyAffineTransform({minX, minY}, t), CGPointApplyAffineTransform({maxX, minY}, t),
                    CGPointApplyAffineTransform({minX, maxY}, t), CGPointApplyAffineTransform({maxX, maxY}, t)};
    double lx = p[0].x, hx = p[0].x, ly = p[0].y, hy = p[0].y;
    for (int i = 1; i < 4; ++i) {
        lx = std::fmin(lx, p[i].x); hx = std::fmax(hx, p[i].x);
        ly = std::fmin(ly, p[i].y); hy = std::fmax(hy, p[i].y);
    }
    return CGRect{{lx, ly}, {hx - lx, hy - ly}};
}
