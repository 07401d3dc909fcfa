// The parallax node: children placed at their ratio of the node's absolute
// position plus their offset, updated only when that position changes.
#include <gtest/gtest.h>

#include "CCParallaxNode.h"
#include "SceneTestSupport.h"

namespace {

CGPoint positionOf(const CCNode* node) { return node->position(); }

}  // namespace

TEST(ParallaxNode, VisitPlacesEachChildAtItsRatioOfTheAbsolutePositionPlusOffset) {
    struct Case {
        CGPoint parent, node, ratio, offset, want;
    };
    const Case cases[] = {
        // Half speed on x, full speed on y: sits at 50 on the screen.
        {{0, 0}, {100, 0}, {0.5, 1}, {0, 0}, {-50, 0}},
        // Ratio 0 stays fixed on the screen, ratio 1 moves with the node.
        {{0, 0}, {40, -20}, {0, 0}, {3, 4}, {-37, 24}},
        {{0, 0}, {40, -20}, {1, 1}, {3, 4}, {3, 4}},
        // The ancestors' positions count: p = (30, 35).
        {{20, 30}, {10, 5}, {0.5, 0.25}, {4, -2}, {-11, -28.25}},
        // Ratios above 1 run ahead of the node.
        {{-8, 0}, {10, 16}, {2, 1.5}, {0, 0}, {2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "node (" << c.node.x << "," << c.node.y << ") ratio (" << c.ratio.x
                                        << "," << c.ratio.y << ")");
        Ref<CCNode> parent = CCNode::node();
        Ref<CCParallaxNode> parallax = CCParallaxNode::node();
        Ref<CCNode> child = CCNode::node();
        parent->setPosition(c.parent);
        parent->addChild(parallax);
        parallax->addChild(child, 0, c.ratio, c.offset);
        parallax->setPosition(c.node);
        parallax->visit();
        EXPECT_DOUBLE_EQ(positionOf(child).x, c.want.x);
        EXPECT_DOUBLE_EQ(positionOf(child).y, c.want.y);
        // On screen: the node's absolute position times the ratio plus the offset.
        const CGPoint p = parallax->absolutePosition_();
        EXPECT_DOUBLE_EQ(p.x + positionOf(child).x, p.x * c.ratio.x + c.offset.x);
        EXPECT_DOUBLE_EQ(p.y + positionOf(child).y, p.y * c.ratio.y + c.offset.y);
    }
}

TEST(ParallaxNode, ChildrenMoveOnlyWhenTheAbsolutePositionChanges) {
    Ref<CCNode> parent = CCNode::node();
    Ref<CCParallaxNode> parallax = CCParallaxNode::node();
    parent->addChild(parallax);
    parallax->setPosition(CGPointMake(10, 0));
    parallax->visit();

    // Added after a visit while standing still: placed from the node's own
    // position, and kept there (an update would give (-5, 0)).
    Ref<CCNode> late = CCNode::node();
    late->setTag(7);
    parallax->addChild(late, 3, CGPointMake(0.5, 0.5), CGPointZero);
    EXPECT_EQ(positionOf(late), CGPointMake(5, 0));
    EXPECT_EQ(late->zOrder(), 3);
    EXPECT_EQ(late->tag(), 7);
    parallax->visit();
    EXPECT_EQ(positionOf(late), CGPointMake(5, 0));

    // Moving the parent moves the absolute position.
    parent->setPosition(CGPointMake(2, 0));
    parallax->visit();
    EXPECT_EQ(positionOf(late), CGPointMake(-6, 0));

    // A node whose first visit finds it at exactly (-100, -100) leaves its
    // children where adding put them.
    Ref<CCParallaxNode> corner = CCParallaxNode::node();
    corner->setPosition(CGPointMake(-100, -100));
    Ref<CCNode> child = CCNode::node();
    corner->addChild(child, 0, CGPointMake(0.5, 0.5), CGPointZero);
    EXPECT_EQ(positionOf(child), CGPointMake(-50, -50));
    corner->visit();
    EXPECT_EQ(positionOf(child), CGPointMake(-50, -50));
}

TEST(ParallaxNode, PlainAddsAreRefusedAndRefusedChildrenLeaveNoRecord) {
    Ref<CCParallaxNode> parallax = CCParallaxNode::node();
    Ref<CCNode> child = CCNode::node();
    for (auto add : {+[](CCParallaxNode* p, CCNode* c) { p->addChild(c, 1, 5); },
                     +[](CCParallaxNode* p, CCNode* c) { p->addChild(c, 1); },
                     +[](CCParallaxNode* p, CCNode* c) { p->addChild(c); }}) {
        EXPECT_EQ(assertionMessage([&] { add(parallax, child); }),
                  "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(parallax->children(), nullptr);
    EXPECT_EQ(assertionMessage([&] { parallax->addChild(nullptr, 0, CGPointZero, CGPointZero); }),
              "Argument must be non-nil");

    // A child twice, or a child of another node: refused before any record is
    // made, so no record outlives its child.
    parallax->addChild(child, 0, CGPointMake(1, 1), CGPointZero);
    EXPECT_EQ(assertionMessage([&] { parallax->addChild(child, 0, CGPointMake(2, 2), CGPointZero); }),
              "child already added. It can't be added again");
    {
        Ref<CCNode> other = CCNode::node();
        Ref<CCNode> foreign = CCNode::node();
        other->addChild(foreign);
        EXPECT_EQ(assertionMessage([&] { parallax->addChild(foreign, 0, CGPointMake(2, 2), CGPointZero); }),
                  "child already added. It can't be added again");
    }
    EXPECT_EQ(parallax->parallaxArray()->count, 1u);
    parallax->removeChild(child, true);
    EXPECT_EQ(parallax->parallaxArray()->count, 0u);
    child = nullptr;
    parallax->setPosition(CGPointMake(30, 30));
    parallax->visit();  // touches no removed or foreign node
}

TEST(ParallaxNode, RemovingChildrenDropsTheirRecordsOnly) {
    Ref<CCParallaxNode> parallax = CCParallaxNode::node();
    Ref<CCNode> a = CCNode::node(), b = CCNode::node(), c = CCNode::node();
    parallax->addChild(a, 0, CGPointMake(0.5, 0.5), CGPointZero);
    parallax->addChild(b, 0, CGPointMake(0.25, 0.25), CGPointMake(1, 1));
    parallax->addChild(c, 0, CGPointMake(0, 0), CGPointZero);

    b->removeFromParentAndCleanup(true);
    ccArray* records = parallax->parallaxArray();
    ASSERT_EQ(records->count, 2u);
    EXPECT_EQ(static_cast<CGPointObject*>(records->items[0])->child(), a.get());
    EXPECT_EQ(static_cast<CGPointObject*>(records->items[1])->child(), c.get());
    // A node that is not a child changes nothing.
    parallax->removeChild(b, true);
    EXPECT_EQ(records->count, 2u);

    parallax->setPosition(CGPointMake(8, 8));
    parallax->visit();
    EXPECT_EQ(positionOf(a), CGPointMake(-4, -4));
    EXPECT_EQ(positionOf(b), CGPointMake(1, 1));  // where adding put it: no longer followed
    EXPECT_EQ(positionOf(c), CGPointMake(-8, -8));

    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parallax->parallaxArray()->count, 0u);
    EXPECT_EQ(a->parent(), nullptr);
}
