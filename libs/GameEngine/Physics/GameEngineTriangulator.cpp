#include "GameEngineTriangulator.h"

namespace {
bool insideTriangle(float ax, float ay, float bx, float by, float cx, float cy, float px, float py) {
    const float c1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const float c2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    const float c3 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f;
}

bool snip(const Vector2dVector& c, int u, int v, int w, int n, const std::vector<int>& V) {
    const Vector2d& A = c[V[u]];
    const Vector2d& B = c[V[v]];
    const Vector2d& C = c[V[w]];
    if (((B.x - A.x) * (C.y - A.y)) - ((B.y - A.y) * (C.x - A.x)) < 1e-10f) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        const Vector2d& P = c[V[p]];
        if (insideTriangle(A.x, A.y, B.x, B.y, C.x, C.y, P.x, P.y)) return false;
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
        if (snip(c, u, v, w, nv, V)) {
            const Vector2d& a = c[V[u]];
            const Vector2d& b = c[V[v]];
            const Vector2d& d = c[V[w]];
            result.push_back(CGPoint{a.x, a.y});
            result.push_back(CGPoint{b.x, b.y});
            result.push_back(CGPoint{d.x, d.y});
            for (int s = v, t = v + 1; t < nv; s++, t++) V[s] = V[t];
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
