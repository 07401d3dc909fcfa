/*
 * Keeps a ribbon of recent head positions in five parallel malloc'd arrays sized once at init.
 * Each scheduled update ages the points, closes up the dead ones, may append the head, and
 * refreshes the strip vertices, colours and texture coordinates. setPosition only records the
 * head, and no point is added before the first call to it. draw passes the arrays directly to GL
 * as one triangle strip of two vertices per point. The node owns the arrays; re-init and the
 * destructor free them.
 */
#include "CCMotionStreak.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "Support/CCVertex.h"
#include "ccGLStateCache.h"

namespace {
// Beyond this many points the arrays could not be had anyway; the bound also
// keeps the point count inside the integer it is converted to.
constexpr float kMaxFramesOfFade = 4294967296.0f;

// Returns the squared distance, which is compared against the already squared minimum segment, so
// no square root is taken.
double distanceSQ(const CGPoint& a, const CGPoint& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}  // namespace

// Returns null when initialisation fails, for example when the fade is too long for the arrays or
// memory runs out.
Ref<CCMotionStreak> CCMotionStreak::streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                                   const std::string& path) {
    auto s = makeRef<CCMotionStreak>();
    if (!s->initWithFade(fade, minSeg, stroke, color, path)) return nullptr;
    return s;
}

Ref<CCMotionStreak> CCMotionStreak::streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                                   CCTexture2D* texture) {
    auto s = makeRef<CCMotionStreak>();
    if (!s->initWithFade(fade, minSeg, stroke, color, texture)) return nullptr;
    return s;
}

CCMotionStreak::~CCMotionStreak() { freeArrays(); }

// Nulling each pointer after freeing lets a later call (re-init, then the destructor) free nothing
// twice.
void CCMotionStreak::freeArrays() {
    std::free(_pointVertexes);
    std::free(_pointState);
    std::free(_vertices);
    std::free(_colorPointer);
    std::free(_texCoords);
    _pointVertexes = nullptr;
    _pointState = nullptr;
    _vertices = nullptr;
    _colorPointer = nullptr;
    _texCoords = nullptr;
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  const std::string& path) {
    VM_ASSERT(!path.empty(), "Invalid filename");
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(path);
    return initWithFade(fade, minSeg, stroke, color, texture.get());
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture) {
    // A fade time of zero, below zero or not a number would give no life to
    // lose or a negative capacity.
    VM_ASSERT(fade > 0, "Invalid fade time");
    if (!CCNodeRGBA::init()) return false;

    // The node stays at its parent's origin; setPosition moves the head only.
    CCNode::setPosition(CGPointZero);
    setAnchorPoint(CGPointZero);
    setIgnoreAnchorPointForPosition(true);

    _startingPositionInitialized = false;
    _positionR = CGPointZero;
    _fastMode = true;
    // Example: stroke 10 with minSeg -1 gives 2, which is stored squared as 4.
    _minSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
    _minSeg *= _minSeg;
    _stroke = stroke;
    // Example: a fade of 2 s gives 0.5, so a 1/60 s update takes 1/120 off a point's life of 1,
    // and the point lasts 120 updates.
    _fadeDelta = 1.0f / fade;

    const float frames = fade * 60.0f;
    freeArrays();
    _nuPoints = 0;
    _previousNuPoints = 0;
    _maxPoints = 0;
    if (!(frames < kMaxFramesOfFade)) {
        VMLog("scenegraph: CCMotionStreak: a fade of %g s needs more points than can be held", double(fade));
        return false;
    }
    // Example: a fade of 2 s gives 120 frames and room for 122 points, 244 vertices and 976 colour
    // bytes.
    const uint64_t maxPoints = uint64_t(frames) + 2;
    _pointState = static_cast<float*>(std::malloc(sizeof(float) * maxPoints));
    _pointVertexes = static_cast<CGPoint*>(std::malloc(sizeof(CGPoint) * maxPoints));
    _vertices = static_cast<ccVertex2F*>(std::malloc(sizeof(ccVertex2F) * maxPoints * 2));
    _texCoords = static_cast<ccTex2F*>(std::malloc(sizeof(ccTex2F) * maxPoints * 2));
    _colorPointer = static_cast<uint8_t*>(std::malloc(sizeof(uint8_t) * maxPoints * 8));
    // On any failure all five arrays are released, so the streak never holds a partial set.
    if (!_pointState || !_pointVertexes || !_vertices || !_texCoords || !_colorPointer) {
        freeArrays();
        VMLog("scenegraph: CCMotionStreak: no memory for %llu points", static_cast<unsigned long long>(maxPoints));
        return false;
    }
    // _maxPoints is set only after success. After a failed init it stays 0, so update never
    // appends into missing arrays.
    _maxPoints = maxPoints;

    _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void CCMotionStreak::setPosition(const CGPoint& position) {
    _startingPositionInitialized = true;
    _positionR = position;
}

void CCMotionStreak::tintWithColor(const ccColor3B& color) {
    setColor(color);
    // Each point has two vertices of four colour bytes. Index i therefore runs over 2n vertices
    // and writes bytes 4i to 4i + 2, leaving alpha as it was.
    for (uint64_t i = 0; i < _nuPoints * 2; ++i) {
        _colorPointer[i * 4] = color.r;
        _colorPointer[i * 4 + 1] = color.g;
        _colorPointer[i * 4 + 2] = color.b;
    }
}

void CCMotionStreak::setOpacity(uint8_t) { VM_ASSERT(false, "Set opacity no supported"); }

uint8_t CCMotionStreak::opacity() const {
    VM_ASSERT(false, "Opacity no supported");
    return 0;
}

void CCMotionStreak::setTexture(CCTexture2D* texture) { _texture = texture; }

void CCMotionStreak::reset() { _nuPoints = 0; }

void CCMotionStreak::update(double delta) {
    if (!_startingPositionInitialized) return;

    // Age every point; the living ones close up over the dead ones.
    delta *= _fadeDelta;
    uint64_t mov = 0;
    // Compaction example: lives 0.01, 0.5 and 0.8 minus 0.02 kill the first one, so mov becomes 1
    // and the other two move down to slots 0 and 1.
    for (uint64_t i = 0; i < _nuPoints; ++i) {
        _pointState[i] = static_cast<float>(_pointState[i] - delta);
        if (_pointState[i] <= 0) {
            ++mov;
            continue;
        }
        const uint64_t newIdx = i - mov;
        if (mov > 0) {
            _pointState[newIdx] = _pointState[i];
            _pointVertexes[newIdx] = _pointVertexes[i];
            _vertices[newIdx * 2] = _vertices[i * 2];
            _vertices[newIdx * 2 + 1] = _vertices[i * 2 + 1];
            // The colours' red, green and blue; alpha is written below.
            for (uint64_t k = 0; k < 3; ++k) {
                _colorPointer[newIdx * 8 + k] = _colorPointer[i * 8 + k];
                _colorPointer[newIdx * 8 + 4 + k] = _colorPointer[i * 8 + 4 + k];
            }
        }
        // Alpha follows the remaining life. A life of 0.5 gives 127.5, which truncates to 127.
        const auto alpha = static_cast<uint8_t>(_pointState[newIdx] * 255.0f);
        _colorPointer[newIdx * 8 + 3] = alpha;
        _colorPointer[newIdx * 8 + 7] = alpha;
    }
    _nuPoints -= mov;

    // Append the head unless it is too close to the newest points.
    bool appendNewPoint = _nuPoints < _maxPoints;
    if (appendNewPoint && _nuPoints > 0) {
        const bool nearNewest = distanceSQ(_pointVertexes[_nuPoints - 1], _positionR) < _minSeg;
        const bool nearSecond =
            _nuPoints > 1 && distanceSQ(_pointVertexes[_nuPoints - 2], _positionR) < _minSeg * 2.0f;
        if (nearNewest || nearSecond) appendNewPoint = false;
    }
    if (appendNewPoint) {
        _pointVertexes[_nuPoints] = _positionR;
        // The new point starts at full life and is opaque, tinted with the displayed colour.
        _pointState[_nuPoints] = 1.0f;
        const ccColor3B c = _displayedColor;
        const uint64_t off = _nuPoints * 8;
        const uint8_t bytes[8] = {c.r, c.g, c.b, 255, c.r, c.g, c.b, 255};
        for (int k = 0; k < 8; ++k) _colorPointer[off + k] = bytes[k];

        // The new point is already at index _nuPoints here, before the count grows. Fast mode asks
        // for that one point's pair only. With exactly one earlier point it builds pairs 0 and 1,
        // because the first point had no neighbour when it was added.
        if (_nuPoints > 0 && _fastMode) {
            if (_nuPoints > 1)
                ccVertexLineToStrip(_pointVertexes, _vertices, static_cast<unsigned>(_nuPoints), 1, _stroke);
            else
                ccVertexLineToStrip(_pointVertexes, _vertices, 0, 2, _stroke);
        }
        ++_nuPoints;
    }

    // Without fast mode the whole strip is rebuilt on every update.
    if (!_fastMode) ccVertexLineToStrip(_pointVertexes, _vertices, 0, static_cast<unsigned>(_nuPoints), _stroke);

    // Texture coordinates run along the ribbon; they only change with the
    // point count.
    if (_nuPoints && _previousNuPoints != _nuPoints) {
        // Example: with 4 points texDelta is 0.25, so the v coordinates are 0, 0.25, 0.5 and 0.75,
        // with u 0 and 1 on the two edges.
        const float texDelta = 1.0f / static_cast<float>(_nuPoints);
        for (uint64_t i = 0; i < _nuPoints; ++i) {
            _texCoords[i * 2] = tex2(0, texDelta * static_cast<float>(i));
            _texCoords[i * 2 + 1] = tex2(1, texDelta * static_cast<float>(i));
        }
        _previousNuPoints = _nuPoints;
    }
}

void CCMotionStreak::draw() {
    // One point gives only two vertices, which is too few for a triangle.
    if (_nuPoints <= 1) return;

    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();

    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    ccGLBindTextureUnit0(_texture ? _texture->name() : 0);

    // The arrays are tightly packed (stride 0). Colours are unsigned bytes normalised to 0..1.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, _texCoords);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer);

    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(_nuPoints * 2));
    ccDrawCallCount++;
}
