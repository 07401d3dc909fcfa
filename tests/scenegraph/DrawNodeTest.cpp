#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCDrawNode.h"
#include "CCGLView.h"
#include "Log.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"

namespace {

// An RGBA surface of 64 x 48 points with the 2D projection, cleared to black.
class DrawNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48), kEAGLColorFormatRGBA8);
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        ccSharedScaleFactor = 1;
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static std::vector<uint8_t> pixel(int x, int y) {
        std::vector<uint8_t> px(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    Ref<CCGLView> view;
};

using Pixel = std::vector<uint8_t>;
const Pixel kBlack{0, 0, 0, 0};

void expectVertex(const ccV2F_C4B_T2F& v, float x, float y, float u, float t) {
    EXPECT_FLOAT_EQ(v.vertices.x, x);
    EXPECT_FLOAT_EQ(v.vertices.y, y);
    EXPECT_FLOAT_EQ(v.texCoords.u, u);
    EXPECT_FLOAT_EQ(v.texCoords.v, t);
}

TEST_F(DrawNodeTest, DotAndSegmentVertices) {
    Ref<CCDrawNode> node = CCDrawNode::node();
    ASSERT_TRUE(node);
    node->drawDot(CGPointMake(5, 6), 2, ccc4f(1, 0.5f, 0, 1));
    ASSERT_EQ(node->bufferCount(), 6);
    const ccV2F_C4B_T2F* v = node->buffer();
    expectVertex(v[0], 3, 4, -1, -1);
    expectVertex(v[1], 3, 8, -1, 1);
    expectVertex(v[2], 7, 8, 1, 1);
    expectVertex(v[3], 3, 4, -1, -1);
    expectVertex(v[4], 7, 8, 1, 1);
    expectVertex(v[5], 7, 4, 1, -1);
    // Components times 255, truncated: 0.5 gives 127.
    EXPECT_EQ(v[0].colors, ccc4(255, 127, 0, 255));

    // n = (0, 1), t = (-1, 0): the first corner lies beyond b, the last one
    // beyond a, each fading toward its cap.
    node->drawSegmentFrom(CGPointMake(0, 0), CGPointMake(10, 0), 1, ccc4f(0, 0, 1, 1));
    ASSERT_EQ(node->bufferCount(), 6 + 18);
    const ccV2F_C4B_T2F* s = node->buffer() + 6;
    expectVertex(s[0], 11, -1, 1, -1);   // C0
    expectVertex(s[1], 11, 1, 1, 1);     // C1
    expectVertex(s[2], 10, -1, 0, -1);   // C2
    expectVertex(s[3], 10, 1, 0, 1);     // C3, second triangle
    expectVertex(s[7], 0, -1, 0, -1);    // C4
    expectVertex(s[11], 0, 1, 0, 1);     // C5
    expectVertex(s[12], -1, -1, -1, -1); // C6
    expectVertex(s[16], -1, 1, -1, 1);   // C7
    EXPECT_EQ(s[17].colors, ccc4(0, 0, 255, 255));
}

TEST_F(DrawNodeTest, SquareWithFringeOrBorder) {
    // Clockwise with y up, so the fade lies outside.
    const CGPoint square[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const ccColor4F fill = ccc4f(0, 1, 0, 1);
    Ref<CCDrawNode> node = CCDrawNode::node();
    ASSERT_TRUE(node);

    // Without a border: the fill half a unit inside, the fringe in the fill
    // colour reaching half a unit outside.
    node->drawPolyWithVerts(square, 4, fill, 0, ccc4f(1, 0, 0, 1));
    ASSERT_EQ(node->bufferCount(), 30);
    const ccV2F_C4B_T2F* v = node->buffer();
    expectVertex(v[0], 0.5f, 0.5f, 0, 0);
    expectVertex(v[1], 0.5f, 9.5f, 0, 0);
    expectVertex(v[2], 9.5f, 9.5f, 0, 0);
    expectVertex(v[5], 9.5f, 0.5f, 0, 0);
    // First edge, (0, 0) to (0, 10), with its outward normal (-1, 0).
    expectVertex(v[6], 0.5f, 0.5f, 0, 0);
    expectVertex(v[8], -0.5f, 10.5f, -1, 0);
    expectVertex(v[10], -0.5f, -0.5f, -1, 0);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(v[i].colors, ccc4(0, 255, 0, 255)) << i;

    // A border of width 2: the fill on the square itself, the ring 2 units to
    // both sides of each edge, fading at both borders.
    node->clear();
    EXPECT_EQ(node->bufferCount(), 0);
    node->drawPolyWithVerts(square, 4, fill, 2, ccc4f(1, 0, 0, 1));
    ASSERT_EQ(node->bufferCount(), 30);
    v = node->buffer();
    expectVertex(v[0], 0, 0, 0, 0);
    expectVertex(v[2], 10, 10, 0, 0);
    expectVertex(v[6], 2, 2, 1, 0);       // q(0), inside, texture -e
    expectVertex(v[7], 2, 8, 1, 0);       // q(1)
    expectVertex(v[8], -2, 12, -1, 0);    // o(1), outside, texture e
    expectVertex(v[10], -2, -2, -1, 0);   // o(0)
    EXPECT_EQ(v[6].colors, ccc4(255, 0, 0, 255));
    EXPECT_EQ(v[0].colors, ccc4(0, 255, 0, 255));

    // A transparent border counts as none.
    node->clear();
    node->drawPolyWithVerts(square, 4, fill, 2, ccc4f(1, 0, 0, 0));
    expectVertex(node->buffer()[0], 0.5f, 0.5f, 0, 0);

    // A triangle adds 9 x 3 - 6 vertices; fewer than three points are refused.
    node->clear();
    node->drawPolyWithVerts(square, 3, fill, 0, fill);
    EXPECT_EQ(node->bufferCount(), 21);
    EXPECT_THROW(node->drawPolyWithVerts(square, 2, fill, 0, fill), AssertionError);
    EXPECT_EQ(node->bufferCount(), 21);
}

TEST_F(DrawNodeTest, ShapesDrawWhereAndAsAskedInOneCall) {
    Ref<CCDrawNode> node = CCDrawNode::node();
    ASSERT_TRUE(node);
    node->drawDot(CGPointMake(10, 10), 4, ccc4f(1, 0, 0, 1));
    node->drawSegmentFrom(CGPointMake(20, 30), CGPointMake(50, 30), 3, ccc4f(0, 1, 0, 1));
    const CGPoint square[4] = {{30, 5}, {30, 15}, {40, 15}, {40, 5}};
    node->drawPolyWithVerts(square, 4, ccc4f(0, 0, 1, 1), 0, ccc4f(0, 0, 0, 0));
    unsigned before = ccDrawCallCount;
    node->visit();
    EXPECT_EQ(ccDrawCallCount, before + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    EXPECT_EQ(pixel(10, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(6, 6), kBlack) << "the dot is round";
    EXPECT_EQ(pixel(16, 10), kBlack);
    EXPECT_EQ(pixel(35, 30), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixel(21, 30), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixel(35, 35), kBlack);
    EXPECT_EQ(pixel(54, 30), kBlack) << "the cap ends a radius beyond the end";
    EXPECT_EQ(pixel(35, 10), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(28, 10), kBlack);

    // Premultiplied: half-transparent white over black gives half grey.
    glClear(GL_COLOR_BUFFER_BIT);
    node->clear();
    node->drawDot(CGPointMake(10, 10), 4, ccc4f(1, 1, 1, 0.5f));
    node->visit();
    EXPECT_NEAR(pixel(10, 10)[0], 127, 1);

    // A cleared node still makes its (empty) draw call.
    glClear(GL_COLOR_BUFFER_BIT);
    node->clear();
    before = ccDrawCallCount;
    node->visit();
    EXPECT_EQ(ccDrawCallCount, before + 1);
    EXPECT_EQ(pixel(10, 10), kBlack);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawNodeTest, BufferGrowsByDoublingAndReachesGL) {
    Ref<CCDrawNode> node = CCDrawNode::node();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->bufferCapacity(), 512u);
    node->drawDot(CGPointMake(-20, -20), 1, ccc4f(1, 1, 1, 1));
    node->visit();
    EXPECT_FALSE(node->isDirty()) << "drawn shapes are uploaded once";

    for (int i = 1; i < 85; ++i) node->drawDot(CGPointMake(-20, -20), 1, ccc4f(1, 1, 1, 1));
    EXPECT_EQ(node->bufferCapacity(), 512u);
    node->drawDot(CGPointMake(32, 24), 3, ccc4f(0, 1, 1, 1));  // the 86th: 516 vertices
    EXPECT_EQ(node->bufferCapacity(), 1024u);
    EXPECT_TRUE(node->isDirty());
    node->visit();
    EXPECT_EQ(pixel(32, 24), (Pixel{0, 255, 255, 255})) << "the grown buffer is drawn whole";

    node->clear();
    EXPECT_EQ(node->bufferCapacity(), 1024u);
    EXPECT_TRUE(node->ensureCapacity(2000));
    EXPECT_EQ(node->bufferCapacity(), 3024u) << "grows by the count when that is larger";
}

TEST_F(DrawNodeTest, DestroyedWithoutGLContextLogsAndFreesMemory) {
    Ref<CCDrawNode> node = CCDrawNode::node();
    ASSERT_TRUE(node);
    node->drawDot(CGPointMake(1, 1), 1, ccc4f(1, 1, 1, 1));
    SDL_GL_MakeCurrent(view->window(), nullptr);
    {
        LogCapture log;
        node = nullptr;
        EXPECT_TRUE(log.contains("No GL context set!"));
    }
    SDL_GL_MakeCurrent(view->window(), view->context());
}

}  // namespace
