#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Support/CCVertex.h"

namespace {

struct Pair {
    float lx, ly, rx, ry;
};

void expectPairs(const std::vector<ccVertex2F>& v, const std::vector<Pair>& expected) {
    ASSERT_EQ(v.size(), expected.size() * 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        EXPECT_NEAR(v[2 * i].x, expected[i].lx, 1e-4);
        EXPECT_NEAR(v[2 * i].y, expected[i].ly, 1e-4);
        EXPECT_NEAR(v[2 * i + 1].x, expected[i].rx, 1e-4);
        EXPECT_NEAR(v[2 * i + 1].y, expected[i].ry, 1e-4);
    }
}

std::vector<ccVertex2F> strip(const std::vector<CGPoint>& points, float width) {
    std::vector<ccVertex2F> v(points.size() * 2);
    ccVertexLineToStrip(points.data(), v.data(), 0, unsigned(points.size()), width);
    return v;
}

TEST(LineToPolygonTest, PairsSitBesideEachPointUntwisted) {
    const float h = std::sqrt(0.5f);
    // Two points; three collinear (the middle pair comes out reversed and is
    // swapped back, and the last pair is tested against the swapped one); a
    // right-angle turn, whose corner pair lies along the bisector.
    expectPairs(strip({{0, 0}, {10, 0}}, 2), {{0, -1, 0, 1}, {10, -1, 10, 1}});
    expectPairs(strip({{0, 0}, {10, 0}, {20, 0}}, 2), {{0, -1, 0, 1}, {10, -1, 10, 1}, {20, -1, 20, 1}});
    expectPairs(strip({{0, 0}, {10, 0}, {10, 10}}, 2),
                {{0, -1, 0, 1}, {10 + h, -h, 10 - h, h}, {11, 10, 9, 10}});
}

TEST(LineToPolygonTest, ZigzagStripNeverTwists) {
    // Sharp, medium and nearly straight corners in both turning directions.
    std::vector<CGPoint> points = {{0, 0}, {10, 0}, {0, 3}, {10, 8}, {20, 8.5}, {30, 8}, {35, 20}, {20, 25}};
    const float width = 3;
    std::vector<ccVertex2F> v = strip(points, width);
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        // Both vertices half the width from the point, on opposite sides.
        EXPECT_NEAR((v[2 * i].x + v[2 * i + 1].x) * 0.5, points[i].x, 1e-4);
        EXPECT_NEAR((v[2 * i].y + v[2 * i + 1].y) * 0.5, points[i].y, 1e-4);
        EXPECT_NEAR(std::hypot(v[2 * i].x - points[i].x, v[2 * i].y - points[i].y), width / 2, 1e-4);
        if (i + 1 == points.size()) break;
        float s = -1;
        ASSERT_TRUE(ccVertexLineCrossingParam(v[2 * i], v[2 * i + 3], v[2 * i + 1], v[2 * i + 2], &s));
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 1);
    }
}

TEST(LineToPolygonTest, OffsetComputesOnlyTheNewPointsAndFollowsThePreviousPair) {
    std::vector<CGPoint> points = {{0, 0}, {10, 0}, {20, 0}};
    // Earlier pairs as a previous call left them, the second one the other
    // way round: the new pair is turned to match it.
    std::vector<ccVertex2F> v = {{99, 99}, {98, 98}, {10, 1}, {10, -1}, {0, 0}, {0, 0}};
    ccVertexLineToStrip(points.data(), v.data(), 2, 1, 2);
    expectPairs(v, {{99, 99, 98, 98}, {10, 1, 10, -1}, {20, 1, 20, -1}});

    // Fewer than two points in all: nothing is written.
    std::vector<ccVertex2F> one = {{7, 7}, {7, 7}};
    ccVertexLineToStrip(points.data(), one.data(), 0, 1, 2);
    EXPECT_EQ(one[0].x, 7);
    EXPECT_EQ(one[1].y, 7);
}

TEST(LineToPolygonTest, CrossingParam) {
    struct Case {
        const char* name;
        ccVertex2F a, b, c, d;
        bool crosses;
        float s;
    };
    const Case cases[] = {
        {"middle", {0, -1}, {10, 1}, {0, 1}, {10, -1}, true, 0.5f},
        {"beyond B", {0, 0}, {1, 0}, {2, -1}, {2, 1}, true, 2.0f},
        {"before A", {0, 0}, {0, 4}, {-1, -2}, {1, -2}, true, -0.5f},
        {"rotated", {1, 1}, {3, 3}, {1, 3}, {3, 1}, true, 0.5f},
        {"A equals B", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false, 0},
        {"C equals D", {0, 0}, {2, 0}, {1, 1}, {1, 1}, false, 0},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float s = 42;
        EXPECT_EQ(ccVertexLineCrossingParam(c.a, c.b, c.c, c.d, &s), c.crosses);
        EXPECT_NEAR(s, c.crosses ? c.s : 42, 1e-5);
    }
}

}  // namespace
