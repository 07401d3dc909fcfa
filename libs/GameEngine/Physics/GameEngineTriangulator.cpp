#include "GameEngineTriangulator.h"

#include <algorithm>

namespace {
// Whether the corner u, v, w of the remaining outline (its points in xs and
// ys, in outline order) is an ear to cut: it turns the right way and no other
// point lies inside the triangle or on its edges. The points are tested in
// blocks without a branch per point, so the loop runs over whole vectors;
// the answer is the same as stopping at the first point inside.
bool snip(const std::vector<float>& xs, const std::vector<float>& ys, int u, int v, int w, int n) {
    const float ax = xs[size_t(u)], ay = ys[size_t(u)];
    const float bx = xs[size_t(v)], by = ys[size_t(v)];
    const float cx = xs[size_t(w)], cy = ys[size_t(w)];
    if (((bx - ax) * (cy - ay)) - ((by - ay) * (cx - ax)) < 1e-10f) return false;
    constexpr int kBlock = 64;
    for (int start = 0; start < n; start += kBlock) {
        const int end = std::min(n, start + kBlock);
        int inside = 0;
        for (int p = start; p < end; ++p) {
            const float px = xs[size_t(p)], py = ys[size_t(p)];
            const float c1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
            const float c2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
            const float c3 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            inside |= int(c1 >= 0.0f) & int(c2 >= 0.0f) & int(c3 >= 0.0f) & int(p != u) & int(p != v) & int(p != w);
        }
        if (inside) return false;
    }
    return true;
}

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

std::vector<CGPoint> GameEngineTriangulator::triangulateToNSArray(const Vector2dVector& input) {
    std::vector<CGPoint> result;
    const Vector2dVector c = cleaned(input);
    const int n = static_cast<int>(c.size());
    if (n < 3) return result;
    std::vector<int> V(n);
    if (area(c) > 0.0f)
        for (int v = 0; v < n; ++v) V[v] = v;
    else
        for (int v = 0; v < n; ++v) V[v] = (n - 1) - v;
    // The remaining outline's points in its order, kept beside V.
    std::vector<float> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) xs[size_t(i)] = c[size_t(V[size_t(i)])].x, ys[size_t(i)] = c[size_t(V[size_t(i)])].y;
    result.reserve(static_cast<size_t>(n - 2) * 3);
    int nv = n;
    int count = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (0 >= (count--)) return result;  // a bad polygon: what was found so far
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        if (snip(xs, ys, u, v, w, nv)) {
            const Vector2d& a = c[V[u]];
            const Vector2d& b = c[V[v]];
            const Vector2d& d = c[V[w]];
            result.push_back(CGPoint{a.x, a.y});
            result.push_back(CGPoint{b.x, b.y});
            result.push_back(CGPoint{d.x, d.y});
            for (int s = v, t = v + 1; t < nv; s++, t++) {
                V[size_t(s)] = V[size_t(t)];
                xs[size_t(s)] = xs[size_t(t)];
                ys[size_t(s)] = ys[size_t(t)];
            }
            nv--;
            count = 2 * nv;
        }
    }
    return result;
}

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
