/*
 * Tests a sprite batch node, which gives each sprite added under it, including sprite children of
 * sprites, one quad in a shared texture atlas, and after a visit keeps that atlas in the order a
 * tree walk would paint the sprites. The fixture sets the director's view and a 2D projection,
 * builds a 2 x 2 white texture, and puts a batch under a root node. expectAtlasInOrder visits the
 * batch, computes the wanted order with paintOrder, and compares the batch's descendants, their
 * atlas indices and the quad bytes against it. Other tests cover removal of subtrees, capacity
 * growth, the tile helpers, assertions, drawing in one call with pixel reads, z changes made
 * through a child, and prefetch line lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTextureAtlas.h"
#include "Prefetch.h"
#include "Support/CCArray.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

class SpriteBatchNodeTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        // Four white RGBA texels, so a drawn pixel takes its colour from the sprite's colour
        // alone.
        const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        texture = makeRef<CCTexture2D>();
        ASSERT_TRUE(texture->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CGSizeMake(2, 2)));
        // The batch gets a parent because visiting a batch with none fails its assertion, as the
        // misuse test checks.
        root = CCNode::node();
        batch = CCSpriteBatchNode::batchNodeWithTexture(texture);
        root->addChild(batch);
    }

    Ref<CCSprite> sprite() { return CCSprite::spriteWithTexture(texture); }

    // The sprites of the batch in the order a tree walk paints them: each
    // sprite after its negative-z children and before the others.
    static void paintOrder(CCNode* node, bool isBatch, std::vector<CCSprite*>* out) {
        // A node without children has no array, so kids stays empty; equal z keeps the order of
        // the children array, which is what arrival order must match.
        CCArray* children = node->children();
        std::vector<CCNode*> kids;
        if (children)
            for (Object* o : *children) kids.push_back(static_cast<CCNode*>(o));
        for (CCNode* k : kids)
            if (k->zOrder() < 0) paintOrder(k, false, out);
        // The batch itself has no quad, so only its descendants are listed.
        if (!isBatch) out->push_back(static_cast<CCSprite*>(node));
        for (CCNode* k : kids)
            if (k->zOrder() >= 0) paintOrder(k, false, out);
    }

    // After a visit: the descendants are in paint order, each at its own atlas
    // index, and the atlas quad there is the sprite's quad.
    void expectAtlasInOrder() {
        // The visit comes first because the descendants and atlas are re-sorted only then.
        batch->visit();
        std::vector<CCSprite*> want;
        paintOrder(batch, true, &want);
        CCArray* descendants = batch->descendants();
        ASSERT_EQ(descendants->count(), want.size());
        ASSERT_EQ(batch->textureAtlas()->totalQuads(), want.size());
        const ccV3F_C4B_T2F_Quad* quads = batch->textureAtlas()->quads();
        for (size_t i = 0; i < want.size(); ++i) {
            auto* s = static_cast<CCSprite*>(descendants->objectAtIndex(i));
            ASSERT_EQ(s, want[i]) << "position " << i;
            ASSERT_EQ(s->atlasIndex(), i);
            ccV3F_C4B_T2F_Quad q = s->quad();
            // The bytes of the sprite's own quad must equal those at its index, so a stale or
            // shifted atlas entry is caught.
            ASSERT_EQ(std::memcmp(&q, &quads[i], sizeof q), 0) << "quad " << i;
        }
    }

    static std::vector<CCSprite*> descendantsOf(CCSpriteBatchNode* b) {
        std::vector<CCSprite*> out;
        for (Object* o : *b->descendants()) out.push_back(static_cast<CCSprite*>(o));
        return out;
    }

    Ref<CCTexture2D> texture;
    Ref<CCNode> root;
    Ref<CCSpriteBatchNode> batch;
};

}  // namespace

TEST_F(SpriteBatchNodeTest, ZOrderDecidesTheAtlasOrderAfterTheNextVisit) {
    Ref<CCSprite> a = sprite(), b = sprite(), c = sprite();
    batch->addChild(a, 1);
    batch->addChild(b, -1);
    batch->addChild(c, 0);
    // Before a visit the descendants stay in add order; the visit sorts them by z to b (-1), c
    // (0), a (1) and resets every order of arrival to 0.
    EXPECT_EQ(descendantsOf(batch), (std::vector<CCSprite*>{a, b, c}));  // appended until sorted
    expectAtlasInOrder();
    EXPECT_EQ(descendantsOf(batch), (std::vector<CCSprite*>{b, c, a}));
    for (CCSprite* s : {a.get(), b.get(), c.get()}) EXPECT_EQ(s->orderOfArrival(), 0u);

    // A parent with children behind and in front; equal z keeps arrival order.
    Ref<CCSprite> p = sprite(), behind = sprite(), front1 = sprite(), front2 = sprite();
    batch->addChild(p, 0);
    p->addChild(front1, 1);
    p->addChild(behind, -1);
    p->addChild(front2, 1);
    expectAtlasInOrder();
    std::vector<CCSprite*> order = descendantsOf(batch);
    auto at = [&](CCSprite* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    // behind (z -1) goes just before its parent, and front1 and front2, both at z 1, follow in the
    // order they were added.
    EXPECT_EQ(at(behind) + 1, at(p));
    EXPECT_EQ(at(p) + 1, at(front1));
    EXPECT_EQ(at(front1) + 1, at(front2));
}

TEST_F(SpriteBatchNodeTest, AtlasStaysInOrderThroughRandomAddsReordersAndRemovals) {
    // A fixed seed replays the same 300 steps every run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(1234);
    std::vector<Ref<CCSprite>> all;
    auto pick = [&]() -> CCSprite* { return all[rng() % all.size()]; };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // An empty list forces an add; z runs from -2 to 2, covering children behind, level with
        // and in front of their parent.
        int op = all.empty() ? 0 : int(rng() % 5);
        int64_t z = int64_t(rng() % 5) - 2;
        if (op <= 1) {
            Ref<CCSprite> s = sprite();
            s->setPosition(CGPointMake(rng() % 64, rng() % 48));
            // A picked sprite outside the batch, such as one already removed, cannot take the
            // child, so it goes to the batch itself.
            CCSprite* parent = op == 1 ? pick() : nullptr;
            if (parent && parent->batchNode() == batch)
                parent->addChild(s, z);
            else
                batch->addChild(s, z);
            all.push_back(s);
        } else if (op == 2) {
            CCSprite* s = pick();
            // A removed sprite has no parent and is left alone; the same guard applies to removal.
            if (s->parent()) s->parent()->reorderChild(s, z);
        } else if (op == 3) {
            CCSprite* s = pick();
            if (s->parent()) s->parent()->removeChild(s, true);
        } else {
            // Rotation changes the sprite's quad, which expectAtlasInOrder compares byte for byte.
            pick()->setRotation(float(rng() % 360));
        }
        // Sprites removed with a removed parent are standalone again.
        for (const Ref<CCSprite>& s : all) {
            bool inBatch = false;
            for (CCNode* n = s->parent(); n; n = n->parent()) inBatch |= (n == batch.get());
            // A sprite belongs to the batch exactly when the batch is among its ancestors; a
            // sprite removed along with its parent keeps that parent but is no longer in the
            // batch.
            ASSERT_EQ(s->batchNode() == batch.get(), inBatch);
            if (!inBatch) {
                ASSERT_EQ(s->atlasIndex(), kCCSpriteAtlasIndexUnset);
            }
        }
        expectAtlasInOrder();
        // ASSERT inside expectAtlasInOrder only returns from the helper, so this stops the loop at
        // the first broken step.
        if (HasFatalFailure()) return;
    }
}

TEST_F(SpriteBatchNodeTest, RemovingASpriteTakesItsSubtreeAndLowersLaterIndices) {
    Ref<CCSprite> first = sprite(), parent = sprite(), child = sprite(), grandchild = sprite(), last = sprite();
    batch->addChild(first);
    batch->addChild(parent);
    parent->addChild(child);
    child->addChild(grandchild);
    batch->addChild(last);
    expectAtlasInOrder();
    // Paint order is first, parent, child, grandchild, last, so last is at index 4.
    EXPECT_EQ(last->atlasIndex(), 4u);

    // Removing parent takes its three quads, leaving 2, and last moves down from 4 to 1.
    batch->removeChild(parent, true);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 2u);
    EXPECT_EQ(last->atlasIndex(), 1u);
    for (CCSprite* s : {parent.get(), child.get(), grandchild.get()}) {
        EXPECT_EQ(s->batchNode(), nullptr);
        EXPECT_EQ(s->atlasIndex(), kCCSpriteAtlasIndexUnset);
    }
    expectAtlasInOrder();

    batch->removeChild(nullptr, true);  // ignored
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
    EXPECT_EQ(first->batchNode(), nullptr);
}

TEST_F(SpriteBatchNodeTest, ChildrenOfASpriteWithoutASlotStayOutOfTheAtlas) {
    Ref<CCSprite> inAtlas = sprite();
    batch->addChild(inAtlas);
    // Joined to the batch but never given a slot.
    Ref<CCSprite> unslotted = sprite();
    // unslotted joins the batch without being added as a child, so no quad is made for it or for
    // its children.
    unslotted->setBatchNode(batch);
    Ref<CCSprite> a = sprite(), b = sprite();
    unslotted->addChild(a);
    unslotted->addChild(b);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 1u);

    // Without a slot there is no quad to rewrite, so the change is only recorded as the dirty
    // flag.
    unslotted->setColor(ccc3(1, 2, 3));  // no slot: only marked
    EXPECT_TRUE(unslotted->dirty());

    // Removing these children takes nothing from the atlas, and inAtlas keeps index 0.
    unslotted->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 1u);
    EXPECT_EQ(descendantsOf(batch), (std::vector<CCSprite*>{inAtlas}));
    EXPECT_EQ(inAtlas->atlasIndex(), 0u);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(SpriteBatchNodeTest, CapacityGrowsByAThird) {
    for (int i = 0; i < 29; ++i) batch->addChild(sprite());
    // The expected capacities match four thirds of the quad count, rounded down, at each growth:
    // the 30th sprite gives 30 * 4 / 3 = 40.
    EXPECT_EQ(batch->textureAtlas()->capacity(), 29u);
    batch->addChild(sprite());
    EXPECT_EQ(batch->textureAtlas()->capacity(), 40u);

    Ref<CCSpriteBatchNode> empty = makeRef<CCSpriteBatchNode>();
    ASSERT_TRUE(empty->init());
    std::vector<uint64_t> capacities;
    for (int i = 0; i < 5; ++i) {
        Ref<CCSprite> s = CCSprite::spriteWithTexture(empty->texture(), CGRectZero);
        empty->addChild(s);
        capacities.push_back(empty->textureAtlas()->capacity());
    }
    // From an empty batch: 1 for one sprite, 2 for two, 3 * 4 / 3 = 4 for three, the fourth fits,
    // and 5 * 4 / 3 = 6 for five.
    EXPECT_EQ(capacities, (std::vector<uint64_t>{1, 2, 4, 4, 6}));
}

TEST_F(SpriteBatchNodeTest, TileHelpersPlaceSpritesWithoutAppending) {
    std::vector<Ref<CCSprite>> tiles;
    for (uint64_t z : {0u, 2u, 7u}) {
        tiles.push_back(sprite());
        // The sprites are placed by the value passed as z, so five at 5 lands between 2 and 7,
        // third in the descendants; none of these calls adds a quad.
        batch->addSpriteWithoutQuad(tiles.back(), z, 0);
    }
    Ref<CCSprite> five = sprite();
    batch->addSpriteWithoutQuad(five, 5, 0);
    EXPECT_EQ(descendantsOf(batch)[2], five.get());
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);

    Ref<CCSprite> quadOnly = sprite();
    quadOnly->setPosition(CGPointMake(10, 10));
    batch->insertQuadFromSprite(quadOnly, 0);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 1u);
    // A 2-wide sprite placed at x 10 has its left edge at 9 in the quad.
    EXPECT_EQ(batch->textureAtlas()->quads()[0].bl.vertices.x, 9.f);  // transformed
    // A slot past the last quad would leave a gap.
    EXPECT_THROW(batch->insertQuadFromSprite(sprite(), 5), AssertionError);
}

TEST_F(SpriteBatchNodeTest, MisuseFailsItsAssertions) {
    const uint8_t texel[4] = {1, 2, 3, 4};
    Ref<CCTexture2D> other = makeRef<CCTexture2D>();
    ASSERT_TRUE(other->initWithData(texel, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1)));
    Ref<CCSprite> stranger = sprite();
    Ref<CCSprite> member = sprite();
    batch->addChild(member);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"other texture", [&] { batch->addChild(CCSprite::spriteWithTexture(other)); }},
        {"plain node", [&] { batch->addChild(CCNode::node()); }},
        {"remove a stranger", [&] { batch->removeChild(stranger, true); }},
        {"reorder a stranger", [&] { batch->reorderChild(stranger, 1); }},
        {"texture of another batch", [&] { member->setTexture(other); }},
        {"visit as root", [&] { CCSpriteBatchNode::batchNodeWithTexture(texture)->visit(); }},
    };
    // The name is streamed into the failure message so that a case that does not fail its
    // assertion is identified.
    for (const auto& [name, call] : cases) EXPECT_THROW(call(), AssertionError) << name;
}

TEST_F(SpriteBatchNodeTest, AllSpritesDrawInOneCallAndHiddenSubtreesCollapse) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // An empty batch draws nothing at all.
    unsigned before = ccDrawCallCount;
    // With no descendants, the visit issues no draw call.
    batch->visit();
    EXPECT_EQ(ccDrawCallCount, before);

    // A 16 x 12 grid of 4 x 4 sprites, coloured by column.
    std::vector<Ref<CCSprite>> grid;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            Ref<CCSprite> s = sprite();
            // The 2 x 2 texture scaled by 2 makes 4 x 4 sprites, centred at x * 4 + 2, so the grid
            // covers 64 x 48 points.
            s->setScale(2);
            s->setPosition(CGPointMake(x * 4 + 2, y * 4 + 2));
            s->setColor(x % 2 ? ccc3(255, 0, 0) : ccc3(0, 255, 0));
            batch->addChild(s);
            grid.push_back(s);
        }
    before = ccDrawCallCount;
    batch->visit();
    // All 192 sprites are drawn with a single draw call.
    EXPECT_EQ(ccDrawCallCount, before + 1);
    uint8_t px[4];
    // Pixel (2, 46) lies in column 0, which is green; pixel (62, 2) lies in column 15, odd, so
    // red.
    glReadPixels(2, 46, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[1], 255);
    glReadPixels(62, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);

    // Hiding a sprite collapses its quad and its children's on the same draw.
    Ref<CCSprite> parent = grid[0];
    Ref<CCSprite> child = sprite();
    child->setPosition(CGPointMake(10, 10));
    parent->addChild(child);
    batch->visit();
    EXPECT_NE(batch->textureAtlas()->quads()[child->atlasIndex()].tr.vertices.x, 0.f);
    // Hiding the parent zeroes its quad and its child's quad on the next visit; showing it again
    // restores the child's vertices.
    parent->setVisible(false);
    batch->visit();
    for (CCSprite* s : {parent.get(), child.get()}) {
        const ccV3F_C4B_T2F_Quad& q = batch->textureAtlas()->quads()[s->atlasIndex()];
        EXPECT_EQ(q.tr.vertices.x, 0.f);
        EXPECT_EQ(q.bl.vertices.y, 0.f);
    }
    parent->setVisible(true);
    batch->visit();
    EXPECT_NE(batch->textureAtlas()->quads()[child->atlasIndex()].tr.vertices.x, 0.f);
}

// Changing a child's z through the child itself re-sorts it as the parent's
// reorderChild does, in a batch, under a batched sprite and under a sprite
// that draws by itself: the topmost of two overlapping sprites changes.
TEST_F(SpriteBatchNodeTest, SetZOrderOfAChildReorders) {
    struct Case {
        const char* name;
        CCNode* parent;
        CCNode* drawn;
    };
    Ref<CCSprite> batched = sprite(), standalone = sprite();
    batch->addChild(batched);
    // The sprites' local origin at the window's.
    batched->setPosition(CGPointMake(1, 1));
    standalone->setPosition(CGPointMake(1, 1));
    // In the first two cases the batch does the drawing, and in the last the standalone sprite
    // draws its own children.
    const Case cases[] = {
        {"batch node", batch, batch},
        {"sprite in a batch", batched, batch},
        {"standalone sprite", standalone, standalone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCSprite> red = sprite(), green = sprite();
        for (CCSprite* s : {red.get(), green.get()}) {
            s->setScale(4);
            s->setPosition(CGPointMake(10, 10));
        }
        red->setColor(ccc3(255, 0, 0));
        green->setColor(ccc3(0, 255, 0));
        c.parent->addChild(red, 0);
        c.parent->addChild(green, 1);
        // Clears to black, draws through the case's drawing node, and names the colour at (10,
        // 10), where both 8 x 8 sprites overlap.
        auto top = [&] {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            c.drawn->visit();
            uint8_t px[4] = {};
            glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            return px[0] == 255 && px[1] == 0 ? "red" : px[1] == 255 && px[0] == 0 ? "green" : "other";
        };
        // green at z 1 is drawn over red at z 0 before any change.
        EXPECT_STREQ(top(), "green");
        red->setZOrder(2);
        EXPECT_EQ(red->zOrder(), 2);
        EXPECT_STREQ(top(), "red");
        green->setZOrder(3);
        EXPECT_STREQ(top(), "green");
        green->setZOrder(-1);  // behind the batched parent's own quad, still over the black
        // green at -1 goes behind red, which is still at z 2.
        EXPECT_STREQ(top(), "red");
        if (c.drawn == batch.get()) expectAtlasInOrder();
        // Both sprites are removed so the next case starts with the same parent contents.
        c.parent->removeChild(red, true);
        c.parent->removeChild(green, true);
    }
}

// The lines a frame's move lists hold what a move writes (the position and,
// with colour, the sprite's slot in the atlas) and fewer than the whole
// sprite; the batch lists its atlas up to the next free slot.
TEST_F(SpriteBatchNodeTest, MoveAndChildChangeLinesCoverWhatTheyWrite) {
    const auto listed = [](const Prefetch::LineList& l, const void* p) {
        // Masking off the low bits turns an address into the start of its cache line, which is
        // what the list stores.
        const auto line = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(Prefetch::kLine - 1);
        for (size_t i = 0; i < l.size(); ++i)
            if (reinterpret_cast<uintptr_t>(l.line(i)) == line) return true;
        return false;
    };
    std::vector<Ref<CCSprite>> sprites;
    for (int i = 0; i < 3; ++i) {
        sprites.push_back(sprite());
        batch->addChild(sprites.back(), 0);
    }
    CCSprite* s = sprites[1];
    const ccV3F_C4B_T2F_Quad* slot = batch->textureAtlas()->quadsForReading() + s->atlasIndex();

    Prefetch::LineList move;
    s->listMoveLines(move, false);
    EXPECT_TRUE(listed(move, &s->position()));
    EXPECT_FALSE(listed(move, slot));
    // The bound is the number of lines a CCSprite spans, rounded up, so the move list must be
    // smaller than the whole object.
    EXPECT_LT(move.size(), (sizeof(CCSprite) + Prefetch::kLine - 1) / Prefetch::kLine);

    Prefetch::LineList fade;
    // With the flag set the list also holds the sprite's quad slot in the atlas.
    s->listMoveLines(fade, true);
    EXPECT_TRUE(listed(fade, slot));
    EXPECT_TRUE(listed(fade, &s->position()));

    // Out of the batch: no atlas slot.
    batch->removeChild(s, false);
    Prefetch::LineList alone;
    s->listMoveLines(alone, true);
    EXPECT_FALSE(listed(alone, slot));

    Prefetch::LineList change;
    batch->listChildChangeLines(change);
    const CCTextureAtlas* atlas = batch->textureAtlas();
    // The slot just past the last quad is the next free one; the descendants' item array is listed
    // too.
    EXPECT_TRUE(listed(change, atlas->quadsForReading() + atlas->totalQuads()));
    EXPECT_TRUE(listed(change, batch->descendants()->data->items));
}
