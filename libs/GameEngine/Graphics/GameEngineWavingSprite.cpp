/*
 * Draws a texture as a triangle strip of columns whose vertices move up and down by a cosine wave
 * that advances a little on each draw. updateStrip rebuilds positions and texture coordinates into
 * two arrays sized by setCntSegments. draw calls updateStrip and then hands those arrays straight
 * to GL, so both must hold two entries per column. Initialisation ends by installing the
 * position-texture shader that draw asserts on.
 */
#include "GameEngineWavingSprite.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "ccGLStateCache.h"

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

// Gives null when the sprite can't be set up from the file.
Ref<GameEngineWavingSprite> GameEngineWavingSprite::spriteWithFileName(const std::string& file) {
    Ref<GameEngineWavingSprite> s = makeRef<GameEngineWavingSprite>();
    return s->initWithFileName(file) ? s : nullptr;
}

Ref<GameEngineWavingSprite> GameEngineWavingSprite::spriteWithFileName(const std::string& file, uint32_t segments,
                                                                       uint32_t skipSegments, float peak,
                                                                       const CGPoint& drawOffset) {
    Ref<GameEngineWavingSprite> s = makeRef<GameEngineWavingSprite>();
    return s->initWithFileName(file, segments, skipSegments, peak, drawOffset) ? s : nullptr;
}

bool GameEngineWavingSprite::initWithFileName(const std::string& file) {
    return initWithFileName(file, 10, 0, 50, CGPointZero);
}

bool GameEngineWavingSprite::initWithFileName(const std::string& file, uint32_t segments, uint32_t skipSegments,
                                              float peak, const CGPoint& drawOffset) {
    if (!initWithFile(file)) return false;
    // Set before setCntSegments, so a refused count leaves 10 columns, which already match the
    // arrays' starting size of 20.
    _cntSegments = 10;
    setCntSegments(segments);
    _skipSegments = skipSegments;
    _peak = peak;
    _drawOffset = drawOffset;
    _time = 0;
    _speed = 0;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    return true;
}

// A refused count leaves both arrays untouched. An accepted count resizes them to two vertices per
// column: 16 columns give 32 of each.
void GameEngineWavingSprite::setCntSegments(uint32_t segments) {
    if (segments < kMinSegments) {
        VMLog("GameEngineWavingSprite: segment count %u is under %u, keeping %u", segments, kMinSegments,
              _cntSegments);
        return;
    }
    _cntSegments = segments;
    _vertices.resize(2 * size_t(segments));
    _texCoords.resize(2 * size_t(segments));
}

void GameEngineWavingSprite::setTextureWithName(const std::string& file) {
    if (Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file)) setTexture(texture);
}

void GameEngineWavingSprite::updateStrip() {
    // The phase moves by speed/100 on each call, which means each draw, and one subtraction wraps
    // it once it passes 2π.
    _time += _speed * 0.01f;
    if (_time > kTwoPi) _time -= kTwoPi;

    CCTexture2D* tex = texture();
    // Without a texture the phase still moves, but the strip keeps its last contents.
    if (!tex) return;
    const uint32_t n = _cntSegments, s = _skipSegments;
    const CGSize size = tex->contentSize();
    const float w = float(size.width), h = float(size.height);
    const float c = CC_CONTENT_SCALE_FACTOR();
    // This is the share of the texture the image fills: a 100-point image at scale 1 in a
    // 128-pixel texture gives 0.78125.
    const float uMax = w * c / float(tex->pixelsWide());
    const float vBottom = h * c / float(tex->pixelsHigh());
    // With every column held (s >= n) nothing moves, so the step is unused.
    const float step = s < n ? _peak / (2.0f * float(n - s)) : 0.0f;
    // a is the amplitude so far. From column s on it grows by step at each vertex, twice per
    // column: with n=10, s=0 and peak 50 the step is 2.5, so column 4 gets 20 at the bottom and
    // 22.5 at the top.
    float a = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float x = float(i) * w / float(n - 1);
        // This falls from (n-1)/n at the left to 0 at the last column, so the right edge never
        // moves. Against the growing a, the largest swing lands mid-strip: 22.5 × 0.5 ≈ 11 points
        // in the example above.
        const float envelope = std::max(float(n - 1 - i) / float(n), 0.0f);
        // Each column lags the one before by 1/n of a cycle, so the n columns span one whole wave.
        const float wave = std::cos(_time + float(i) * kTwoPi / float(n));
        // j=0 is the bottom vertex and j=1 the top; alternating them lets the triangle strip join
        // each pair of neighbouring columns into a quad.
        for (uint32_t j = 0; j < 2; ++j) {
            float y = float(j) * h;
            if (i >= s) y += a * envelope * wave;
            _vertices[2 * i + j] = ccVertex2F{x, y};
            // v is flipped: the bottom vertex samples vBottom and the top samples 0.
            _texCoords[2 * i + j] = ccTex2F{uMax * float(i) / float(n - 1), j == 0 ? vBottom : 0.0f};
            if (i >= s) a += step;
        }
    }
}

void GameEngineWavingSprite::draw() {
    updateStrip();
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    // Name 0 leaves no texture bound when the sprite has none.
    ccGLBindTextureUnit0(texture() ? texture()->name() : 0);
    // Source factor ONE with ONE_MINUS_SRC_ALPHA is the blend for premultiplied-alpha textures.
    ccGLBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // These are client-side arrays that GL reads during glDrawArrays, and nothing resizes them in
    // between.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.data());
    // 2n vertices make 2n-2 triangles, two for each gap between columns.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(2 * _cntSegments));
    ccDrawCallCount++;
}
