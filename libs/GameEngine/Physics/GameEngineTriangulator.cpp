#include "GameEngineTriangulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "CCTexture2D.h"

namespace {
// Whether the corner u, v, w of the remaining outline (its points in xs and
// ys, in outline order) is an ear to cut: it turns the right way and no other
// point lies inside the triangle or on its edges. The points are tested in
// blocks without a branch per point, so the loop runs over whole vectors;
// the answer is the same as stopping at the first point inside. The three
// corners are left out by standing NaN in for their x while the blocks run:
// every comparison with NaN is false, so they answer "outside" and the loop
// needs no test of its own for them.
bool snip(std::vector<float>& xs, const std::vector<float>& ys, int u, int v, int w, int n) {
    const float ax = xs[size_t(u)], ay = ys[size_t(u)];
    const float bx = xs[size_t(v)], by = ys[size_t(v)];
    const float cx = xs[size_t(w)], cy = ys[size_t(w)];
    if (((bx - ax) * (cy - ay)) - ((by - ay) * (cx - ax)) < 1e-10f) return false;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    xs[size_t(u)] = xs[size_t(v)] = xs[size_t(w)] = nan;
    const float* x = xs.data();
    const float* y = ys.data();
    bool found = false;
    constexpr int kBlock = 64;
    for (int start = 0; start < n && !found; start += kBlock) {
        const int end = std::min(n, start + kBlock);
        int inside = 0;
        for (int p = start; p < end; ++p) {
            const float px = x[p], py = y[p];
            const float c1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
            const float c2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
            const float c3 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            inside |= int(c1 >= 0.0f) & int(c2 >= 0.0f) & int(c3 >= 0.0f);
        }
        found = inside != 0;
    }
    xs[size_t(u)] = ax;
    xs[size_t(v)] = bx;
    xs[size_t(w)] = cx;
    return !found;
}

// Whether the float test of one point says it lies inside or on the
// triangle: the same expressions, in the same precision, as `snip`.
inline bool insideOrOn(float ax, float ay, float bx, float by, float cx, float cy, float px, float py) {
    const float c1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const float c2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    const float c3 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f;
}

// The outline's points in buckets by x, so an ear test need only look at the
// points near its triangle. Which points may be skipped is decided so that
// the answer stays the one the test over every point gives, bit for bit:
//
// Each of the test's three values, (C - B) x (P - B) and its like, is worked
// out in floats; with no overflow or underflow its error is below
// 6u |C - B| |P - B| (u = 2^-24: three roundings in each product, one in the
// difference). The exact value is |C - B| times P's signed distance to the
// edge's line. A point at distance d outside a triangle whose smallest angle
// is a lies at least d sin(a/2) outside one of the edge lines, while
// |P - B| <= d + the triangle's diameter D. So when
// d (sin(a/2) - 6u) > 6u D, that edge's value is below 0 in floats too, and
// the point cannot answer "inside". A box around the triangle grown by eight
// times that distance holds every point that may answer otherwise. Thin
// triangles (sin(a/2) near 6u), tiny or huge ones, and boxes that hold many
// points are tested over every point, as before.
class EarBuckets {
public:
    EarBuckets(const Vector2dVector& c) : _c(c) {
        const int n = int(c.size());
        if (n < kMinPoints) return;
        float minX = c[0].x, maxX = c[0].x;
        for (const Vector2d& p : c) {
            if (!(std::fabs(p.x) <= kMaxCoordinate) || !(std::fabs(p.y) <= kMaxCoordinate)) return;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        _buckets = std::max(1, n / 4);
        _minX = double(minX);
        _scale = maxX > minX ? double(_buckets) / (double(maxX) - double(minX)) : 0.0;
        _start.assign(size_t(_buckets) + 1, 0);
        for (const Vector2d& p : c) ++_start[size_t(bucketOf(double(p.x))) + 1];
        for (int b = 0; b < _buckets; ++b) _start[size_t(b) + 1] += _start[size_t(b)];
        _order.resize(size_t(n));
        std::vector<int> fill(_start.begin(), _start.end() - 1);
        for (int i = 0; i < n; ++i) _order[size_t(fill[size_t(bucketOf(double(c[size_t(i)].x)))]++)] = i;
        _alive.assign(size_t(n), 1);
        _usable = true;
    }

    void remove(int index) {
        if (_usable) _alive[size_t(index)] = 0;
    }

    // 1 when a remaining point other than the corners i, j, k answers
    // "inside" for the triangle of those corners, 0 when none does, -1 when
    // the test over every point has to decide.
    int anyInside(int i, int j, int k, int remaining) const {
        if (!_usable) return -1;
        const Vector2d &a = _c[size_t(i)], &b = _c[size_t(j)], &c = _c[size_t(k)];
        // Coordinates are bounded (kMaxCoordinate), so the plain root of the
        // squares neither overflows nor underflows; its error of a few units
        // in double's last place is far inside the margin's slack.
        const auto length = [](const Vector2d& p, const Vector2d& q) {
            const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
            return std::sqrt(dx * dx + dy * dy);
        };
        const double ab = length(a, b), bc = length(b, c), ca = length(c, a);
        const double shortest = std::min({ab, bc, ca}), diameter = std::max({ab, bc, ca});
        if (!(shortest >= kMinEdge)) return -1;
        const double cross =
            std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
        // The sine of the smallest angle is the smallest of the three, and
        // sin(a/2) >= sin(a)/2.
        const double halfSine = 0.5 * std::min({cross / (ab * ca), cross / (ab * bc), cross / (bc * ca)});
        if (!(halfSine >= 64 * kError)) return -1;
        const double margin = 8 * kError * diameter / (halfSine - kError) + 1e-6;
        const double x0 = std::min({double(a.x), double(b.x), double(c.x)}) - margin;
        const double x1 = std::max({double(a.x), double(b.x), double(c.x)}) + margin;
        const double y0 = std::min({double(a.y), double(b.y), double(c.y)}) - margin;
        const double y1 = std::max({double(a.y), double(b.y), double(c.y)}) + margin;
        const int from = _start[size_t(bucketOf(x0))], to = _start[size_t(bucketOf(x1)) + 1];
        if ((to - from) * 4 > remaining) return -1;
        for (int q = from; q < to; ++q) {
            const int p = _order[size_t(q)];
            if (!_alive[size_t(p)] || p == i || p == j || p == k) continue;
            const Vector2d& pt = _c[size_t(p)];
            if (double(pt.x) < x0 || double(pt.x) > x1 || double(pt.y) < y0 || double(pt.y) > y1) continue;
            if (insideOrOn(a.x, a.y, b.x, b.y, c.x, c.y, pt.x, pt.y)) return 1;
        }
        return 0;
    }

private:
    static constexpr int kMinPoints = 64;
    static constexpr double kMaxCoordinate = 1e15;  // products stay far below float's largest
    static constexpr double kMinEdge = 1e-3;         // and far above its smallest
    static constexpr double kError = 6.0 / 16777216.0;

    int bucketOf(double x) const {
        const double at = (x - _minX) * _scale;
        if (!(at > 0)) return 0;
        return at >= double(_buckets - 1) ? _buckets - 1 : int(at);
    }

    const Vector2dVector& _c;
    bool _usable = false;
    int _buckets = 0;
    double _minX = 0, _scale = 0;
    std::vector<int> _start, _order;
    std::vector<uint8_t> _alive;
};

// Which corners of the remaining outline turn the right way, by position:
// bit p for the corner of positions p, p + 1 and p + 2 (cyclic). A corner
// that does not is an attempt that fails at once, so the walk can step over
// a run of them in one go; a corner changes only when one of its points goes.
class ConvexCorners {
public:
    explicit ConvexCorners(int n) : _words((size_t(n) + 63) / 64, 0) {}

    void set(int p, bool on) {
        const uint64_t bit = uint64_t(1) << (p & 63);
        if (on) _words[size_t(p) >> 6] |= bit;
        else _words[size_t(p) >> 6] &= ~bit;
    }

    // Removes position p; the later positions move down by one.
    void erase(int p) {
        const size_t w = size_t(p) >> 6;
        const unsigned b = unsigned(p) & 63;
        const uint64_t low = b ? _words[w] & ((uint64_t(1) << b) - 1) : 0;
        const uint64_t high = b == 63 ? 0 : (_words[w] >> (b + 1)) << b;
        _words[w] = low | high;
        for (size_t i = w + 1; i < _words.size(); ++i) {
            _words[i - 1] |= (_words[i] & 1) << 63;
            _words[i] >>= 1;
        }
    }

    // How many positions on from p (cyclic, among n) the next set bit is,
    // p itself counting as 0; -1 when there is none.
    int distanceToNext(int p, int n) const {
        int q = first(p, n);
        if (q >= 0) return q - p;
        q = first(0, p);
        return q >= 0 ? q + n - p : -1;
    }

private:
    std::vector<uint64_t> _words;

    // The first set bit in [from, to), or -1.
    int first(int from, int to) const {
        if (from >= to) return -1;
        size_t w = size_t(from) >> 6;
        const size_t end = (size_t(to) + 63) >> 6;
        uint64_t word = _words[w] & (~uint64_t(0) << (from & 63));
        for (;;) {
            if (word) {
                const int q = int(w * 64) + std::countr_zero(word);
                return q < to ? q : -1;
            }
            if (++w >= end) return -1;
            word = _words[w];
        }
    }
};

Vector2dVector cleaned(const Vector2dVector& in) {
    Vector2dVector out;
    out.reserve(in.size());
    for (const Vector2d& p : in)
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    while (out.size() > 1 && out.back() == out.front()) out.pop_back();
    return out;
}
}  // namespace

float GameEngineTriangulator::area(const Vector2dVector& c) {
    const int n = static_cast<int>(c.size());
    float a = 0.0f;
    for (int p = n - 1, q = 0; q < n; p = q++) a += c[p].x * c[q].y - c[q].x * c[p].y;
    return a * 0.5f;
}

namespace {
// The long outlines cut while a level loads, with their ears (see
// GameEngineTriangulator::RepeatScope). An outline counts as the same only
// when its points are the same bits, so the ears given back are exactly those
// a new clipping would find.
class RememberedEars {
public:
    const std::vector<CGPoint>* find(const Vector2dVector& outline) const {
        if (outline.size() < kMinPoints) return nullptr;
        for (const Entry& e : _entries)
            if (e.outline.size() == outline.size() &&
                std::memcmp(e.outline.data(), outline.data(), outline.size() * sizeof(Vector2d)) == 0)
                return &e.ears;
        return nullptr;
    }

    void keep(const Vector2dVector& outline, const std::vector<CGPoint>& ears) {
        if (outline.size() >= kMinPoints) _entries.push_back({outline, ears});
    }

private:
    // Short outlines cost less to cut than to look up.
    static constexpr size_t kMinPoints = 64;
    struct Entry {
        Vector2dVector outline;
        std::vector<CGPoint> ears;
    };
    std::vector<Entry> _entries;
};

thread_local RememberedEars* rememberedEars = nullptr;

std::vector<CGPoint> clip(const Vector2dVector& input);
}  // namespace

GameEngineTriangulator::RepeatScope::RepeatScope() {
    if (rememberedEars) return;
    rememberedEars = new RememberedEars;
    _owner = true;
}

GameEngineTriangulator::RepeatScope::~RepeatScope() {
    if (!_owner) return;
    delete rememberedEars;
    rememberedEars = nullptr;
}

std::vector<CGPoint> GameEngineTriangulator::triangulateToNSArray(const Vector2dVector& input) {
    if (!rememberedEars) return clip(input);
    if (const std::vector<CGPoint>* ears = rememberedEars->find(input)) return *ears;
    std::vector<CGPoint> result = clip(input);
    rememberedEars->keep(input, result);
    return result;
}

namespace {
std::vector<CGPoint> clip(const Vector2dVector& input) {
    std::vector<CGPoint> result;
    const Vector2dVector c = cleaned(input);
    const int n = static_cast<int>(c.size());
    if (n < 3) return result;
    std::vector<int> V(n);
    if (GameEngineTriangulator::area(c) > 0.0f)
        for (int v = 0; v < n; ++v) V[v] = v;
    else
        for (int v = 0; v < n; ++v) V[v] = (n - 1) - v;
    // The remaining outline's points in its order, kept beside V.
    std::vector<float> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) xs[size_t(i)] = c[size_t(V[size_t(i)])].x, ys[size_t(i)] = c[size_t(V[size_t(i)])].y;
    result.reserve(static_cast<size_t>(n - 2) * 3);
    EarBuckets buckets(c);
    int nv = n;
    int count = 2 * nv;
    const auto turnsRight = [&](int p) {
        const int q = p + 1 < nv ? p + 1 : 0, r = q + 1 < nv ? q + 1 : 0;
        const float ax = xs[size_t(p)], ay = ys[size_t(p)], bx = xs[size_t(q)], by = ys[size_t(q)];
        const float cx = xs[size_t(r)], cy = ys[size_t(r)];
        return !(((bx - ax) * (cy - ay)) - ((by - ay) * (cx - ax)) < 1e-10f);
    };
    ConvexCorners convex(n);
    for (int p = 0; p < n; ++p) convex.set(p, turnsRight(p));
    for (int v = nv - 1; nv > 2;) {
        int u = v;
        if (nv <= u) u = 0;
        // Each attempt spends one of the budget; those at corners turning
        // the wrong way fail without more, so they are spent together.
        const int skip = convex.distanceToNext(u, nv);
        if (skip < 0 || count <= skip) return result;  // a bad polygon: what was found so far
        count -= skip;
        u += skip;
        if (nv <= u) u -= nv;
        if (0 >= (count--)) return result;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        const int near = buckets.anyInside(V[size_t(u)], V[size_t(v)], V[size_t(w)], nv);
        if (near < 0 ? !snip(xs, ys, u, v, w, nv) : near != 0) continue;
        buckets.remove(V[size_t(v)]);
        const Vector2d& a = c[V[u]];
        const Vector2d& b = c[V[v]];
        const Vector2d& d = c[V[w]];
        result.push_back(CGPoint{a.x, a.y});
        result.push_back(CGPoint{b.x, b.y});
        result.push_back(CGPoint{d.x, d.y});
        // The later points move down over the cut one, each array in one block move.
        const size_t tail = size_t(nv - v - 1);
        std::memmove(V.data() + v, V.data() + v + 1, tail * sizeof(int));
        std::memmove(xs.data() + v, xs.data() + v + 1, tail * sizeof(float));
        std::memmove(ys.data() + v, ys.data() + v + 1, tail * sizeof(float));
        nv--;
        count = 2 * nv;
        // The corners that held the removed point now start at the two
        // positions before it.
        convex.erase(v);
        if (nv > 2)
            for (int back : {1, 2}) {
                const int p = (v - back + nv) % nv;
                convex.set(p, turnsRight(p));
            }
    }
    return result;
}
}  // namespace

std::vector<CGPoint> GameEngineTriangulator::triangulateToCGPointArray(const Vector2dVector& contour, int* count) {
    std::vector<CGPoint> r = triangulateToNSArray(contour);
    if (count) *count = static_cast<int>(r.size());
    return r;
}

std::vector<CGPoint> GameEngineTriangulator::triangulateToNSArrayWithVertices(const CGPoint* vertices,
                                                                              int vertexCount,
                                                                              const CGPoint& origin) {
    Vector2dVector c;
    if (!vertices || vertexCount <= 0) return {};
    c.reserve(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
        c.emplace_back(static_cast<float>(vertices[i].x - origin.x), static_cast<float>(vertices[i].y - origin.y));
    return triangulateToNSArray(c);
}

std::vector<CGPoint> GameEngineTriangulator::triangulateToNSArrayWithVertices(const std::vector<CGPoint>& vertices,
                                                                              const CGPoint& origin) {
    return triangulateToNSArrayWithVertices(vertices.data(), static_cast<int>(vertices.size()), origin);
}

std::vector<CGPoint> GameEngineTriangulator::triangulateToCGPointWithVertices(const std::vector<CGPoint>& vertices,
                                                                              const CGPoint& origin, int* count) {
    std::vector<CGPoint> r = triangulateToNSArrayWithVertices(vertices, origin);
    if (count) *count = static_cast<int>(r.size());
    return r;
}

std::vector<CGPoint> GameEngineTriangulator::arrayToGLPoints(const std::vector<CGPoint>& points) { return points; }

std::vector<CGPoint> GameEngineTriangulator::computeTextureCoordinatesWithCGPoint(const CGPoint* points, int count,
                                                                                  CCTexture2D* texture) {
    if (!points || count <= 0 || !texture || texture->pixelsWide() == 0) return {};
    const double scale = 1.0 / double(texture->pixelsWide());
    std::vector<CGPoint> out(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) out[i] = CGPoint{points[i].x * scale, points[i].y * scale};
    return out;
}

bool GameEngineTriangulator::isWindingInverted(const CGPoint* p, int n) {
    if (!p || n <= 0) return true;
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1 == n) ? 0 : i + 1;
        a += p[i].x * p[j].y - p[i].y * p[j].x;
    }
    a *= 0.5;
    return !(a < 0);
}
