#pragma once
// Draws the particles of several quad particle systems of one texture with a
// single draw call. Every child owns a contiguous block of quads in the batch
// node's texture atlas, the blocks lying in the order of the children (their
// z order); the children simulate as usual and write their particles into
// their block, and the batch node draws the whole atlas without visiting
// them.

#include <cstdint>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCParticleSystem;
class CCTexture2D;
class CCTextureAtlas;

// Quads of a batch node made without a capacity.
inline constexpr uint64_t kCCParticleDefaultCapacity = 500;

class CCParticleBatchNode : public CCNode, public CCTextureProtocol {
public:
    static Ref<CCParticleBatchNode> batchNodeWithTexture(CCTexture2D* texture);
    static Ref<CCParticleBatchNode> batchNodeWithTexture(CCTexture2D* texture, uint64_t capacity);
    // An image the texture cache cannot load gives a node that draws nothing.
    static Ref<CCParticleBatchNode> batchNodeWithFile(const std::string& imageFile);
    static Ref<CCParticleBatchNode> batchNodeWithFile(const std::string& imageFile, uint64_t capacity);

    CCParticleBatchNode();
    ~CCParticleBatchNode() override;

    virtual bool initWithTexture(CCTexture2D* texture, uint64_t capacity);
    // False when the texture cache gives no texture for the file.
    virtual bool initWithFile(const std::string& imageFile, uint64_t capacity);

    std::string description() const override;

    // Draws the atlas; the children are never visited one by one.
    void visit() override;
    void draw() override;

    // --- children (particle systems of the atlas texture and blend pair) ---
    using CCNode::addChild;
    void addChild(CCNode* child, int64_t z, int64_t tag) override;
    // Inserts the child into the list after every child of the same or
    // lower z order and returns its position.
    virtual uint64_t addChildHelper(CCParticleSystem* child, int64_t z, int64_t tag);
    void reorderChild(CCNode* child, int64_t z) override;
    // The child's present list position, and the one it takes with z.
    void getCurrentIndex(uint64_t* oldIndex, uint64_t* newIndex, CCNode* child, int64_t z) const;
    // The first list position whose child has a z order above z.
    uint64_t searchNewPositionInChildrenForZ(int64_t z) const;
    using CCNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeChildAtIndex(uint64_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- atlas bookkeeping, used by the children ---
    void increaseAtlasCapacityTo(uint64_t quantity);
    // Collapses a dead particle's quad to a point.
    void disableParticle(uint64_t particleIndex);
    // Reserves the child's block of totalParticles quads at index.
    void insertChildInAtlasAtIndex(CCParticleSystem* child, uint64_t index);
    // Gives each child the sum of the budgets of the children before it.
    void updateAllAtlasIndexes();

    // --- texture and blending ---
    void updateBlendFunc();
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    CCTextureAtlas* textureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(CCTextureAtlas* atlas);

protected:
    Ref<CCTextureAtlas> _textureAtlas;
    ccBlendFunc _blendFunc;
};
