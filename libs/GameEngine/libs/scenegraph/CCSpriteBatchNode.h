#pragma once
// Draws every sprite below it (at any depth) that uses its texture with one
// draw call. Each such sprite keeps a slot in the batch node's texture atlas;
// slots are ordered so that drawing the atlas from first to last quad paints
// the sprites in tree order (children with negative z before their parent,
// the others after). The children are never visited one by one: the batch
// node sorts them when their order changed, asks each to bring its quad up to
// date and draws the whole atlas.

#include <cstdint>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCArray;
class CCSprite;
class CCTexture2D;
class CCTextureAtlas;
namespace Prefetch {
class LineList;
}

// Capacity of a batch node made without one.
inline constexpr uint64_t kCCSpriteBatchNodeDefaultCapacity = 29;

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
public:
    static Ref<CCSpriteBatchNode> batchNodeWithTexture(CCTexture2D* texture);
    static Ref<CCSpriteBatchNode> batchNodeWithTexture(CCTexture2D* texture, uint64_t capacity);
    static Ref<CCSpriteBatchNode> batchNodeWithFile(const std::string& file, uint64_t capacity);
    static Ref<CCSpriteBatchNode> batchNodeWithFile(const std::string& file);

    CCSpriteBatchNode();
    ~CCSpriteBatchNode() override;

    // An empty texture and capacity 0.
    bool init() override;
    // The texture through the texture cache, passed on even when missing.
    virtual bool initWithFile(const std::string& file, uint64_t capacity);
    virtual bool initWithTexture(CCTexture2D* texture, uint64_t capacity);

    std::string description() const override;

    void visit() override;
    void draw() override;

    // --- children (sprites of the atlas texture only) ---
    using CCNode::addChild;
    void addChild(CCNode* child, int64_t z, int64_t tag) override;
    void reorderChild(CCNode* child, int64_t z) override;
    using CCNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeChildAtIndex(uint64_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void reorderBatch(bool reorder) { _isReorderChildDirty = reorder; }

    // --- atlas bookkeeping, used by the sprites ---
    // Places the sprite and its subtree at *currentIndex on, moving quads only
    // where a slot changed.
    void updateAtlasIndex(CCSprite* sprite, int64_t* currentIndex);
    void swap(uint64_t oldIndex, uint64_t newIndex);
    void increaseAtlasCapacity();
    uint64_t rebuildIndexInOrder(CCNode* node, uint64_t index);
    uint64_t highestAtlasIndexInChild(CCSprite* sprite);
    uint64_t lowestAtlasIndexInChild(CCSprite* sprite);
    uint64_t atlasIndexForChild(CCSprite* sprite, int64_t z);
    void insertChildInAtlasAtIndex(CCSprite* sprite, uint64_t index);
    void appendChild(CCSprite* sprite);
    void removeSpriteFromAtlas(CCSprite* sprite);

    // --- quads without children, for tile layers ---
    void insertQuadFromSprite(CCSprite* sprite, uint64_t index);
    void updateQuadFromSprite(CCSprite* sprite, uint64_t index);
    CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* sprite, uint64_t z, int64_t tag);

    // --- texture and blending ---
    void updateBlendFunc();
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    CCTextureAtlas* textureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(CCTextureAtlas* atlas);
    // Every sprite of the batch in atlas order.
    CCArray* descendants() const { return _descendants; }
    // Lists the cache lines that adding a sprite at the end, or removing
    // one, touches: this node, its child and descendant lists, and the atlas
    // with its quads up to one past the last.
    void listChildChangeLines(Prefetch::LineList& lines) const;

    // Insertion sort of a child list by z, then order of arrival.
    static void sortChildArray(CCArray* children);

protected:
    Ref<CCTextureAtlas> _textureAtlas;
    ccBlendFunc _blendFunc;
    Ref<CCArray> _descendants;
};
