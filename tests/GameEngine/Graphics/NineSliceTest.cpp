/*
 * Checks the nine-slice sprite against a 32 x 32 image with 10-pixel caps: its vertex table before
 * and after scale9, the node scaling adaptiveScale9 uses for sizes below twice the caps, colour
 * and blending tied to premultiplied alpha, and a three-call draw checked pixel by pixel. Every
 * test writes frame.png into the fresh bundle and makes the sprite with caps of 10 and 10.
 */
#include "CCSprite.h"
#include "GameEngineSprite9.h"
#include "GraphicsTestSupport.h"

namespace {

class NineSliceTest : public GraphicsGLTest {
protected:
    // 32 x 32: 10-pixel red corners, green edges, a blue centre.
    void writeFrameImage() {
        std::vector<uint8_t> px;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // A texel is red when both coordinates fall in a cap, green when exactly one does
                // and blue when neither does; (5, 15), for example, is green.
                const bool capX = x < 10 || x >= 22, capY = y < 10 || y >= 22;
                const uint8_t r = capX && capY ? 255 : 0, g = capX != capY ? 255 : 0, b = !capX && !capY ? 255 : 0;
                px.insert(px.end(), {r, g, b, 255});
            }
        ASSERT_TRUE(writeTestPNG(bundle.file("frame.png"), 32, 32, PNG_FORMAT_RGBA, px));
    }
};

TEST_F(NineSliceTest, VerticesAreZeroUntilBuiltThenFollowTheSliceTable) {
    writeFrameImage();
    Ref<GameEngineSprite9> s = GameEngineSprite9::spriteWithFile("frame.png", 10, 10);
    ASSERT_TRUE(s);
    // Before scale9 every vertex position is still zero.
    for (int i = 0; i < GameEngineSprite9::kVertexCount; ++i) {
        EXPECT_EQ(s->vertexData()[i].vertices.x, 0) << i;
        EXPECT_EQ(s->vertexData()[i].vertices.y, 0) << i;
    }

    s->scale9(CGSizeMake(60, 40));
    EXPECT_EQ(s->contentSize(), CGSizeMake(60, 40));
    // At 60 x 40 the column edges are 0, 10, 60 − 10 and 60, and u runs 0, 10/32, 22/32, 1; y 40
    // maps to v 0 and y 0 to v 1, so the image's top row is drawn at the top.
    const float xs[4] = {0, 10, 50, 60};
    const float ys[3][2] = {{40, 30}, {10, 30}, {0, 10}};
    const float us[4] = {0, 10 / 32.0f, 22 / 32.0f, 1};
    const float vs[3][2] = {{0, 10 / 32.0f}, {22 / 32.0f, 10 / 32.0f}, {1, 22 / 32.0f}};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k)
            for (int odd = 0; odd < 2; ++odd) {
                // Row, column k and odd select vertex row × 8 + 2k + odd, so each row is four
                // pairs of y values.
                const ccV2F_C4F_T2F& v = s->vertexData()[row * 8 + 2 * k + odd];
                EXPECT_FLOAT_EQ(v.vertices.x, xs[k]);
                EXPECT_FLOAT_EQ(v.vertices.y, ys[row][odd]);
                EXPECT_FLOAT_EQ(v.texCoords.u, us[k]);
                EXPECT_FLOAT_EQ(v.texCoords.v, vs[row][odd]);
            }

    // Exactly twice the caps: only corners, the middle lines coincide.
    s->scale9(CGSizeMake(20, 20));
    // At width 20 both middle column edges are 10, so vertices 2 and 4 share x; vertices 8 and 9,
    // both in row 1, share y 10.
    EXPECT_EQ(s->vertexData()[2].vertices.x, s->vertexData()[4].vertices.x);
    EXPECT_EQ(s->vertexData()[8].vertices.y, s->vertexData()[9].vertices.y);
}

TEST_F(NineSliceTest, AdaptiveSizeShrinksTheNodeInsteadOfTheCorners) {
    writeFrameImage();
    Ref<GameEngineSprite9> s = GameEngineSprite9::spriteWithFile("frame.png", 10, 10);
    struct Case {
        CGSize asked, built;
        float scale;
    };
    // The cases scale by the smaller of the asked sizes over 20 when that is below 1: 10 / 20 =
    // 0.5 builds 20 x 200, 5 / 20 = 0.25 builds 400 x 20, and 60 x 40 needs none.
    for (const Case& c : {Case{{10, 100}, {20, 200}, 0.5f}, Case{{100, 5}, {400, 20}, 0.25f},
                          Case{{60, 40}, {60, 40}, 1.0f}}) {
        s->adaptiveScale9(c.asked);
        EXPECT_EQ(s->contentSize(), c.built);
        EXPECT_FLOAT_EQ(s->scale(), c.scale);
        // spriteSize keeps the asked size while contentSize holds the built one.
        EXPECT_EQ(s->spriteSize(), c.asked);
    }
}

TEST_F(NineSliceTest, ColourOpacityAndBlendFollowTheTexture) {
    writeFrameImage();
    Ref<GameEngineSprite9> s = GameEngineSprite9::spriteWithFile("frame.png", 10, 10);
    // The PNG loads with premultiplied alpha, which selects the ONE source blend and
    // opacity-modified colour.
    ASSERT_TRUE(s->texture()->hasPremultipliedAlpha());
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(s->doesOpacityModifyRGB());
    s->setOpacity(128);
    s->setColor(ccColor3B{255, 128, 0});
    // Colour is scaled by opacity: red 255 × 128 / 255 = 128, green 128 × 128 / 255 ≈ 64.
    const ccColor4F c = s->vertexData()[5].colors;
    EXPECT_FLOAT_EQ(c.r, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    // color() returns the colour as set, not the scaled one.
    EXPECT_EQ(s->color(), (ccColor3B{255, 128, 0}));

    // A texture without premultiplied alpha: straight blending, no modify.
    Ref<CCTexture2D> straight = makeRef<CCTexture2D>();
    const uint8_t texel[4] = {255, 255, 255, 255};
    // Raw RGBA data loads without premultiplied alpha.
    ASSERT_TRUE(straight->initWithData(texel, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1)));
    ASSERT_FALSE(straight->hasPremultipliedAlpha());
    s->setTexture(straight);
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(s->doesOpacityModifyRGB());
}

TEST_F(NineSliceTest, DrawsCornersEdgesAndCentreInThreeCalls) {
    writeFrameImage();
    Ref<GameEngineSprite9> s = GameEngineSprite9::spriteWithFile("frame.png", 10, 10);
    s->setAnchorPoint(CGPointZero);
    s->setPosition(CGPointMake(2, 4));
    s->scale9(CGSizeMake(60, 40));
    Ref<CCNode> root = CCNode::node();
    root->addChild(s);
    clear();
    // ccDrawCallCount is a running total, so this draw's calls are the difference.
    const unsigned before = ccDrawCallCount;
    root->visit();
    EXPECT_EQ(ccDrawCallCount - before, 3u);
    // Sprite-local, (5, 7) is (3, 3) in the red corner, (32, 7) on the green bottom edge, (32, 24)
    // in the blue centre; (63, 46) is outside, left at the black clear colour.
    struct Probe {
        int x, y;
        int r, g, b;
    };
    // Window pixels (bottom-left origin): the sprite spans x 2..62, y 4..44.
    for (const Probe& p : {Probe{5, 7, 255, 0, 0}, Probe{58, 40, 255, 0, 0}, Probe{32, 7, 0, 255, 0},
                           Probe{5, 24, 0, 255, 0}, Probe{32, 24, 0, 0, 255}, Probe{63, 46, 0, 0, 0}})
        EXPECT_TRUE(near(pixel(p.x, p.y), p.r, p.g, p.b)) << p.x << "," << p.y;
}

}  // namespace
