/*
 * Implements a node that draws all its sprites through one texture atlas. Two parallel arrays
 * carry the shared state: _descendants and the atlas's quads, kept so that each sprite's atlas
 * index is its position in both. New children are appended at the end and the reorder flag is
 * raised, so the next visit's sortAllChildren walks the tree through updateAtlasIndex and swaps
 * entries into tree order. draw then asks each child to refresh its quad in place and draws the
 * atlas in one call. The tile-layer helpers place quads by explicit index instead and clear the
 * reorder flag.
 */
#include "CCSpriteBatchNode.h"
#include "Prefetch.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCGrid.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "ccGLStateCache.h"
#include "matrix.h"

namespace {

// Yields 0 for a null texture, so a sprite without a texture passes the same-texture check against
// an atlas without one.
GLuint nameOf(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

// No bounds check; callers pass an index below the array's count.
CCSprite* spriteAt(CCArray* array, size_t index) { return static_cast<CCSprite*>(array->data->items[index]); }

}  // namespace

// --- creation ---

Ref<CCSpriteBatchNode> CCSpriteBatchNode::batchNodeWithTexture(CCTexture2D* texture) {
    return batchNodeWithTexture(texture, kCCSpriteBatchNodeDefaultCapacity);
}

Ref<CCSpriteBatchNode> CCSpriteBatchNode::batchNodeWithTexture(CCTexture2D* texture, uint64_t capacity) {
    // Null when initWithTexture fails, for example when the atlas cannot be made.
    Ref<CCSpriteBatchNode> b = makeRef<CCSpriteBatchNode>();
    return b->initWithTexture(texture, capacity) ? b : nullptr;
}

Ref<CCSpriteBatchNode> CCSpriteBatchNode::batchNodeWithFile(const std::string& file, uint64_t capacity) {
    Ref<CCSpriteBatchNode> b = makeRef<CCSpriteBatchNode>();
    return b->initWithFile(file, capacity) ? b : nullptr;
}

Ref<CCSpriteBatchNode> CCSpriteBatchNode::batchNodeWithFile(const std::string& file) {
    return batchNodeWithFile(file, kCCSpriteBatchNodeDefaultCapacity);
}

CCSpriteBatchNode::CCSpriteBatchNode() = default;
CCSpriteBatchNode::~CCSpriteBatchNode() {
    // Sprites that outlive the batch node (held elsewhere) leave it first, so
    // that none keeps a pointer to it.
    if (_descendants)
        for (Object* o : *_descendants) static_cast<CCSprite*>(o)->setBatchNode(nullptr);
}

bool CCSpriteBatchNode::init() {
    // With capacity 0 the atlas is full at once, so the first append grows it: (0 * 4 + 4) / 3 = 1
    // slot.
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    return initWithTexture(texture, 0);
}

bool CCSpriteBatchNode::initWithFile(const std::string& file, uint64_t capacity) {
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
    return initWithTexture(texture, capacity);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* texture, uint64_t capacity) {
    if (!CCNode::init()) return false;
    // Suits premultiplied alpha; updateBlendFunc below replaces it when the texture is missing or
    // not premultiplied.
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _textureAtlas = CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
    if (!_textureAtlas) return false;
    updateBlendFunc();
    // Both lists start with the atlas's capacity, so up to that many sprites are added without
    // regrowing them.
    _children = CCArray::arrayWithCapacity(size_t(capacity));
    _descendants = CCArray::arrayWithCapacity(size_t(capacity));
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

std::string CCSpriteBatchNode::description() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "<%s = %p | Tag = %ld>", className().c_str(), static_cast<const void*>(this),
                  long(_tag));
    return buf;
}

// --- visit and draw ---

void CCSpriteBatchNode::visit() {
    VM_ASSERT(_parent, "CCSpriteBatchNode should NOT be root node");
    if (!_visible) return;

    kmGLPushCopy();
    bool gridActive = _grid && _grid->active();
    if (gridActive) {
        _grid->beforeDraw();
        transformAncestors();
    }
    // The children are not visited: their transforms reach the quads through
    // updateTransform in the draw.
    sortAllChildren();
    transform();
    draw();
    if (gridActive) _grid->afterDraw(this);
    kmGLPopMatrix();
    // Resets this node's own order of arrival after every visit.
    setOrderOfArrival(0);
}

void CCSpriteBatchNode::draw() {
    // An empty atlas skips all GL state setup as well as the draw.
    if (_textureAtlas->totalQuads() == 0) return;

    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();

    // Only direct children are called; each sprite's updateTransform passes on to its own
    // children, reaching every descendant.
    if (_children) {
        ccArray* arr = _children->data;
        for (size_t i = 0; i < arr->count; ++i) static_cast<CCSprite*>(arr->items[i])->updateTransform();
    }

    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    _textureAtlas->drawQuads();
}

// --- children ---

VM_TICK_CODE void CCSpriteBatchNode::addChild(CCNode* child, int64_t z, int64_t tag) {
    VM_ASSERT(child, "Argument must be non-nil");
    auto* sprite = dynamic_cast<CCSprite*>(child);
    VM_ASSERT(sprite, "CCSpriteBatchNode only supports CCSprites as children");
    VM_ASSERT(nameOf(sprite->texture()) == nameOf(_textureAtlas->texture()), "CCSprite is not using the same texture id");
    // The base addChild runs first so the sprite has its parent and z; appendChild then gives it
    // the last atlas slot, and the raised reorder flag lets the next sortAllChildren move it to
    // its tree-order slot.
    CCNode::addChild(child, z, tag);
    appendChild(sprite);
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int64_t z) {
    VM_ASSERT(child, "Child must be non-nil");
    VM_ASSERT(_children && _children->containsObject(child), "Child doesn't belong to Sprite");
    // An unchanged z returns before the base reorder runs.
    if (z == child->zOrder()) return;
    CCNode::reorderChild(child, z);
}

VM_TICK_CODE void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    VM_ASSERT(_children && _children->containsObject(child),
              "CCSpriteBatchNode doesn't contain the sprite. Can't remove it");
    // Holds the child alive across both removals, since the base removal may drop the last other
    // reference.
    Ref<CCNode> keep(child);
    removeSpriteFromAtlas(static_cast<CCSprite*>(child));
    CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(uint64_t index, bool cleanup) {
    VM_ASSERT(_children && index < _children->count(), "Invalid index");
    removeChild(static_cast<CCNode*>(_children->objectAtIndex(size_t(index))), cleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Sprites leave the batch first, so none keeps a pointer to it; the descendants and quads are
    // then cleared together, keeping the parallel arrays in step.
    for (Object* o : *_descendants) static_cast<CCSprite*>(o)->setBatchNode(nullptr);
    CCNode::removeAllChildrenWithCleanup(cleanup);
    _descendants->removeAllObjects();
    _textureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::sortChildArray(CCArray* children) {
    if (!children) return;
    ccArray* arr = children->data;
    Object** items = arr->items;
    // Stable insertion sort. Example, (z, arrival) A(1,3) B(0,7) C(1,2): B moves before A giving B
    // A C, then C moves past A (same z, earlier arrival) but stops at B, giving B C A.
    for (size_t i = 1; i < arr->count; ++i) {
        Object* moving = items[i];
        auto* node = static_cast<CCNode*>(moving);
        int64_t z = node->zOrder();
        uint64_t arrival = node->orderOfArrival();
        size_t j = i;
        while (j > 0) {
            auto* left = static_cast<CCNode*>(items[j - 1]);
            int64_t lz = left->zOrder();
            // Strict comparisons leave entries with equal z and arrival in their current order.
            if (z < lz || (z == lz && arrival < left->orderOfArrival())) {
                items[j] = items[j - 1];
                --j;
            } else {
                break;
            }
        }
        items[j] = moving;
    }
}

void CCSpriteBatchNode::sortAllChildren() {
    if (!_isReorderChildDirty) return;
    sortChildArray(_children);
    if (_children && _children->count() > 0) {
        // Subtrees are sorted first because updateAtlasIndex relies on each child list being in z
        // order.
        for (Object* o : *_children) static_cast<CCNode*>(o)->sortAllChildren();
        // One counter runs through the whole tree from slot 0, so slots end up contiguous in tree
        // order.
        int64_t index = 0;
        for (Object* o : *_children) updateAtlasIndex(static_cast<CCSprite*>(o), &index);
    }
    _isReorderChildDirty = false;
}

void CCSpriteBatchNode::updateAtlasIndex(CCSprite* sprite, int64_t* currentIndex) {
    auto takeSlot = [&] {
        uint64_t oldIndex = sprite->atlasIndex();
        sprite->setAtlasIndex(uint64_t(*currentIndex));
        sprite->setOrderOfArrival(0);
        // The displaced sprite goes to this sprite's old slot, and swap updates that sprite's
        // index.
        if (oldIndex != uint64_t(*currentIndex)) swap(oldIndex, uint64_t(*currentIndex));
        (*currentIndex)++;
    };

    CCArray* children = sprite->children();
    size_t count = children ? children->count() : 0;
    if (count == 0) {
        takeSlot();
        return;
    }
    bool needsSlot = true;
    // With a sorted list, a non-negative first child means no child has negative z, so the sprite
    // takes its slot before all of them.
    if (static_cast<CCNode*>(children->objectAtIndex(0))->zOrder() >= 0) {
        takeSlot();
        needsSlot = false;
    }
    for (Object* o : *children) {
        auto* child = static_cast<CCSprite*>(o);
        if (needsSlot && child->zOrder() >= 0) {
            takeSlot();
            needsSlot = false;
        }
        updateAtlasIndex(child, currentIndex);
    }
    // All children had negative z, so the sprite follows them. Example from index 5, children z
    // -2, -1, 3 (leaves): 5, 6, sprite 7, then 8; the counter ends at 9.
    if (needsSlot) takeSlot();
}

void CCSpriteBatchNode::swap(uint64_t oldIndex, uint64_t newIndex) {
    // A sprite without a slot here would move memory outside both arrays.
    VM_ASSERT(oldIndex < _descendants->count() && newIndex < _descendants->count(),
              "swap: index out of the descendants");
    Object** items = _descendants->data->items;
    ccV3F_C4B_T2F_Quad* quads = _textureAtlas->quads();
    // Entries and quads are swapped together; the caller has already set the moving sprite's
    // index.
    std::swap(items[oldIndex], items[newIndex]);
    std::swap(quads[oldIndex], quads[newIndex]);
    static_cast<CCSprite*>(items[oldIndex])->setAtlasIndex(oldIndex);
}

void CCSpriteBatchNode::increaseAtlasCapacity() {
    uint64_t capacity = _textureAtlas->capacity();
    VM_ASSERT(capacity < kCCTextureAtlasMaxQuads, "CCSpriteBatchNode: the atlas already holds %llu quads, the most",
              static_cast<unsigned long long>(kCCTextureAtlasMaxQuads));
    // About a third more each time, within what 16-bit indices reach.
    uint64_t quantity = std::min<uint64_t>((capacity * 4 + 4) / 3, kCCTextureAtlasMaxQuads);
    if (!_textureAtlas->resizeCapacity(quantity)) {
        VM_ASSERT(false, "XXX: CCSpriteBatchNode#increaseAtlasCapacity SHALL handle this assert");
    }
}

// Sets indexes in the same order as updateAtlasIndex (negative-z children, the node, then the
// rest) without moving any quad. The batch node takes no slot, and the return value is the next
// free index.
uint64_t CCSpriteBatchNode::rebuildIndexInOrder(CCNode* node, uint64_t index) {
    CCArray* children = node->children();
    if (children) {
        for (Object* o : *children) {
            auto* child = static_cast<CCNode*>(o);
            // Works in list order within each sign, so unsorted child lists still put negatives
            // first.
            if (child->zOrder() < 0) index = rebuildIndexInOrder(child, index);
        }
    }
    if (node != this) {
        static_cast<CCSprite*>(node)->setAtlasIndex(index);
        index++;
    }
    if (children) {
        for (Object* o : *children) {
            auto* child = static_cast<CCNode*>(o);
            if (child->zOrder() >= 0) index = rebuildIndexInOrder(child, index);
        }
    }
    return index;
}

uint64_t CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* sprite) {
    CCArray* children = sprite->children();
    if (!children || children->count() == 0) return sprite->atlasIndex();
    // Follows the last child at each level down to a leaf and returns that leaf's index.
    return highestAtlasIndexInChild(static_cast<CCSprite*>(children->lastObject()));
}

uint64_t CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* sprite) {
    CCArray* children = sprite->children();
    if (!children || children->count() == 0) return sprite->atlasIndex();
    // Follows the first child at each level down to a leaf and returns that leaf's index.
    return lowestAtlasIndexInChild(static_cast<CCSprite*>(children->objectAtIndex(0)));
}

uint64_t CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int64_t z) {
    CCNode* parent = sprite->parent();
    CCArray* brothers = parent->children();
    // The sprite must already be in its parent's child list.
    size_t childIndex = brothers->indexOfObject(sprite);
    CCSprite* previous = childIndex > 0 ? spriteAt(brothers, childIndex - 1) : nullptr;

    if (parent == this) {
        if (childIndex == 0) return 0;
        return highestAtlasIndexInChild(previous) + 1;
    }

    auto* parentSprite = static_cast<CCSprite*>(parent);
    // A negative-z first child takes the parent's slot and pushes the parent up; otherwise it goes
    // right after the parent. Example: parent at 4, z 2 gives 5.
    if (childIndex == 0) return z < 0 ? parentSprite->atlasIndex() : parentSprite->atlasIndex() + 1;
    // The same sign as the previous sibling places the sprite after that sibling's whole subtree.
    if ((previous->zOrder() < 0 && z < 0) || (previous->zOrder() >= 0 && z >= 0))
        return highestAtlasIndexInChild(previous) + 1;
    // The previous sibling is negative and this one is not, so it goes right after the parent.
    return parentSprite->atlasIndex() + 1;
}

void CCSpriteBatchNode::insertChildInAtlasAtIndex(CCSprite* sprite, uint64_t index) {
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);

    // Grows before inserting so the atlas has room for the new quad.
    if (_textureAtlas->totalQuads() == _textureAtlas->capacity()) increaseAtlasCapacity();

    ccV3F_C4B_T2F_Quad quad = sprite->quad();
    _textureAtlas->insertQuad(&quad, index);
    _descendants->insertObject(sprite, size_t(index));

    size_t count = _descendants->count();
    // Every later sprite shifted one slot up in both arrays, so its index grows by one.
    for (size_t i = size_t(index) + 1; i < count; ++i) {
        CCSprite* later = spriteAt(_descendants, i);
        later->setAtlasIndex(later->atlasIndex() + 1);
    }

    if (CCArray* children = sprite->children()) {
        for (Object* o : *children) {
            auto* child = static_cast<CCSprite*>(o);
            // Each child's slot is computed after its parent's insertion, so it sees the parent's
            // current index.
            insertChildInAtlasAtIndex(child, atlasIndexForChild(child, child->zOrder()));
        }
    }
}

VM_TICK_CODE void CCSpriteBatchNode::appendChild(CCSprite* sprite) {
    _isReorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    if (_textureAtlas->totalQuads() == _textureAtlas->capacity()) increaseAtlasCapacity();

    _descendants->addObject(sprite);
    // Read after adding, so the entry and the quad land at the same slot.
    uint64_t index = _descendants->count() - 1;
    sprite->setAtlasIndex(index);

    ccV3F_C4B_T2F_Quad quad = sprite->quad();
    _textureAtlas->insertQuad(&quad, index);

    if (CCArray* children = sprite->children()) {
        for (Object* o : *children) {
            // Children follow their parent regardless of z; sortAllChildren reorders them later.
            // Non-sprite children are skipped.
            if (auto* child = dynamic_cast<CCSprite*>(o)) appendChild(child);
        }
    }
}

VM_TICK_CODE void CCSpriteBatchNode::listChildChangeLines(Prefetch::LineList& lines) const {
    lines.addObject(this);
    for (const CCArray* list : {_children.get(), _descendants.get()}) {
        if (!list) continue;
        lines.addObject(list);
        lines.addObject(list->data);
        // One pointer past the count covers the slot an appended entry writes.
        lines.add(list->data->items, (list->count() + 1) * sizeof(Object*));
    }
    if (const CCTextureAtlas* atlas = _textureAtlas.get()) {
        lines.addObject(atlas);
        // One quad past the last, within capacity. Example: 10 quads of 40 lists 11, a full 40 of
        // 40 lists 40.
        const uint64_t quads = std::min(atlas->totalQuads() + 1, atlas->capacity());
        lines.add(atlas->quadsForReading(), size_t(quads) * sizeof(ccV3F_C4B_T2F_Quad));
    }
}

VM_TICK_CODE void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
    Ref<CCSprite> keep(sprite);
    // Read before leaving the batch, because setBatchNode(nullptr) resets the atlas index.
    _textureAtlas->removeQuadAtIndex(sprite->atlasIndex());
    sprite->setBatchNode(nullptr);

    size_t index = _descendants->indexOfObject(sprite);
    if (index != kCCArrayNotFound) {
        _descendants->removeObjectAtIndex(index);
        size_t count = _descendants->count();
        for (size_t i = index; i < count; ++i) {
            CCSprite* later = spriteAt(_descendants, i);
            // Every later sprite moved one slot down, so its index drops by one.
            later->setAtlasIndex(later->atlasIndex() - 1);
        }
    }

    if (CCArray* children = sprite->children()) {
        for (Object* o : *children) {
            // Children are removed after their parent, using indexes already shifted by the loop
            // above.
            if (auto* child = dynamic_cast<CCSprite*>(o)) removeSpriteFromAtlas(child);
        }
    }
}

// --- quads without children ---

void CCSpriteBatchNode::insertQuadFromSprite(CCSprite* sprite, uint64_t index) {
    VM_ASSERT(sprite, "Argument must be non-nil");
    // Grows until the index is within capacity and a free slot exists.
    while (index >= _textureAtlas->capacity() || _textureAtlas->capacity() == _textureAtlas->totalQuads())
        increaseAtlasCapacity();
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->quad();
    // Adds a quad but no descendants entry; updateTransform then writes the sprite's computed quad
    // into the slot.
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void CCSpriteBatchNode::updateQuadFromSprite(CCSprite* sprite, uint64_t index) {
    VM_ASSERT(sprite, "Argument must be non-nil");
    while (index >= _textureAtlas->capacity() || _textureAtlas->capacity() == _textureAtlas->totalQuads())
        increaseAtlasCapacity();
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    // Inserts nothing: updateTransform overwrites the quad already at the index.
    sprite->updateTransform();
}

CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* sprite, uint64_t z, int64_t tag) {
    VM_ASSERT(sprite, "Argument must be non-nil");
    // z serves as the atlas index.
    sprite->setAtlasIndex(z);
    size_t i = 0;
    for (Object* o : *_descendants) {
        // Keeps descendants sorted by index. Example: indexes 0, 3, 7 and z 5 insert at position
        // 2.
        if (static_cast<CCSprite*>(o)->atlasIndex() >= z) break;
        ++i;
    }
    _descendants->insertObject(sprite, i);
    // The node's own addChild: no quad is appended for tiles.
    CCNode::addChild(sprite, int64_t(z), tag);
    // Clears the reorder flag so sortAllChildren does not reassign these hand-placed indexes.
    reorderBatch(false);
    return this;
}

// --- texture and blending ---

void CCSpriteBatchNode::updateBlendFunc() {
    CCTexture2D* tex = _textureAtlas->texture();
    // Only moves to straight-alpha blending; a premultiplied texture leaves the current function
    // as it is.
    if (!tex || !tex->hasPremultipliedAlpha()) _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Null when there is no atlas.
CCTexture2D* CCSpriteBatchNode::texture() const { return _textureAtlas ? _textureAtlas->texture() : nullptr; }

// Replaces the atlas without touching the descendants or the blend function.
void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }
