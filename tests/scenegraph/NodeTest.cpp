/*
 * Tests the scene-graph node: its transform math, conversions to and from world space, the checks
 * and cache in its setters, draw order and matrices during visit, lifecycle messages and scheduler
 * pausing as children are added and removed, tolerant child lookup and removal, and the colour and
 * opacity cascade. Probe nodes append their draws and lifecycle messages as strings to one shared
 * journal, and tests compare that journal with the sequence they expect. SetUp empties the journal
 * and loads an identity model-view matrix, so every test starts from the same state. Timers and
 * pausing go through the director's shared scheduler, which lives across tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCArray.h"
#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGrid.h"
#include "CCNode.h"
#include "CCNodeRGBA.h"
#include "CCScheduler.h"
#include "SceneTestSupport.h"
#include "matrix.h"

namespace {

// Shared by every Probe and every test. It is cleared in SetUp and again right before each step a
// test checks, so an expectation sees only the messages of that step.
Journal journal;

// A node that writes its draws and lifecycle messages to the journal and
// keeps the model-view matrix it was drawn with.
class Probe : public LifecycleRecorder<CCNode> {
public:
    // Gives the recorder the same journal that draw writes to, so lifecycle messages and draws end
    // up in one ordered list.
    explicit Probe(std::string name) : LifecycleRecorder(std::move(name), &journal) {}
    // Calls init before handing the node out; the returned Ref owns the node.
    static Ref<Probe> named(const std::string& name) {
        Ref<Probe> p(new Probe(name));
        p->init();
        return p;
    }
    void draw() override {
        journal.push_back(name + ".draw");
        // Saves the model-view top as it stands during draw, so a test can inspect the matrix that
        // visit built for this node.
        kmGLCopyTopOfMode(kmGLModeModelView, &drawnWith);
    }
    void update(double) override { journal.push_back(name + ".update"); }
    void tick(double) { journal.push_back(name + ".tick"); }

    // Exposes the protected dirty flag so tests can see when the cached transform is kept and when
    // it is thrown away.
    bool transformDirty() const { return _isTransformDirty; }

    kmMat4 drawnWith{};
};

// A grid that is active and draws nothing of its own.
class ActiveGrid : public CCGridBase {
public:
    // With _active set, visit treats the node's grid as active. The empty hooks mean the grid
    // draws nothing of its own.
    ActiveGrid() { _active = true; }
    void beforeDraw() override {}
    void afterDraw(CCNode*) override {}
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // Starts from identity so that drawnWith holds absolute values. A matrix left over from an
        // earlier test would shift the translations being checked.
        kmGLMatrixMode(kmGLModeModelView);
        kmGLLoadIdentityCurrent();
    }
    CCScheduler* scheduler() { return CCDirector::sharedDirector()->scheduler(); }
};

// The 1e-3 tolerance absorbs float rounding from sine and cosine in the rotated cases.
void expectPoint(const CGPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
}

// in is a point in node space and out is where it should land in the parent. Each case is checked
// in both directions.
struct TransformCase {
    const char* name;
    CGPoint anchor;
    CGSize size;
    CGPoint position;
    float rotation, scale, skewX;
    bool ignoreAnchor;
    CGPoint in, out;
};

TEST_F(NodeTest, NodeToParentTransformPlacesAnchorAndTurnsAboutIt) {
    // Worked example for the second case: the anchor in points is (50, 25), so (0, 0) lies (-50,
    // -25) from it. A clockwise quarter turn gives (-25, 50), and adding the position gives (175,
    // 150). For skew about the anchor: (5, 10) lies (0, 5) from the anchor (5, 5), the 45 degree
    // skew adds 5 to x, and the position (1, 2) then gives (6, 7).
    const std::vector<TransformCase> cases = {
        {"anchor lands on position", {0.5, 0.5}, {100, 50}, {200, 100}, 90, 1, 0, false, {50, 25}, {200, 100}},
        {"rotation is clockwise about the anchor", {0.5, 0.5}, {100, 50}, {200, 100}, 90, 1, 0, false, {0, 0},
         {175, 150}},
        {"ignored anchor puts the corner on position", {0.5, 0.5}, {100, 50}, {200, 100}, 0, 1, 0, true, {0, 0},
         {200, 100}},
        {"ignored anchor still pivots on it", {0.5, 0.5}, {100, 50}, {0, 0}, 180, 1, 0, true, {0, 0}, {100, 50}},
        {"scale about the anchor", {0.5, 0.5}, {100, 50}, {0, 0}, 0, 2, 0, false, {0, 0}, {-100, -50}},
        {"skew without anchor", {0, 0}, {10, 10}, {0, 0}, 0, 1, 45, false, {0, 10}, {10, 10}},
        {"skew about the anchor", {0.5, 0.5}, {10, 10}, {1, 2}, 0, 1, 45, false, {5, 10}, {6, 7}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCNode> n = CCNode::node();
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setPosition(c.position);
        n->setRotation(c.rotation);
        n->setScale(c.scale);
        n->setSkewX(c.skewX);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectPoint(CGPointApplyAffineTransform(c.in, n->nodeToParentTransform()), c.out.x, c.out.y);
        // The inverse transform must undo every case, including skew and an ignored anchor.
        expectPoint(CGPointApplyAffineTransform(c.out, n->parentToNodeTransform()), c.in.x, c.in.y);
    }
}

TEST_F(NodeTest, WorldConversionsWalkTheAncestors) {
    Ref<CCNode> root = CCNode::node(), mid = CCNode::node(), leaf = CCNode::node();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setPosition(CGPointMake(10, 20));
    mid->setRotation(90);
    mid->setScale(2);
    leaf->setPosition(CGPointMake(5, 0));
    leaf->setContentSize(CGSizeMake(4, 4));
    leaf->setAnchorPoint(CGPointMake(0.5, 0.5));

    // leaf (2, 2) is its anchor, at (5, 0) in mid; mid turns it to (0, -10)
    // after scale 2; root moves it to (10, 10).
    expectPoint(leaf->convertToWorldSpace(CGPointMake(2, 2)), 10, 10);
    // The AR variants measure from the anchor, so the anchor (0, 0) matches node point (2, 2).
    expectPoint(leaf->convertToWorldSpaceAR(CGPointZero), 10, 10);
    expectPoint(leaf->convertToNodeSpace(CGPointMake(10, 10)), 2, 2);
    expectPoint(leaf->convertToNodeSpaceAR(CGPointMake(10, 10)), 0, 0);
    // The box is in mid's space: the anchor sits at 5 and the half-width is 2, so x starts at 3.
    // The leaf itself is unscaled, so the width stays 4.
    CGRect box = leaf->boundingBox();
    EXPECT_NEAR(box.origin.x, 3, 1e-4);
    EXPECT_NEAR(box.size.width, 4, 1e-4);
}

TEST_F(NodeTest, GeometrySettersAndTheirChecks) {
    Ref<Probe> n = Probe::named("n");
    n->setRotationX(10);
    n->setRotationY(20);
    // rotation() refuses to answer while the X and Y rotations differ; setRotation sets both to
    // the same value.
    EXPECT_THROW(n->rotation(), AssertionError);
    n->setRotation(15);
    EXPECT_EQ(n->rotationX(), 15);
    EXPECT_EQ(n->rotationY(), 15);
    n->setScaleX(2);
    // Only X was scaled, so the two scales differ and scale() asserts.
    EXPECT_THROW(n->scale(), AssertionError);

    n->setContentSize(CGSizeMake(10, 20));
    n->setAnchorPoint(CGPointMake(0.5, 0.25));
    // (0.5 × 10, 0.25 × 20) = (5, 5).
    expectPoint(n->anchorPointInPoints(), 5, 5);
    // Computing the transform clears the dirty flag. The setters that follow pass values equal to
    // the current ones and leave it clear.
    n->nodeToParentTransform();
    n->setAnchorPoint(CGPointMake(0.5, 0.25));
    n->setContentSize(CGSizeMake(10, 20));
    n->setIgnoreAnchorPointForPosition(false);
    EXPECT_FALSE(n->transformDirty()) << "unchanged values keep the cache";
    n->setPosition(n->position());
    EXPECT_TRUE(n->transformDirty()) << "setPosition always marks it";
}

// Each name carries the child's z order. Negative z draws before the parent's own draw, the rest
// draw after it, and equal z keeps the order of arrival.
TEST_F(NodeTest, VisitOrderFollowsZOrderThenArrival) {
    Ref<Probe> parent = Probe::named("parent");
    Ref<Probe> a = Probe::named("a0"), b = Probe::named("b-1"), c = Probe::named("c0"), d = Probe::named("d1");
    parent->addChild(a, 0);
    parent->addChild(b, -1);
    parent->addChild(c, 0);
    parent->addChild(d, 1);
    parent->visit();
    EXPECT_EQ(journal, (Journal{"b-1.draw", "parent.draw", "a0.draw", "c0.draw", "d1.draw"}));

    // Reordering to the same z still moves a behind c, so among equal z the latest add or reorder
    // comes last.
    parent->reorderChild(a, 0);
    journal.clear();
    parent->visit();
    EXPECT_EQ(journal, (Journal{"b-1.draw", "parent.draw", "c0.draw", "a0.draw", "d1.draw"}));

    // Setting a child's z order goes through its parent.
    b->setZOrder(5);
    journal.clear();
    parent->visit();
    EXPECT_EQ(journal, (Journal{"parent.draw", "c0.draw", "a0.draw", "d1.draw", "b-1.draw"}));

    // An invisible node draws neither itself nor its children.
    parent->setVisible(false);
    journal.clear();
    parent->visit();
    EXPECT_TRUE(journal.empty());
}

// Expected matrix: scale 3 on the diagonal, a translation of parent plus child, (10 + 1, 20 + 2) =
// (11, 22), and the vertex z of -4 as the z translation.
TEST_F(NodeTest, VisitDrawsEachNodeUnderItsWorldMatrix) {
    Ref<Probe> parent = Probe::named("parent"), child = Probe::named("child");
    parent->addChild(child);
    parent->setPosition(CGPointMake(10, 20));
    child->setPosition(CGPointMake(1, 2));
    child->setScale(3);
    child->setVertexZ(-4);
    parent->visit();
    const float* m = child->drawnWith.mat;
    EXPECT_FLOAT_EQ(m[0], 3);
    EXPECT_FLOAT_EQ(m[5], 3);
    EXPECT_FLOAT_EQ(m[12], 11);
    EXPECT_FLOAT_EQ(m[13], 22);
    EXPECT_FLOAT_EQ(m[14], -4);
    kmMat4 top;
    kmGLCopyTopOfMode(kmGLModeModelView, &top);
    // Visit pushes and pops around each node, so the top is back at identity afterwards.
    EXPECT_FLOAT_EQ(top.mat[12], 0) << "visit restores the matrix";

    // A camera is applied after the node's transform, but not while a grid of
    // the node is active.
    child->camera()->setEyeX(0, 0, 1);
    // With the eye at (0, 0, 1), the camera's view adds -1 to the z translation, giving -5.
    parent->visit();
    EXPECT_FLOAT_EQ(child->drawnWith.mat[14], -4 - 1);
    // An active grid makes visit skip the camera, so z returns to -4.
    child->setGrid(makeRef<ActiveGrid>());
    parent->visit();
    EXPECT_FLOAT_EQ(child->drawnWith.mat[14], -4);
}

TEST_F(NodeTest, AddingAndRemovingFollowsTheRunningState) {
    Ref<Probe> parent = Probe::named("parent"), idle = Probe::named("idle");
    // Scheduled before the node has a running parent, so both the update and the timer are
    // registered paused.
    idle->scheduleUpdate();
    idle->schedule(schedule_selector(Probe::tick));
    EXPECT_TRUE(scheduler()->isTargetPaused(idle)) << "registered paused while not running";
    parent->addChild(idle);
    EXPECT_TRUE(journal.empty()) << "a parent that is not running sends nothing";

    // These two calls make the parent running, which resumes idle's entries.
    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    EXPECT_FALSE(scheduler()->isTargetPaused(idle));
    Ref<Probe> late = Probe::named("late");
    journal.clear();
    // A running parent sends both entry messages to a new child at once.
    parent->addChild(late);
    EXPECT_EQ(journal, (Journal{"late.onEnter", "late.onEnterTransitionDidFinish"}));

    // Without cleanup the timers stay, paused.
    journal.clear();
    // Each child gets onExitTransitionDidStart and then onExit, in child order. Without cleanup
    // there is no cleanup message.
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(journal, (Journal{"idle.onExitTransitionDidStart", "idle.onExit", "late.onExitTransitionDidStart",
                                "late.onExit"}));
    EXPECT_EQ(idle->parent(), nullptr);
    EXPECT_EQ(parent->children()->count(), 0u);
    EXPECT_TRUE(scheduler()->isTargetPaused(idle));
    journal.clear();
    // The target is paused, so neither update nor tick runs.
    scheduler()->update(0.1);
    EXPECT_TRUE(journal.empty());

    // With cleanup they are gone, and the node can be added again.
    parent->addChild(idle);
    journal.clear();
    parent->removeChild(idle, true);
    EXPECT_EQ(journal, (Journal{"idle.onExitTransitionDidStart", "idle.onExit", "idle.cleanup"}));
    // The re-add sends its entry messages before the journal is cleared; the check afterwards
    // concerns only the scheduler.
    parent->addChild(idle);
    journal.clear();
    scheduler()->update(0.1);
    EXPECT_TRUE(journal.empty()) << "cleanup unscheduled the update and the timer";
}

TEST_F(NodeTest, ChildLookupAndRemovalToleratesStrangers) {
    Ref<CCNode> parent = CCNode::node(), a = CCNode::node(), b = CCNode::node(), stranger = CCNode::node();
    // Both children share tag 7, so lookup returns whichever comes first.
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a.get()) << "the first in the children's order";
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    // A tag of -1 is refused by both lookup and removal.
    EXPECT_THROW(parent->getChildByTag(-1), AssertionError);
    EXPECT_THROW(parent->removeChildByTag(-1), AssertionError);

    // Removing a non-child, null, or an unknown tag, and detaching a node that has no parent, all
    // leave the children untouched.
    parent->removeChild(stranger);
    parent->removeChild(nullptr);
    parent->removeChildByTag(99);
    stranger->removeFromParent();
    EXPECT_EQ(parent->children()->count(), 2u);

    EXPECT_THROW(parent->addChild(nullptr), AssertionError);
    EXPECT_THROW(stranger->addChild(a), AssertionError) << "a child has one parent";
    EXPECT_THROW(parent->schedule(nullptr), AssertionError);
    EXPECT_THROW(parent->schedule(schedule_selector(Probe::tick), -1, 0, 0), AssertionError);

    // Reordering does not check that the node is a child: it stores the z.
    parent->reorderChild(stranger, 3);
    EXPECT_EQ(stranger->zOrder(), 3);
    EXPECT_EQ(stranger->parent(), nullptr);
    EXPECT_THROW(parent->reorderChild(nullptr, 3), AssertionError);

    a->removeFromParent();
    EXPECT_EQ(a->parent(), nullptr);
    // Once a has left, the lookup for tag 7 falls through to b.
    EXPECT_EQ(parent->getChildByTag(7), b.get());
}

TEST_F(NodeTest, DestroyedParentLeavesChildrenWithoutParent) {
    Ref<CCNode> child = CCNode::node();
    {
        Ref<CCNode> parent = CCNode::node();
        parent->addChild(child);
        EXPECT_EQ(child->parent(), parent.get());
    }
    // The parent's destruction cleared the child's parent link. A retain count of 1 shows that
    // only the test's Ref still holds the child.
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->retainCount(), 1u);
}

struct CascadeCase {
    const char* name;
    bool parentCascades;
    bool childCascades;
    uint8_t childOpacity;
    ccColor3B childColor;
    uint8_t expectedOpacity;
    ccColor3B expectedColor;
};

// Worked numbers: 128 × 255 / 255 = 128, and the colour (128, 128, 128) × (255, 0, 0) / 255 =
// (128, 0, 0). In the second case, 128 × 128 / 255 = 64.25, which truncates to 64. In the third, a
// parent without cascading leaves the child at its own values.
TEST_F(NodeTest, ColourAndOpacityCascadeFromParents) {
    const std::vector<CascadeCase> cases = {
        {"cascading parent multiplies", true, false, 255, ccc3(128, 128, 128), 128, ccc3(128, 0, 0)},
        {"product is truncated", true, false, 128, ccWHITE, 64, ccc3(255, 0, 0)},
        {"parent without cascading tells nobody", false, true, 255, ccWHITE, 255, ccWHITE},
    };
    for (const CascadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCNodeRGBA> parent = CCNodeRGBA::node(), child = CCNodeRGBA::node();
        parent->addChild(child);
        parent->setCascadeOpacityEnabled(c.parentCascades);
        parent->setCascadeColorEnabled(c.parentCascades);
        child->setCascadeOpacityEnabled(c.childCascades);
        child->setCascadeColorEnabled(c.childCascades);
        child->setOpacity(c.childOpacity);
        child->setColor(c.childColor);
        // The parent's values are set last, so the cascade is pushed onto a child that is already
        // configured.
        parent->setOpacity(128);
        parent->setColor(ccc3(255, 0, 0));
        EXPECT_EQ(child->displayedOpacity(), c.expectedOpacity);
        EXPECT_EQ(child->displayedColor(), c.expectedColor);
        EXPECT_EQ(child->opacity(), c.childOpacity) << "the real value stays";
    }
}

TEST_F(NodeTest, CascadeStopsAtPlainNodesAndWaitsForTheNextSet) {
    Ref<CCNodeRGBA> top = CCNodeRGBA::node(), below = CCNodeRGBA::node(), direct = CCNodeRGBA::node();
    Ref<CCNode> plain = CCNode::node();
    top->addChild(plain);
    plain->addChild(below);
    top->addChild(direct);
    top->setCascadeOpacityEnabled(true);
    top->setOpacity(100);
    // The plain CCNode sits between top and below and stops the cascade, so below keeps 255.
    EXPECT_EQ(below->displayedOpacity(), 255) << "a plain node does not pass the cascade on";
    EXPECT_EQ(direct->displayedOpacity(), 100);

    // A child added later, or a flag turned on, changes nothing until a set.
    Ref<CCNodeRGBA> late = CCNodeRGBA::node();
    top->addChild(late);
    EXPECT_EQ(late->displayedOpacity(), 255);
    late->setCascadeOpacityEnabled(true);
    EXPECT_EQ(late->displayedOpacity(), 255);
    late->setOpacity(255);
    // The child's own set reads the parent's displayed opacity: 255 × 100 / 255 = 100.
    EXPECT_EQ(late->displayedOpacity(), 100) << "its own set consults the cascading parent";
}

}  // namespace

// Entries made for a node straight through the scheduler or the action
// manager (not through the node's own calls) are paused when the node leaves
// the tree and resumed when it comes back, as the node's own are; a node
// that never had any enters and leaves without them.
TEST_F(NodeTest, LeavingTheTreePausesEntriesMadeForItAnywhere) {
    Ref<Probe> parent = Probe::named("parent");
    // Makes the parent running, so each child added below enters the tree and its entries run
    // unpaused.
    parent->onEnter();
    struct Case {
        const char* name;
        std::function<void(Probe*)> add;
        std::function<bool(Probe*)> paused;
    } cases[] = {
        {"timer", [this](Probe* n) { scheduler()->scheduleSelector(schedule_selector(Probe::tick), n, 0, false); },
         [this](Probe* n) { return scheduler()->isTargetPaused(n); }},
        {"update", [this](Probe* n) { scheduler()->scheduleUpdateForTarget(n, 0, false); },
         [this](Probe* n) { return scheduler()->isTargetPaused(n); }},
        {"action",
         [](Probe* n) { n->actionManager()->addAction(CCRotateBy::actionWithDuration(1, 90), n, false); },
         [](Probe* n) {
             // An action's first step only starts it (elapsed 0).
             const float before = n->rotation();
             // The first step only starts the action; the second advances the rotation, unless the
             // node is paused.
             n->actionManager()->update(0.1);
             n->actionManager()->update(0.1);
             return n->rotation() == before;
         }},
    };
    // Per case: the entry is added while the node is in the tree, paused by a removal without
    // cleanup, resumed by re-adding, and finally removed with cleanup so nothing carries over to
    // the next case.
    for (const Case& c : cases) {
        Ref<Probe> node = Probe::named(c.name);
        parent->addChild(node);
        c.add(node);
        EXPECT_FALSE(c.paused(node)) << c.name;
        parent->removeChild(node, false);
        EXPECT_TRUE(c.paused(node)) << c.name << " after leaving";
        parent->addChild(node);
        EXPECT_FALSE(c.paused(node)) << c.name << " after coming back";
        parent->removeChild(node, true);
    }
    Ref<Probe> plain = Probe::named("plain");
    parent->addChild(plain);
    parent->removeChild(plain, false);
    // A node with no entries reports not paused even after leaving the tree.
    EXPECT_FALSE(scheduler()->isTargetPaused(plain));
    // Balances the onEnter at the start.
    parent->onExit();
}
