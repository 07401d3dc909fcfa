/*
 * Holds shared geometry helpers for touch points, angles, moved points, unit vectors and distances
 * to rectangles. Instance creates one GameEngineGL lazily. A reset registered with Singletons
 * drops it, and the next call builds a fresh one.
 */
#include "GameEngineGL.h"

#include <cmath>

#include "GameEngineDevice.h"
#include "Log.h"
#include "Singletons.h"

namespace {
Ref<GameEngineGL>& sharedGL() {
    static Ref<GameEngineGL> gl;
    return gl;
}
}  // namespace

GameEngineGL* GameEngineGL::Instance() {
    // A function-local static runs once per process, so the reset is registered once however often
    // the instance is rebuilt.
    static bool registered = [] {
        Singletons::registerReset("GameEngineGL", [] { sharedGL() = nullptr; });
        return true;
    }();
    (void)registered;
    if (!sharedGL()) sharedGL() = makeRef<GameEngineGL>();
    return sharedGL().get();
}

GameEngineGL::GameEngineGL() {
    const float ratio = GameEngineDevice::Instance()->glDrawRatio();
    _drawRatio = ratio * 8;
    _scaleFactor = ratio;
}

CGPoint GameEngineGL::getGLPointFromTouch(const CCTouch* touch) const {
    if (!touch) return CGPointZero;
    return GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView());
}

CGPoint GameEngineGL::getGLPointFromTouches(const CCTouchSet& touches) const {
    return touches.empty() ? CGPointZero : getGLPointFromTouch(touches.front());
}

float GameEngineGL::getAngleFrom(const CGPoint& p, const CGPoint& q) const {
    // Converts atan2's radians to degrees in -180..180. Example: from (0,0) to (0,1) gives 90.
    return float(std::atan2(q.y - p.y, q.x - p.x) * 57.29578);
}

CGPoint GameEngineGL::movePoint(const CGPoint& p, float distance, float degrees) const {
    const double a = degrees * M_PI / 180.0;
    // The angle is negated, so 90 degrees at distance 10 moves by (0, -10), the opposite turn from
    // getAngleFrom.
    return CGPoint{p.x + distance * std::cos(-a), p.y + distance * std::sin(-a)};
}

CGPoint GameEngineGL::getNormalizedVectorFrom(const CGPoint& p, const CGPoint& q) const {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const float length = float(std::sqrt(dx * dx + dy * dy));
    // Coincident points give the zero vector instead of dividing by zero.
    if (length == 0) return CGPointZero;
    return CGPoint{dx / length, dy / length};
}

bool GameEngineGL::isPointZero(const CGPoint& p) const { return p.x == 0 && p.y == 0; }

float GameEngineGL::getDistanceFromPoint(const CGPoint& p, const CGRect& r) const {
    const double minX = r.origin.x, maxX = r.origin.x + r.size.width;
    const double minY = r.origin.y, maxY = r.origin.y + r.size.height;
    // Each axis's gap is the distance past the nearer edge, or 0 within the span.
    const double dx = p.x < minX ? minX - p.x : (p.x > maxX ? p.x - maxX : 0);
    const double dy = p.y < minY ? minY - p.y : (p.y > maxY ? p.y - maxY : 0);
    // A point inside or on the border gives -1, not 0. Example: for rect (0,0,10,10) and point
    // (13,14), the result is 5.
    if (dx == 0 && dy == 0) return -1;
    return float(std::sqrt(dx * dx + dy * dy));
}

void GameEngineGL::glDrawRectFrom(const CGPoint&, const CGPoint&, ccColor4B) const {
    VMLog("ENGINEPORT: UNIMPLEMTEND");
}

void GameEngineGL::glDrawBorderFrom(const CGPoint& from, const CGPoint& to, ccColor4B color, float) const {
    glDrawRectFrom(from, CGPoint{to.x, from.y}, color);
    glDrawRectFrom(CGPoint{to.x, from.y}, to, color);
    glDrawRectFrom(CGPoint{from.x, to.y}, to, color);
    glDrawRectFrom(from, CGPoint{from.x, to.y}, color);
}

void GameEngineGL::glDrawBatchVertices(const void*, int, int) const { VMLog("ENGINEPORT: UNIMPLEMTEND"); }
