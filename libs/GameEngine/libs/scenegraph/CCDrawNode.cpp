#include "CCDrawNode.h"

#include <SDL.h>

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CGPointExtension.h"
#include "ccGLStateCache.h"
#include "ccQuadBuffers.h"

namespace {

constexpr uint64_t kInitialCapacity = 512;
constexpr size_t kVertexBytes = sizeof(ccV2F_C4B_T2F);

void reportGLError(const char* method, int line) {
    GLenum error = glGetError();
    if (error) std::printf("OpenGL error 0x%04X in %s %d\n", error, method, line);
}

// A colour component as a byte: times 255 in single precision, truncated;
// components outside 0...1 are held to the byte's range.
uint8_t colorByte(float component) {
    const float v = component * 255.0f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(v);
}

ccColor4B colorBytes(const ccColor4F& c) {
    return ccColor4B{colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a)};
}

// Single-precision 2D vector maths for the shapes.
struct V2 {
    float x, y;
};
V2 operator+(V2 a, V2 b) { return V2{a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return V2{a.x - b.x, a.y - b.y}; }
V2 operator-(V2 a) { return V2{-a.x, -a.y}; }
V2 operator*(float s, V2 a) { return V2{s * a.x, s * a.y}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
V2 perp(V2 a) { return V2{-a.y, a.x}; }
V2 toV2(const CGPoint& p) { return V2{float(p.x), float(p.y)}; }
// Scaled to length 1 by the engine's point maths.
V2 normalize(V2 a) {
    CGPoint n = ccPointNormalize(CGPoint{a.x, a.y});
    return toV2(n);
}

ccV2F_C4B_T2F vertex(V2 position, ccColor4B color, V2 texCoord) {
    return ccV2F_C4B_T2F{ccVertex2F{position.x, position.y}, color, ccTex2F{texCoord.x, texCoord.y}};
}

// The mitre offset and the outgoing edge normal of each polygon vertex. Kept
// between calls so that redrawing polygons of the same size allocates
// nothing.
struct PolyNormals {
    V2 offset;
    V2 edgeNormal;
};
std::vector<PolyNormals>& polyScratch() {
    static std::vector<PolyNormals> scratch;
    return scratch;
}

}  // namespace

Ref<CCDrawNode> CCDrawNode::node() {
    Ref<CCDrawNode> node = makeRef<CCDrawNode>();
    return node->init() ? node : nullptr;
}

CCDrawNode::~CCDrawNode() {
    // The buffers belong to the context that made them; without a current one
    // they cannot be deleted. A destructor cannot raise, so the assertion is
    // logged and only the memory goes.
    bool hasContext = true;
    try {
        VM_ASSERT(SDL_GL_GetCurrentContext() != nullptr, "No GL context set!");
    } catch (const AssertionError&) {
        hasContext = false;
    }
    std::free(_buffer);
    _buffer = nullptr;
    if (!hasContext) return;
    if (_vbo) glDeleteBuffers(1, &_vbo);
    _vbo = 0;
    if (_vao) {
        // Forget the vertex array in the state cache first, so that a new one
        // given the same name is bound for real.
        ccGLBindVertexArrayCached(0);
        if (ccGLExtensions().deleteVertexArrays) ccGLExtensions().deleteVertexArrays(1, &_vao);
    }
    _vao = 0;
}

bool CCDrawNode::init() {
    VM_ASSERT(!_buffer, "CCDrawNode re-initialization is not allowed");
    if (!CCNode::init()) return false;
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTexureColor);
    if (!program) {
        VMLog("scenegraph: CCDrawNode: no shader program \"%s\"", kCCShader_PositionLengthTexureColor);
        return false;
    }
    setShaderProgram(program);
    if (!ensureCapacity(kInitialCapacity)) return false;

    if (ccGLExtensions().genVertexArrays) ccGLExtensions().genVertexArrays(1, &_vao);
    ccGLBindVertexArrayCached(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_bufferCapacity * kVertexBytes), _buffer, GL_STREAM_DRAW);
    // The layout lives in the vertex array; without one it is given at each
    // draw instead, as the default array's state belongs to the state cache.
    if (_vao) {
        glEnableVertexAttribArray(kCCVertexAttrib_Position);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                              reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, vertices)));
        glEnableVertexAttribArray(kCCVertexAttrib_Color);
        glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                              reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, colors)));
        glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                              reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, texCoords)));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ccGLBindVertexArrayCached(0);
    reportGLError("-[CCDrawNode init]", 145);
    _dirty = true;
    return true;
}

bool CCDrawNode::ensureCapacity(uint64_t count) {
    const uint64_t needed = uint64_t(_bufferCount) + count;
    if (_bufferCapacity >= needed) return true;
    // The count of vertices in use is a signed 32-bit number, as GL takes it.
    constexpr uint64_t kMaxVertices = uint64_t(std::numeric_limits<int32_t>::max());
    if (needed > kMaxVertices) {
        VMLog("scenegraph: CCDrawNode: cannot hold %" PRIu64 " vertices", needed);
        return false;
    }
    uint64_t capacity = _bufferCapacity + (_bufferCapacity > count ? _bufferCapacity : count);
    if (capacity > kMaxVertices) capacity = kMaxVertices;
    void* grown = std::realloc(_buffer, size_t(capacity) * kVertexBytes);
    if (!grown) {
        VMLog("scenegraph: CCDrawNode: not enough memory for %" PRIu64 " vertices", capacity);
        return false;
    }
    _buffer = static_cast<ccV2F_C4B_T2F*>(grown);
    // The whole memory goes to GL; the new part starts as empty vertices.
    std::fill(_buffer + _bufferCapacity, _buffer + capacity, ccV2F_C4B_T2F{});
    _bufferCapacity = capacity;
    return true;
}

ccV2F_C4B_T2F* CCDrawNode::appendVertices(uint64_t n) {
    if (!ensureCapacity(n)) return nullptr;
    ccV2F_C4B_T2F* out = _buffer + _bufferCount;
    _bufferCount += int32_t(n);
    _dirty = true;
    return out;
}

void CCDrawNode::drawDot(const CGPoint& position, double radius, const ccColor4F& color) {
    ccV2F_C4B_T2F* v = appendVertices(6);
    if (!v) return;
    const ccColor4B c = colorBytes(color);
    const V2 bl{float(position.x - radius), float(position.y - radius)};
    const V2 tl{float(position.x - radius), float(position.y + radius)};
    const V2 tr{float(position.x + radius), float(position.y + radius)};
    const V2 br{float(position.x + radius), float(position.y - radius)};
    v[0] = vertex(bl, c, V2{-1, -1});
    v[1] = vertex(tl, c, V2{-1, 1});
    v[2] = vertex(tr, c, V2{1, 1});
    v[3] = vertex(bl, c, V2{-1, -1});
    v[4] = vertex(tr, c, V2{1, 1});
    v[5] = vertex(br, c, V2{1, -1});
}

void CCDrawNode::drawSegmentFrom(const CGPoint& from, const CGPoint& to, double radius, const ccColor4F& color) {
    ccV2F_C4B_T2F* v = appendVertices(18);
    if (!v) return;
    const ccColor4B c = colorBytes(color);
    const V2 a = toV2(from), b = toV2(to);
    const float r = float(radius);
    // n is across the segment, t along it from b back toward a.
    const V2 n = normalize(perp(b - a));
    const V2 t = perp(n);
    const V2 nw = r * n, tw = r * t;

    const ccV2F_C4B_T2F corner[8] = {
        vertex(b - nw - tw, c, -n - t), vertex(b + nw - tw, c, n - t),  //
        vertex(b - nw, c, -n),          vertex(b + nw, c, n),           //
        vertex(a - nw, c, -n),          vertex(a + nw, c, n),           //
        vertex(a - nw + tw, c, t - n),  vertex(a + nw + tw, c, n + t),
    };
    // The cap beyond b, the body, the cap beyond a.
    static constexpr int kTriangles[18] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 6, 4, 5, 6, 7, 5};
    for (int i = 0; i < 18; ++i) v[i] = corner[kTriangles[i]];
}

void CCDrawNode::drawPolyWithVerts(const CGPoint* verts, uint64_t count, const ccColor4F& fill, double borderWidth,
                                   const ccColor4F& borderColor) {
    VM_ASSERT(verts, "No vertices");
    VM_ASSERT(count >= 3, "A polygon needs at least 3 vertices, not %" PRIu64, count);
    ccV2F_C4B_T2F* v = appendVertices(9 * count - 6);
    if (!v) return;

    std::vector<PolyNormals>& normals = polyScratch();
    if (normals.size() < count) normals.resize(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const V2 prev = toV2(verts[(i + count - 1) % count]);
        const V2 p = toV2(verts[i]);
        const V2 next = toV2(verts[(i + 1) % count]);
        const V2 nin = normalize(perp(p - prev));
        const V2 nout = normalize(perp(next - p));
        const float mitre = float(1.0 / (double(dot(nin, nout)) + 1.0));
        normals[i] = PolyNormals{mitre * (nin + nout), nout};
    }

    const ccColor4B fillColor = colorBytes(fill);
    const ccColor4B lineColor = colorBytes(borderColor);
    const float w = float(borderWidth);
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0;
    const float inset = outline ? 0.0f : 0.5f;
    const V2 noFade{0, 0};

    // A fan from the first vertex, which covers the polygon when it is convex.
    for (uint64_t i = 0; i + 2 < count; ++i) {
        *v++ = vertex(toV2(verts[0]) - inset * normals[0].offset, fillColor, noFade);
        *v++ = vertex(toV2(verts[i + 1]) - inset * normals[i + 1].offset, fillColor, noFade);
        *v++ = vertex(toV2(verts[i + 2]) - inset * normals[i + 2].offset, fillColor, noFade);
    }

    // Each edge: a ring of the border colour reaching w to both sides and
    // fading at both borders, or the fill's fringe fading out over one unit.
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t j = (i + 1) % count;
        const V2 pi = toV2(verts[i]), pj = toV2(verts[j]);
        const V2 mi = normals[i].offset, mj = normals[j].offset;
        const V2 e = normals[i].edgeNormal;
        const float reach = outline ? w : 0.5f;
        const ccColor4B c = outline ? lineColor : fillColor;
        const V2 innerTex = outline ? -e : noFade;
        const ccV2F_C4B_T2F qi = vertex(pi - reach * mi, c, innerTex);
        const ccV2F_C4B_T2F qj = vertex(pj - reach * mj, c, innerTex);
        const ccV2F_C4B_T2F oi = vertex(pi + reach * mi, c, e);
        const ccV2F_C4B_T2F oj = vertex(pj + reach * mj, c, e);
        *v++ = qi;
        *v++ = qj;
        *v++ = oj;
        *v++ = qi;
        *v++ = oi;
        *v++ = oj;
    }
}

void CCDrawNode::clear() {
    _bufferCount = 0;
    _dirty = true;
}

void CCDrawNode::draw() {
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    render();
}

void CCDrawNode::render() {
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_bufferCapacity * kVertexBytes), _buffer, GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        _dirty = false;
    }
    if (_vao) {
        ccGLBindVertexArrayCached(_vao);
        glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
    } else {
        ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                              reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, vertices)));
        glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                              reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, colors)));
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                              reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, texCoords)));
        glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ccDrawCallCount++;
    reportGLError("-[CCDrawNode render]", 183);
}
