/*
 * Float geometry and number helpers reached through one shared instance. They cover remapping a
 * value from a source range onto an output range (forward, reversed, and clamped to the source),
 * random integers and coin flips drawn from ::random(), and containment and overlap tests for
 * rectangles, circles and points. They also find where two segments cross and compare angles in
 * degrees. The methods use only their arguments, so calls may come in any order. The clamped
 * remaps clamp the value first and then call the plain forms.
 */
#include "GameEngineMath.h"
#include "Prefetch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EngineSingleton.h"

namespace {
int sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
}  // namespace

VM_TICK_CODE GameEngineMath* GameEngineMath::Instance() {
    return EngineSingleton<GameEngineMath>::instance("GameEngineMath");
}

VM_TICK_CODE float GameEngineMath::scaleValueWithSource(float v, float s0, float s1, float o0, float o1) const {
    // An empty source range would divide by zero, so it yields the output start.
    if (s1 == s0) return o0;
    // Example: v 5 on source 0..10 to output 100..200 gives 5 * 10 + 100 = 150.
    return (v - s0) * ((o1 - o0) / (s1 - s0)) + o0;
}

VM_TICK_CODE float GameEngineMath::scaleValueWithSourceClamped(float v, float s0, float s1, float o0, float o1) const {
    // Clamping between min and max keeps a reversed source range (s0 above s1) valid for
    // std::clamp.
    v = std::clamp(v, std::min(s0, s1), std::max(s0, s1));
    return scaleValueWithSource(v, s0, s1, o0, o1);
}

float GameEngineMath::scaleValueInvertedWithSource(float v, float s0, float s1, float oMax, float oMin) const {
    if (s1 == s0) return oMax;
    // The output runs from oMax down to oMin. Example: source 0..10 with oMax 200 and oMin 100
    // gives 200 at 0, 150 at 5 and 100 at 10.
    return oMax - (v - s0) * ((oMax - oMin) / (s1 - s0));
}

float GameEngineMath::scaleValueInvertedWithSourceClamped(float v, float s0, float s1, float oMax,
                                                          float oMin) const {
    v = std::clamp(v, std::min(s0, s1), std::max(s0, s1));
    return scaleValueInvertedWithSource(v, s0, s1, oMax, oMin);
}

VM_TICK_CODE float GameEngineMath::clamp(float v, float lo, float hi) const {
    // Unlike std::clamp, there is no lo <= hi precondition; when lo is above hi, the hi test wins
    // for large v.
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

float GameEngineMath::getMaxFloatFromA(float a, float b, float c) const { return std::max(a, std::max(b, c)); }

VM_TICK_CODE int GameEngineMath::getRandomFrom(int a, int b) const {
    // An empty or reversed range returns a.
    if (b <= a) return a;
    // The width of the range needs 64 bits: INT_MIN..INT_MAX holds 2^32 values.
    const int64_t width = int64_t(b) - int64_t(a) + 1;
    int64_t r = ::random();
    // For ranges wider than one draw, two draws are joined into a wider number before the modulo.
    if (width > int64_t(RAND_MAX) + 1) r = (r << 31) | ::random();
    // Example: a 1 and b 6 give width 6, so r % 6 is 0..5 and the result is 1..6.
    return static_cast<int>(int64_t(a) + r % width);
}

bool GameEngineMath::getRandomBool() const { return ::random() % 100 < 50; }

// Chance in percent: 0 never passes, 100 or more always passes, and 30 passes on residues 0..29.
bool GameEngineMath::getRandomBoolWithChance(int percent) const { return ::random() % 100 < percent; }

bool GameEngineMath::rectContainsPoint(const CGRect& r, const CGPoint& p) const {
    return r.origin.x <= p.x && p.x <= r.origin.x + r.size.width && r.origin.y <= p.y &&
           p.y <= r.origin.y + r.size.height;
}

int GameEngineMath::rectContainsPointToleranceHorizontal(const CGRect& r, const CGPoint& p, float th,
                                                         float tv) const {
    // Returns 0 inside, 1 inside the rectangle grown by th on each side and tv above and below,
    // and 2 beyond that.
    if (rectContainsPoint(r, p)) return 0;
    CGRect grown{{r.origin.x - th, r.origin.y - tv}, {r.size.width + 2.0 * th, r.size.height + 2.0 * tv}};
    return rectContainsPoint(grown, p) ? 1 : 2;
}

bool GameEngineMath::rectIntersectsRect(const CGRect& a, const CGRect& b) const {
    const float ax = float(a.origin.x), ay = float(a.origin.y), aw = float(a.size.width), ah = float(a.size.height);
    const float bx = float(b.origin.x), by = float(b.origin.y), bw = float(b.size.width), bh = float(b.size.height);
    // The comparisons are strict, so rectangles that only share an edge count as intersecting.
    return !(bx > ax + aw || by > ay + ah || ax > bx + bw || by + bh < ay);
}

bool GameEngineMath::circleAtContainsPoint(const CGPoint& c, float radius, const CGPoint& p, float tolerance) const {
    const float dx = float(p.x - c.x), dy = float(p.y - c.y);
    return std::sqrt(dx * dx + dy * dy) <= radius + tolerance;
}

bool GameEngineMath::circleAtIntersectsRect(const CGPoint& c, float r, const CGRect& rect) const {
    const float hw = float(rect.size.width) / 2, hh = float(rect.size.height) / 2;
    const float dx = std::fabs(float(c.x) - (float(rect.origin.x) + hw));
    const float dy = std::fabs(float(c.y) - (float(rect.origin.y) + hh));
    // dx and dy measure from the circle centre to the rectangle centre. Being beyond either half
    // size plus the radius means no overlap.
    if (dx > hw + r || dy > hh + r) return false;
    // A centre inside the rectangle's row or column band overlaps here. Otherwise only the nearest
    // corner can touch, and it is tested next.
    if (dx <= hw || dy <= hh) return true;
    const float cx = dx - hw, cy = dy - hh;
    return cx * cx + cy * cy <= r * r;
}

int GameEngineMath::check_tri_clock_dir(const CGPoint& p1, const CGPoint& p2, const CGPoint& p3) const {
    // Cross product of p1→p2 and p1→p3. The sign is +1 with p3 to the left (y up), -1 to the
    // right, and 0 when collinear.
    const double test = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
    return sign(float(test));
}

bool GameEngineMath::lineIntersects(const CGPoint& p1, const CGPoint& p2, const CGPoint& p3, const CGPoint& p4) const {
    // Segments cross when each one's endpoints fall on different sides of the other's line.
    const bool apart34 = check_tri_clock_dir(p1, p2, p3) != check_tri_clock_dir(p1, p2, p4);
    const bool apart12 = check_tri_clock_dir(p3, p4, p1) != check_tri_clock_dir(p3, p4, p2);
    return apart34 && apart12;
}

CGPoint GameEngineMath::findLineIntersection(const CGPoint& p1, const CGPoint& p2, const CGPoint& p3,
                                             const CGPoint& p4) const {
    auto length = [](float x, float y) { return std::sqrt(x * x + y * y); };
    const float d1x = float(p2.x - p1.x), d1y = float(p2.y - p1.y);
    const float d2x = float(p4.x - p3.x), d2y = float(p4.y - p3.y);
    const float len1 = length(d1x, d1y), len2 = length(d2x, d2y);
    // An empty segment has no direction; it crosses nothing.
    if (len1 == 0 || len2 == 0) return CGPointZero;
    const int cosine = static_cast<int>(std::clamp((d1x * d2x + d1y * d2y) / (len1 * len2), -1.0f, 1.0f));
    if (cosine == 1 || cosine == -1) return CGPointZero;
    const float denominator = d1x * d2y - d1y * d2x;
    if (denominator == 0) return CGPointZero;
    // t is the position of the crossing along the first segment's direction, from p1.
    const float t = (float(p1.y - p3.y) * d2x - float(p1.x - p3.x) * d2y) / denominator;
    const float px = float(p1.x) + t * d1x, py = float(p1.y) + t * d1y;
    auto dist = [&](const CGPoint& q) { return length(px - float(q.x), py - float(q.y)); };
    // The point lies on a segment when its distances to both ends add up to the length within 1
    // unit.
    const bool onFirst = std::fabs(len1 - (dist(p1) + dist(p2))) < 1.0f;
    const bool onSecond = std::fabs(len2 - (dist(p3) + dist(p4))) < 1.0f;
    return onFirst && onSecond ? CGPoint{px, py} : CGPointZero;
}

float GameEngineMath::normalizeAngleToNodeFormat(float degrees) const {
    // Only one turn is added or removed: 270 becomes -90, and 600 becomes 240.
    if (degrees < -180) return degrees + 360;
    if (degrees > 180) return degrees - 360;
    return degrees;
}

float GameEngineMath::getDifferenceBetweenAngleA(float a, float b) const {
    const float direct = std::fabs(a - b);
    if ((a < 0) == (b < 0)) return direct;
    const float positive = a < 0 ? b : a, negative = a < 0 ? a : b;
    // Angles of opposite sign also try the way round through ±180. Example: 170 and -170 give
    // min(340, 20) = 20.
    return std::min(direct, std::fabs(360 - positive + negative));
}

float GameEngineMath::getAngleDifferenceBetweenLineWithLine1Point1(const CGPoint& a1, const CGPoint& b1,
                                                                   const CGPoint& a2, const CGPoint& b2) const {
    // 57.29578 degrees per radian.
    const float angle1 = std::atan2(float(b1.y - a1.y), float(b1.x - a1.x)) * 57.29578f;
    const float angle2 = std::atan2(float(b2.y - a2.y), float(b2.x - a2.x)) * 57.29578f;
    // The difference is not wrapped, so lines at 170 and -170 degrees give 340.
    return std::fabs(angle1 - angle2);
}

float GameEngineMath::getReboundAngleFromUndergroundAngle(float u, float m) const { return u - m; }

// f scales m. An f of 1 matches the two-argument form.
float GameEngineMath::getReboundAngleFromUndergroundAngle(float u, float m, float f) const { return u - m * f; }
