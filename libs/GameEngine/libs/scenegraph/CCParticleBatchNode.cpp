/*
 * Draws many particle systems that share one texture and one blend function with a single draw
 * call, by letting each child write its particles into a shared texture atlas. Children are kept
 * in z order. Each child owns a contiguous block of quads that starts at its atlas index and is as
 * long as its total particle count. updateAllAtlasIndexes recomputes those starts by summing the
 * block lengths in child order. Adding, reordering and removing a child first change the children
 * list, then move, insert or drop quad blocks to match it.
 */
#include "CCParticleBatchNode.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCGrid.h"
#include "CCParticleSystem.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "ccGLStateCache.h"
#include "matrix.h"

namespace {

// A null texture counts as name 0, so two systems without a texture compare as equal.
GLuint nameOf(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

CCParticleSystem* systemAt(CCArray* children, size_t index) {
    // The cast is unchecked: every item is taken to be a particle system, as addChild requires.
    return static_cast<CCParticleSystem*>(children->data->items[index]);
}

constexpr const char* kAtlasFull = "XXX: CCParticleBatchNode #increaseAtlasCapacity SHALL handle this assert";

}  // namespace

// --- creation ---------------------------------------------------------------

Ref<CCParticleBatchNode> CCParticleBatchNode::batchNodeWithTexture(CCTexture2D* texture) {
    return batchNodeWithTexture(texture, kCCParticleDefaultCapacity);
}

Ref<CCParticleBatchNode> CCParticleBatchNode::batchNodeWithTexture(CCTexture2D* texture, uint64_t capacity) {
    Ref<CCParticleBatchNode> b = makeRef<CCParticleBatchNode>();
    return b->initWithTexture(texture, capacity) ? b : nullptr;
}

Ref<CCParticleBatchNode> CCParticleBatchNode::batchNodeWithFile(const std::string& imageFile) {
    return batchNodeWithFile(imageFile, kCCParticleDefaultCapacity);
}

Ref<CCParticleBatchNode> CCParticleBatchNode::batchNodeWithFile(const std::string& imageFile, uint64_t capacity) {
    Ref<CCParticleBatchNode> b = makeRef<CCParticleBatchNode>();
    return b->initWithFile(imageFile, capacity) ? b : nullptr;
}

CCParticleBatchNode::CCParticleBatchNode() = default;

CCParticleBatchNode::~CCParticleBatchNode() {
    // A child that someone else still holds would go on writing into this
    // atlas: it gets its own quads back first.
    if (!_children) return;
    for (size_t i = 0; i < _children->count(); ++i) {
        CCParticleSystem* system = systemAt(_children, i);
        // A retain count above one means something besides this list still holds the system; only
        // such systems are detached here.
        if (system && system->retainCount() > 1) system->setBatchNode(nullptr);
    }
}

bool CCParticleBatchNode::initWithTexture(CCTexture2D* texture, uint64_t capacity) {
    if (!CCNode::init()) return false;
    _textureAtlas = CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
    if (!_textureAtlas) return false;
    // The children list is made here, with room sized by the quad capacity.
    _children = CCArray::arrayWithCapacity(size_t(capacity));
    // Premultiplied-alpha blending is the default until the first child brings its own blend
    // function.
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

bool CCParticleBatchNode::initWithFile(const std::string& imageFile, uint64_t capacity) {
    // A missing image gives a batch node without a texture, which draws nothing.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(imageFile);
    return initWithTexture(texture, capacity);
}

std::string CCParticleBatchNode::description() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "<%s = %p | Tag = %ld>", className().c_str(), static_cast<const void*>(this),
                  long(_tag));
    return buf;
}

// --- drawing ----------------------------------------------------------------

void CCParticleBatchNode::visit() {
    if (!_visible) return;
    kmGLPushCopy();
    const bool gridActive = _grid && _grid->active();
    if (gridActive) {
        _grid->beforeDraw();
        transformAncestors();
    }
    // Children are not visited one by one; their particles are drawn from the atlas by draw().
    transform();
    draw();
    if (gridActive) _grid->afterDraw(this);
    kmGLPopMatrix();
}

void CCParticleBatchNode::draw() {
    // Nothing to show without quads, or without a texture (its image did not load).
    if (_textureAtlas->totalQuads() == 0 || !_textureAtlas->texture()) return;
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    _textureAtlas->drawQuads();
}

// --- children ---------------------------------------------------------------

void CCParticleBatchNode::addChild(CCNode* child, int64_t z, int64_t tag) {
    VM_ASSERT(child, "Argument must be non-nil");
    auto* system = dynamic_cast<CCParticleSystem*>(child);
    VM_ASSERT(system, "CCParticleBatchNode only supports CCQuadParticleSystems as children");
    VM_ASSERT(nameOf(system->texture()) == nameOf(_textureAtlas->texture()),
              "CCParticleSystem is not using the same texture id");
    // The first child sets the batch's blend function, and every later child must match it.
    if (_children->count() == 0) _blendFunc = system->blendFunc();
    VM_ASSERT(_blendFunc == system->blendFunc(), "Can't add a PaticleSystem that uses a differnt blending function");
    // Checked before the child joins the list, so that a refused child
    // leaves the list and the atlas as they were.
    VM_ASSERT(child->parent() == nullptr, "child already added. It can't be added again");
    const uint64_t n = system->totalParticles();
    // Checking n against the room left, rather than adding n to the total, keeps the sum from
    // wrapping.
    VM_ASSERT(n <= kCCTextureAtlasMaxQuads - _textureAtlas->totalQuads(), "%s", kAtlasFull);

    const uint64_t pos = addChildHelper(system, z, tag);
    uint64_t atlasIndex = 0;
    if (pos > 0) {
        CCParticleSystem* previous = systemAt(_children, size_t(pos - 1));
        // Example: a previous child at atlas index 30 with 50 particles gives 80, the first quad
        // after its block.
        atlasIndex = previous->atlasIndex() + previous->totalParticles();
    }
    insertChildInAtlasAtIndex(system, atlasIndex);
    system->setBatchNode(this);
}

uint64_t CCParticleBatchNode::addChildHelper(CCParticleSystem* child, int64_t z, int64_t tag) {
    VM_ASSERT(child, "Argument must be non-nil");
    VM_ASSERT(child->parent() == nullptr, "child already added. It can't be added again");
    if (!_children) _children = CCArray::arrayWithCapacity(4);
    // Example: with z orders [0, 2, 2, 5] and z = 2, the search returns 3, so a new child goes
    // after the children of equal z.
    const uint64_t pos = searchNewPositionInChildrenForZ(z);
    _children->insertObject(child, size_t(pos));
    child->setTag(tag);
    child->_setZOrder(z);
    child->setParent(this);
    // In a running batch, the new child's lifecycle starts at once.
    if (_isRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    return pos;
}

uint64_t CCParticleBatchNode::searchNewPositionInChildrenForZ(int64_t z) const {
    const size_t count = _children ? _children->count() : 0;
    for (size_t i = 0; i < count; ++i)
        if (systemAt(_children, i)->zOrder() > z) return i;
    return count;
}

// Example: with z orders [1, 3, 5] and the child at index 0 moving to z 4, the new index is first
// found at 2. The child was seen before that, so minusOne is 1 and newIndex becomes 1: the place
// the child takes once it has been removed from index 0.
void CCParticleBatchNode::getCurrentIndex(uint64_t* oldIndex, uint64_t* newIndex, CCNode* child, int64_t z) const {
    bool foundCurrent = false, foundNew = false;
    uint64_t minusOne = 0;
    const size_t count = _children->count();
    for (size_t i = 0; i < count && !(foundCurrent && foundNew); ++i) {
        CCNode* node = systemAt(_children, i);
        if (!foundNew && node->zOrder() > z) {
            *newIndex = i;
            foundNew = true;
        }
        if (node == child) {
            *oldIndex = i;
            foundCurrent = true;
            // The child leaves its place before it is inserted further on.
            if (!foundNew) minusOne = 1;
        }
    }
    if (!foundNew) *newIndex = count;
    *newIndex -= minusOne;
}

void CCParticleBatchNode::reorderChild(CCNode* child, int64_t z) {
    VM_ASSERT(child, "Child must be non-nil");
    VM_ASSERT(_children && _children->containsObject(child), "Child doesn't belong to batch");
    Ref<CCNode> keep(child);  // an update below may take the child out of the batch

    if (z == child->zOrder()) {
        // A z stored without a reorder (straight through _setZOrder) leaves
        // the child in place only when its neighbours agree.
        const size_t i = _children->indexOfObject(child);
        const bool afterPrevious = i == 0 || systemAt(_children, i - 1)->zOrder() <= z;
        const bool beforeNext = i + 1 >= _children->count() || systemAt(_children, i + 1)->zOrder() >= z;
        if (afterPrevious && beforeNext) return;
    }

    // With one child there is nowhere to move it, so only its z is stored.
    if (_children->count() > 1) {
        uint64_t oldIndex = 0, newIndex = 0;
        getCurrentIndex(&oldIndex, &newIndex, child, z);
        if (oldIndex != newIndex) {
            _children->removeObjectAtIndex(size_t(oldIndex));
            _children->insertObject(child, size_t(newIndex));

            auto* system = static_cast<CCParticleSystem*>(child);
            // The old start is read before updateAllAtlasIndexes rewrites it. The child's block
            // then moves from the old start to the new one.
            const uint64_t oldAtlasIndex = system->atlasIndex();
            updateAllAtlasIndexes();
            const uint64_t newAtlasIndex = system->atlasIndex();
            if (system->totalParticles() > 0)
                _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->totalParticles(), newAtlasIndex);
            system->updateWithNoTime();
        }
    }
    child->_setZOrder(z);
}

void CCParticleBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    VM_ASSERT(_children && _children->containsObject(child),
              "CCParticleBatchNode doesn't contain the sprite. Can't remove it");
    // The list may hold the last reference.
    Ref<CCParticleSystem> system(static_cast<CCParticleSystem*>(child));
    CCNode::removeChild(child, cleanup);
    const uint64_t n = system->totalParticles();
    // Removing the block moves the later quads down by n. The fill then blanks n slots starting at
    // the atlas's quad count after the removal.
    _textureAtlas->removeQuadsAtIndex(system->atlasIndex(), n);
    _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->totalQuads(), n);
    system->setBatchNode(nullptr);
    // Every later child's start shifts down by n.
    updateAllAtlasIndexes();
}

void CCParticleBatchNode::removeChildAtIndex(uint64_t index, bool cleanup) {
    VM_ASSERT(_children && index < _children->count(), "removeChildAtIndex: Invalid index");
    removeChild(systemAt(_children, size_t(index)), cleanup);
}

void CCParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (_children) {
        // Each child is detached before the list is emptied, so none of them goes on writing into
        // the atlas that is cleared next.
        for (size_t i = 0; i < _children->count(); ++i) systemAt(_children, i)->setBatchNode(nullptr);
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    _textureAtlas->removeAllQuads();
}

// --- atlas bookkeeping ------------------------------------------------------

void CCParticleBatchNode::increaseAtlasCapacityTo(uint64_t quantity) {
    VM_ASSERT(quantity <= kCCTextureAtlasMaxQuads, "%s", kAtlasFull);
    // Both a quantity above the maximum and a failed resize end in the same assertion.
    if (!_textureAtlas->resizeCapacity(quantity)) VM_ASSERT(false, "%s", kAtlasFull);
}

void CCParticleBatchNode::disableParticle(uint64_t particleIndex) {
    // particleIndex is a quad index in the whole atlas. Zeroing x and y at all four corners
    // collapses the quad to a point, so it draws nothing but keeps its slot.
    ccV3F_C4B_T2F_Quad& quad = _textureAtlas->quads()[particleIndex];
    quad.br.vertices.x = quad.br.vertices.y = 0;
    quad.tr.vertices.x = quad.tr.vertices.y = 0;
    quad.tl.vertices.x = quad.tl.vertices.y = 0;
    quad.bl.vertices.x = quad.bl.vertices.y = 0;
}

void CCParticleBatchNode::insertChildInAtlasAtIndex(CCParticleSystem* child, uint64_t index) {
    const uint64_t n = child->totalParticles();
    const uint64_t total = _textureAtlas->totalQuads();
    VM_ASSERT(n <= kCCTextureAtlasMaxQuads - total, "%s", kAtlasFull);
    child->setAtlasIndex(index);
    // The atlas grows to exactly total + n, and the last n slots of the new capacity are blanked.
    // Example: capacity 100, total 90 and n 20 give capacity 110, with slots 90 to 109 blanked.
    if (_textureAtlas->capacity() < total + n) {
        increaseAtlasCapacityTo(total + n);
        _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->capacity() - n, n);
    }
    // The blocks from index on move up to make room; appending moves nothing.
    if (index < total) _textureAtlas->moveQuadsFromIndex(index, index + n);
    // The total grows by n before the starts are recounted.
    _textureAtlas->increaseTotalQuadsWith(n);
    updateAllAtlasIndexes();
}

// Example: children with 50, 0 and 30 particles get the starts 0, 50 and 50.
void CCParticleBatchNode::updateAllAtlasIndexes() {
    if (!_children) return;
    uint64_t index = 0;
    for (size_t i = 0; i < _children->count(); ++i) {
        CCParticleSystem* system = systemAt(_children, i);
        system->setAtlasIndex(index);
        index += system->totalParticles();
    }
}

// --- texture and blending ---------------------------------------------------

void CCParticleBatchNode::updateBlendFunc() {
    CCTexture2D* texture = _textureAtlas->texture();
    // This only switches to straight-alpha blending. A premultiplied texture, or no texture,
    // leaves the current function as it is.
    if (texture && !texture->hasPremultipliedAlpha()) _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCParticleBatchNode::setTexture(CCTexture2D* texture) {
    _textureAtlas->setTexture(texture);
    // Unlike updateBlendFunc, only the default premultiplied function is replaced, so a blend
    // function taken from a child survives a change of texture.
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc == ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA})
        _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

CCTexture2D* CCParticleBatchNode::texture() const { return _textureAtlas->texture(); }

// The new atlas is used as given; the children's atlas indexes are not recomputed here.
void CCParticleBatchNode::setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }
