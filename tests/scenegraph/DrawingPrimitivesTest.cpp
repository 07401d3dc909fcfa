/*
 * Checks the ccDraw helpers against a real GL surface. Each test draws, then reads pixels back
 * with glReadPixels and reads the uniforms of the cached position/uniform-colour program to see
 * which colour and point size were set. The fixture resets the scale factor, projection, blending
 * and clear colour before every test. Draw calls are counted by comparing ccDrawCallCount before
 * and after.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCDrawingPrimitives.h"
#include "CCShaderCache.h"
#include "TextureTestSupport.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"

namespace {

class DrawingPrimitivesTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        // Point sizes are multiplied by this factor: 6 set at factor 2 becomes 12 in the second
        // test. Each test therefore starts from 1.
        ccSharedScaleFactor = 1;
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        // GL_ONE, GL_ZERO writes the source colour unblended, so a half-transparent red still
        // reads back with a red channel of 255.
        ccGLBlendFuncCached(GL_ONE, GL_ZERO);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        ccSharedScaleFactor = 1;
        TextureGLTest::TearDown();
    }
    // Reads one RGBA pixel. GL counts window rows from the bottom, so y is measured from the lower
    // edge.
    static std::vector<uint8_t> pixel(int x, int y) {
        std::vector<uint8_t> px(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // The uniform values the primitives' program holds.
    static std::vector<float> uniform(const char* name, int count) {
        GLuint program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor)->program();
        // Reads four floats whatever the uniform's size, then trims to count, so a scalar such as
        // u_pointSize fills only the first slot.
        std::vector<float> v(4);
        glGetUniformfv(program, glGetUniformLocation(program, name), v.data());
        v.resize(count);
        return v;
    }
};

TEST_F(DrawingPrimitivesTest, DefaultsAreOpaqueWhiteOnePixelPoints) {
    unsigned before = ccDrawCallCount;
    ccDrawOnePoint(CGPointMake(10.5, 10.5));
    EXPECT_EQ(ccDrawCallCount, before + 1);
    EXPECT_EQ(pixel(10, 10), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(11, 10)[0], 0);
    EXPECT_EQ(uniform("u_color", 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(uniform("u_pointSize", 1)[0], 1.f);
}

TEST_F(DrawingPrimitivesTest, ColourAndPointSizeApplyToPointsListsAndLines) {
    ccDrawSetColor4B(255, 0, 0, 128);
    ccSharedScaleFactor = 2;
    ccDrawSetPointSize(6);  // 12 pixels
    ccSharedScaleFactor = 1;
    ccDrawOnePoint(CGPointMake(32, 24));
    std::vector<float> color = uniform("u_color", 4);
    EXPECT_FLOAT_EQ(color[3], 128 / 255.f);
    EXPECT_FLOAT_EQ(uniform("u_pointSize", 1)[0], 12.f);
    std::vector<uint8_t> inside = pixel(27, 24);  // the window has no alpha channel
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    // A 12-pixel point centred at x 32 spans 26 to 38. Columns 27 and 37 are lit, while 24 and 40
    // stay black.
    EXPECT_EQ(pixel(37, 24)[0], 255);
    EXPECT_EQ(pixel(24, 24)[0], 0);
    EXPECT_EQ(pixel(40, 24)[0], 0);

    // Lists of any length reuse one buffer; an empty list still costs a call.
    ccDrawSetPointSize(1);
    ccDrawSetColor4B(0, 255, 0, 255);
    std::vector<CGPoint> many;
    // x wraps every 64 columns, so the 5000 points pile onto one row. Point 63 sits at 63.5 and is
    // read back as pixel 63.
    for (int i = 0; i < 5000; ++i) many.push_back(CGPointMake(0.5 + i % 64, 40.5));
    unsigned before = ccDrawCallCount;
    ccDrawPointList(many.data(), many.size());
    ccDrawPointList(many.data(), 0);
    EXPECT_EQ(ccDrawCallCount, before + 2);
    EXPECT_EQ(pixel(63, 40)[1], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ccDrawSetColor4B(0, 0, 255, 255);
    ccDrawLineSegment(CGPointMake(0, 5.5), CGPointMake(64, 5.5));
    EXPECT_EQ(pixel(30, 5)[2], 255);
    EXPECT_EQ(ccDrawCallCount, before + 3);

    // One point over kCCDrawMaxPoints is refused with an assertion instead of being drawn.
    EXPECT_THROW(ccDrawPointList(many.data(), kCCDrawMaxPoints + 1), AssertionError);
}

TEST_F(DrawingPrimitivesTest, ReleasedShaderIsLookedUpAgain) {
    ccDrawSetColor4B(0, 255, 0, 255);
    ccDrawOnePoint(CGPointMake(5.5, 5.5));
    // After the release, the next draw fetches its program from the cache again. Purging the cache
    // and the GL state cache first gives that draw only new programs to find.
    ccDrawReleaseShader();
    // A new cache has new programs: the next point must use the new one.
    CCShaderCache::purgeSharedShaderCache();
    ccGLResetStateCache();
    CCDirector::sharedDirector()->set2DProjection();
    ccDrawOnePoint(CGPointMake(7.5, 5.5));
    EXPECT_EQ(pixel(7, 5)[1], 255) << "the colour stays across the release";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
