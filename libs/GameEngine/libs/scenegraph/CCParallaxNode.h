#pragma once
// A node whose children follow its movement each by their own fraction, so
// that layers further away scroll more slowly. Each child is added with a
// ratio and an offset; whenever the node's absolute position changes, every
// child is placed so that its absolute position is the node's absolute
// position times the ratio plus the offset.

#include <cstdint>

#include "CCNode.h"
#include "Support/ccCArray.h"

// The parallax record of one child: its ratio, its offset and the child.
class CGPointObject : public Object {
public:
    static Ref<CGPointObject> pointWithCGPoint(const CGPoint& ratio, const CGPoint& offset);
    virtual bool initWithCGPoint(const CGPoint& ratio, const CGPoint& offset);

    const CGPoint& ratio() const { return _ratio; }
    void setRatio(const CGPoint& ratio) { _ratio = ratio; }
    const CGPoint& offset() const { return _offset; }
    void setOffset(const CGPoint& offset) { _offset = offset; }
    // Not retained: the parallax node's children list keeps the child.
    CCNode* child() const { return _child; }
    void setChild(CCNode* child) { _child = child; }

private:
    CGPoint _ratio;
    CGPoint _offset;
    CCNode* _child = nullptr;
};

class CCParallaxNode : public CCNode {
public:
    static Ref<CCParallaxNode> node();
    CCParallaxNode();
    ~CCParallaxNode() override;
    bool init() override;

    // Refused: children need a ratio and an offset (assertion, nothing added).
    void addChild(CCNode* child, int64_t z, int64_t tag) override;
    using CCNode::addChild;
    // Adds the child with the given z and its own tag, placed at
    // offset + ratio x the node's own position until the next visit.
    void addChild(CCNode* child, int64_t z, const CGPoint& ratio, const CGPoint& offset);
    using CCNode::removeChild;
    // Drops the child's record, then removes the child.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The node's position plus the positions of all its ancestors.
    CGPoint absolutePosition_() const;
    // Places the children when the absolute position changed, then draws.
    void visit() override;

    // The records (CGPointObject), one per child, in the order of adding.
    ccArray* parallaxArray() const { return _parallaxArray; }
    // Takes ownership of the array (records whose children are children of
    // this node); the previous array is destroyed.
    void setParallaxArray(ccArray* array);

private:
    ccArray* _parallaxArray = nullptr;
    CGPoint _lastPosition{-100, -100};
};
