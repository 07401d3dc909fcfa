/*
 * Implements the 3D grid effects. Each factory builds an instance and runs its initWithDuration,
 * which stores the duration and grid size through CCGridAction and then the effect's own
 * parameters; copy rebuilds the action from those stored fields. On every update(t) an effect
 * reads undeformed positions with originalVertex, offsets them, and writes them back with
 * setVertex, so a step never builds on the step before it. Most effects walk all
 * (width+1)×(height+1) vertices. CCLiquid leaves the border untouched, the flips move only the
 * four corners of a 1×1 grid, and CCLens3D recomputes only after its centre changes.
 */
#include "CCActionGrid3D.h"

#include <cmath>
#include <cstdlib>


namespace {
// Forwards the arguments unchanged to T::initWithDuration and discards its bool result, so each
// factory's parameter order must match its init.
template <class T, class... Args>
Ref<T> makeAction(Args&&... args) {
    auto a = makeRef<T>();
    a->initWithDuration(std::forward<Args>(args)...);
    return a;
}

// A fresh whole number from -range to range - 1; none for a range of 0.
inline float randomOffset(int range) { return range == 0 ? 0.f : float((std::rand() % (range * 2)) - range); }

// Length of (a - (x, y)) in single precision.
inline float distanceTo(const CGPoint& a, float x, float y) {
    // Each coordinate is converted to float before subtracting; e.g. a = (3, 4) with x = y = 0
    // gives 5.
    const float dx = float(a.x) - x, dy = float(a.y) - y;
    return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// --- CCWaves3D ---------------------------------------------------------------------

Ref<CCWaves3D> CCWaves3D::actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude) {
    return makeAction<CCWaves3D>(duration, gridSize, waves, amplitude);
}

bool CCWaves3D::initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude) {
    CCGridAction::initWithDuration(duration, gridSize);
    _waves = waves;
    _amplitude = amplitude;
    // Starts at full strength; setAmplitudeRate later scales every offset without changing
    // _amplitude.
    _amplitudeRate = 1.0f;
    return true;
}

// The copy starts with _amplitudeRate back at 1, because initWithDuration resets it.
Ref<CCAction> CCWaves3D::copy() const { return actionWithDuration(_duration, _gridSize, _waves, _amplitude); }

void CCWaves3D::update(double t) {
    // As t runs from 0 to 1, this gives _waves full sine periods; e.g. with 2 waves and t = 0.25
    // the phase is π.
    const double phase = t * M_PI * double(_waves) * 2;
    // The bound is inclusive because a grid of w×h tiles has w+1 by h+1 vertices; e.g. 10×10 gives
    // 121.
    for (int i = 0; i <= int(_gridSize.width); ++i) {
        for (int j = 0; j <= int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccVertex3F v = originalVertex(pos);
            // The offset depends on x + y, so crests run along diagonals; the 0.01 factor makes
            // one period span about 628 units of x + y.
            v.z += std::sin(float(phase + (v.y + v.x) * .01f)) * _amplitude * _amplitudeRate;
            setVertex(pos, v);
        }
    }
}

// --- CCFlipX3D, CCFlipY3D ----------------------------------------------------------

Ref<CCFlipX3D> CCFlipX3D::actionWithDuration(double duration) {
    auto a = makeRef<CCFlipX3D>();
    // Goes through initWithSize so the factory uses the same 1×1 check as copy.
    a->initWithSize(CGSize{1, 1}, duration);
    return a;
}

// Needs no size check because it always passes a 1×1 grid.
bool CCFlipX3D::initWithDuration(double duration) { return CCGridAction::initWithDuration(duration, CGSize{1, 1}); }

bool CCFlipX3D::initWithSize(const CGSize& gridSize, double duration) {
    // Fewer or more tiles would leave vertices that update never moves, because update writes only
    // the four corners.
    if (gridSize.width != 1 || gridSize.height != 1) throw CCException("FlipX3D", "Grid size must be (1,1)");
    return CCGridAction::initWithDuration(duration, gridSize);
}

Ref<CCAction> CCFlipX3D::copy() const {
    auto a = makeRef<CCFlipX3D>();
    a->initWithSize(_gridSize, _duration);
    return a;
}

void CCFlipX3D::update(double t) {
    // mz = sin(πt) is 0 at both ends and peaks at t = 0.5, lifting the picture mid-turn; mx =
    // cos(πt/2) falls from 1 to 0.
    float angle = float(M_PI) * float(t);
    const float mz = std::sin(angle);
    angle = angle / 2.0f;
    const float mx = std::cos(angle);

    const ccVertex3F v0 = originalVertex(CGPoint{1, 1});
    const ccVertex3F v1 = originalVertex(CGPoint{0, 0});
    const float x0 = v0.x, x1 = v1.x;
    float x;
    CGPoint a, b, c, d;
    // Compares the x of corner (1,1) with corner (0,0); if the right corner is not to the right,
    // an earlier flip left the grid mirrored, so the roles of the columns swap.
    if (x0 > x1) {
        // Normal grid.
        a = CGPoint{0, 0}, b = CGPoint{0, 1}, c = CGPoint{1, 0}, d = CGPoint{1, 1};
        x = x0;
    } else {
        // A grid already mirrored by an earlier flip.
        c = CGPoint{0, 0}, d = CGPoint{0, 1}, a = CGPoint{1, 0}, b = CGPoint{1, 1};
        x = x1;
    }
    // diffx = x·(1 − mx) goes from 0 at t = 0 to x at t = 1.
    const float diffx = x - x * mx;
    // e.g. x = 100 at t = 0.5: mz = 1, so diffz = floor(25) = 25.
    const float diffz = std::fabs(std::floor((x * mz) / 4.0f));

    ccVertex3F v = originalVertex(a);
    // The a and b column is placed at diffx, while c and d move left by diffx. With x = 100 at t =
    // 1, a reaches 100 and c reaches 0, which mirrors the picture; raising one column in z and
    // lowering the other tilts it in depth.
    v.x = diffx;
    v.z += diffz;
    setVertex(a, v);
    v = originalVertex(b);
    v.x = diffx;
    v.z += diffz;
    setVertex(b, v);
    v = originalVertex(c);
    v.x -= diffx;
    v.z -= diffz;
    setVertex(c, v);
    v = originalVertex(d);
    v.x -= diffx;
    v.z -= diffz;
    setVertex(d, v);
}

Ref<CCFlipY3D> CCFlipY3D::actionWithDuration(double duration) {
    auto a = makeRef<CCFlipY3D>();
    // Uses the initWithSize inherited from CCFlipX3D, so a wrong size reports "FlipX3D".
    a->initWithSize(CGSize{1, 1}, duration);
    return a;
}

Ref<CCAction> CCFlipY3D::copy() const {
    auto a = makeRef<CCFlipY3D>();
    a->initWithSize(_gridSize, _duration);
    return a;
}

void CCFlipY3D::update(double t) {
    float angle = float(M_PI) * float(t);
    const float mz = std::sin(angle);
    angle = angle / 2.0f;
    const float my = std::cos(angle);

    const ccVertex3F v0 = originalVertex(CGPoint{1, 1});
    const ccVertex3F v1 = originalVertex(CGPoint{0, 0});
    const float y0 = v0.y, y1 = v1.y;
    float y;
    CGPoint a, b, c, d;
    // This is the same mirrored-grid test as CCFlipX3D, applied to y.
    if (y0 > y1) {
        a = CGPoint{0, 0}, b = CGPoint{0, 1}, c = CGPoint{1, 0}, d = CGPoint{1, 1};
        y = y0;
    } else {
        b = CGPoint{0, 0}, a = CGPoint{0, 1}, d = CGPoint{1, 0}, c = CGPoint{1, 1};
        y = y1;
    }
    const float diffy = y - y * my;
    const float diffz = std::fabs(std::floor((y * mz) / 4.0f));

    // a and c form one row and are set to diffy and raised; b and d move by −diffy and are
    // lowered. At t = 1 the rows trade places.
    ccVertex3F v = originalVertex(a);
    v.y = diffy;
    v.z += diffz;
    setVertex(a, v);
    v = originalVertex(b);
    v.y -= diffy;
    v.z -= diffz;
    setVertex(b, v);
    v = originalVertex(c);
    v.y = diffy;
    v.z += diffz;
    setVertex(c, v);
    v = originalVertex(d);
    v.y -= diffy;
    v.z -= diffz;
    setVertex(d, v);
}

// --- CCLens3D ----------------------------------------------------------------------

Ref<CCLens3D> CCLens3D::actionWithDuration(double duration, const CGSize& gridSize, const CGPoint& position,
                                           float radius) {
    return makeAction<CCLens3D>(duration, gridSize, position, radius);
}

bool CCLens3D::initWithDuration(double duration, const CGSize& gridSize, const CGPoint& position, float radius) {
    CCGridAction::initWithDuration(duration, gridSize);
    // Gives setPosition a known point to compare with; if the requested point equals it, _position
    // already holds that point.
    _position = CGPoint{-1, -1};
    setPosition(position);
    _radius = radius;
    _lensEffect = 0.7f;
    // Forces the first update to run a pass even when setPosition saw no change.
    _dirty = true;
    return true;
}

Ref<CCAction> CCLens3D::copy() const { return actionWithDuration(_duration, _gridSize, _position, _radius); }

void CCLens3D::setPosition(const CGPoint& position) {
    // Exact comparison: setting the same point again does not trigger a new pass.
    if (position.x != _position.x || position.y != _position.y) {
        _position = position;
        _dirty = true;
    }
}

void CCLens3D::update(double) {
    // t is ignored. Between centre changes the vertices keep the last pass, so the lens stays
    // still.
    if (!_dirty) return;
    for (int i = 0; i <= int(_gridSize.width); ++i) {
        for (int j = 0; j <= int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccVertex3F v = originalVertex(pos);
            const float vx = float(_position.x) - v.x, vy = float(_position.y) - v.y;
            const float r = std::sqrt(vx * vx + vy * vy);
            // Vertices on or outside the circle are written back at their original position.
            if (r < _radius) {
                float preLog = (_radius - r) / _radius;
                if (preLog == 0) preLog = 0.001f;
                const float l = std::log(preLog) * _lensEffect;
                // This equals radius·preLog^lensEffect; e.g. radius 100, r 50, effect 0.7: preLog
                // 0.5, newR ≈ 61.6.
                const float newR = std::exp(l) * _radius;
                // Guards the division; a vertex exactly at the centre gets no lift.
                if (r > 0) {
                    // The unit vector toward the centre, scaled to newR.
                    const float nx = vx / r * newR, ny = vy / r * newR;
                    // The length is newR, so z rises by newR·lensEffect; 61.6 × 0.7 ≈ 43.1 in the
                    // example above.
                    v.z += std::sqrt(nx * nx + ny * ny) * _lensEffect;
                }
            }
            setVertex(pos, v);
        }
    }
    // Stays clear until setPosition sees a new centre.
    _dirty = false;
}

// --- CCRipple3D --------------------------------------------------------------------

Ref<CCRipple3D> CCRipple3D::actionWithDuration(double duration, const CGSize& gridSize, const CGPoint& position,
                                               float radius, uint64_t waves, float amplitude) {
    return makeAction<CCRipple3D>(duration, gridSize, position, radius, waves, amplitude);
}

bool CCRipple3D::initWithDuration(double duration, const CGSize& gridSize, const CGPoint& position, float radius,
                                  uint64_t waves, float amplitude) {
    CCGridAction::initWithDuration(duration, gridSize);
    setPosition(position);
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Ref<CCAction> CCRipple3D::copy() const {
    return actionWithDuration(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

void CCRipple3D::update(double t) {
    const double phase = t * M_PI * double(_waves) * 2;
    for (int i = 0; i <= int(_gridSize.width); ++i) {
        for (int j = 0; j <= int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccVertex3F v = originalVertex(pos);
            float r = distanceTo(_position, v.x, v.y);
            if (r < _radius) {
                // r now counts from the rim: 0 at the edge and _radius at the centre.
                r = _radius - r;
                // The rate falls from 1 at the centre to 0 at the rim; e.g. radius 100 at distance
                // 50 gives r 50 and a rate of 0.25.
                const float rate = std::pow(r / _radius, 2.0f);
                // The 0.1 factor shifts the phase with the distance from the rim, so the rings
                // appear to travel.
                v.z += std::sin(float(phase + r * 0.1f)) * _amplitude * _amplitudeRate * rate;
            }
            setVertex(pos, v);
        }
    }
}

// --- CCShaky3D ---------------------------------------------------------------------

Ref<CCShaky3D> CCShaky3D::actionWithDuration(double duration, const CGSize& gridSize, int range, bool shakeZ) {
    return makeAction<CCShaky3D>(duration, gridSize, range, shakeZ);
}

bool CCShaky3D::initWithDuration(double duration, const CGSize& gridSize, int range, bool shakeZ) {
    CCGridAction::initWithDuration(duration, gridSize);
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

Ref<CCAction> CCShaky3D::copy() const { return actionWithDuration(_duration, _gridSize, _randrange, _shakeZ); }

// t is ignored. Every call draws new values from std::rand and applies them to the original
// positions, so the offsets never accumulate.
void CCShaky3D::update(double) {
    for (int i = 0; i <= int(_gridSize.width); ++i) {
        for (int j = 0; j <= int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccVertex3F v = originalVertex(pos);
            // e.g. range 4 gives rand() % 8 − 4, a whole number from −4 to 3.
            v.x += randomOffset(_randrange);
            v.y += randomOffset(_randrange);
            if (_shakeZ) v.z += randomOffset(_randrange);
            setVertex(pos, v);
        }
    }
}

// --- CCLiquid ----------------------------------------------------------------------

Ref<CCLiquid> CCLiquid::actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude) {
    return makeAction<CCLiquid>(duration, gridSize, waves, amplitude);
}

bool CCLiquid::initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude) {
    CCGridAction::initWithDuration(duration, gridSize);
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Ref<CCAction> CCLiquid::copy() const { return actionWithDuration(_duration, _gridSize, _waves, _amplitude); }

void CCLiquid::update(double t) {
    const double phase = t * M_PI * double(_waves) * 2;
    // The bounds are exclusive and start at 1, so border vertices are never written and the
    // picture's outline stays fixed.
    for (int i = 1; i < int(_gridSize.width); ++i) {
        for (int j = 1; j < int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccVertex3F v = originalVertex(pos);
            const float x = v.x, y = v.y;
            // Each axis is shifted by a sine of its own coordinate, so x and y wobble
            // independently.
            v.x = x + std::sin(float(phase + x * .01f)) * _amplitude * _amplitudeRate;
            v.y = y + std::sin(float(phase + y * .01f)) * _amplitude * _amplitudeRate;
            setVertex(pos, v);
        }
    }
}

// --- CCWaves -----------------------------------------------------------------------

Ref<CCWaves> CCWaves::actionWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude,
                                         bool horizontal, bool vertical) {
    return makeAction<CCWaves>(duration, gridSize, waves, amplitude, horizontal, vertical);
}

bool CCWaves::initWithDuration(double duration, const CGSize& gridSize, uint64_t waves, float amplitude,
                               bool horizontal, bool vertical) {
    CCGridAction::initWithDuration(duration, gridSize);
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

Ref<CCAction> CCWaves::copy() const {
    return actionWithDuration(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical);
}

void CCWaves::update(double t) {
    const double phase = t * M_PI * double(_waves) * 2;
    for (int i = 0; i <= int(_gridSize.width); ++i) {
        for (int j = 0; j <= int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccVertex3F v = originalVertex(pos);
            // The vertical flag shifts x by a sine of y; the horizontal flag shifts y by a sine of
            // x.
            if (_vertical) v.x = v.x + std::sin(float(phase + v.y * .01f)) * _amplitude * _amplitudeRate;
            // When both flags are set, this reads the x already shifted above, so the two steps
            // must stay in this order.
            if (_horizontal) v.y = v.y + std::sin(float(phase + v.x * .01f)) * _amplitude * _amplitudeRate;
            setVertex(pos, v);
        }
    }
}

// --- CCTwirl -----------------------------------------------------------------------

Ref<CCTwirl> CCTwirl::actionWithDuration(double duration, const CGSize& gridSize, const CGPoint& position,
                                         uint64_t twirls, float amplitude) {
    return makeAction<CCTwirl>(duration, gridSize, position, twirls, amplitude);
}

bool CCTwirl::initWithDuration(double duration, const CGSize& gridSize, const CGPoint& position, uint64_t twirls,
                               float amplitude) {
    CCGridAction::initWithDuration(duration, gridSize);
    setPosition(position);
    _twirls = twirls;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Ref<CCAction> CCTwirl::copy() const { return actionWithDuration(_duration, _gridSize, _position, _twirls, _amplitude); }

void CCTwirl::update(double t) {
    const float cx = float(_position.x), cy = float(_position.y);
    const float amp = 0.1f * _amplitude * _amplitudeRate;
    // cos(π/2 + θ) = −sin θ, so the turn is 0 at t = 0 and swings _twirls times through ±1.
    const float turn = std::cos(float(M_PI / 2 + t * M_PI * double(_twirls) * 2));
    for (int i = 0; i <= int(_gridSize.width); ++i) {
        for (int j = 0; j <= int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            ccVertex3F v = originalVertex(pos);
            // Measured in grid indices from the grid's middle, not from _position; e.g. vertex
            // (0,0) of a 10×10 grid gives r = √50 ≈ 7.07.
            const float ax = float(i - _gridSize.width / 2.0), ay = float(j - _gridSize.height / 2.0);
            const float r = std::sqrt(ax * ax + ay * ay);
            const float a = r * turn * amp;
            // These two lines rotate the vertex's offset from (cx, cy) by −a, so outer vertices
            // turn further.
            const float dx = std::sin(a) * (v.y - cy) + std::cos(a) * (v.x - cx);
            const float dy = std::cos(a) * (v.y - cy) - std::sin(a) * (v.x - cx);
            v.x = cx + dx;
            v.y = cy + dy;
            setVertex(pos, v);
        }
    }
}
