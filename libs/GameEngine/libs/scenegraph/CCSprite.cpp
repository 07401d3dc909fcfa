/*
 * Builds a textured quad for a scene node and keeps it up to date. The quad is drawn either alone
 * by draw() or as one slot of a batch node's texture atlas. Every factory and init path ends in
 * initWithTexture(texture, rect, rotated), which sets the defaults, the texture and the rect.
 * setTextureRect turns a rect into content size, texture coordinates and a centring offset. An
 * unbatched sprite writes its local vertices at once. A batched one marks itself dirty, and
 * updateTransform later writes the transformed vertices into its atlas slot. Geometry setters mark
 * batched sprites and their sprite children dirty. Colour setters rewrite the quad's colours, and
 * flips and frame changes go back through setTextureRect.
 */
#include "CCSprite.h"
#include "Prefetch.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Assert.h"
#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "ccGLStateCache.h"

namespace {

// A missing texture maps to name 0, so texture comparisons also work when one side has no texture.
GLuint nameOf(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

}  // namespace

// --- factories ---

Ref<CCSprite> CCSprite::spriteWithTexture(CCTexture2D* texture) {
    // Each factory returns null when its init fails, so a caller never receives a sprite that
    // failed to initialise.
    Ref<CCSprite> s = makeRef<CCSprite>();
    return s->initWithTexture(texture) ? s : nullptr;
}

Ref<CCSprite> CCSprite::spriteWithTexture(CCTexture2D* texture, const CGRect& rect) {
    Ref<CCSprite> s = makeRef<CCSprite>();
    return s->initWithTexture(texture, rect) ? s : nullptr;
}

Ref<CCSprite> CCSprite::spriteWithFile(const std::string& filename) {
    Ref<CCSprite> s = makeRef<CCSprite>();
    return s->initWithFile(filename) ? s : nullptr;
}

Ref<CCSprite> CCSprite::spriteWithFile(const std::string& filename, const CGRect& rect) {
    Ref<CCSprite> s = makeRef<CCSprite>();
    return s->initWithFile(filename, rect) ? s : nullptr;
}

Ref<CCSprite> CCSprite::spriteWithSpriteFrame(CCSpriteFrame* spriteFrame) {
    Ref<CCSprite> s = makeRef<CCSprite>();
    return s->initWithSpriteFrame(spriteFrame) ? s : nullptr;
}

Ref<CCSprite> CCSprite::spriteWithSpriteFrameName(const std::string& spriteFrameName) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName);
    // The frame is looked up in the shared frame cache. An unknown name fails here, before any
    // sprite is made.
    VM_ASSERT(frame, "Invalid spriteFrameName: %s", spriteFrameName.c_str());
    return spriteWithSpriteFrame(frame);
}

Ref<CCSprite> CCSprite::spriteWithCGImage(const CCImage* image, const std::string& key) {
    Ref<CCSprite> s = makeRef<CCSprite>();
    return s->initWithCGImage(image, key) ? s : nullptr;
}

// --- initialisation ---

CCSprite::CCSprite() = default;

CCSprite::~CCSprite() = default;

// A sprite with no texture and a zero rect: it has no area and no texture coordinates.
bool CCSprite::init() { return initWithTexture(nullptr, CGRectZero); }

bool CCSprite::initWithTexture(CCTexture2D* texture, const CGRect& rect, bool rotated) {
    if (!CCNodeRGBA::init()) return false;
    // An unbatched sprite draws with the position-texture-colour program from the shared shader
    // cache.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    _dirty = _recursiveDirty = false;
    _opacityModifyRGB = true;
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _flipX = _flipY = false;

    // The anchor in points follows when the content size is set below.
    _anchorPoint = CGPointMake(0.5, 0.5);

    _offsetPosition = CGPointZero;
    _hasChildren = false;
    _batchNode = nullptr;

    // Zeroes the vertices and texture coordinates first. The colours are then set to opaque white,
    // so that updateColor's tint starts from full colour.
    _quad = ccV3F_C4B_T2F_Quad{};
    const ccColor4B white{255, 255, 255, 255};
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;

    // The texture is set before the rect because setTextureCoords divides by the texture's pixel
    // size. _batchNode is already null here, so setTexture takes the unbatched path and picks the
    // blend function.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);

    // Leaving batch mode clears the atlas index and dirty flags and writes local vertices from the
    // rect just set.
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CGRect& rect) {
    return initWithTexture(texture, rect, false);
}

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    VM_ASSERT(texture, "Invalid texture for sprite");
    CGRect rect = CGRectZero;
    // The whole texture: a rect at the origin with the texture's content size.
    rect.size = texture->contentSize();
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const std::string& filename) {
    VM_ASSERT(!filename.empty(), "Invalid filename for sprite");
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    // An image file that gives no texture makes init fail, so the factory returns null.
    if (!texture) return false;
    CGRect rect = CGRectZero;
    rect.size = texture->contentSize();
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const std::string& filename, const CGRect& rect) {
    VM_ASSERT(!filename.empty(), "Invalid filename for sprite");
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame) {
    VM_ASSERT(spriteFrame, "Invalid spriteFrame for sprite");
    Ref<CCTexture2D> texture = spriteFrame->texture();
    // Initialises with the frame's rect first. setDisplayFrame then applies the frame's rotation,
    // offset and original (untrimmed) size, which initWithTexture does not know.
    bool ok = initWithTexture(texture, spriteFrame->rect());
    setDisplayFrame(spriteFrame);
    return ok;
}

bool CCSprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    VM_ASSERT(!spriteFrameName.empty(), "Invalid spriteFrameName for sprite");
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName);
    return initWithSpriteFrame(frame);
}

bool CCSprite::initWithCGImage(const CCImage* image, const std::string& key) {
    VM_ASSERT(image, "Invalid CGImageRef for sprite");
    // An image that gives no texture (too large for GL) still makes the sprite, empty and
    // untextured, as `init` makes it.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addCGImage(image, key);
    CGRect rect = CGRectZero;
    if (texture) rect.size = texture->contentSize();
    return initWithTexture(texture, rect);
}

std::string CCSprite::description() const {
    char buf[256];
    // Output longer than the 256-byte buffer is cut off by snprintf.
    std::snprintf(buf, sizeof buf, "<%s = %p | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %ld | atlasIndex = %ld>",
                  className().c_str(), static_cast<const void*>(this), _rect.origin.x, _rect.origin.y,
                  _rect.size.width, _rect.size.height, long(_tag), long(_atlasIndex));
    return buf;
}

// --- batching ---

VM_TICK_CODE void CCSprite::setBatchNode(CCSpriteBatchNode* batchNode) {
    // With a batch node, the transform to the batch starts as identity and the sprite shares the
    // node's atlas. Without one, the sprite drops its slot index and falls back to local vertices.
    _batchNode = batchNode;
    if (batchNode) {
        _transformToBatch = CGAffineTransformIdentity;
        _textureAtlas = batchNode->textureAtlas();
    } else {
        _atlasIndex = kCCSpriteAtlasIndexUnset;
        _textureAtlas = nullptr;
        _recursiveDirty = _dirty = false;
        setLocalVertices();
    }
}

// Places the trimmed rect at _offsetPosition with z 0. Example: offset (2,3) and rect size 10x20
// give corners (2,3) and (12,23).
void CCSprite::setLocalVertices() {
    float x1 = float(_offsetPosition.x);
    float y1 = float(_offsetPosition.y);
    float x2 = float(double(x1) + _rect.size.width);
    float y2 = float(double(y1) + _rect.size.height);
    _quad.bl.vertices = ccVertex3F{x1, y1, 0};
    _quad.br.vertices = ccVertex3F{x2, y1, 0};
    _quad.tl.vertices = ccVertex3F{x1, y2, 0};
    _quad.tr.vertices = ccVertex3F{x2, y2, 0};
}

void CCSprite::setDirtyRecursively(bool dirty) {
    _recursiveDirty = _dirty = dirty;
    // Children are only walked when the sprite is marked as having some. Sprite children are
    // always set dirty, whatever value was passed.
    if (!_hasChildren || !_children) return;
    for (Object* o : *_children) {
        if (auto* child = dynamic_cast<CCSprite*>(o)) child->setDirtyRecursively(true);
    }
}

void CCSprite::markDirtyAfterGeometryChange() {
    // Only batched sprites use the dirty flags. _recursiveDirty makes repeated setters within one
    // frame walk the children only once, until updateTransform clears it.
    if (_batchNode && !_recursiveDirty) {
        _recursiveDirty = true;
        setDirty(true);
        if (_hasChildren) setDirtyRecursively(true);
    }
}

void CCSprite::setReorderChildDirtyRecursively() {
    // Returns at once for a sprite already marked. Otherwise it marks itself and each sprite
    // ancestor below the batch node, and stops at the first ancestor that is not a sprite.
    if (_isReorderChildDirty) return;
    _isReorderChildDirty = true;
    CCNode* node = _parent;
    while (node && node != _batchNode) {
        auto* sprite = dynamic_cast<CCSprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
        node = node->parent();
    }
}

void CCSprite::updateTransform() {
    VM_ASSERT(_batchNode, "updateTransform is only valid when CCSprite is being rendered using an CCSpriteBatchNode");

    // Only a dirty sprite rewrites its slot. Children are visited either way, because a child can
    // be dirty while its parent is not.
    if (dirty()) {
        CCSprite* parentSprite = nullptr;
        if (_parent && _parent != _batchNode) parentSprite = dynamic_cast<CCSprite*>(_parent);

        // A parent updates before recursing into its children, so the parent's _shouldBeHidden is
        // already current for this pass. Hiding therefore spreads down the tree.
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            // The quad keeps its slot but covers no area.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = ccVertex3F{0, 0, 0};
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (!_parent || _parent == _batchNode) {
                // A sprite directly under the batch node, or with no parent, maps straight through
                // its own node-to-parent transform.
                _transformToBatch = nodeToParentTransform();
            } else {
                VM_ASSERT(parentSprite, "Logic error in CCSprite. Parent must be a CCSprite");
                // A nested sprite appends the parent's _transformToBatch, which the parent
                // computed earlier in this same pass.
                _transformToBatch = CGAffineTransformConcat(nodeToParentTransform(), parentSprite->_transformToBatch);
            }

            const CGAffineTransform& t = _transformToBatch;
            float x1 = float(_offsetPosition.x);
            float y1 = float(_offsetPosition.y);
            float x2 = float(double(x1) + _rect.size.width);
            float y2 = float(double(y1) + _rect.size.height);
            float a = float(t.a), b = float(t.b), c = float(t.c), d = float(t.d);
            float tx = float(t.tx), ty = float(t.ty);
            float z = _vertexZ;
            // Each corner goes through the affine map x' = a*x + c*y + tx, y' = b*x + d*y + ty.
            // Example: the identity with tx = 5 moves (0,0) to (5,0).
            _quad.bl.vertices = ccVertex3F{tx + (x1 * a + y1 * c), ty + (x1 * b + y1 * d), z};
            _quad.br.vertices = ccVertex3F{tx + (x2 * a + y1 * c), ty + (x2 * b + y1 * d), z};
            _quad.tl.vertices = ccVertex3F{tx + (x1 * a + y2 * c), ty + (x1 * b + y2 * d), z};
            _quad.tr.vertices = ccVertex3F{tx + (x2 * a + y2 * c), ty + (x2 * b + y2 * d), z};
        }

        // The slot at _atlasIndex is overwritten, whether the sprite is hidden or shown.
        _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _dirty = _recursiveDirty = false;
    }

    if (_hasChildren && _children) {
        for (Object* o : *_children) {
            if (auto* child = dynamic_cast<CCSprite*>(o)) child->updateTransform();
        }
    }
}

// --- texture rectangle ---

VM_TICK_CODE void CCSprite::setTextureRect(const CGRect& rect) { setTextureRect(rect, false, rect.size); }

VM_TICK_CODE void CCSprite::setTextureRect(const CGRect& rect, bool rotated, const CGSize& untrimmedSize) {
    _rectRotated = rotated;
    // Content size takes the untrimmed size. The vertex rect and the texture coordinates come from
    // the trimmed rect.
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    CGPoint relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flipX) relativeOffset.x = -relativeOffset.x;
    if (_flipY) relativeOffset.y = -relativeOffset.y;

    // Centres the trimmed rect inside the untrimmed content and adds the frame offset, mirrored on
    // a flipped axis. Example: content 100x100, rect 80x60 and offset (0,0) give (10,20); with
    // flipX and an offset x of 4, x becomes -4 + 10 = 6.
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) * 0.5;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) * 0.5;

    if (_batchNode) {
        // The quad is rebuilt by the batch node's next updateTransform.
        _dirty = true;
    } else {
        setLocalVertices();
    }
}

CCTexture2D* CCSprite::textureForCoords() const {
    // A batched sprite takes its coordinates from the atlas texture. With no texture, the existing
    // coordinates are left as they are.
    if (_batchNode) return _textureAtlas ? _textureAtlas->texture() : nullptr;
    return _texture;
}

void CCSprite::setTextureCoords(const CGRect& rectInPoints) {
    CCTexture2D* tex = textureForCoords();
    if (!tex) return;

    // The rect is scaled from points to pixels because it is divided by the texture's pixel size.
    // Example: scale 2, x 16 and width 32 on a 256-pixel-wide texture give left 0.125 and right
    // 0.375.
    double s = ccSharedScaleFactor;
    CGRect rect = CGRectMake(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
                             rectInPoints.size.height * s);
    float atlasWidth = float(tex->pixelsWide());
    float atlasHeight = float(tex->pixelsHigh());

    float left, right, top, bottom;
    // A rotated rect lies turned in the texture, so width and height trade axes and the corners
    // map crosswise. For the same reason, flipX swaps top and bottom, and flipY swaps left and
    // right.
    if (_rectRotated) {
        left = float(rect.origin.x / atlasWidth);
        right = float((rect.origin.x + rect.size.height) / atlasWidth);
        top = float(rect.origin.y / atlasHeight);
        bottom = float((rect.origin.y + rect.size.width) / atlasHeight);
        if (_flipX) std::swap(top, bottom);
        if (_flipY) std::swap(left, right);

        _quad.bl.texCoords = ccTex2F{left, top};
        _quad.br.texCoords = ccTex2F{left, bottom};
        _quad.tl.texCoords = ccTex2F{right, top};
        _quad.tr.texCoords = ccTex2F{right, bottom};
    } else {
        left = float(rect.origin.x / atlasWidth);
        right = float((rect.origin.x + rect.size.width) / atlasWidth);
        top = float(rect.origin.y / atlasHeight);
        bottom = float((rect.origin.y + rect.size.height) / atlasHeight);
        if (_flipX) std::swap(left, right);
        if (_flipY) std::swap(top, bottom);

        // Bottom vertices take the far edge of the rect (origin plus height), and top vertices
        // take its origin row.
        _quad.bl.texCoords = ccTex2F{left, bottom};
        _quad.br.texCoords = ccTex2F{right, bottom};
        _quad.tl.texCoords = ccTex2F{left, top};
        _quad.tr.texCoords = ccTex2F{right, top};
    }
}

// --- drawing ---

void CCSprite::draw() {
    VM_ASSERT(!_batchNode, "If CCSprite is being rendered by CCSpriteBatchNode, CCSprite#draw SHOULD NOT be called");

    // The node's saved GL server state is applied before the program, blend function and texture
    // are bound.
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();

    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    ccGLBindTextureUnit0(nameOf(_texture));
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_PosColorTex);

    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // The vertex data is read straight from _quad, starting at tl with one vertex per stride. The
    // four vertices of the strip are therefore those laid out consecutively from tl.
    const char* base = reinterpret_cast<const char*>(&_quad.tl);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    // Colours are four unsigned bytes each, normalised to 0 to 1 by GL_TRUE.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV3F_C4B_T2F, colors));

    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ccDrawCallCount++;
}

// --- children ---

void CCSprite::addChild(CCNode* child, int64_t z, int64_t tag) {
    VM_ASSERT(child, "Argument must be non-nil");
    // A batched sprite accepts only sprite children on the same texture. A child enters the atlas
    // only when this sprite already holds a slot, and the reorder marks go up to the batch node.
    if (_batchNode) {
        auto* childSprite = dynamic_cast<CCSprite*>(child);
        VM_ASSERT(childSprite, "CCSprite only supports CCSprites as children when using CCSpriteBatchNode");
        VM_ASSERT(nameOf(childSprite->texture()) == nameOf(_textureAtlas->texture()),
                  "CCSprite is not using the same texture id");
        if (_atlasIndex != kCCSpriteAtlasIndexUnset) _batchNode->appendChild(childSprite);
        if (!_isReorderChildDirty) setReorderChildDirtyRecursively();
    }
    CCNodeRGBA::addChild(child, z, tag);
    _hasChildren = true;
}

void CCSprite::reorderChild(CCNode* child, int64_t z) {
    VM_ASSERT(child, "Child must be non-nil");
    VM_ASSERT(_children && _children->containsObject(child), "Child doesn't belong to Sprite");
    if (z == child->zOrder()) return;
    // A real z change under a batch node marks the ancestors and asks the batch node to reorder
    // before the next draw.
    if (_batchNode && !_isReorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    CCNodeRGBA::reorderChild(child, z);
}

void CCSprite::removeChild(CCNode* child, bool cleanup) {
    // A child's quad is taken out of the atlas only when this sprite holds a slot.
    if (_batchNode && _atlasIndex != kCCSpriteAtlasIndexUnset) {
        if (auto* childSprite = dynamic_cast<CCSprite*>(child)) _batchNode->removeSpriteFromAtlas(childSprite);
    }
    CCNodeRGBA::removeChild(child, cleanup);
    // Recomputed from the child count, so removing the last child clears the flag.
    _hasChildren = _children && _children->count() > 0;
}

void CCSprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode && _children) {
        for (Object* o : *_children) {
            auto* childSprite = dynamic_cast<CCSprite*>(o);
            // Children added while this sprite had no slot never entered the
            // atlas: there is nothing of theirs to take out.
            if (childSprite && childSprite->atlasIndex() != kCCSpriteAtlasIndexUnset)
                _batchNode->removeSpriteFromAtlas(childSprite);
        }
    }
    CCNodeRGBA::removeAllChildrenWithCleanup(cleanup);
    _hasChildren = false;
}

void CCSprite::sortAllChildren() {
    if (!_isReorderChildDirty) return;
    // Sorts only when marked. In batch mode, each child then sorts its own children before the
    // mark is cleared.
    CCSpriteBatchNode::sortChildArray(_children);
    if (_batchNode && _children) {
        for (Object* o : *_children) static_cast<CCNode*>(o)->sortAllChildren();
    }
    _isReorderChildDirty = false;
}

// --- geometry ---

VM_TICK_CODE void CCSprite::setPosition(const CGPoint& position) {
    CCNodeRGBA::setPosition(position);
    // Each geometry setter below stores the value through the base class, then marks the batched
    // quad for rebuilding.
    markDirtyAfterGeometryChange();
}

VM_TICK_CODE void CCSprite::setRotation(float rotation) {
    CCNodeRGBA::setRotation(rotation);
    markDirtyAfterGeometryChange();
}

void CCSprite::setRotationX(float rotationX) {
    CCNodeRGBA::setRotationX(rotationX);
    markDirtyAfterGeometryChange();
}

void CCSprite::setRotationY(float rotationY) {
    CCNodeRGBA::setRotationY(rotationY);
    markDirtyAfterGeometryChange();
}

void CCSprite::setSkewX(float skewX) {
    CCNodeRGBA::setSkewX(skewX);
    markDirtyAfterGeometryChange();
}

void CCSprite::setSkewY(float skewY) {
    CCNodeRGBA::setSkewY(skewY);
    markDirtyAfterGeometryChange();
}

void CCSprite::setScaleX(float scaleX) {
    CCNodeRGBA::setScaleX(scaleX);
    markDirtyAfterGeometryChange();
}

void CCSprite::setScaleY(float scaleY) {
    CCNodeRGBA::setScaleY(scaleY);
    markDirtyAfterGeometryChange();
}

VM_TICK_CODE void CCSprite::setScale(float scale) {
    CCNodeRGBA::setScale(scale);
    markDirtyAfterGeometryChange();
}

void CCSprite::setVertexZ(float vertexZ) {
    CCNodeRGBA::setVertexZ(vertexZ);
    markDirtyAfterGeometryChange();
}

void CCSprite::setAnchorPoint(const CGPoint& anchorPoint) {
    CCNodeRGBA::setAnchorPoint(anchorPoint);
    markDirtyAfterGeometryChange();
}

void CCSprite::setIgnoreAnchorPointForPosition(bool ignore) {
    // Only allowed when not batched: the batch path uses nodeToParentTransform and asserts on this
    // setter.
    VM_ASSERT(!_batchNode, "ignoreAnchorPointForPosition is invalid in CCSprite");
    CCNodeRGBA::setIgnoreAnchorPointForPosition(ignore);
}

VM_TICK_CODE void CCSprite::setVisible(bool visible) {
    CCNodeRGBA::setVisible(visible);
    markDirtyAfterGeometryChange();
}

void CCSprite::setFlipX(bool flipX) {
    // Setting the current value again does nothing. Otherwise setTextureRect recomputes the
    // texture coordinates and mirrors the offset.
    if (_flipX == flipX) return;
    _flipX = flipX;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void CCSprite::setFlipY(bool flipY) {
    if (_flipY == flipY) return;
    _flipY = flipY;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

// --- colour ---

VM_TICK_CODE void CCSprite::listMoveLines(Prefetch::LineList& lines, bool colour) const {
    // The node's geometry from the object's start (the vtable pointer is read
    // by every virtual setter), its dirty marks, visibility and colour.
    lines.addSpan(this, &_position + 1);
    lines.addSpan(&_isTransformDirty, &_isInverseDirty + 1);
    lines.addSpan(&_visible, &_visible + 1);
    lines.addSpan(&_displayedOpacity, &_realColor + 1);
    lines.addSpan(&_textureAtlas, &_batchNode + 1);
    lines.addSpan(&_dirty, &_shouldBeHidden + 1);
    if (!colour) return;
    lines.addSpan(&_quad, &_opacityModifyRGB + 1);
    // The atlas slot is added only when the sprite is batched and its index lies within the atlas
    // capacity.
    if (_textureAtlas && _batchNode && _atlasIndex != kCCSpriteAtlasIndexUnset &&
        _atlasIndex < _textureAtlas->capacity())
        lines.add(_textureAtlas->quadsForReading() + _atlasIndex, sizeof(ccV3F_C4B_T2F_Quad));
}

void CCSprite::updateColor() {
    ccColor4B color4{_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    // Premultiplies the colour by opacity. Example: red 200 at opacity 128 gives a factor of about
    // 0.502 and red 100.
    if (_opacityModifyRGB) {
        float factor = _displayedOpacity / 255.0f;
        color4.r = uint8_t(color4.r * factor);
        color4.g = uint8_t(color4.g * factor);
        color4.b = uint8_t(color4.b * factor);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color4;

    if (_batchNode) {
        // A sprite with a slot rewrites it at once. One without a slot is only marked dirty.
        if (_atlasIndex != kCCSpriteAtlasIndexUnset)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        else
            _dirty = true;  // this sprite only, not its children
    }
}

VM_TICK_CODE void CCSprite::setColor(const ccColor3B& color) {
    CCNodeRGBA::setColor(color);
    updateColor();
}

VM_TICK_CODE void CCSprite::updateDisplayedColor(const ccColor3B& parentColor) {
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

VM_TICK_CODE void CCSprite::setOpacity(uint8_t opacity) {
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

VM_TICK_CODE void CCSprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

VM_TICK_CODE void CCSprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

// --- frames ---

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    // The frame's offset is stored unflipped. setTextureRect applies the flips to it later.
    _unflippedOffsetPositionFromCenter = frame->offset();
    Ref<CCTexture2D> newTexture = frame->texture();
    frame->checkFitsTexture(newTexture.get());
    // The texture is replaced only when its GL name differs, so the blend function is not reset
    // for the same texture.
    if (nameOf(newTexture) != nameOf(_texture)) setTexture(newTexture);
    _rectRotated = frame->rotated();
    setTextureRect(frame->rect(), _rectRotated, frame->originalSize());
}

void CCSprite::setDisplayFrameWithAnimationName(const std::string& animationName, int32_t frameIndex) {
    VM_ASSERT(!animationName.empty(), "CCSprite#setDisplayFrameWithAnimationName. animationName must not be nil");
    CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    VM_ASSERT(animation, "CCSprite#setDisplayFrameWithAnimationName: Frame not found");
    const CCAnimation::Frames& frames = animation->frames();
    CCAnimationFrame* frame = nullptr;
    // An index outside the frame list leaves frame null, which the next assertion rejects.
    if (frameIndex >= 0 && size_t(frameIndex) < frames.size()) frame = frames[size_t(frameIndex)];
    VM_ASSERT(frame, "CCSprite#setDisplayFrame. Invalid frame");
    setDisplayFrame(frame->spriteFrame());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) const {
    CGRect r = frame->rect();
    // Matches only when the rect, the texture name and the unflipped offset are all equal.
    return r == _rect && nameOf(frame->texture()) == nameOf(texture()) &&
           frame->offset() == _unflippedOffsetPositionFromCenter;
}

Ref<CCSpriteFrame> CCSprite::displayFrame() const {
    // Rebuilds a frame from the current rect, offset and content size, each multiplied by
    // ccSharedScaleFactor into pixels.
    double s = ccSharedScaleFactor;
    CGRect rectInPixels =
        CGRectMake(_rect.origin.x * s, _rect.origin.y * s, _rect.size.width * s, _rect.size.height * s);
    CGPoint offsetInPixels = CGPointMake(_unflippedOffsetPositionFromCenter.x * s,
                                         _unflippedOffsetPositionFromCenter.y * s);
    CGSize sizeInPixels = CGSizeMake(_contentSize.width * s, _contentSize.height * s);
    return CCSpriteFrame::frameWithTexture(_texture, rectInPixels, _rectRotated, offsetInPixels, sizeInPixels);
}

// --- texture and blending ---

void CCSprite::updateBlendFunc() {
    VM_ASSERT(!_batchNode,
              "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteBatchNode");
    // A premultiplied texture blends with ONE and scales RGB by opacity. Any other texture, or
    // none, blends with SRC_ALPHA and keeps RGB unscaled.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void CCSprite::setTexture(CCTexture2D* texture) {
    if (_batchNode) {
        VM_ASSERT(nameOf(texture) == nameOf(_batchNode->texture()),
                  "CCSprite: Batched sprites should use the same texture as the batchnode");
        // A batched sprite draws with the batch node's texture.
        return;
    }
    // The blend function is recomputed only when the texture pointer actually changes.
    if (_texture.get() != texture) {
        _texture = texture;
        updateBlendFunc();
    }
}
