/*
 * Drives CCClippingNode on a real 64 x 48 GLES 2.0 surface and checks the result by reading pixels
 * back and by querying GL stencil state. Each test builds a clipping node whose stencil is usually
 * the blue square from (16, 16) to (32, 32), gives it the red full-surface layer as a child,
 * visits it once and samples points inside, outside and at the edge of the stencil. StencilProbe
 * sits among the children and records the stencil reference and value mask in force when it draws,
 * which shows how nested nodes share the stencil bits. SetUp must run before any visit, because it
 * gives the director the view and projection that the nodes draw with.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <vector>

#include "CCClippingNode.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCGLView.h"
#include "CCLayer.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "SceneTestSupport.h"
#include "Support/CCArray.h"
#include "ccGLStateCache.h"

namespace {

using Pixel = std::vector<uint8_t>;
// The colour read back wherever the red layer was drawn, as R, G, B, A bytes.
const Pixel kRed{255, 0, 0, 255};
// The clear colour, all four channels zero, so it is what a pixel reads where nothing was drawn.
const Pixel kBlack{0, 0, 0, 0};

// A 64 x 48 RGBA surface with a depth and stencil buffer (or, in the
// subclass, without one), the 2D projection, cleared to black.
class ClippingNodeTest : public ::testing::Test {
protected:
    // GL_DEPTH24_STENCIL8_OES gives a 24-bit depth buffer and an 8-bit stencil buffer, and the
    // first test asserts the 8 bits; ClippingNodeWithoutStencilTest passes 0 to get a surface with
    // neither.
    explicit ClippingNodeTest(GLuint depthFormat = GL_DEPTH24_STENCIL8_OES) : _depthFormat(depthFormat) {}
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48), kEAGLColorFormatRGBA8, _depthFormat);
        // An ASSERT in SetUp ends the test before its body runs when no GLES 2.0 context could be
        // made.
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        // A scale factor of 1 keeps the node coordinates the tests set equal to the pixel
        // coordinates they read back.
        ccSharedScaleFactor = 1;
        CCDirector::sharedDirector()->setView(view);
        // With this projection a node position of (16, 16) lands on the pixel that glReadPixels
        // reads at (16, 16), counted from the bottom-left, which every pixel check below relies
        // on.
        CCDirector::sharedDirector()->set2DProjection();
        glClearColor(0, 0, 0, 0);
        clear();
    }
    // Empties the shared texture cache after each test, so textures cached in one test are not
    // handed to the next.
    void TearDown() override { CCTextureCache::purgeSharedTextureCache(); }

    // The director tests depth when the view has a depth buffer.
    static void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
    // Reads one pixel at window coordinates counted from the bottom-left, as four RGBA bytes that
    // compare directly with kRed and kBlack.
    static Pixel pixel(int x, int y) {
        Pixel px(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Reads one integer GL state value; it is used for the stencil bit count and for the stencil
    // function, ops and masks left after a visit.
    static GLint integer(GLenum name) {
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    }
    // A red layer over the whole surface.
    static Ref<CCLayerColor> redLayer() { return CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 64, 48); }
    // An opaque 16 x 16 square from (16, 16) to (32, 32).
    static Ref<CCLayerColor> square() {
        // Blue rather than red, so a red pixel can only come from the clipped child and never from
        // the stencil itself.
        Ref<CCLayerColor> s = CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255), 16, 16);
        s->setPosition(CGPointMake(16, 16));
        return s;
    }

    // The director is given this view in SetUp, and the fixture holds it for the whole test.
    Ref<CCGLView> view;

private:
    // Handed to the view in SetUp; 0 asks for no depth or stencil buffer.
    GLuint _depthFormat;
};

// The same surface made without a depth or stencil buffer, for the case where the clipping node
// has no stencil bits to use.
class ClippingNodeWithoutStencilTest : public ClippingNodeTest {
protected:
    ClippingNodeWithoutStencilTest() : ClippingNodeTest(0) {}
};

// Records the stencil reference and value mask in force when it draws.
class StencilProbe : public CCNode {
public:
    // Makes and initialises a probe; it draws nothing and only samples GL state when it is
    // visited.
    static Ref<StencilProbe> probe() {
        Ref<StencilProbe> p = makeRef<StencilProbe>();
        p->init();
        return p;
    }
    // Runs during the visit at the point where its clipping node draws its children, so the values
    // are those of the stencil test set up for them.
    void draw() override {
        enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
        drawn = true;
    }
    bool drawn = false;
    GLboolean enabled = GL_FALSE;
    // Both start at -1 so that a probe that never drew fails any comparison with 1, 3 or 0xFF.
    GLint ref = -1, valueMask = -1;
};

TEST_F(ClippingNodeTest, ChildrenShowOnlyInsideTheStencilOrOutsideWhenInverted) {
    ASSERT_EQ(integer(GL_STENCIL_BITS), 8);
    // The table shows that a missing stencil and a hidden stencil act alike, as a stencil that
    // marks nothing: a normal node then shows nothing and an inverted node shows everything.
    struct Case {
        const char* name;
        bool inverted, hasStencil, stencilVisible;
        Pixel inside, outside;
    };
    const Case cases[] = {
        {"normal", false, true, true, kRed, kBlack},
        {"inverted", true, true, true, kBlack, kRed},
        {"normal, no stencil", false, false, true, kBlack, kBlack},
        {"inverted, no stencil", true, false, true, kRed, kRed},
        {"normal, hidden stencil", false, true, false, kBlack, kBlack},
        {"inverted, hidden stencil", true, true, false, kRed, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only colour and depth are cleared between cases; the stencil buffer keeps whatever the
        // previous case's node left in it.
        clear();
        Ref<CCLayerColor> stencil = square();
        stencil->setVisible(c.stencilVisible);
        // nullptr builds a node with no stencil at all, which is a different case from a stencil
        // that exists but is hidden.
        Ref<CCClippingNode> clip = CCClippingNode::clippingNodeWithStencil(c.hasStencil ? stencil.get() : nullptr);
        clip->setInverted(c.inverted);
        clip->addChild(redLayer());
        clip->visit();
        EXPECT_EQ(pixel(24, 24), c.inside);
        EXPECT_EQ(pixel(8, 8), c.outside);
        EXPECT_EQ(pixel(40, 24), c.outside);
        // (33, 24) lies one pixel past the square's right edge at x = 32 and (31, 24) lies one
        // pixel inside it, so together they pin the boundary to one pixel.
        EXPECT_EQ(pixel(33, 24), c.outside) << "the edge of the stencil";
        EXPECT_EQ(pixel(31, 24), c.inside);
    }
    // Errors from any case stay pending until this one glGetError call, because the loop never
    // reads them.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ClippingNodeTest, StencilFollowsTheNodesTransform) {
    Ref<CCClippingNode> clip = CCClippingNode::clippingNodeWithStencil(square());
    // Moving the node by +20 moves its stencil from x 16..32 to x 36..52, while the red child
    // moved by -20 still covers x 0..64; so (24, 24) is outside the stencil and (44, 24) is inside
    // it.
    clip->setPosition(CGPointMake(20, 0));
    Ref<CCLayerColor> red = redLayer();
    red->setPosition(CGPointMake(-20, 0));
    clip->addChild(red);
    clip->visit();
    EXPECT_EQ(pixel(24, 24), kBlack);
    EXPECT_EQ(pixel(44, 24), kRed);
}

TEST_F(ClippingNodeTest, NestedNodesTakeOneBitEachAndRestoreTheStencilState) {
    // A distinctive stencil state set before the visit, so that each value checked afterwards
    // shows it was restored and was not merely left at its default.
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_INCR, GL_DECR);
    glStencilMask(0x5A);
    glDisable(GL_STENCIL_TEST);

    // outer (square 16..32) > inner (square moved to 24..40): the inner
    // child shows only where both squares are.
    Ref<CCClippingNode> outer = CCClippingNode::clippingNodeWithStencil(square());
    Ref<StencilProbe> outerProbe = StencilProbe::probe();
    outer->addChild(outerProbe);
    Ref<CCLayerColor> innerStencil = square();
    // The inner stencil covers 24..40, which overlaps the outer square over 24..32, where (28, 28)
    // lies.
    innerStencil->setPosition(CGPointMake(24, 24));
    Ref<CCClippingNode> inner = CCClippingNode::clippingNodeWithStencil(innerStencil);
    Ref<StencilProbe> innerProbe = StencilProbe::probe();
    inner->addChild(innerProbe);
    inner->addChild(redLayer());
    outer->addChild(inner);
    outer->visit();

    // The outer node uses the lowest bit, so its probe sees reference 1 with mask 1.
    EXPECT_TRUE(outerProbe->enabled);
    EXPECT_EQ(outerProbe->ref, 1);
    EXPECT_EQ(outerProbe->valueMask, 1);
    // 3 is binary 11: the inner node adds the next bit and keeps the outer node's bit in both its
    // reference and its mask, so a pixel passes only if both squares marked it.
    EXPECT_EQ(innerProbe->ref, 3);
    EXPECT_EQ(innerProbe->valueMask, 3);
    EXPECT_EQ(pixel(28, 28), kRed);
    EXPECT_EQ(pixel(20, 20), kBlack) << "inside the outer square only";
    EXPECT_EQ(pixel(36, 36), kBlack) << "inside the inner square only";

    // Every stencil setting made at the start must read back unchanged, including the disabled
    // test.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(integer(GL_STENCIL_REF), 0);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0xFF);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0x5A);

    // An enabled stencil test stays enabled.
    glEnable(GL_STENCIL_TEST);
    // A second visit with the test already enabled; the node must leave it enabled when it is
    // done.
    outer->visit();
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    glDisable(GL_STENCIL_TEST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ClippingNodeTest, NodesBeyondTheStencilBitsAreClippedByTheEnclosingOnes) {
    // Nine nested nodes over 8 bits: the ninth tests nothing new.
    std::vector<Ref<CCClippingNode>> chain;
    // Builds chain[0] > chain[1] > ... > chain[8], each node with its own square stencil.
    for (int i = 0; i < 9; ++i) {
        Ref<CCLayerColor> stencil = square();
        if (i == 0) stencil->setPosition(CGPointMake(0, 0));  // only the first differs
        chain.push_back(CCClippingNode::clippingNodeWithStencil(stencil));
        if (i > 0) chain[i - 1]->addChild(chain[i]);
    }
    Ref<StencilProbe> probe = StencilProbe::probe();
    // The probe and the red layer sit under the ninth node, past the eight bits the buffer has.
    chain[8]->addChild(probe);
    chain[8]->addChild(redLayer());
    chain[0]->visit();
    ASSERT_TRUE(probe->drawn);
    // 0xFF means all eight bits: the ninth node adds no bit of its own, so its children are
    // clipped only by the eight nodes above it.
    EXPECT_EQ(probe->ref, 0xFF);
    EXPECT_EQ(probe->valueMask, 0xFF);
    // Where all eight stencils are: 16..32 overlapping 0..16 only at the
    // shared edge, so nothing inside either square alone.
    EXPECT_EQ(pixel(24, 24), kBlack);
    // (8, 8) is inside the first stencil at 0..16 only, so the seven nodes below it reject it.
    EXPECT_EQ(pixel(8, 8), kBlack);

    // With the first stencil matching the others the child shows in it.
    clear();
    // Moving the first stencil onto the others' square makes all nine cover 16..32, so the child
    // shows there and nowhere else.
    chain[0]->stencil()->setPosition(CGPointMake(16, 16));
    chain[0]->visit();
    EXPECT_EQ(pixel(24, 24), kRed);
    EXPECT_EQ(pixel(40, 40), kBlack);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ClippingNodeTest, AlphaThresholdMarksOnlyOpaqueEnoughTexels) {
    // 8 x 8 texels: the left half opaque, the right half at alpha 64.
    std::vector<uint8_t> texels;
    // Fills the texels row by row: white, with alpha 255 in columns 0..3 and alpha 64 in columns
    // 4..7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) texels.insert(texels.end(), {255, 255, 255, uint8_t(x < 4 ? 255 : 64)});
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    ASSERT_TRUE(texture->initWithData(texels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(8, 8)));
    texture->setAliasTexParameters();
    Ref<CCSprite> stencil = CCSprite::spriteWithTexture(texture);
    // At scale 4 each texel covers 4 pixels, so the 32-pixel sprite centred at 24 puts its opaque
    // texels over x 8..24 and its alpha-64 texels over x 24..40.
    stencil->setScale(4);
    stencil->setPosition(CGPointMake(24, 24));  // covers 8..40
    Ref<CCSprite> stencilChild = CCSprite::spriteWithTexture(texture);
    // A child of the stencil, used to check that the alpha-test program reaches the stencil's
    // descendants too.
    stencil->addChild(stencilChild);
    CCGLProgram* alphaTest =
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
    // The sprite starts out with another program, so the check after the visit shows that the
    // clipping node set the alpha-test program.
    ASSERT_NE(stencil->shaderProgram(), alphaTest);

    Ref<CCClippingNode> clip = CCClippingNode::clippingNodeWithStencil(stencil);
    // 0.5 lies between alpha 255 (1.0) and alpha 64 (about 0.25), so only the left-half texels
    // mark the stencil.
    clip->setAlphaThreshold(0.5f);
    clip->addChild(redLayer());
    // Another program is current when the visit starts.
    CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor)->use();
    clip->visit();

    // (16, 24) lies in the opaque half, (32, 24) in the alpha-64 half and (4, 24) to the left of
    // the sprite.
    EXPECT_EQ(pixel(16, 24), kRed);
    EXPECT_EQ(pixel(32, 24), kBlack) << "alpha 64 is below the threshold";
    EXPECT_EQ(pixel(4, 24), kBlack);
    EXPECT_EQ(stencil->shaderProgram(), alphaTest) << "the stencil keeps the alpha-test program";
    EXPECT_EQ(stencilChild->shaderProgram(), alphaTest);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ClippingNodeTest, StencilEntersAfterTheNodeAndExitsBeforeIt) {
    Journal journal;
    Ref<LifecycleRecorder<CCNode>> stencil = makeRef<LifecycleRecorder<CCNode>>("stencil", &journal);
    stencil->init();
    Ref<LifecycleRecorder<CCNode>> child = makeRef<LifecycleRecorder<CCNode>>("child", &journal);
    child->init();
    Ref<CCClippingNode> clip = CCClippingNode::clippingNodeWithStencil(stencil);
    clip->addChild(child);
    EXPECT_EQ(clip->children()->count(), 1u) << "the stencil is not a child";

    // By the expected journal, the stencil's callbacks run after the child's for both enter phases
    // and before the child's for both exit phases.
    enter(clip);
    EXPECT_TRUE(stencil->isRunning());
    leave(clip);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(journal, (Journal{"child.onEnter", "stencil.onEnter", "child.onEnterTransitionDidFinish",
                                "stencil.onEnterTransitionDidFinish", "stencil.onExitTransitionDidStart",
                                "child.onExitTransitionDidStart", "stencil.onExit", "child.onExit"}));
}

TEST_F(ClippingNodeWithoutStencilTest, DrawsUnclippedWithoutAStencilBuffer) {
    // Makes sure the fixture really produced a surface with no stencil bits, so the unclipped
    // drawing below is the no-buffer case.
    ASSERT_EQ(integer(GL_STENCIL_BITS), 0);
    Ref<CCClippingNode> clip = CCClippingNode::clippingNodeWithStencil(square());
    clip->addChild(redLayer());
    clip->visit();
    EXPECT_EQ(pixel(8, 8), kRed);
    EXPECT_EQ(pixel(24, 24), kRed);
    // Without a buffer to use, the node must not leave the stencil test switched on.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

}  // namespace
