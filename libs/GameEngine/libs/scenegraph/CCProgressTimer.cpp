/*
 * Builds and draws the partial-sprite geometry of a progress timer. Setters that change the shape
 * either discard the vertex array or mark it for refill, and updateProgress, run by setPercentage,
 * rebuilds it: updateRadial makes a triangle fan from the midpoint to the sweep's hit point, and
 * updateBar makes one or two triangle strips. Points are worked out in alpha space and turned into
 * positions and texture coordinates by interpolating between the sprite quad's bottom-left and
 * top-right corners. draw sends the array from client memory with the sprite's texture and blend
 * function, and draws nothing while no array exists.
 */
#include "CCProgressTimer.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"

namespace {
// The corners of the unit square in sweep order, two bits per corner.
constexpr uint8_t kProgressTextureCoords = 0x4B;
// Four corners; the radial search runs up to this value inclusive, so the split top edge is
// visited twice.
constexpr int32_t kProgressTextureCoordsCount = 4;
}  // namespace

Ref<CCProgressTimer> CCProgressTimer::progressWithSprite(CCSprite* sprite) {
    auto t = makeRef<CCProgressTimer>();
    t->initWithSprite(sprite);
    return t;
}

CCProgressTimer::~CCProgressTimer() { std::free(_vertexData); }

bool CCProgressTimer::init() { return initWithSprite(nullptr); }

bool CCProgressTimer::initWithSprite(CCSprite* sprite) {
    if (!CCNodeRGBA::init()) return false;
    _percentage = 0;
    // Vertices come only from updateProgress, so draw returns early until the first percentage
    // change.
    discardVertexData();
    setAnchorPoint(CGPointMake(0.5, 0.5));
    _type = kCCProgressTimerTypeRadial;
    _reverseDirection = false;
    _midpoint = CGPointMake(0.5, 0.5);
    _barChangeRate = CGPointMake(1, 1);
    _fanNeedsRefill = false;
    setSprite(sprite);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// --- properties ----------------------------------------------------------------------

void CCProgressTimer::setPercentage(float percentage) {
    // The early return skips a needless rebuild; NaN is turned away because it would compare
    // unequal to every stored value.
    if (std::isnan(percentage) || _percentage == percentage) return;
    _percentage = ccFloatClamp(percentage, 0, 100);
    updateProgress();
}

void CCProgressTimer::setSprite(CCSprite* sprite) {
    if (_sprite.get() == sprite) return;
    _sprite = sprite;
    // A null sprite leaves a zero content size; the vertex helpers then return zeros and both
    // update functions return early.
    setContentSize(sprite ? sprite->contentSize() : CGSizeZero);
    discardVertexData();
}

void CCProgressTimer::setType(CCProgressTimerType type) {
    if (type == _type) return;
    discardVertexData();
    _type = type;
}

void CCProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == _reverseDirection) return;
    _reverseDirection = reverse;
    discardVertexData();
}

void CCProgressTimer::setMidpoint(const CGPoint& midpoint) {
    CGPoint clamped = ccPointClampToRange(midpoint, CGPointZero, CGPointMake(1, 1));
    // Only a real change flags the fan; the bar needs no flag because updateBar rewrites its box
    // vertices on every update.
    if (clamped.x != _midpoint.x || clamped.y != _midpoint.y) _fanNeedsRefill = true;
    _midpoint = clamped;
}

ccColor3B CCProgressTimer::color() const { return _sprite ? _sprite->color() : CCNodeRGBA::color(); }

void CCProgressTimer::setColor(const ccColor3B& color) {
    if (_sprite)
        _sprite->setColor(color);
    else
        CCNodeRGBA::setColor(color);
    // Copies the sprite quad's top-left colour into the existing vertices, because updateColor
    // reads the colour from the sprite rather than from this node.
    updateColor();
}

uint8_t CCProgressTimer::opacity() const { return _sprite ? _sprite->opacity() : CCNodeRGBA::opacity(); }

void CCProgressTimer::setOpacity(uint8_t opacity) {
    if (_sprite)
        _sprite->setOpacity(opacity);
    else
        CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

// --- alpha space ---------------------------------------------------------------------

ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CGPoint alpha) const {
    // Without a sprite there is no quad to interpolate, so zero coordinates come back.
    if (!_sprite) return ccTex2F{};
    const ccV3F_C4B_T2F_Quad quad = _sprite->quad();
    const CGPoint min = CGPointMake(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const CGPoint max = CGPointMake(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rectangle rotated in its sheet runs along the other texture axis.
    if (_sprite->textureRectRotated()) std::swap(alpha.x, alpha.y);
    // Linear blend per axis: with texture corners (0, 0) and (0.5, 1), alpha (0.5, 0.25) gives
    // (0.25, 0.25). A rotated rectangle uses alpha (0.25, 0.5) instead and gives (0.125, 0.5).
    return tex2(static_cast<float>(min.x * (1 - alpha.x) + max.x * alpha.x),
                static_cast<float>(min.y * (1 - alpha.y) + max.y * alpha.y));
}

ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CGPoint alpha) const {
    if (!_sprite) return ccVertex2F{};
    const ccV3F_C4B_T2F_Quad quad = _sprite->quad();
    const CGPoint min = CGPointMake(quad.bl.vertices.x, quad.bl.vertices.y);
    const CGPoint max = CGPointMake(quad.tr.vertices.x, quad.tr.vertices.y);
    return vertex2(static_cast<float>(min.x * (1 - alpha.x) + max.x * alpha.x),
                   static_cast<float>(min.y * (1 - alpha.y) + max.y * alpha.y));
}

CGPoint CCProgressTimer::boundaryTexCoord(int8_t index) const {
    if (index < 0 || index >= kProgressTextureCoordsCount) return CGPointZero;
    const int i = index;
    // Reversed, corner i is read from bits 7−2i and 6−2i, which are forward corner 3−i's bits, so
    // the same corners are walked in the opposite order.
    if (_reverseDirection)
        return CGPointMake((kProgressTextureCoords >> (7 - 2 * i)) & 1, (kProgressTextureCoords >> (6 - 2 * i)) & 1);
    // Forward, bit 2i+1 gives corner i's x and bit 2i gives its y.
    return CGPointMake((kProgressTextureCoords >> (2 * i + 1)) & 1, (kProgressTextureCoords >> (2 * i)) & 1);
}

// --- vertex data ---------------------------------------------------------------------

void CCProgressTimer::discardVertexData() {
    std::free(_vertexData);
    _vertexData = nullptr;
    _vertexDataCount = 0;
}

void CCProgressTimer::allocateVertexData(int32_t count) {
    // calloc zeroes the array, so a slot that has not been written yet holds zeros rather than
    // leftover memory.
    _vertexData = static_cast<ccV2F_C4B_T2F*>(std::calloc(size_t(count), sizeof(ccV2F_C4B_T2F)));
    VM_ASSERT(_vertexData, "CCProgressTimer. Not enough memory");
    _vertexDataCount = count;
}

void CCProgressTimer::setVertex(int32_t index, CGPoint alpha) {
    _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
    _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

void CCProgressTimer::updateColor() {
    // With no vertices there is nothing to colour; each update function calls this again after it
    // allocates.
    if (!_sprite || !_vertexData) return;
    const ccColor4B color = _sprite->quad().tl.colors;
    for (int32_t i = 0; i < _vertexDataCount; ++i) _vertexData[i].colors = color;
}

void CCProgressTimer::updateProgress() {
    // Any other type value leaves the vertices as they are.
    switch (_type) {
        case kCCProgressTimerTypeRadial: updateRadial(); break;
        case kCCProgressTimerTypeBar: updateBar(); break;
        default: break;
    }
}

void CCProgressTimer::updateRadial() {
    if (!_sprite) return;
    // Forward, the angle is the full turn less the swept share; reversed, it is the share itself.
    // At 25% that is 1.5π forward and 0.5π reversed.
    const float alpha = _percentage / 100.f;
    const float angle = 2.f * static_cast<float>(M_PI) * (_reverseDirection ? alpha : 1.f - alpha);

    // The sweep starts at 12 o'clock: the top edge straight above the midpoint.
    const CGPoint topMid = CGPointMake(_midpoint.x, 1);
    const CGPoint percentagePt = ccPointRotateAroundPivot(topMid, _midpoint, angle);

    int32_t index = 0;
    CGPoint hit;
    // 0% and 100% skip the edge search: both land on 12 o'clock, with no corner passed (index 0)
    // or all four passed (index 4).
    if (alpha == 0.f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.f) {
        hit = topMid;
        index = 4;
    } else {
        // The nearest edge that the ray from the midpoint through
        // percentagePt meets; the top edge is split at 12 o'clock into its
        // first (i = 0) and last (i = 4) piece.
        float min_t = FLT_MAX;
        for (int8_t i = 0; i <= kProgressTextureCoordsCount; ++i) {
            // pIndex is the previous corner, so edge i runs from corner i back to corner i−1,
            // wrapping to corner 3 for i = 0.
            const int8_t pIndex = static_cast<int8_t>((i + (kProgressTextureCoordsCount - 1)) % kProgressTextureCoordsCount);
            CGPoint edgeA = boundaryTexCoord(static_cast<int8_t>(i % kProgressTextureCoordsCount));
            CGPoint edgeB = boundaryTexCoord(pIndex);
            // Both pieces meet at the point 1 − midpoint.x of the way from corner 0 to corner 3:
            // piece 0 ends there and piece 4 starts there. With midpoint.x 0.5, each piece is half
            // the edge.
            if (i == 0)
                edgeB = ccPointLerp(edgeA, edgeB, static_cast<float>(1 - _midpoint.x));
            else if (i == 4)
                edgeA = ccPointLerp(edgeA, edgeB, static_cast<float>(1 - _midpoint.x));

            float s = 0, t = 0;
            // s is the position along the edge and t the position along the ray from the midpoint,
            // measured in midpoint-to-percentagePt lengths; the hit with the smallest t ≥ 0 wins.
            if (ccLineIntersectionParams(edgeA, edgeB, _midpoint, percentagePt, &s, &t)) {
                // The split pieces of the top edge count only within themselves.
                if ((i == 0 || i == 4) && !(0 <= s && s <= 1)) continue;
                if (t >= 0 && t < min_t) {
                    min_t = t;
                    index = i;
                }
            }
        }
        hit = CGPointMake(_midpoint.x + (percentagePt.x - _midpoint.x) * min_t,
                          _midpoint.y + (percentagePt.y - _midpoint.y) * min_t);
    }

    // Centre, 12 o'clock, the corners passed, the hit point.
    const int32_t count = index + 3;
    // The fixed vertices are rewritten only when the fan changes size, is newly allocated or the
    // midpoint moved; otherwise only the last vertex moves. Example: a hit on edge 2 gives count
    // 5: centre, 12 o'clock, corners 0 and 1, and the hit.
    bool sameIndexCount = !_fanNeedsRefill;
    if (_vertexDataCount != count) {
        sameIndexCount = false;
        discardVertexData();
    }
    if (!_vertexData) {
        allocateVertexData(count);
        sameIndexCount = false;
    }
    // A freshly allocated array is zeroed, so the colour has to be copied in before drawing.
    updateColor();

    if (!sameIndexCount) {
        setVertex(0, _midpoint);
        setVertex(1, topMid);
        for (int32_t i = 0; i < index; ++i) setVertex(i + 2, boundaryTexCoord(static_cast<int8_t>(i)));
        _fanNeedsRefill = false;
    }
    // At 0% the hit equals vertex 1, so the three-vertex fan has no area and nothing shows.
    setVertex(count - 1, hit);
}

void CCProgressTimer::updateBar() {
    if (!_sprite) return;
    // Per axis, the half-extent is (1 − rate + share·rate) / 2. With rate (1, 0) at 50%, x gives
    // 0.25 and y gives 0.5, so around midpoint (0.5, 0.5) the box spans x 0.25..0.75 at full
    // height.
    const double alpha = _percentage / 100.f;
    const CGPoint alphaOffset = CGPointMake(((1 - _barChangeRate.x) + alpha * _barChangeRate.x) * 0.5,
                                            ((1 - _barChangeRate.y) + alpha * _barChangeRate.y) * 0.5);
    CGPoint min = CGPointMake(_midpoint.x - alphaOffset.x, _midpoint.y - alphaOffset.y);
    CGPoint max = CGPointMake(_midpoint.x + alphaOffset.x, _midpoint.y + alphaOffset.y);

    // Keep the box inside the unit square, shifting rather than cutting it.
    if (min.x < 0) {
        // Example: midpoint x 0 at 50% gives min.x −0.25 and max.x 0.25; the shift turns this into
        // 0..0.5, so the bar grows from the left edge at its full width.
        max.x += -min.x;
        min.x = 0;
    }
    if (max.x > 1) {
        min.x -= max.x - 1;
        max.x = 1;
    }
    if (min.y < 0) {
        max.y += -min.y;
        min.y = 0;
    }
    if (max.y > 1) {
        min.y -= max.y - 1;
        max.y = 1;
    }

    // Forward, the box itself is one four-vertex strip: top-left, bottom-left, top-right,
    // bottom-right.
    if (!_reverseDirection) {
        if (_vertexDataCount != 4) discardVertexData();
        if (!_vertexData) allocateVertexData(4);
        // One strip: the box.
        setVertex(0, CGPointMake(min.x, max.y));
        setVertex(1, CGPointMake(min.x, min.y));
        setVertex(2, CGPointMake(max.x, max.y));
        setVertex(3, CGPointMake(max.x, min.y));
    } else {
        // Reversed, the outer corners never depend on the percentage, so they are written only
        // when the array is new.
        if (_vertexDataCount != 8) discardVertexData();
        if (!_vertexData) {
            allocateVertexData(8);
            // The outer edges of the two strips left and right of the box.
            setVertex(0, CGPointMake(0, 1));
            setVertex(1, CGPointMake(0, 0));
            setVertex(6, CGPointMake(1, 1));
            setVertex(7, CGPointMake(1, 0));
        }
        setVertex(2, CGPointMake(min.x, max.y));
        setVertex(3, CGPointMake(min.x, min.y));
        setVertex(4, CGPointMake(max.x, max.y));
        setVertex(5, CGPointMake(max.x, min.y));
    }
    updateColor();
}

// --- drawing -------------------------------------------------------------------------

void CCProgressTimer::draw() {
    // Nothing is drawn until an update has built vertices, nor without a sprite to supply the
    // texture and blend function.
    if (!_vertexData || !_sprite) return;

    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();

    const ccBlendFunc blend = _sprite->blendFunc();
    ccGLBlendFuncCached(blend.src, blend.dst);
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_PosColorTex);
    CCTexture2D* texture = _sprite->texture();
    ccGLBindTextureUnit0(texture ? texture->name() : 0);

    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(_vertexData);
    // The attribute pointers address _vertexData in client memory, interleaved with a stride of
    // one whole vertex.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, texCoords));
    // Colours are unsigned bytes normalised to 0..1.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV2F_C4B_T2F, colors));

    if (_type == kCCProgressTimerTypeRadial) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
        ccDrawCallCount++;
    } else if (_type == kCCProgressTimerTypeBar) {
        if (!_reverseDirection) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
            ccDrawCallCount++;
        } else {
            // Vertices 0–3 form the left strip and vertices 4–7 the right one.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount / 2);
            glDrawArrays(GL_TRIANGLE_STRIP, 4, _vertexDataCount / 2);
            ccDrawCallCount += 2;
        }
    }
}
