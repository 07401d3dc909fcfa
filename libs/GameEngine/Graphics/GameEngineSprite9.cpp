/*
 * Draws a nine-slice image from 24 vertices in three rows of eight. Init sets the texture and cap
 * size, and scale9 or adaptiveScale9 later fill the vertices with positions, texture coordinates
 * and colour. Positions are points derived from pixel sizes over the content scale factor, and
 * texture coordinates are the pixel rectangle over the texture's pixel size. The blend function
 * and the opacity-modifies-RGB rule follow the texture's premultiplied alpha, chosen in
 * setTexture. Until scale9 runs the vertices are zero, and draw issues one triangle strip per row.
 */
#include "GameEngineSprite9.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTextureCache.h"
#include "ccGLStateCache.h"

Ref<GameEngineSprite9> GameEngineSprite9::spriteWithFile(const std::string& file, float leftCapWidth,
                                                         float topCapHeight) {
    Ref<GameEngineSprite9> s = makeRef<GameEngineSprite9>();
    return s->initWithFile(file, leftCapWidth, topCapHeight) ? s : nullptr;
}

GameEngineSprite9::GameEngineSprite9() = default;

bool GameEngineSprite9::initWithFile(const std::string& file, float leftCapWidth, float topCapHeight) {
    VM_ASSERT(!file.empty(), "Invalid filename for sprite");
    _capSize = CGSizeMake(leftCapWidth, topCapHeight);
    // The pixel cap size is kept as well, because texture coordinates and vertices are computed
    // from pixels.
    _capSizeInPixels = CC_SIZE_POINTS_TO_PIXELS(_capSize);
    // A missing image returns false and leaves the node uninitialised.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture);
}

bool GameEngineSprite9::initWithTexture(CCTexture2D* texture) {
    VM_ASSERT(texture, "Invalid texture for sprite");
    const CGSize size = texture->contentSize();
    return initWithTexture(texture, CGRectMake(0, 0, size.width, size.height));
}

bool GameEngineSprite9::initWithTexture(CCTexture2D* texture, const CGRect& rect) {
    VM_ASSERT(texture, "Invalid texture for sprite");
    if (!init()) return false;
    // This program takes the position, texture-coordinate and colour attributes that draw sets.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool GameEngineSprite9::init() {
    if (!CCNode::init()) return false;
    _opacityModifyRGB = true;
    _opacity = 255;
    _color = _colorUnmodified = ccColor3B{255, 255, 255};
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // With no texture, updateBlendFunc switches to straight-alpha blending and turns
    // opacityModifyRGB off, overriding the two assignments above.
    setTexture(nullptr);
    setAnchorPoint(CGPointMake(0.5, 0.5));
    for (ccV2F_C4F_T2F& v : _vertexData) v = ccV2F_C4F_T2F{};
    _rect = _rectInPixels = CGRectZero;
    return true;
}

void GameEngineSprite9::scale9(const CGSize& size) {
    // The sizes are stored before the rebuild. Texture coordinates come from _rectInPixels, so the
    // same source slice stretches to the new size.
    _spriteSize = size;
    _spriteSizeInPixels = CC_SIZE_POINTS_TO_PIXELS(size);
    setContentSize(size);
    updateTextureCoords(_rectInPixels);
    updateVertices();
    updateColor();
}

void GameEngineSprite9::adaptiveScale9(const CGSize& size) {
    double k = 1;
    // Example: caps 10x10 asked at 15x40. Width 15 < 20 gives k 0.75 and height 40 >= 20 leaves
    // it, so the sprite is built at 20x53.33 and scaled by 0.75 to 15x40.
    if (size.width < 2 * _capSize.width) k = std::min(size.width / (2 * _capSize.width), 1.0);
    // Height only ever lowers k, so the smaller of the two ratios wins.
    if (size.height < 2 * _capSize.height && size.height / (2 * _capSize.height) < k)
        k = size.height / (2 * _capSize.height);
    // The test also catches a negative ratio from a negative size.
    if (!(k > 0)) k = 1;  // a zero size would divide by zero; build it flat instead
    scale9(CGSizeMake(size.width / k, size.height / k));
    // scale9 stored the enlarged build size; this puts back the asked size, so spriteSize reports
    // 15x40 rather than 20x53.33.
    _spriteSize = size;
    setScale(float(k));
}

void GameEngineSprite9::setTextureRect(const CGRect& rect) {
    // setTextureRectInPixels ignores the untrimmed size it is given.
    setTextureRectInPixels(CC_RECT_POINTS_TO_PIXELS(rect), rect.size);
}

void GameEngineSprite9::setTextureRectInPixels(const CGRect& rect, const CGSize&) {
    _rectInPixels = rect;
    _rect = CC_RECT_PIXELS_TO_POINTS(rect);
    // Only texture coordinates change here; vertices keep the size from the last scale9.
    updateTextureCoords(rect);
}

void GameEngineSprite9::updateTextureCoords(const CGRect& r) {
    if (!_texture) return;
    const float tw = float(_texture->pixelsWide()), th = float(_texture->pixelsHigh());
    const float x = float(r.origin.x), y = float(r.origin.y), w = float(r.size.width), h = float(r.size.height);
    const float cw = float(_capSizeInPixels.width), ch = float(_capSizeInPixels.height);
    // Four columns: left edge, left cap line, right cap line and right edge. With x 0, w 64, cw 16
    // and tw 128 these are 0, 0.125, 0.375 and 0.5.
    const float u[4] = {x / tw, (x + cw) / tw, (x + w - cw) / tw, (x + w) / tw};
    // Per row: v of the even and the odd vertices.
    const float v[3][2] = {{y / th, (y + ch) / th}, {(y + h - ch) / th, (y + ch) / th}, {(y + h) / th, (y + h - ch) / th}};
    // The vertex index is row*8 + 2*k + odd, so each column gives a pair and a strip of eight
    // zigzags along the row; index 13 is row 1, column 2, odd.
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k)
            for (int odd = 0; odd < 2; ++odd) _vertexData[row * 8 + 2 * k + odd].texCoords = ccTex2F{u[k], v[row][odd]};
}

void GameEngineSprite9::updateVertices() {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // Pixels are turned back into points, so at a content scale of 2 a 200-pixel width gives 100.
    const float w = float(_spriteSizeInPixels.width) / scale, h = float(_spriteSizeInPixels.height) / scale;
    const float cw = float(_capSizeInPixels.width) / scale, ch = float(_capSizeInPixels.height) / scale;
    const float xs[4] = {0, cw, w - cw, w};
    // With y up, row 0 spans h to h-ch, row 1 spans ch to h-ch and row 2 spans 0 to ch; the
    // top-row vertices at h take v from the rectangle's origin y.
    const float ys[3][2] = {{h, h - ch}, {ch, h - ch}, {0, ch}};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k)
            for (int odd = 0; odd < 2; ++odd) _vertexData[row * 8 + 2 * k + odd].vertices = ccVertex2F{xs[k], ys[row][odd]};
}

void GameEngineSprite9::updateColor() {
    // The same colour goes to every vertex. When opacity modifies RGB, _color already holds the
    // premultiplied values, e.g. red 200 at opacity 128 is stored as 100.
    const ccColor4F c{_color.r / 255.0f, _color.g / 255.0f, _color.b / 255.0f, _opacity / 255.0f};
    for (ccV2F_C4F_T2F& v : _vertexData) v.colors = c;
}

// With premultiplication on, the caller gets back the colour it set, not the darkened one.
ccColor3B GameEngineSprite9::color() const { return _opacityModifyRGB ? _colorUnmodified : _color; }

void GameEngineSprite9::setColor(const ccColor3B& color) {
    _colorUnmodified = _color = color;
    if (_opacityModifyRGB) {
        // Multiplying before dividing keeps integer precision, and the results stay within 0-255.
        _color.r = uint8_t(color.r * _opacity / 255);
        _color.g = uint8_t(color.g * _opacity / 255);
        _color.b = uint8_t(color.b * _opacity / 255);
    }
    updateColor();
}

void GameEngineSprite9::setOpacity(uint8_t opacity) {
    _opacity = opacity;
    // Premultiplies again from the unmodified colour, so repeated opacity changes do not darken it
    // further.
    if (_opacityModifyRGB) setColor(_colorUnmodified);
    updateColor();
}

void GameEngineSprite9::setOpacityModifyRGB(bool modify) {
    // The colour is read before the flag flips, so the same colour is applied again under the new
    // rule.
    const ccColor3B current = color();
    _opacityModifyRGB = modify;
    setColor(current);
}

void GameEngineSprite9::setTexture(CCTexture2D* texture) {
    _texture = texture;
    updateBlendFunc();
}

void GameEngineSprite9::updateBlendFunc() {
    // A premultiplied texture blends with ONE, so its colours are premultiplied too; any other
    // texture, or none, uses straight alpha.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void GameEngineSprite9::draw() {
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();

    // The default blend is taken to be the cached state, so the GL blend state is touched only for
    // another function and is restored after drawing.
    const bool customBlend = !(_blendFunc == ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    if (customBlend) ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    ccGLBindTextureUnit0(_texture ? _texture->name() : 0);
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_PosColorTex);

    constexpr GLsizei stride = sizeof(ccV2F_C4F_T2F);
    for (int row = 0; row < 3; ++row) {
        // Pointers are set per row because each row is its own strip of eight vertices; one strip
        // of all 24 would join the rows with extra triangles.
        const auto* base = reinterpret_cast<const char*>(&_vertexData[row * 8]);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV2F_C4F_T2F, vertices));
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV2F_C4F_T2F, texCoords));
        glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(ccV2F_C4F_T2F, colors));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 8);
        // Counts three draw calls per sprite.
        ccDrawCallCount++;
    }
    if (customBlend) ccGLBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
