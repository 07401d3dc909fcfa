#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "Assert.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCParticleBatchNode.h"
#include "CCParticleSystemQuad.h"
#include "CCScheduler.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "Support/CCArray.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

class ParticleBatchNodeTest : public BundleGLTest {
protected:
    void SetUp() override {
        BundleGLTest::SetUp();
        ASSERT_TRUE(writeSolidPNG(bundle.file("red.png"), 4, 4, 255, 0, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("green.png"), 4, 4, 0, 255, 0, 255));
        tex = CCTextureCache::sharedTextureCache()->addImage("red.png");
        ASSERT_TRUE(tex);
    }

    // Scheduled systems and their scheduler hold each other until cleanup.
    void TearDown() override {
        CCDirector::sharedDirector()->scheduler()->unscheduleAll();
        tex = nullptr;
        BundleGLTest::TearDown();
    }

    // A system of n still, white, 8-point particles that live 10 seconds,
    // emitted at 10 per second for ever. The rectangle marks its quads: the u of their
    // top-left corners is rect.x / 4.
    Ref<CCParticleSystemQuad> makeSystem(uint64_t n, CGRect rect = CGRectMake(0, 0, 4, 4)) {
        Ref<CCParticleSystemQuad> s = CCParticleSystemQuad::particleWithTotalParticles(n);
        EXPECT_TRUE(s);
        s->setTextureWithRect(tex, rect);
        s->setDuration(kCCParticleDurationInfinity);
        s->setLife(10);
        s->setEmissionRate(10);
        s->setStartSize(8);
        s->setEndSize(kCCParticleStartSizeEqualToEndSize);
        s->setStartColor(ccc4f(1, 1, 1, 1));
        s->setEndColor(ccc4f(1, 1, 1, 1));
        return s;
    }

    // Clears to black, draws the node and reads one pixel.
    static std::vector<uint8_t> drawAndRead(CCNode* node, int x, int y) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit();
        std::vector<uint8_t> px(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // The children in list order, each with the u that marks its quads: the
    // blocks are packed in that order and hold those quads.
    static void expectBlocks(CCParticleBatchNode* batch, const std::vector<CCParticleSystem*>& order,
                             const std::vector<float>& marks) {
        ASSERT_EQ(batch->children()->count(), order.size());
        uint64_t index = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            EXPECT_EQ(batch->children()->objectAtIndex(i), order[i]);
            EXPECT_EQ(order[i]->atlasIndex(), index);
            for (uint64_t q = index; q < index + order[i]->totalParticles(); ++q)
                EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[q].tl.texCoords.u, marks[i]) << "quad " << q;
            index += order[i]->totalParticles();
        }
        EXPECT_EQ(batch->textureAtlas()->totalQuads(), index);
    }

    static void expectAssertion(const std::function<void()>& call, const std::string& message) {
        LogCapture log;
        EXPECT_THROW(call(), AssertionError) << message;
        EXPECT_TRUE(log.contains(message)) << message;
    }

    Ref<CCTexture2D> tex;
};

TEST_F(ParticleBatchNodeTest, SystemsOfOneTextureDrawInOneCallWithoutTheirOwnChildren) {
    Ref<CCParticleBatchNode> batch = CCParticleBatchNode::batchNodeWithTexture(tex);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->textureAtlas()->capacity(), kCCParticleDefaultCapacity);
    std::vector<Ref<CCParticleSystemQuad>> systems;
    for (double x : {10.0, 32.0, 54.0}) {
        Ref<CCParticleSystemQuad> s = makeSystem(20);
        s->setPosition(CGPointMake(x, 24));
        batch->addChild(s);
        systems.push_back(s);
    }
    EXPECT_EQ(systems[0]->quads(), nullptr) << "a batched system has no quads of its own";
    // Turning or scaling a batched system leaves its particles alone.
    systems[1]->setRotation(45);
    systems[1]->setScale(4);
    // A system's own child is never drawn by the batch.
    Ref<CCParticleSystemQuad> grandchild = makeSystem(5);
    grandchild->setPosition(CGPointMake(22, 21));  // (32, 45) on screen
    systems[0]->addChild(grandchild);
    for (auto& s : systems) s->update(0.55);
    grandchild->update(0.55);

    unsigned before = ccDrawCallCount;
    for (double x : {10.0, 32.0, 54.0}) EXPECT_EQ(drawAndRead(batch, int(x), 24)[0], 255) << x;
    EXPECT_EQ(ccDrawCallCount, before + 3) << "one draw call per batch visit";
    EXPECT_EQ(drawAndRead(batch, 32, 30)[0], 0) << "a 4 x scaled system would cover this";
    EXPECT_EQ(drawAndRead(batch, 32, 45)[0], 0) << "the grandchild";

    const ccV3F_C4B_T2F_Quad& q = batch->textureAtlas()->quads()[systems[1]->atlasIndex()];
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 28);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 28);

    // An empty batch draws nothing at all.
    Ref<CCParticleBatchNode> empty = CCParticleBatchNode::batchNodeWithFile("red.png", 10);
    ASSERT_TRUE(empty);
    before = ccDrawCallCount;
    empty->visit();
    EXPECT_EQ(ccDrawCallCount, before);
    // A batch whose image does not load is a node that draws nothing, even
    // with a system of no texture in it.
    Ref<CCParticleBatchNode> missing = CCParticleBatchNode::batchNodeWithFile("missing.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->texture(), nullptr);
    Ref<CCParticleSystemQuad> untextured = makeSystem(20);
    untextured->setTexture(nullptr);
    untextured->setPosition(CGPointMake(32, 24));
    missing->addChild(untextured);
    untextured->update(0.55);
    EXPECT_GT(missing->textureAtlas()->totalQuads(), 0u);
    before = ccDrawCallCount;
    EXPECT_EQ(drawAndRead(missing, 32, 24), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(ccDrawCallCount, before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticleBatchNodeTest, BlocksFollowTheChildOrderThroughAddReorderAndRemove) {
    Ref<CCParticleBatchNode> batch = CCParticleBatchNode::batchNodeWithTexture(tex, 4);
    Ref<CCParticleSystemQuad> a = makeSystem(3, CGRectMake(1, 0, 1, 4));
    Ref<CCParticleSystemQuad> b = makeSystem(5, CGRectMake(2, 0, 1, 4));
    Ref<CCParticleSystemQuad> c = makeSystem(3, CGRectMake(3, 0, 1, 4));
    Ref<CCParticleSystemQuad> d = makeSystem(2, CGRectMake(0, 0, 1, 4));
    batch->addChild(a, 1);
    // A block of the same size put in front of an existing one moves it up.
    batch->addChild(c, 0);
    expectBlocks(batch, {c, a}, {0.75f, 0.25f});
    batch->addChild(b, 1);  // equal z: after a
    batch->addChild(d, -1);
    expectBlocks(batch, {d, c, a, b}, {0, 0.75f, 0.25f, 0.5f});
    EXPECT_EQ(batch->textureAtlas()->capacity(), 13u) << "grown to the exact need";

    batch->reorderChild(a, 1);  // its present z: nothing moves
    expectBlocks(batch, {d, c, a, b}, {0, 0.75f, 0.25f, 0.5f});
    batch->reorderChild(d, 5);
    expectBlocks(batch, {c, a, b, d}, {0.75f, 0.25f, 0.5f, 0});
    a->setZOrder(-3);  // through the node's own setter
    expectBlocks(batch, {a, c, b, d}, {0.25f, 0.75f, 0.5f, 0});
    EXPECT_EQ(a->zOrder(), -3);

    // Live particles keep their quads in the new place.
    b->update(0.55);
    ASSERT_EQ(b->particleCount(), 5u);
    batch->reorderChild(b, -5);
    expectBlocks(batch, {b, a, c, d}, {0.5f, 0.25f, 0.75f, 0});
    EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[0].tr.vertices.x, 4);

    // Removing a middle child moves the later blocks down and zeroes the
    // freed quads at the end; the system gets its own quads back.
    batch->removeChild(a, true);
    expectBlocks(batch, {b, c, d}, {0.5f, 0.75f, 0});
    for (uint64_t q = 10; q < 13; ++q) EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[q].tl.texCoords.u, 0) << q;
    EXPECT_EQ(a->batchNode(), nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    ASSERT_NE(a->quads(), nullptr);
    EXPECT_FLOAT_EQ(a->quads()[2].br.texCoords.u, 1) << "mapped to the whole texture";
    a->setPosition(CGPointMake(32, 24));
    a->update(0.55);
    EXPECT_EQ(drawAndRead(a, 32, 24)[0], 255) << "draws on its own again";

    batch->removeChildAtIndex(0, true);
    expectBlocks(batch, {c, d}, {0.75f, 0});
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
    EXPECT_EQ(batch->children()->count(), 0u);
    EXPECT_NE(c->quads(), nullptr);
    EXPECT_EQ(c->batchNode(), nullptr);
}

TEST_F(ParticleBatchNodeTest, DeadParticlesCollapseAndAFinishedSystemLeavesTheBatch) {
    Ref<CCParticleBatchNode> batch = CCParticleBatchNode::batchNodeWithTexture(tex);
    Ref<CCParticleSystemQuad> first = makeSystem(2);
    Ref<CCParticleSystemQuad> s = makeSystem(4);
    batch->addChild(first);
    batch->addChild(s);
    s->setPosition(CGPointMake(20, 20));
    s->setLife(1);
    s->update(0.15);  // one particle
    s->update(0.1);   // and a second, a tenth of a second younger
    ASSERT_EQ(s->particleCount(), 2u);
    ccV3F_C4B_T2F_Quad* quads = batch->textureAtlas()->quads();
    EXPECT_FLOAT_EQ(quads[2].tr.vertices.x, 24);
    EXPECT_FLOAT_EQ(quads[3].tr.vertices.x, 24);

    s->setEmissionRate(0);
    s->update(0.8);  // the first dies
    ASSERT_EQ(s->particleCount(), 1u);
    quads = batch->textureAtlas()->quads();
    EXPECT_EQ(quads[2].tl.vertices.x, 0);
    EXPECT_EQ(quads[2].br.vertices.y, 0);
    EXPECT_FLOAT_EQ(quads[2].tl.texCoords.v, 0) << "texture coordinates stay";
    EXPECT_FLOAT_EQ(quads[3].tr.vertices.x, 24);

    // The budget of a batched system stays: the blocks after it depend on it.
    s->setTotalParticles(2);
    s->setTotalParticles(50);
    EXPECT_EQ(s->totalParticles(), 4u);

    s->setAutoRemoveOnFinish(true);
    s->update(1);
    EXPECT_EQ(s->parent(), nullptr);
    EXPECT_EQ(s->batchNode(), nullptr);
    expectBlocks(batch, {first}, {0});
}

TEST_F(ParticleBatchNodeTest, MisuseIsRefusedAndLeavesTheBatchAsItWas) {
    Ref<CCParticleBatchNode> batch = CCParticleBatchNode::batchNodeWithTexture(tex);
    Ref<CCParticleSystemQuad> s = makeSystem(3);
    s->setBlendAdditive(true);
    EXPECT_EQ(batch->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    batch->addChild(s, 0, 7);
    EXPECT_EQ(batch->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE})) << "the first child's pair";
    EXPECT_EQ(batch->getChildByTag(7), s.get());

    Ref<CCParticleSystemQuad> plain = makeSystem(3);
    Ref<CCParticleSystemQuad> other = makeSystem(3);
    other->setTexture(CCTextureCache::sharedTextureCache()->addImage("green.png"));
    Ref<CCParticleSystemQuad> huge = makeSystem(kCCTextureAtlasMaxQuads);
    huge->setBlendAdditive(true);
    Ref<CCNode> node = CCNode::node();
    expectAssertion([&] { batch->addChild(nullptr, 0, 0); }, "Argument must be non-nil");
    expectAssertion([&] { batch->addChild(node, 0, 0); },
                    "CCParticleBatchNode only supports CCQuadParticleSystems as children");
    expectAssertion([&] { batch->addChild(other, 0, 0); }, "CCParticleSystem is not using the same texture id");
    expectAssertion([&] { batch->addChild(plain, 0, 0); },
                    "Can't add a PaticleSystem that uses a differnt blending function");
    expectAssertion([&] { batch->addChild(s, 0, 0); }, "child already added. It can't be added again");
    expectAssertion([&] { batch->addChild(huge, 0, 0); },
                    "XXX: CCParticleBatchNode #increaseAtlasCapacity SHALL handle this assert");
    expectAssertion([&] { batch->reorderChild(nullptr, 1); }, "Child must be non-nil");
    expectAssertion([&] { batch->reorderChild(plain, 1); }, "Child doesn't belong to batch");
    expectAssertion([&] { batch->removeChild(plain, true); },
                    "CCParticleBatchNode doesn't contain the sprite. Can't remove it");
    batch->removeChild(nullptr, true);  // nothing to do
    expectBlocks(batch, {s}, {0});
    EXPECT_EQ(huge->parent(), nullptr);
    EXPECT_EQ(huge->batchNode(), nullptr);

    // An empty batch takes the child's pair before it checks the child's
    // parent, so a refused first child still leaves its pair behind.
    Ref<CCParticleBatchNode> second = CCParticleBatchNode::batchNodeWithTexture(tex);
    expectAssertion([&] { second->addChild(s, 0, 0); }, "child already added. It can't be added again");
    EXPECT_EQ(second->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_EQ(second->children()->count(), 0u);

    // Setting a texture without premultiplied alpha turns the default pair
    // into straight alpha.
    std::vector<uint8_t> rgb(4 * 4 * 3, 200);
    ASSERT_TRUE(writeTestPNG(bundle.file("opaque.png"), 4, 4, PNG_FORMAT_RGB, rgb));
    Ref<CCTexture2D> opaque = CCTextureCache::sharedTextureCache()->addImage("opaque.png");
    ASSERT_FALSE(opaque->hasPremultipliedAlpha());
    Ref<CCParticleBatchNode> fresh = CCParticleBatchNode::batchNodeWithTexture(opaque);
    EXPECT_EQ(fresh->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA})) << "whatever the texture";
    fresh->setTexture(opaque);
    EXPECT_EQ(fresh->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(fresh->texture(), opaque.get());
}

TEST_F(ParticleBatchNodeTest, ASystemOutlivingItsBatchGetsItsOwnQuadsBack) {
    Ref<CCParticleSystemQuad> s = makeSystem(4);
    {
        Ref<CCParticleBatchNode> batch = CCParticleBatchNode::batchNodeWithTexture(tex);
        batch->addChild(s);
        EXPECT_EQ(s->quads(), nullptr);
    }
    EXPECT_EQ(s->batchNode(), nullptr);
    EXPECT_EQ(s->parent(), nullptr);
    ASSERT_NE(s->quads(), nullptr);
    s->setPosition(CGPointMake(32, 24));
    s->update(0.55);
    EXPECT_EQ(drawAndRead(s, 32, 24)[0], 255);
}

}  // namespace
