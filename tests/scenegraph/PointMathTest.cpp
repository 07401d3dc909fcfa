// Point maths on CGPoint and the affine-to-matrix conversion.
#include <gtest/gtest.h>

#include <cmath>

#include "CGPointExtension.h"
#include "TransformUtils.h"

TEST(PointMath, LengthsAndDirections) {
    EXPECT_EQ(ccPointLength(CGPointMake(3, 4)), 5);
    // The difference between the points is (3, 4), a 3-4-5 triangle, so the distance is exactly 5
    // even in single precision.
    EXPECT_EQ(ccPointDistance(CGPointMake(4, 6), CGPointMake(1, 2)), 5);
    // Single-precision square root: exactly the float result, widened.
    EXPECT_EQ(ccPointLength(CGPointMake(1, 1)), static_cast<double>(std::sqrt(2.0f)));

    CGPoint unit = ccPointNormalize(CGPointMake(0, -8));
    EXPECT_EQ(unit.x, 0);
    EXPECT_EQ(unit.y, -1);
    // The zero vector has length 0, so normalizing it yields non-finite components rather than a
    // fallback value.
    CGPoint none = ccPointNormalize(CGPointZero);
    EXPECT_FALSE(std::isfinite(none.x));
    EXPECT_FALSE(std::isfinite(none.y));

    CGPoint up = ccPointFromAngle(static_cast<float>(M_PI_2));
    EXPECT_NEAR(up.x, 0, 1e-7);
    EXPECT_NEAR(up.y, 1, 1e-7);
    // The zero point's angle is exactly 0. Pointing left gives pi and pointing straight down gives
    // -pi/2.
    EXPECT_EQ(ccPointToAngle(CGPointZero), 0);
    EXPECT_NEAR(ccPointToAngle(CGPointMake(-1, 0)), M_PI, 1e-6);
    EXPECT_NEAR(ccPointToAngle(CGPointMake(0, -2)), -M_PI_2, 1e-6);
}

TEST(PointMath, LerpIsNotClamped) {
    const CGPoint a = CGPointMake(10, 20), b = CGPointMake(20, 40);
    struct Case {
        float alpha;
        CGPoint expected;
    };
    // Alpha outside 0..1 extrapolates: alpha 2 gives a + 2(b - a) = (30, 60), and alpha -1 gives
    // (0, 0).
    for (const Case& c : {Case{0, a}, Case{1, b}, Case{0.5f, {15, 30}}, Case{2, {30, 60}}, Case{-1, {0, 0}}}) {
        CGPoint p = ccPointLerp(a, b, c.alpha);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6) << c.alpha;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6) << c.alpha;
    }
}

TEST(PointMath, ClampWithBoundsInEitherOrder) {
    struct Case {
        float value, bound1, bound2, expected;
    };
    // The bounds may come in either order. For example, -1 with bounds 10 and 0 clamps to 0, the
    // lower bound. The empty range 3..3 returns 3.
    for (const Case& c : {Case{5, 10, 0, 5}, Case{-1, 10, 0, 0}, Case{11, 0, 10, 10}, Case{11, 10, 0, 10},
                          Case{-1, 0, 10, 0}, Case{3, 3, 3, 3}}) {
        EXPECT_EQ(ccFloatClamp(c.value, c.bound1, c.bound2), c.expected)
            << c.value << " in " << c.bound1 << ".." << c.bound2;
    }
    // Each axis clamps on its own: x = -5 between 10 and 0 becomes 0, and y = 50 between 20 and 0
    // becomes 20.
    CGPoint p = ccPointClampToRange(CGPointMake(-5, 50), CGPointMake(10, 20), CGPointMake(0, 0));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 20);
    // Single precision: 0.1 comes back as the float nearest to it.
    EXPECT_EQ(ccPointClampToRange(CGPointMake(0.1, 0.1), CGPointZero, CGPointMake(1, 1)).x,
              static_cast<double>(0.1f));
}

TEST(PointMath, RotateAroundPivotCounterClockwise) {
    // The offset (1, 0) from the pivot turns into (0, 1), giving (1, 2); a positive angle
    // therefore turns counter-clockwise.
    CGPoint p = ccPointRotateAroundPivot(CGPointMake(2, 1), CGPointMake(1, 1), static_cast<float>(M_PI_2));
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    p = ccPointRotateAroundPivot(CGPointMake(3, 5), CGPointMake(1, 1), static_cast<float>(M_PI));
    EXPECT_NEAR(p.x, -1, 1e-6);
    EXPECT_NEAR(p.y, -3, 1e-6);
}

TEST(PointMath, LineIntersection) {
    struct Case {
        const char* name;
        CGPoint a, b, c, d;
        bool result;
        float s, t;  // expected; 99 where they must stay untouched
    };
    // s = 5 shows the parameters are not limited to 0..1. Parallel lines return false but still
    // write -1. Collinear lines return true with both numerators left unscaled at 0. A segment of
    // zero length returns false and leaves s and t unwritten.
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        {"beyond the segments", {0, 0}, {1, 0}, {5, -1}, {5, 1}, true, 5, 0.5f},
        {"parallel distinct", {0, 0}, {1, 1}, {0, 1}, {1, 2}, false, -1, -1},
        {"same line: unscaled numerators", {0, 0}, {1, 1}, {2, 2}, {3, 3}, true, 0, 0},
        {"a equals b", {1, 1}, {1, 1}, {0, 2}, {2, 0}, false, 99, 99},
        {"c equals d", {0, 0}, {2, 2}, {3, 3}, {3, 3}, false, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding both outputs with 99 shows whether the function wrote them at all.
        float s = 99, t = 99;
        EXPECT_EQ(ccLineIntersectionParams(c.a, c.b, c.c, c.d, &s, &t), c.result);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(TransformUtils, AffineToMatrix) {
    kmMat4 m;
    // Filling with 5 exposes any element that the conversion leaves unwritten.
    std::fill(std::begin(m.mat), std::end(m.mat), 5.0f);
    ccAffineToMat4(CGAffineTransformIdentity, &m);
    // Indices 0, 5, 10 and 15 are the diagonal, the only elements where i % 5 is 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.mat[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

    ccAffineToMat4(CGAffineTransformMake(1, 2, 3, 4, 5.1, 6), &m);
    // Column-major layout: a and b fill column 0, c and d fill column 1, tx and ty sit at 12 and
    // 13, and the z axis stays identity.
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5.1f, 6, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.mat[i], expected[i]) << i;
}
