/*
 * Checks the waving sprite's strip against the 40 by 20 opaque white image written before each
 * test. The tests cover column positions and heights, the phase step per draw and its wrap, which
 * segment counts the factory keeps, and that the whole image draws in one call. Each test builds a
 * sprite, may set a speed, calls updateStrip, then reads back the strip vertices, texture
 * coordinates or phase. In the strip, vertex 2i is the bottom of column i and 2i+1 its top.
 */
#include <cmath>

#include "GameEngineWavingSprite.h"
#include "GraphicsTestSupport.h"
#include "Log.h"

namespace {

class WavingSpriteTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        ASSERT_TRUE(writeSolidPNG(bundle.file("flag.png"), 40, 20, 255, 255, 255, 255));
    }
};

TEST_F(WavingSpriteTest, ColumnsFollowTheWaveEnvelope) {
    // Ten columns where waving starts at column 6, so four columns wave, with 32 as the value the
    // step is derived from.
    Ref<GameEngineWavingSprite> s = GameEngineWavingSprite::spriteWithFileName("flag.png", 10, 6, 32, CGPointZero);
    ASSERT_TRUE(s);
    s->updateStrip();  // speed 0: the phase stays 0
    const ccVertex2F* v = s->stripVertices();
    const float kTwoPi = 6.2831853f;
    // step = 32 / (2 * 4) = 4; the amplitude grows by 4 at every vertex from
    // column 6; envelopes 0.3, 0.2, 0.1, 0.
    const float envelope[4] = {0.3f, 0.2f, 0.1f, 0.0f};
    // Columns are spread evenly over the width: x = i * 40 / 9, so column 9 lands on 40.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(v[2 * i].x, i * 40 / 9.0f) << i;
        if (i < 6) {
            EXPECT_FLOAT_EQ(v[2 * i].y, 0) << i;
            EXPECT_FLOAT_EQ(v[2 * i + 1].y, 20) << i;
            continue;
        }
        // For i = 8: a = 16, the envelope is 0.1 and the wave is cos(1.6 pi), about 0.309, so the
        // bottom is about 0.494 and the top about 20 + 20 * 0.1 * 0.309 = 20.618.
        const float a = 4.0f * 2 * (i - 6), wave = std::cos(i * kTwoPi / 10);
        EXPECT_NEAR(v[2 * i].y, a * envelope[i - 6] * wave, 1e-4) << i;
        EXPECT_NEAR(v[2 * i + 1].y, 20 + (a + 4) * envelope[i - 6] * wave, 1e-4) << i;
    }
    // The ends span the whole image: x 0 with u 0, x W with u W c / TW.
    const ccTex2F* t = s->stripTexCoords();
    EXPECT_EQ(t[0].u, 0);
    EXPECT_FLOAT_EQ(v[18].x, 40);
    // u divides by the texture's pixel width rather than by 40.
    EXPECT_FLOAT_EQ(t[18].u, 40.0f / float(s->texture()->pixelsWide()));
    EXPECT_FLOAT_EQ(t[18].v, 20.0f / float(s->texture()->pixelsHigh()));
    // The top vertex has v 0 and the bottom has v = 20 / texture height, so v runs opposite to y.
    EXPECT_EQ(t[19].v, 0);
}

TEST_F(WavingSpriteTest, AllColumnsHeldDrawsFlat) {
    // Nine held columns out of four, so no column waves even at speed 30.
    Ref<GameEngineWavingSprite> s = GameEngineWavingSprite::spriteWithFileName("flag.png", 4, 9, 50, CGPointZero);
    s->setSpeed(30);
    s->updateStrip();
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(s->stripVertices()[i].y, i % 2 ? 20 : 0);
}

TEST_F(WavingSpriteTest, PhaseAdvancesPerDrawAndWrapsOnce) {
    Ref<GameEngineWavingSprite> s = GameEngineWavingSprite::spriteWithFileName("flag.png");
    s->setSpeed(18);
    // Each draw adds 0.18: 34 draws give 6.12, still below 2 pi; the 35th gives 6.30, and one 2 pi
    // comes off, leaving about 0.017.
    for (int i = 0; i < 34; ++i) s->updateStrip();
    EXPECT_NEAR(s->time(), 34 * 0.18f, 1e-4);
    s->updateStrip();
    EXPECT_NEAR(s->time(), 35 * 0.18f - 6.2831853f, 1e-4);
}

TEST_F(WavingSpriteTest, AnyColumnCountFromTwoIsTakenAndFewerRefused) {
    struct Case {
        uint32_t asked, kept;
        bool logged;
    };
    // Counts 0 and 1 fall back to 10 and log once; every count from 2 up, including above 64, is
    // kept as asked.
    for (const Case& c : {Case{0, 10, true}, Case{1, 10, true}, Case{2, 2, false}, Case{64, 64, false},
                          Case{65, 65, false}, Case{500, 500, false}}) {
        LogCapture log;
        Ref<GameEngineWavingSprite> s = GameEngineWavingSprite::spriteWithFileName("flag.png", c.asked, 0, 10, {});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->cntSegments(), c.kept) << c.asked;
        EXPECT_EQ(log.count("GameEngineWavingSprite: segment count"), c.logged ? 1u : 0u) << c.asked;
        s->setSpeed(5);
        s->updateStrip();  // stays within its storage (the sanitizer watches)
        // The last column ends at the image's right edge.
        EXPECT_FLOAT_EQ(s->stripVertices()[2 * (c.kept - 1)].x, 40) << c.asked;
    }
    Ref<GameEngineWavingSprite> s = GameEngineWavingSprite::spriteWithFileName("flag.png");
    s->setCntSegments(200);
    // A count below two is ignored by the setter too, so 200 stays.
    s->setCntSegments(1);
    EXPECT_EQ(s->cntSegments(), 200u);
    // The strip is sized with the count, not on each draw.
    const ccVertex2F* strip = s->stripVertices();
    for (int i = 0; i < 3; ++i) s->updateStrip();
    EXPECT_EQ(s->stripVertices(), strip);
    EXPECT_FLOAT_EQ(strip[2 * 199].x, 40);
}

TEST_F(WavingSpriteTest, DrawsTheImageInOneCall) {
    // All ten columns are held and the amplitude is 0, so the image draws flat.
    Ref<GameEngineWavingSprite> s = GameEngineWavingSprite::spriteWithFileName("flag.png", 10, 10, 0, CGPointZero);
    s->setAnchorPoint(CGPointZero);
    s->setPosition(CGPointMake(10, 10));
    Ref<CCNode> root = CCNode::node();
    root->addChild(s);
    clear();
    const unsigned before = ccDrawCallCount;
    root->visit();
    EXPECT_EQ(ccDrawCallCount - before, 1u);
    // Anchored at its corner at (10, 10), the 40 by 20 image covers x 10 to 50 and y 10 to 30, so
    // (30, 20) is white and (5, 5) keeps the clear colour.
    EXPECT_TRUE(near(pixel(30, 20), 255, 255, 255));
    EXPECT_TRUE(near(pixel(5, 5), 0, 0, 0));
}

}  // namespace
