/*
 * Simulates one rippling water surface as a row of column heights and draws it as a coloured
 * triangle strip. Two height buffers alternate: vertlet advances them by a Verlet step, and
 * diffuse smooths and damps the newest one. makeSplashAt disturbs that same newest buffer, and
 * updateSurface copies it into the strip's top edge. updateStrip lays out the whole strip and runs
 * again whenever the column spacing changes.
 */
#include "WaterNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "ccGLStateCache.h"

Ref<WaterNode> WaterNode::nodeWithBounds(const CGRect& bounds, int count, float damping, float diffusion) {
    auto node = makeRef<WaterNode>();
    if (!node->initWithBounds(bounds, count, damping, diffusion)) return {};
    return node;
}

bool WaterNode::initWithBounds(const CGRect& bounds, int count, float damping, float diffusion) {
    if (!CCNode::init()) return false;
    _bounds = bounds;
    // The spacing divides by count - 1 and the end columns read a neighbour.
    _count = std::clamp(count, kMinColumns, kMaxColumns);
    _damping = damping;
    _diffusion = diffusion;
    _a.assign(size_t(_count), 0.0f);
    _b.assign(size_t(_count), 0.0f);
    _scratch.assign(size_t(_count), 0.0f);
    _h1 = &_a;
    _h2 = &_b;
    _vertices.assign(size_t(_count) * 2, ccVertex2F{});
    _colors.assign(size_t(_count) * 2, ccColor4F{});
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    updateStrip();
    return true;
}

void WaterNode::vertlet() {
    float* prev = _h1->data();
    const float* cur = _h2->data();
    // With no force term, the new height is 2 x current - previous, so current 3 and previous 1
    // give 5. Writing over the previous buffer and then swapping leaves _h2 as the newest heights
    // and _h1 as the heights before.
    for (size_t i = 0; i < size_t(_count); ++i) prev[i] = float(2.0 * double(cur[i]) - double(prev[i]));
    std::swap(_h1, _h2);
}

void WaterNode::diffuse() {
    // From a copy of the old heights, so every column reads its neighbours'
    // old values and the loop runs over whole vectors.
    float* h = _h2->data();
    float* old = _scratch.data();
    const size_t n = size_t(_count);
    std::copy(h, h + n, old);
    // The own weight and the two neighbour weights sum to 1, so only damping shrinks a wave. At
    // diffusion 0.99, each neighbour weighs 0.005, and a lone height of 1 becomes 0.99 x 0.99 =
    // 0.9801 after one pass.
    const float a = _diffusion, b = (1.0f - _diffusion) * 0.5f, damping = _damping;
    // The end columns take themselves as the missing neighbour.
    h[0] = damping * (a * old[0] + b * (old[0] + old[1]));
    for (size_t i = 1; i + 1 < n; ++i) h[i] = damping * (a * old[i] + b * (old[i - 1] + old[i + 1]));
    h[n - 1] = damping * (a * old[n - 1] + b * (old[n - 2] + old[n - 1]));
}

void WaterNode::prefetchForTick() const {
    // The columns, and the top edge the tick rewrites.
    for (const std::vector<float>* h : {_h1, _h2})
        for (size_t i = 0; i < h->size(); i += 16) __builtin_prefetch(h->data() + i);
    const char* v = reinterpret_cast<const char*>(_vertices.data());
    // Prefetched for writing, one 64-byte line at a time.
    for (size_t i = 0; i < _vertices.size() * sizeof(ccVertex2F); i += 64) __builtin_prefetch(v + i, 1);
}

// A width of 1300 points at scale 1 with 101 columns gives a spacing of 13.
float WaterNode::dx() const { return float(_bounds.size.width * CC_CONTENT_SCALE_FACTOR() / double(_count - 1)); }

void WaterNode::makeSplashAt(float x, float height) {
    const float at = x / dx();
    // Compared as floats first: a far or non-finite x never reaches the
    // integer conversion.
    int index = 0;
    // A value below 1, negative or NaN lands on column 0; x / dx of 4.7 lands on column 4.
    if (at >= float(_count - 1))
        index = _count - 1;
    else if (at >= 1.0f)
        index = int(at);
    (*_h2)[size_t(index)] += height;
}

void WaterNode::tick(double) {
    // A disabled surface keeps its heights frozen but still refreshes its strip.
    if (!_waterDisabled) {
        vertlet();
        diffuse();
    }
    updateSurface();
}

void WaterNode::updateSurface() {
    // Only the top edge follows the columns; a changed spacing lays the
    // whole strip out again.
    if (dx() != _stripSpacing) {
        updateStrip();
        return;
    }
    const float surface = float(_bounds.origin.y) + float(_bounds.size.height);
    const std::vector<float>& h = *_h2;
    for (size_t j = 0; j < size_t(_count); ++j) _vertices[2 * j + 1].y = surface + h[j];
}

void WaterNode::updateStrip() {
    const float spacing = dx();
    _stripSpacing = spacing;
    const float x0 = float(_bounds.origin.x), y0 = float(_bounds.origin.y), top = float(_bounds.size.height);
    const std::vector<float>& h = *_h2;
    for (size_t j = 0; j < size_t(_count); ++j) {
        // Vertex 2j is the column's bottom at y0 and vertex 2j + 1 is its top, the alternation the
        // triangle strip in draw needs.
        const float x = x0 + float(j) * spacing;
        _vertices[2 * j] = ccVertex2F{x, y0};
        _vertices[2 * j + 1] = ccVertex2F{x, y0 + top + h[j]};
    }
    const float alpha = _color.a / 255.0f;
    // The colour is premultiplied by alpha: the default alpha 153 gives 0.6, and red 105 becomes
    // about 0.247.
    const ccColor4F c{_color.r / 255.0f * alpha, _color.g / 255.0f * alpha, _color.b / 255.0f * alpha, alpha};
    for (size_t k = 0; k < size_t(_count); ++k) _colors[k] = c;
}

void WaterNode::draw() {
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, _colors.data());
    // Two vertices per column, so 100 columns draw 200 vertices, which form 198 triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(_count * 2));
    ccDrawCallCount += 1;
}
