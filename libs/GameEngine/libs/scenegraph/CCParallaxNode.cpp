/*
 * Keeps one record per child (ratio, offset and child pointer) in a ccArray beside the ordinary
 * children list; adding and removing a child keep the two lists in step. On each visit the node
 * sums its own position and its ancestors' positions. Only when that sum differs from the last one
 * seen are all children placed again, before the normal draw.
 */
#include "CCParallaxNode.h"

#include "Assert.h"

// --- CGPointObject -------------------------------------------------------------------

Ref<CGPointObject> CGPointObject::pointWithCGPoint(const CGPoint& ratio, const CGPoint& offset) {
    auto p = makeRef<CGPointObject>();
    p->initWithCGPoint(ratio, offset);
    return p;
}

bool CGPointObject::initWithCGPoint(const CGPoint& ratio, const CGPoint& offset) {
    _ratio = ratio;
    _offset = offset;
    _child = nullptr;
    return true;
}

// --- CCParallaxNode ------------------------------------------------------------------

Ref<CCParallaxNode> CCParallaxNode::node() {
    auto n = makeRef<CCParallaxNode>();
    n->init();
    return n;
}

// The record array exists from construction on, so that a node that was
// never initialised still removes children safely.
CCParallaxNode::CCParallaxNode() : _parallaxArray(ccArrayAllocate(5)) {}

CCParallaxNode::~CCParallaxNode() {
    if (_parallaxArray) {
        ccArrayDestroy(_parallaxArray);
        _parallaxArray = nullptr;
    }
}

bool CCParallaxNode::init() {
    if (!CCNode::init()) return false;
    if (!_parallaxArray) _parallaxArray = ccArrayAllocate(5);
    // With (-100, -100) stored, the first visit places the children unless the absolute position
    // is exactly that point.
    _lastPosition = CGPointMake(-100, -100);
    return true;
}

void CCParallaxNode::setParallaxArray(ccArray* array) {
    if (array == _parallaxArray) return;
    if (_parallaxArray) ccArrayDestroy(_parallaxArray);
    // A null argument is replaced with an empty array, so the loops in removeChild and visit
    // always have an array to read.
    _parallaxArray = array ? array : ccArrayAllocate(5);
}

void CCParallaxNode::addChild(CCNode*, int64_t, int64_t) {
    VM_ASSERT(false, "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
}

void CCParallaxNode::addChild(CCNode* child, int64_t z, const CGPoint& ratio, const CGPoint& offset) {
    VM_ASSERT(child != nullptr, "Argument must be non-nil");
    // Checked before the record is made: a refused child must leave no record
    // behind, or the next visit would move a node that is not ours (and may be
    // gone).
    VM_ASSERT(child->parent() == nullptr, "child already added. It can't be added again");
    Ref<CGPointObject> record = CGPointObject::pointWithCGPoint(ratio, offset);
    record->setChild(child);
    ccArrayAppendGrowing(_parallaxArray, record);

    // Example: with ratio (0.5, 1), offset (10, 0) and the node at (100, 40), the child is placed
    // at (60, 40).
    child->setPosition(CGPointMake(offset.x + ratio.x * _position.x, offset.y + ratio.y * _position.y));
    CCNode::addChild(child, z, child->tag());
}

void CCParallaxNode::removeChild(CCNode* child, bool cleanup) {
    // Only the first record for the child is dropped. A child with no record still goes through
    // the ordinary removal.
    for (size_t i = 0; i < _parallaxArray->count; ++i) {
        auto* record = static_cast<CGPointObject*>(_parallaxArray->items[i]);
        if (record->child() == child) {
            ccArrayRemoveAt(_parallaxArray, i);
            break;
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    // All records go together with all children, leaving both lists empty.
    ccArrayReleaseAll(_parallaxArray);
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

// Only positions are summed; the ancestors' scale, rotation and anchor points are not counted.
CGPoint CCParallaxNode::absolutePosition_() const {
    CGPoint p = _position;
    for (const CCNode* n = _parent; n; n = n->parent()) {
        p.x += n->position().x;
        p.y += n->position().y;
    }
    return p;
}

void CCParallaxNode::visit() {
    const CGPoint p = absolutePosition_();
    if (p.x != _lastPosition.x || p.y != _lastPosition.y) {
        for (size_t i = 0; i < _parallaxArray->count; ++i) {
            auto* record = static_cast<CGPointObject*>(_parallaxArray->items[i]);
            // Subtracting p turns the wanted absolute x (p x ratio + offset) into a position local
            // to this node. Example: p.x = 100, ratio 0.5 and offset 10 give 50 - 100 + 10 = -40,
            // so the child's absolute x is 100 - 40 = 60.
            const float x = static_cast<float>(p.x * record->ratio().x - p.x + record->offset().x);
            const float y = static_cast<float>(p.y * record->ratio().y - p.y + record->offset().y);
            record->child()->setPosition(CGPointMake(x, y));
        }
        _lastPosition = p;
    }
    CCNode::visit();
}
