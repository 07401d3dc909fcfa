/*
 * Moves a target along splines. CCPointArray stores the control points and reads them through
 * clamped indexes, so the curve's ends reuse the first and last points. A cardinal spline action
 * splits time 0..1 into equal segments, one for each pair of neighbouring points, and evaluates
 * ccCardinalSplineAt on the four points around the current segment. The "By" variants add every
 * curve point to the start position. All variants carry along moves made to the target by others.
 * makeSame lets the shared copy and reverse code create an action of the receiver's own kind.
 */
#include "CCActionCatmullRom.h"

#include <algorithm>

#include "Assert.h"
#include "CCNode.h"

// --- CCPointArray ------------------------------------------------------------------

Ref<CCPointArray> CCPointArray::arrayWithCapacity(uint64_t capacity) {
    auto a = makeRef<CCPointArray>();
    a->initWithCapacity(capacity);
    return a;
}

bool CCPointArray::initWithCapacity(uint64_t capacity) {
    // Clearing and shrinking before reserve lets the capacity start from the requested value
    // instead of the constructor's 50; shrink_to_fit is only a request.
    _controlPoints.clear();
    _controlPoints.shrink_to_fit();
    _controlPoints.reserve(capacity);
    return true;
}

Ref<CCPointArray> CCPointArray::copy() const {
    // Capacity 10 is only a starting point; the assignment then copies every point.
    auto a = arrayWithCapacity(10);
    a->_controlPoints = _controlPoints;
    return a;
}

void CCPointArray::addControlPoint(const CGPoint& point) { _controlPoints.push_back(point); }

void CCPointArray::insertControlPoint(const CGPoint& point, uint64_t index) {
    // An index equal to the count is allowed and appends.
    VM_ASSERT(index <= _controlPoints.size(), "index %llu beyond bounds [0 .. %zu]", (unsigned long long)index,
              _controlPoints.size());
    _controlPoints.insert(_controlPoints.begin() + static_cast<ptrdiff_t>(index), point);
}

void CCPointArray::replaceControlPoint(const CGPoint& point, uint64_t index) {
    VM_ASSERT(index < _controlPoints.size(), "index %llu beyond bounds", (unsigned long long)index);
    _controlPoints[index] = point;
}

void CCPointArray::removeControlPointAtIndex(uint64_t index) {
    VM_ASSERT(index < _controlPoints.size(), "index %llu beyond bounds", (unsigned long long)index);
    _controlPoints.erase(_controlPoints.begin() + static_cast<ptrdiff_t>(index));
}

CGPoint CCPointArray::getControlPointAtIndex(int64_t index) const {
    VM_ASSERT(!_controlPoints.empty(), "the point array is empty");
    int64_t last = static_cast<int64_t>(_controlPoints.size()) - 1;
    // Clamping makes index -1 read point 0 and indexes past the end read the last point, which the
    // spline relies on at its first and last segments; with 3 points, index 4 gives point 2.
    return _controlPoints[static_cast<size_t>(std::clamp<int64_t>(index, 0, last))];
}

Ref<CCPointArray> CCPointArray::reverse() const {
    auto a = arrayWithCapacity(_controlPoints.size());
    a->_controlPoints.assign(_controlPoints.rbegin(), _controlPoints.rend());
    return a;
}

void CCPointArray::reverseInline() {
    size_t n = _controlPoints.size();
    // Swaps pairs from both ends toward the middle; with an odd count the middle point stays in
    // place.
    for (size_t i = 0; i < n / 2; ++i) std::swap(_controlPoints[i], _controlPoints[n - 1 - i]);
}

// --- the curve ---------------------------------------------------------------------

CGPoint ccCardinalSplineAt(const CGPoint& p0, const CGPoint& p1, const CGPoint& p2, const CGPoint& p3,
                           double tension, double t) {
    double t2 = t * t;
    double t3 = t2 * t;
    // With s = (1 - tension) / 2 the weights are 0, 1, 0, 0 at t = 0 and 0, 0, 1, 0 at t = 1, so
    // every segment runs from p1 to p2 whatever the tension.
    double s = (1 - tension) / 2;
    double b1 = s * ((-t3 + (2 * t2)) - t);
    double b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    double b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    double b4 = s * (t3 - t2);
    return CGPoint{p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

// --- CCCardinalSplineTo ------------------------------------------------------------

Ref<CCCardinalSplineTo> CCCardinalSplineTo::actionWithDuration(double duration, CCPointArray* points,
                                                               double tension) {
    auto a = makeRef<CCCardinalSplineTo>();
    a->initWithDuration(duration, points, tension);
    return a;
}

bool CCCardinalSplineTo::initWithDuration(double duration, CCPointArray* points, double tension) {
    // A null or empty array fails here, because update() always reads at least point 0.
    VM_ASSERT(points && points->count() > 0, "Invalid configuration. It must at least have one control point");
    CCActionInterval::initWithDuration(duration);
    _points = points;
    _tension = tension;
    return true;
}

Ref<CCCardinalSplineTo> CCCardinalSplineTo::makeSame(double duration, CCPointArray* points, double tension) const {
    return actionWithDuration(duration, points, tension);
}

CGPoint CCCardinalSplineTo::targetPosition() const {
    // After startWithTarget exactly one of _node and _positionTarget is set, so this must not run
    // before the action has started.
    return _node ? _node->position() : _positionTarget->actionPosition();
}

void CCCardinalSplineTo::setTargetPosition(const CGPoint& p) {
    if (_node)
        _node->setPosition(p);
    else
        _positionTarget->setActionPosition(p);
}

void CCCardinalSplineTo::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    _node = dynamic_cast<CCNode*>(target);
    // A node is used even when the target also implements CCPositionTarget.
    _positionTarget = _node ? nullptr : dynamic_cast<CCPositionTarget*>(target);
    VM_ASSERT(_node || _positionTarget, "%s: target must be a node or a position target", className().c_str());
    // With one point there are no segments; update() holds the target on it.
    _deltaT = _points->count() > 1 ? 1.0 / double(_points->count() - 1) : 0;
    // Recorded here so that the first update finds no outside move.
    _previousPosition = targetPosition();
    _accumulatedDiff = CGPointZero;
}

// The copy shares the point array with the original.
Ref<CCAction> CCCardinalSplineTo::copy() const { return makeSame(_duration, _points, _tension); }

void CCCardinalSplineTo::update(double t) {
    CGPoint newPos;
    if (_points->count() == 1) {
        newPos = _points->getControlPointAtIndex(0);
    } else {
        int64_t p;
        double lt;
        // t = 1 is pinned to the end of the last segment, where the weights are exactly 0, 0, 1, 0
        // and the clamped p + 1 is the last point, so the target lands exactly on it.
        if (t == 1) {
            p = static_cast<int64_t>(_points->count()) - 1;
            lt = 1;
        } else {
            // Example with 5 points and t = 0.6: p = 2 and lt = (0.6 - 0.5) / 0.25 = 0.4, a point
            // between points 2 and 3 shaped by points 1 to 4.
            p = static_cast<int64_t>(static_cast<uint64_t>(t / _deltaT));
            lt = (t - _deltaT * double(p)) / _deltaT;
        }
        newPos = ccCardinalSplineAt(_points->getControlPointAtIndex(p - 1), _points->getControlPointAtIndex(p),
                                    _points->getControlPointAtIndex(p + 1), _points->getControlPointAtIndex(p + 2),
                                    _tension, lt);
    }
    // Moves made by others since the last update shift the curve.
    CGPoint current = targetPosition();
    CGPoint diff{current.x - _previousPosition.x, current.y - _previousPosition.y};
    if (diff.x != 0 || diff.y != 0) {
        // The shifts add up over the run, so a target nudged by 10 at one update and by 5 later
        // stays 15 off the curve from then on.
        _accumulatedDiff = CGPoint{_accumulatedDiff.x + diff.x, _accumulatedDiff.y + diff.y};
        newPos = CGPoint{newPos.x + _accumulatedDiff.x, newPos.y + _accumulatedDiff.y};
    }
    updatePosition(newPos);
}

void CCCardinalSplineTo::updatePosition(const CGPoint& newPosition) {
    setTargetPosition(newPosition);
    // The written position becomes the reference against which the next update spots outside
    // moves.
    _previousPosition = newPosition;
}

Ref<CCFiniteTimeAction> CCCardinalSplineTo::reverse() const {
    return makeSame(_duration, _points->reverse().get(), _tension);
}

// --- CCCardinalSplineBy ------------------------------------------------------------

Ref<CCCardinalSplineBy> CCCardinalSplineBy::actionWithDuration(double duration, CCPointArray* points,
                                                               double tension) {
    auto a = makeRef<CCCardinalSplineBy>();
    a->initWithDuration(duration, points, tension);
    return a;
}

Ref<CCCardinalSplineTo> CCCardinalSplineBy::makeSame(double duration, CCPointArray* points, double tension) const {
    return actionWithDuration(duration, points, tension);
}

void CCCardinalSplineBy::startWithTarget(Object* target) {
    CCCardinalSplineTo::startWithTarget(target);
    // Taken after the base start; every curve point is then treated as an offset from this
    // position.
    _startPosition = targetPosition();
}

void CCCardinalSplineBy::updatePosition(const CGPoint& newPosition) {
    // Example: start (100, 50) and curve point (10, 0) put the target at (110, 50).
    CGPoint p{newPosition.x + _startPosition.x, newPosition.y + _startPosition.y};
    setTargetPosition(p);
    _previousPosition = p;
}

Ref<CCFiniteTimeAction> CCCardinalSplineBy::reverse() const {
    auto copyConfig = _points->copy();
    // Steps between consecutive points, point 0 kept.
    std::vector<CGPoint> pts = copyConfig->controlPoints();
    std::vector<CGPoint> steps = pts;
    for (size_t i = 1; i < pts.size(); ++i) steps[i] = CGPoint{pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y};
    copyConfig->setControlPoints(steps);
    auto reversed = copyConfig->reverse();
    std::vector<CGPoint> r = reversed->controlPoints();
    // The last entry, negated, leads the list.
    CGPoint p = r.back();
    r.pop_back();
    p = CGPoint{-p.x, -p.y};
    r.insert(r.begin(), p);
    // Each entry is the previous one minus the next step, turning the reversed steps back into
    // offsets from the forward end. Example: points (0,0), (10,0), (10,10) give steps (0,0),
    // (10,0), (0,10) and finally (0,0), (0,-10), (-10,-10), which from the end pass the (10,0)
    // corner and return to the start.
    for (size_t i = 1; i < r.size(); ++i) {
        CGPoint current = r[i];
        p = CGPoint{p.x - current.x, p.y - current.y};
        r[i] = p;
    }
    reversed->setControlPoints(std::move(r));
    return makeSame(_duration, reversed.get(), _tension);
}

// --- Catmull-Rom -------------------------------------------------------------------

Ref<CCCatmullRomTo> CCCatmullRomTo::actionWithDuration(double duration, CCPointArray* points) {
    auto a = makeRef<CCCatmullRomTo>();
    a->initWithDuration(duration, points);
    return a;
}

bool CCCatmullRomTo::initWithDuration(double duration, CCPointArray* points) {
    return CCCardinalSplineTo::initWithDuration(duration, points, 0.5);
}

// The tension argument is ignored; copies and reverses are rebuilt through this class's own
// factory at 0.5.
Ref<CCCardinalSplineTo> CCCatmullRomTo::makeSame(double duration, CCPointArray* points, double) const {
    return actionWithDuration(duration, points);
}

Ref<CCCatmullRomBy> CCCatmullRomBy::actionWithDuration(double duration, CCPointArray* points) {
    auto a = makeRef<CCCatmullRomBy>();
    a->initWithDuration(duration, points);
    return a;
}

bool CCCatmullRomBy::initWithDuration(double duration, CCPointArray* points) {
    return CCCardinalSplineTo::initWithDuration(duration, points, 0.5);
}

// Copies and reverses stay CCCatmullRomBy, so the inherited By reverse keeps tension 0.5.
Ref<CCCardinalSplineTo> CCCatmullRomBy::makeSame(double duration, CCPointArray* points, double) const {
    return actionWithDuration(duration, points);
}
