/*
 * Turns the base system's particles into textured quads, one per particle, with a four-corner quad
 * and six 16-bit indices each. A standalone system owns its quad and index arrays plus one vertex
 * array and two GL buffers. A batched system owns none of these and writes into its block of the
 * batch node's atlas, starting at _atlasIndex. During each update the base class calls
 * updateQuadWithParticle for every live particle and then postStep, which uploads the live quads.
 * draw then renders as many quads as are both live and uploaded.
 */
#include "CCParticleSystemQuad.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Assert.h"
#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCProfiling.h"
#include "CCShaderCache.h"
#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "Log.h"
#include "ccGLStateCache.h"
#include "ccQuadBuffers.h"

#include "CCParticleBatchNode.h"
#include "CCTextureAtlas.h"

namespace {

constexpr size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(uint16_t);

// The low 8 bits of the truncated value x 255: components outside 0..1 wrap.
inline uint8_t colorByte(float component) {
    float scaled = component * 255.0f;
    // A NaN, or a value outside the int32 range, fails this test and gives 0, so the cast below
    // always sees a value that fits. In range, 0.5 gives 127.5, truncated to 127, and 1.2 gives
    // 306, which wraps to 50.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
    return uint8_t(uint32_t(int32_t(scaled)));
}

// Every budget passes through here before any array is sized, so a request of 20000 becomes
// kCCParticleQuadMaxParticles if that is smaller.
uint64_t cappedBudget(uint64_t requested) {
    if (requested <= kCCParticleQuadMaxParticles) return requested;
    VMLog("scenegraph: CCParticleSystemQuad: %llu particles capped at %llu",
          static_cast<unsigned long long>(requested), static_cast<unsigned long long>(kCCParticleQuadMaxParticles));
    return kCCParticleQuadMaxParticles;
}

}  // namespace

Ref<CCParticleSystemQuad> CCParticleSystemQuad::particleWithFile(const std::string& plistFile) {
    Ref<CCParticleSystemQuad> system = makeRef<CCParticleSystemQuad>();
    return system->initWithFile(plistFile) ? system : nullptr;
}

Ref<CCParticleSystemQuad> CCParticleSystemQuad::particleWithTotalParticles(uint64_t numberOfParticles) {
    Ref<CCParticleSystemQuad> system = makeRef<CCParticleSystemQuad>();
    return system->initWithTotalParticles(numberOfParticles) ? system : nullptr;
}

CCParticleSystemQuad::CCParticleSystemQuad() = default;

CCParticleSystemQuad::~CCParticleSystemQuad() {
    // A batched system already freed its arrays and GL objects when it joined, so there is nothing
    // of its own to release.
    if (!_batchNode) {
        std::free(_quads);
        std::free(_indices);
        releaseGLObjects();
    }
}

// The order matters: allocMemory sizes its arrays by the budget the base init stores, and initVAO
// uploads the indices that initIndices has just filled.
bool CCParticleSystemQuad::initWithTotalParticles(uint64_t numberOfParticles) {
    if (!CCParticleSystem::initWithTotalParticles(cappedBudget(numberOfParticles))) return false;
    if (!allocMemory()) return false;
    initIndices();
    initVAO();
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

bool CCParticleSystemQuad::allocMemory() {
    VM_ASSERT(!_quads && !_indices, "Memory already alloced");
    VM_ASSERT(!_batchNode, "Memory should not be alloced when not using batchNode");
    // At least one element, so a zero budget still gets real blocks and the null check below
    // detects only allocation failures.
    const size_t n = size_t(std::max<uint64_t>(_particleBudget, 1));
    _quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(n, kQuadBytes));
    _indices = static_cast<uint16_t*>(std::calloc(n, kIndexBytesPerQuad));
    // Both pointers are freed and nulled together, so a later allocMemory does not trip the assert
    // above.
    if (!_quads || !_indices) {
        VMLog("scenegraph: Particle system: not enough memory");
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        return false;
    }
    return true;
}

void CCParticleSystemQuad::initIndices() { ccFillQuadIndices(_indices, _particleBudget); }

void CCParticleSystemQuad::initVAO() {
    // Creates the vertex array and both buffers from the current arrays, so the whole budget
    // counts as uploaded.
    auto build = [this] {
        ccCreateQuadBuffers(&_VAOname, _buffersVBO, _quads, _indices, _particleBudget, 2);
        _uploadedQuads = _particleBudget;
    };
    // Vertex arrays are not shared between GL contexts: one made on another
    // thread is built on the director's thread instead.
    std::thread::id running = CCDirector::sharedDirector()->runningThread();
    if (std::this_thread::get_id() == running || CCConfiguration::sharedConfiguration()->supportsShareableVAO())
        build();
    else
        performBlock(running, build, true);
}

void CCParticleSystemQuad::releaseGLObjects() {
    // Names are zeroed after deletion, so a second call, such as the destructor after
    // setTotalParticles, deletes nothing twice.
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname) {
        // Forget the vertex array in the state cache before it goes, so that a
        // new one of the same name is bound for real.
        ccGLBindVertexArrayCached(0);
        if (ccGLExtensions().deleteVertexArrays) ccGLExtensions().deleteVertexArrays(1, &_VAOname);
        _VAOname = 0;
    }
    // Until the next upload, draw renders zero quads.
    _uploadedQuads = 0;
}

// --- texture ----------------------------------------------------------------

void CCParticleSystemQuad::initTexCoordsWithRect(const CGRect& rect) {
    // Kept so that setTotalParticles can map added quads to the same rectangle.
    _texRect = rect;
    _hasTexRect = true;
    // Without a texture, or with a zero-pixel one, the divisions below would be undefined, so the
    // texture coordinates stay as they are.
    if (!_texture || _texture->pixelsWide() == 0 || _texture->pixelsHigh() == 0) return;
    const float s = ccSharedScaleFactor;
    const float wide = float(_texture->pixelsWide());
    const float high = float(_texture->pixelsHigh());
    // Points are scaled to pixels and divided by the texture's pixel size. For a 32x32 rect at
    // (32,0), scale 2 and a 256x128 texture: left 0.25, right 0.5, top 0, bottom 0.5.
    const float left = float(rect.origin.x) * s / wide;
    const float right = left + float(rect.size.width) * s / wide;
    const float top = float(rect.origin.y) * s / high;
    const float bottom = top + float(rect.size.height) * s / high;

    ccV3F_C4B_T2F_Quad* quads = _quads;
    uint64_t start = 0;
    // A batched system's quads are its block of _particleBudget quads in the atlas, starting at
    // _atlasIndex.
    if (_batchNode) {
        quads = _batchNode->textureAtlas()->quads();
        start = _atlasIndex;
    }
    if (!quads) return;
    for (uint64_t i = start; i < start + _particleBudget; ++i) {
        quads[i].tl.texCoords = ccTex2F{left, top};
        quads[i].bl.texCoords = ccTex2F{left, bottom};
        quads[i].tr.texCoords = ccTex2F{right, top};
        quads[i].br.texCoords = ccTex2F{right, bottom};
    }
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, const CGRect& rect) {
    const GLuint current = _texture ? _texture->name() : 0;
    const GLuint given = texture ? texture->name() : 0;
    // Comparing GL names means the base setTexture runs only for a different texture; the
    // coordinates are recomputed in both cases.
    if (given != current) CCParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
    // The rectangle is in points (contentSize), which initTexCoordsWithRect scales to pixels.
    CGSize size = texture ? texture->contentSize() : CGSizeZero;
    setTextureWithRect(texture, CGRectMake(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* spriteFrame) {
    VM_ASSERT(spriteFrame && spriteFrame->offsetInPixels() == CGPointZero,
              "QuadParticle only supports SpriteFrames with no offsets");
    // The frame's own rectangle, so that a frame of a sheet shows only itself.
    Ref<CCTexture2D> texture = spriteFrame->texture();
    setTextureWithRect(texture, spriteFrame->rect());
}

// --- per particle -----------------------------------------------------------

void CCParticleSystemQuad::updateQuadWithParticle(sCCParticle* p, const CGPoint& newPosition) {
    ccV3F_C4B_T2F_Quad* quad;
    if (_batchNode)
        quad = &_batchNode->textureAtlas()->quads()[_atlasIndex + p->atlasSlot];
    else
        quad = &_quads[_particleIdx];

    ccColor4F c = p->color;
    // Premultiplies the colour by alpha. With alpha 0.5, a red component of 1 is stored as 127.
    if (_opacityModifyRGB) {
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
    }
    const ccColor4B color{colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a)};
    quad->bl.colors = color;
    quad->br.colors = color;
    quad->tl.colors = color;
    quad->tr.colors = color;

    const float h = p->size / 2;
    const float x = float(newPosition.x), y = float(newPosition.y);
    // An unrotated quad takes the cheaper branch, with no trigonometry.
    if (p->rotation != 0) {
        const float x1 = -h, y1 = -h, x2 = h, y2 = h;
        // Negated because rotation is clockwise. At 90 degrees, cos is 0 and sin is -1, so the
        // bottom-left corner (-h,-h) lands at (x-h, y+h), the top-left.
        const float r = -p->rotation * float(M_PI) / 180.0f;
        const float cr = std::cos(r), sr = std::sin(r);
        quad->bl.vertices.x = x1 * cr - y1 * sr + x;
        quad->bl.vertices.y = x1 * sr + y1 * cr + y;
        quad->br.vertices.x = x2 * cr - y1 * sr + x;
        quad->br.vertices.y = x2 * sr + y1 * cr + y;
        quad->tr.vertices.x = x2 * cr - y2 * sr + x;
        quad->tr.vertices.y = x2 * sr + y2 * cr + y;
        quad->tl.vertices.x = x1 * cr - y2 * sr + x;
        quad->tl.vertices.y = x1 * sr + y2 * cr + y;
    } else {
        quad->bl.vertices.x = x - h;
        quad->bl.vertices.y = y - h;
        quad->br.vertices.x = x + h;
        quad->br.vertices.y = y - h;
        quad->tl.vertices.x = x - h;
        quad->tl.vertices.y = y + h;
        quad->tr.vertices.x = x + h;
        quad->tr.vertices.y = y + h;
    }
}

void CCParticleSystemQuad::postStep() {
    // Only the first _particleCount quads are sent. glBufferData resizes the buffer to that count
    // each step.
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_particleCount * kQuadBytes), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _uploadedQuads = _particleCount;
}

void CCParticleSystemQuad::draw() {
    VM_ASSERT(!_batchNode, "draw should not be called when added to a particleBatchNode");
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLBindTextureUnit0(_texture ? _texture->name() : 0);
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);

    // The live particles, as the last upload holds them. An update of a
    // hidden node writes no quads, so this also covers a node shown between
    // its update and its draw.
    const uint64_t count = std::min(_particleCount, _uploadedQuads);
    ccGLBindVertexArrayCached(_VAOname);
    // Six unsigned-short indices per quad, read from the start of the element buffer that the
    // vertex array binds.
    glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
    ccDrawCallCount++;
}

// --- budget and batching ----------------------------------------------------

void CCParticleSystemQuad::setTotalParticles(uint64_t totalParticles) {
    // Shrinking never reallocates: _allocatedParticles keeps the capacity. From 150 allocated, a
    // budget of 100 and then 120 reuse the arrays, and 200 grows them.
    const uint64_t n = cappedBudget(totalParticles);
    // A batched system's block in the atlas is reserved when it is added and
    // the blocks after it are placed by its size: the budget stays.
    if (_batchNode && n != _particleBudget) {
        VMLog("scenegraph: CCParticleSystemQuad: a batched system keeps its budget of %llu particles",
              static_cast<unsigned long long>(_particleBudget));
        return;
    }
    if (n > _allocatedParticles) {
        // Each result replaces its pointer only when it is non-null, so a failed realloc keeps the
        // old block. The budget is then left unchanged.
        auto* particles = static_cast<sCCParticle*>(std::realloc(_particles, size_t(n) * sizeof(sCCParticle)));
        if (particles) _particles = particles;
        auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(_quads, size_t(n) * kQuadBytes));
        if (quads) _quads = quads;
        auto* indices = static_cast<uint16_t*>(std::realloc(_indices, size_t(n) * kIndexBytesPerQuad));
        if (indices) _indices = indices;
        if (!particles || !quads || !indices) {
            VMLog("scenegraph: Particle system: out of memory");
            return;
        }
        // The whole pool is cleared, including live particles, and resetSystem below restarts the
        // emission.
        std::fill_n(_particles, size_t(n), sCCParticle{});
        std::memset(_indices, 0, size_t(n) * kIndexBytesPerQuad);
        // Only the added quads are cleared; the old ones keep their texture coordinates and
        // colours.
        std::fill_n(_quads + _allocatedParticles, size_t(n - _allocatedParticles), ccV3F_C4B_T2F_Quad{});
        _allocatedParticles = n;
        _particleBudget = n;
        initIndices();
        // The added quads take the rectangle the others show.
        if (_hasTexRect) initTexCoordsWithRect(_texRect);
        // The old buffers are sized for the old budget, so they are replaced with ones built from
        // the grown arrays.
        releaseGLObjects();
        initVAO();
    } else {
        _particleBudget = n;
    }
    // Runs for both growing and shrinking, so a budget change always restarts the emission.
    resetSystem();
}

void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    CCParticleBatchNode* oldBatch = _batchNode;
    CCParticleSystem::setBatchNode(batchNode);
    // A move from one batch node to another takes neither branch below.
    if (!batchNode) {
        // Leaving: own quads and buffers again, mapped to the whole texture.
        allocMemory();
        initIndices();
        // The texture comes from the batch node being left, and this maps the new zeroed quads to
        // the whole texture before initVAO uploads them.
        setTexture(oldBatch->texture());
        initVAO();
    } else if (!oldBatch) {
        // Joining: the quads move into the batch node's block.
        if (_particleBudget > 0)
            std::memcpy(&_batchNode->textureAtlas()->quads()[_atlasIndex], _quads,
                        size_t(_particleBudget) * kQuadBytes);
        // From here on the atlas block holds this system's quads, and updateQuadWithParticle
        // writes there.
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        releaseGLObjects();
    }
}
