/*
 * Checks shapes before they reach Box2D; each check returns false with a fixed reason text when
 * the caller gave a place for one. checkPolygon does the core work, makePolygon and
 * checkPolygonShape call it, and checkBox falls back to it only for half sizes outside its plain
 * range.
 */
#include "GameEnginePhysicShapeValidator.h"

namespace {
// Stores the reason only when a place was given and always returns false, so callers can return
// its result.
bool fail(const char** reason, const char* text) {
    if (reason) *reason = text;
    return false;
}
}  // namespace

bool GameEnginePhysicShapeValidator::checkPolygon(const b2Vec2* p, int n, const char** reason) {
    if (!p || n < 3) return fail(reason, "fewer than 3 points");
    if (n > b2_maxPolygonVertices) return fail(reason, "more than 8 points");
    for (int i = 0; i < n; ++i)
        if (!isFinite(p[i])) return fail(reason, "non-finite point");
    // Every pair of points is compared, not just neighbours.
    const float slop2 = b2_linearSlop * b2_linearSlop;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (b2DistanceSquared(p[i], p[j]) < slop2) return fail(reason, "points too close");
    // Strict convexity: every corner turns the same way.
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const b2Vec2& a = p[i];
        const b2Vec2& b = p[(i + 1) % n];
        const b2Vec2& c = p[(i + 2) % n];
        // Computed in double, so products of large float coordinates neither overflow nor lose
        // their sign to rounding.
        const double cross = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
        if (!std::isfinite(cross)) return fail(reason, "non-finite point");
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        // A zero turn means three points in a line, such as (0,0), (1,0), (2,0).
        if (s == 0) return fail(reason, "collinear points");
        // The first turn fixes the winding, so clockwise and anticlockwise polygons both pass.
        if (sign == 0) sign = s;
        else if (s != sign) return fail(reason, "not convex");
    }
    // A polygon whose corners all turn one way can still wind round twice.
    double area2 = 0, angleSum = 0;
    for (int i = 0; i < n; ++i) {
        const b2Vec2& a = p[i];
        const b2Vec2& b = p[(i + 1) % n];
        area2 += double(a.x) * b.y - double(a.y) * b.x;
        const b2Vec2& c = p[(i + 2) % n];
        const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y;
        const double e2x = double(c.x) - b.x, e2y = double(c.y) - b.y;
        // The turning angles of a simple convex polygon add up to ±2π; a five-point star turns one
        // way at every corner but adds up to ±4π and is refused.
        angleSum += std::atan2(e1x * e2y - e1y * e2x, e1x * e2x + e1y * e2y);
    }
    if (std::fabs(angleSum) > 2 * M_PI + 1e-3) return fail(reason, "not convex");
    const double area = std::fabs(area2) * 0.5;
    // area2 is twice the signed area: the unit square gives 2, so area 1.
    if (!std::isfinite(area) || area <= b2_epsilon) return fail(reason, "no area");
    return true;
}

bool GameEnginePhysicShapeValidator::makePolygon(b2PolygonShape& out, const b2Vec2* p, int n, const char** reason) {
    if (!checkPolygon(p, n, reason)) return false;
    b2PolygonShape shape;
    shape.Set(p, n);
    // Set keeps only the hull, so a changed count means some point was dropped; out is written
    // only after this passes.
    if (shape.m_count != n) return fail(reason, "not convex");
    out = shape;
    return true;
}

bool GameEnginePhysicShapeValidator::checkPolygonShape(const b2PolygonShape& shape, const char** reason) {
    // The count is checked before m_vertices is read.
    if (shape.m_count < 3 || shape.m_count > b2_maxPolygonVertices) return fail(reason, "bad point count");
    if (!std::isfinite(shape.m_radius)) return fail(reason, "non-finite radius");
    return checkPolygon(shape.m_vertices, shape.m_count, reason);
}

bool GameEnginePhysicShapeValidator::checkBox(float halfWidth, float halfHeight, const char** reason) {
    // Half sizes from b2_linearSlop to 1e18 put every two corners at least
    // twice the slop apart, turn all four corners one way by exact products,
    // wind once and give an area far from b2_epsilon and from overflow: the
    // polygon check passes them all.
    const auto plain = [](float h) { return std::fabs(h) >= b2_linearSlop && std::fabs(h) <= 1e18f; };
    // A half size below b2_linearSlop, above 1e18 or NaN fails the plain test and takes the full
    // polygon check.
    if (plain(halfWidth) && plain(halfHeight)) return true;
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    return checkPolygonShape(box, reason);
}

bool GameEnginePhysicShapeValidator::checkEdge(const b2Vec2& a, const b2Vec2& b, const char** reason) {
    if (!isFinite(a) || !isFinite(b)) return fail(reason, "non-finite point");
    if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) return fail(reason, "zero length");
    return true;
}

bool GameEnginePhysicShapeValidator::checkChain(const b2Vec2* p, int n, const char** reason) {
    if (!p || n < 2) return fail(reason, "fewer than 2 points");
    for (int i = 0; i < n; ++i)
        if (!isFinite(p[i])) return fail(reason, "non-finite point");
    // Only neighbouring points are compared, so a chain may come back to an earlier point.
    for (int i = 1; i < n; ++i)
        if (b2DistanceSquared(p[i - 1], p[i]) <= b2_linearSlop * b2_linearSlop)
            return fail(reason, "points too close");
    return true;
}

bool GameEnginePhysicShapeValidator::checkCircle(const b2Vec2& center, float radius, const char** reason) {
    if (!isFinite(center) || !std::isfinite(radius)) return fail(reason, "non-finite value");
    // A zero or negative radius fails.
    if (radius <= 0) return fail(reason, "no radius");
    return true;
}
