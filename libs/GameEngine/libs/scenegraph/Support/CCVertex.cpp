#include "CCVertex.h"

#include <cmath>
#include <utility>

#include "CGPointExtension.h"

namespace {
// Angles between the directions to the neighbours: below the first, the pair
// goes across the bisector; up to the second, along it; beyond it the line is
// nearly straight and the pair goes across the chord of the neighbours.
constexpr float kSharpAngle = 1.2217305f;     // 70 degrees
constexpr float kStraightAngle = 2.9670596f;  // 170 degrees

CGPoint perp(const CGPoint& v) { return CGPoint{-v.y, v.x}; }
CGPoint sub(const CGPoint& a, const CGPoint& b) { return CGPoint{a.x - b.x, a.y - b.y}; }
}  // namespace

void ccVertexLineToStrip(const CGPoint* points, ccVertex2F* vertices, unsigned int offset, unsigned int count,
                         float width) {
    const unsigned int total = offset + count;
    if (total < 2) return;
    const double h = width * 0.5f;

    for (unsigned int i = offset; i < total; ++i) {
        const CGPoint p = points[i];
        CGPoint d;
        if (i == 0) {
            d = perp(ccPointNormalize(sub(p, points[1])));
        } else if (i == total - 1) {
            d = perp(ccPointNormalize(sub(points[total - 2], p)));
        } else {
            const CGPoint a = ccPointNormalize(sub(points[i + 1], p));
            const CGPoint b = ccPointNormalize(sub(points[i - 1], p));
            float dot = float(a.x) * float(b.x) + float(a.y) * float(b.y);
            // Rounding can push the dot of unit vectors just past +-1, where
            // acosf has no answer.
            dot = dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot);
            const float angle = std::acos(dot);
            const CGPoint mid{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
            if (angle < kSharpAngle)
                d = perp(ccPointNormalize(mid));
            else if (angle < kStraightAngle)
                d = ccPointNormalize(mid);
            else
                d = perp(ccPointNormalize(sub(points[i + 1], points[i - 1])));
        }
        vertices[2 * i] = ccVertex2F{float(p.x + h * d.x), float(p.y + h * d.y)};
        vertices[2 * i + 1] = ccVertex2F{float(p.x - h * d.x), float(p.y - h * d.y)};
    }

    // The rules above may put a pair's sides the other way round from its
    // neighbour's; a pair whose diagonals with the previous pair do not cross
    // is swapped. Each swap is seen by the next test.
    for (unsigned int i = offset == 0 ? 0 : offset - 1; i < total - 1; ++i) {
        const ccVertex2F& left = vertices[2 * i];
        const ccVertex2F& right = vertices[2 * i + 1];
        ccVertex2F& nextLeft = vertices[2 * i + 2];
        ccVertex2F& nextRight = vertices[2 * i + 3];
        float s = 0;
        bool crosses = ccVertexLineCrossingParam(left, nextRight, right, nextLeft, &s);
        if (!crosses || s < 0.0f || s > 1.0f) std::swap(nextLeft, nextRight);
    }
}

bool ccVertexLineCrossingParam(ccVertex2F a, ccVertex2F b, ccVertex2F c, ccVertex2F d, float* s) {
    if ((a.x == b.x && a.y == b.y) || (c.x == d.x && c.y == d.y)) return false;

    // Move A to the origin and turn A->B onto the x axis.
    const float bx = b.x - a.x, by = b.y - a.y;
    float cx = c.x - a.x, cy = c.y - a.y;
    float dx = d.x - a.x, dy = d.y - a.y;
    const float len = std::sqrt(bx * bx + by * by);
    const float cosA = bx / len, sinA = by / len;

    float x = cx * cosA + cy * sinA;
    cy = cy * cosA - cx * sinA;
    cx = x;
    x = dx * cosA + dy * sinA;
    dy = dy * cosA - dx * sinA;
    dx = x;

    if (cy == dy) return false;  // parallel

    const float pos = dx + (cx - dx) * dy / (dy - cy);
    if (s) *s = pos / len;
    return true;
}
