#pragma once
// A node that shows one rectangle of a texture as a coloured, textured quad.
//
// Standalone, it keeps its quad in local coordinates and draws it itself with
// one draw call. Batched (a descendant of a CCSpriteBatchNode), its quad
// lives in the batch node's texture atlas in the batch node's space; the
// sprite never draws and rewrites its quad only when marked dirty.

#include <cstdint>
#include <string>

#include "CCNodeRGBA.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCImage;
class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;
namespace Prefetch {
class LineList;
}

// The atlas index of a sprite without a slot: the 32-bit all-ones value.
inline constexpr uint64_t kCCSpriteAtlasIndexUnset = 0xFFFFFFFFu;

class CCSprite : public CCNodeRGBA, public CCTextureProtocol, public CCOpacityModifyRGBProtocol {
public:
    static Ref<CCSprite> spriteWithTexture(CCTexture2D* texture);
    // rect in points.
    static Ref<CCSprite> spriteWithTexture(CCTexture2D* texture, const CGRect& rect);
    // Null when the image cannot be loaded.
    static Ref<CCSprite> spriteWithFile(const std::string& filename);
    static Ref<CCSprite> spriteWithFile(const std::string& filename, const CGRect& rect);
    static Ref<CCSprite> spriteWithSpriteFrame(CCSpriteFrame* spriteFrame);
    // Fails "Invalid spriteFrameName: %@" when the frame cache has no such frame.
    static Ref<CCSprite> spriteWithSpriteFrameName(const std::string& spriteFrameName);
    static Ref<CCSprite> spriteWithCGImage(const CCImage* image, const std::string& key);

    CCSprite();
    ~CCSprite() override;

    // No texture and a zero rectangle.
    bool init() override;
    // The designated initializer; a null texture is accepted.
    virtual bool initWithTexture(CCTexture2D* texture, const CGRect& rect, bool rotated);
    virtual bool initWithTexture(CCTexture2D* texture, const CGRect& rect);
    virtual bool initWithTexture(CCTexture2D* texture);
    // False when the image cannot be loaded.
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const CGRect& rect);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithCGImage(const CCImage* image, const std::string& key);

    std::string description() const override;

    // --- batching ---
    CCSpriteBatchNode* batchNode() const { return _batchNode; }
    // Joins (non-null) or leaves (null) a batch node; leaving resets the atlas
    // index and rebuilds the standalone quad.
    virtual void setBatchNode(CCSpriteBatchNode* batchNode);
    CCTextureAtlas* textureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }
    uint64_t atlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(uint64_t index) { _atlasIndex = index; }
    virtual bool dirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    // Recomputes the quad in the batch node's space when dirty and writes it
    // to the atlas, then passes on to the children. Batched sprites only.
    virtual void updateTransform();
    void setDirtyRecursively(bool dirty);
    void setReorderChildDirtyRecursively();

    // --- texture rectangle (points) ---
    void setTextureRect(const CGRect& rect);
    void setTextureRect(const CGRect& rect, bool rotated, const CGSize& untrimmedSize);
    void setVertexRect(const CGRect& rect) { _rect = rect; }
    void setTextureCoords(const CGRect& rect);
    const CGRect& textureRect() const { return _rect; }
    bool textureRectRotated() const { return _rectRotated; }
    const CGPoint& offsetPosition() const { return _offsetPosition; }
    ccV3F_C4B_T2F_Quad quad() const { return _quad; }
    // Lists the cache lines a frame's move of this sprite writes: its
    // position, rotation and scale, visibility, the transform's dirty marks
    // and the batch's dirty marks. With `colour`, also what a new opacity or
    // tint writes: the colour fields, the quad and the quad's slot in the
    // batch's atlas. The rest of the sprite (its transform, texture, rect)
    // is only read by the draw.
    void listMoveLines(Prefetch::LineList& lines, bool colour) const;

    // --- drawing ---
    void draw() override;

    // --- children ---
    using CCNodeRGBA::addChild;
    void addChild(CCNode* child, int64_t z, int64_t tag) override;
    void reorderChild(CCNode* child, int64_t z) override;
    using CCNodeRGBA::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;

    // --- geometry (each dirties a batched sprite and its subtree) ---
    void setPosition(const CGPoint& position) override;
    void setRotation(float rotation) override;
    void setRotationX(float rotationX) override;
    void setRotationY(float rotationY) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setVertexZ(float vertexZ) override;
    void setAnchorPoint(const CGPoint& anchorPoint) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;
    void setVisible(bool visible) override;

    void setFlipX(bool flipX);
    bool flipX() const { return _flipX; }
    void setFlipY(bool flipY);
    bool flipY() const { return _flipY; }

    // --- colour ---
    void updateColor();
    void setColor(const ccColor3B& color) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- frames ---
    void setDisplayFrame(CCSpriteFrame* frame);
    void setDisplayFrameWithAnimationName(const std::string& animationName, int32_t frameIndex);
    bool isFrameDisplayed(CCSpriteFrame* frame) const;
    // A new frame of what the sprite shows.
    Ref<CCSpriteFrame> displayFrame() const;

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    // A sprite of the batch node's texture, given to the batch node.
    static Ref<CCSprite> spriteWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect);
    bool initWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect);
    Ref<CCSpriteFrame> displayedFrame() const;

    // --- texture and blending ---
    void updateBlendFunc();
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override { return _texture; }
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }

protected:
    // Writes the local (standalone) vertices from _offsetPosition and the
    // size of _rect.
    void setLocalVertices();
    // Marks a batched sprite and, once per change, its subtree dirty.
    void markDirtyAfterGeometryChange();
    // The texture coordinates come from the atlas's texture when batched.
    CCTexture2D* textureForCoords() const;

    CCTextureAtlas* _textureAtlas = nullptr;
    uint64_t _atlasIndex = kCCSpriteAtlasIndexUnset;
    CCSpriteBatchNode* _batchNode = nullptr;
    CGAffineTransform _transformToBatch;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _hasChildren = false;
    bool _shouldBeHidden = false;
    ccBlendFunc _blendFunc;
    Ref<CCTexture2D> _texture;
    CGRect _rect;
    bool _rectRotated = false;
    CGPoint _offsetPosition;
    CGPoint _unflippedOffsetPositionFromCenter;
    ccV3F_C4B_T2F_Quad _quad;
    bool _opacityModifyRGB = false;
    bool _flipX = false;
    bool _flipY = false;
};

// A sprite driven by a physics body: always dirty, so its quad follows the
// body every frame.
class CCPhysicsSprite : public CCSprite {
public:
    bool ignoreBodyRotation() const { return _ignoreBodyRotation; }
    void setIgnoreBodyRotation(bool ignore) { _ignoreBodyRotation = ignore; }
    bool dirty() const override { return true; }

protected:
    bool _ignoreBodyRotation = false;
};
