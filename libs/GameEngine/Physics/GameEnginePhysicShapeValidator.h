#pragma once
// The one gate every shape passes before it reaches Box2D. Box2D's own
// assertions are compiled out of the library we link: a degenerate polygon
// silently becomes a 1 m box, a concave one its hull, a bad density NaN
// masses. Each check answers whether the input is usable and, when not, a
// short reason for the caller's log line.

#include <box2d/box2d.h>

#include <cmath>

class GameEnginePhysicShapeValidator {
public:
    // A real polygon: 3 to 8 finite points, none closer than b2_linearSlop to
    // another, strictly convex in either winding, area above b2_epsilon.
    static bool checkPolygon(const b2Vec2* points, int count, const char** reason = nullptr);
    // Validates, then builds the polygon in out. out is untouched on failure.
    static bool makePolygon(b2PolygonShape& out, const b2Vec2* points, int count, const char** reason = nullptr);
    // The vertices of a prepared polygon shape.
    static bool checkPolygonShape(const b2PolygonShape& shape, const char** reason = nullptr);
    // The box b2PolygonShape::SetAsBox(halfWidth, halfHeight) makes: the same
    // answer as checkPolygonShape on it, without the general polygon's work
    // when both half sizes are plainly usable.
    static bool checkBox(float halfWidth, float halfHeight, const char** reason = nullptr);
    // A two-sided edge: finite ends at least b2_linearSlop apart.
    static bool checkEdge(const b2Vec2& a, const b2Vec2& b, const char** reason = nullptr);
    // A chain: at least 2 finite points, neighbours at least b2_linearSlop apart.
    static bool checkChain(const b2Vec2* points, int count, const char** reason = nullptr);
    // A circle: finite centre, finite radius above 0.
    static bool checkCircle(const b2Vec2& center, float radius, const char** reason = nullptr);
    // A density: finite and not negative.
    static bool checkDensity(float density) { return std::isfinite(density) && density >= 0.0f; }
    static bool isFinite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
    static bool isFinite(float f) { return std::isfinite(f); }
};
